# Settings of the Emscripten build.
#
# stb and rapidxml are header-only Debian packages under /usr/include. That
# folder cannot go on the include path of a wasm build (its libc headers
# would shadow Emscripten's), so the two libraries are linked into a folder
# of their own.
set(GLINTVALE_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${GLINTVALE_HOST_HEADERS}")
foreach(lib stb rapidxml)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "web: /usr/include/${lib} is missing (tools/setup-deps.sh installs it)")
  endif()
  if(NOT EXISTS "${GLINTVALE_HOST_HEADERS}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${GLINTVALE_HOST_HEADERS}/${lib}" SYMBOLIC)
  endif()
endforeach()
set(STB_INCLUDE_DIR "${GLINTVALE_HOST_HEADERS}" CACHE PATH "stb headers for the web build" FORCE)
set(RAPIDXML_INCLUDE_DIR "${GLINTVALE_HOST_HEADERS}" CACHE PATH "rapidxml headers for the web build" FORCE)

# The built content (a native build's asset folder) that the page ships.
set(GLINTVALE_WEB_CONTENT "" CACHE PATH "folder of built content to package for the web")

# Debian's emscripten runs its JavaScript optimiser with node at link time
# and finds the parser it needs among Debian's node modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs")

# A malformed particle file is a parse error the engine catches and reports;
# WebAssembly's own exceptions keep that path working at no cost elsewhere.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
