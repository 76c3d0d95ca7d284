# One image test: renders a settled screen offscreen and compares it with
# its reference picture; with -DUPDATE=ON replaces the reference instead.
#   -DGAME=glintvale -DCOMPARE=glintvale-image-compare -DREFERENCE=ref.png
#   -DOUTPUT=out.png -DAFTER=seconds -DSCREEN=Main_screen [-DREPLAY=script] [-DSIZE=WxH]
set(args --offscreen --screenshot "${OUTPUT}" --after "${AFTER}" --data-dir "${OUTPUT}.data")
if(REPLAY)
  list(APPEND args --replay "${REPLAY}")
endif()
if(SIZE)
  list(APPEND args --size "${SIZE}")
endif()
# In sanitizer builds the game's own leak check at exit runs too.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env SDL_AUDIODRIVER=dummy
          "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1" "${GAME}" ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${OUTPUT}.data")
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game failed (${rc})")
endif()
if(NOT out MATCHES "screen: ${SCREEN}\n")
  message(FATAL_ERROR "expected to end on ${SCREEN}")
endif()
if(UPDATE)
  file(COPY_FILE "${OUTPUT}" "${REFERENCE}")
  message("updated ${REFERENCE}")
  return()
endif()
if(NOT EXISTS "${REFERENCE}")
  message(FATAL_ERROR "no reference picture ${REFERENCE}: run the update-reference-images target")
endif()
get_filename_component(base "${OUTPUT}" NAME_WE)
get_filename_component(dir "${OUTPUT}" DIRECTORY)
execute_process(COMMAND "${COMPARE}" "${OUTPUT}" "${REFERENCE}" "${dir}/${base}.diff.png"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} differs from ${REFERENCE}")
endif()
