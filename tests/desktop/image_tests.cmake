# glintvale_image_test(TEST_NAME NAME SCREEN AFTER [REPLAY script] [SIZE WxH] [FIXTURE f] [LABELS l...])
# One image test: the game renders offscreen for AFTER seconds (replaying
# REPLAY, if given; in a picture of SIZE, default 768x1280), must end on SCREEN, and its picture is compared with
# ${reference_dir}/NAME.png. The matching update command is appended to the
# caller's `update_commands`, for its update-… target.
function(glintvale_image_test test_name name screen after)
  cmake_parse_arguments(ARG "" "REPLAY;FIXTURE;SIZE" "LABELS" ${ARGN})
  set(defs
    -DGAME=$<TARGET_FILE:glintvale>
    -DCOMPARE=$<TARGET_FILE:glintvale-image-compare>
    -DREFERENCE=${reference_dir}/${name}.png
    -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}.png
    -DAFTER=${after}
    -DSCREEN=${screen}
    -DREPLAY=${ARG_REPLAY}
    -DSIZE=${ARG_SIZE})
  set(script ${PROJECT_SOURCE_DIR}/tests/desktop/image_test.cmake)
  add_test(NAME ${test_name} COMMAND ${CMAKE_COMMAND} ${defs} -P ${script})
  set(labels desktop ${ARG_LABELS})
  set_tests_properties(${test_name} PROPERTIES LABELS "${labels}" TIMEOUT 300
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/desktop/lsan.supp;SDL_AUDIODRIVER=dummy;MESA_SHADER_CACHE_DISABLE=true")
  if(ARG_FIXTURE)
    set_tests_properties(${test_name} PROPERTIES FIXTURES_REQUIRED ${ARG_FIXTURE})
  endif()
  set(update_commands ${update_commands}
    COMMAND ${CMAKE_COMMAND} ${defs} -DUPDATE=ON -P ${script}
    PARENT_SCOPE)
endfunction()
