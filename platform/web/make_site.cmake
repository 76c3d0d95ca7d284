# Assembles the web site from the built code, the content folder and the
# page's own files. Run by the glintvale_site target:
#   cmake -DSITE=… -DOUT=… -DPAGE=… -DCONTENT=… -DICON=… -DRSVG=… -DPYTHON=…
#         -DPACKAGER=… -P make_site.cmake
file(REMOVE_RECURSE "${SITE}")
file(MAKE_DIRECTORY "${SITE}")

# The content, as one package the page downloads (and shows progress of).
# The privacy page is not content the game loads: it stands beside the page.
execute_process(
  COMMAND "${PYTHON}" "${PACKAGER}" content.data --preload "${CONTENT}@/assets"
          --exclude "${CONTENT}/privacy.html" --js-output=content.js --no-node
  WORKING_DIRECTORY "${SITE}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "web: packaging the content from ${CONTENT} failed")
endif()

file(COPY "${OUT}/glintvale.js" "${OUT}/glintvale.wasm" DESTINATION "${SITE}")
file(COPY "${PAGE}/index.html" "${PAGE}/page.js" "${PAGE}/manifest.webmanifest"
     DESTINATION "${SITE}")
file(COPY "${CONTENT}/privacy.html" DESTINATION "${SITE}")

# favicon.ico, which browsers ask for on every page of the site (the
# privacy page too), is a PNG: every browser reads one there.
execute_process(
  COMMAND "${RSVG}" -w 48 -h 48 -o "${SITE}/favicon.ico" "${ICON}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "web: cannot render the icon ${ICON}")
endif()
foreach(size 180 192 512)
  execute_process(
    COMMAND "${RSVG}" -w ${size} -h ${size} -o "${SITE}/icon-${size}.png" "${ICON}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "web: cannot render the icon ${ICON}")
  endif()
endforeach()

# The service worker keeps exactly these files; its cache is named after
# their contents, so a new build replaces the old copy.
set(files index.html page.js glintvale.js glintvale.wasm content.js content.data
          manifest.webmanifest privacy.html favicon.ico icon-180.png icon-192.png icon-512.png)
set(digest "")
set(list "'./'")
foreach(f IN LISTS files)
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND digest "${h}")
  string(APPEND list ", '${f}'")
endforeach()
string(SHA256 version "${digest}")
string(SUBSTRING "${version}" 0 16 GLINTVALE_VERSION)
set(GLINTVALE_FILES "${list}")
configure_file("${PAGE}/sw.js.in" "${SITE}/sw.js" @ONLY)
