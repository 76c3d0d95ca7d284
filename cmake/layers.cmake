# Each layer of the game is a library that links only the layers below it
# and shows them only its own folder: its include root is a folder of the
# build holding one link, <root>/<folder> -> the source folder, so
# "<folder>/x.h" is found and the folders of the layers above are not. An
# upward include then fails to compile.
#
# glintvale_layer_includes(<target> <folder>), <folder> as it is written in
# an include ("toolkit", "rooms/kitchen").
function(glintvale_layer_includes target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
