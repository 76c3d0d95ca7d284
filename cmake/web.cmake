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

# A malformed particle file or font is a parse error the engine catches and
# reports, so C++ exceptions must be caught. Emscripten's JavaScript-based
# exceptions ("js") work in every engine and put no exception instructions in
# the WebAssembly. Its WebAssembly exceptions ("wasm") are the legacy
# try/catch instructions, which engines deprecate; this toolchain (LLVM 14)
# cannot emit their replacement (try_table, exnref).
set(GLINTVALE_WEB_EXCEPTIONS "js" CACHE STRING "C++ exceptions in the web build: js or wasm (legacy)")
set_property(CACHE GLINTVALE_WEB_EXCEPTIONS PROPERTY STRINGS js wasm)
if(GLINTVALE_WEB_EXCEPTIONS STREQUAL "js")
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
elseif(GLINTVALE_WEB_EXCEPTIONS STREQUAL "wasm")
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
else()
  message(FATAL_ERROR "web: GLINTVALE_WEB_EXCEPTIONS must be js or wasm, not ${GLINTVALE_WEB_EXCEPTIONS}")
endif()
