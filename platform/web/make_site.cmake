# Assembles the web site from the built code, the content folder and the
# page's own files. Run by the glintvale_site target:
#   cmake -DSITE=… -DTEST_SITE=… -DTEST_SWITCHES=… -DOUT=… -DPAGE=… -DCONTENT=…
#         -DICON=… -DRSVG=… -DPYTHON=… -DPACKAGER=… -P make_site.cmake
file(REMOVE_RECURSE "${SITE}")
file(MAKE_DIRECTORY "${SITE}")

# The content, as packages named after their contents (make_packages.py):
# what the first screens need at either density, the music, and each room's
# art at either density. The page gets their names and order as JSON.
execute_process(
  COMMAND "${PYTHON}" "${PAGE}/../make_packages.py" packages "${PYTHON}" "${PACKAGER}" "${CONTENT}" "${SITE}"
  OUTPUT_VARIABLE packages_json OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR packages_json STREQUAL "")
  message(FATAL_ERROR "web: packaging the content from ${CONTENT} failed")
endif()
file(GLOB package_files RELATIVE "${SITE}" "${SITE}/*.data" "${SITE}/*.js")
list(SORT package_files)
# A visit keeps only the packages of the density it loaded.
set(GLINTVALE_OPTIONAL "")
foreach(f IN LISTS package_files)
  if(f MATCHES "-[12]x\\.")
    string(APPEND GLINTVALE_OPTIONAL "'${f}', ")
  endif()
endforeach()
string(REGEX REPLACE ", $" "" GLINTVALE_OPTIONAL "${GLINTVALE_OPTIONAL}")
set(GLINTVALE_OPTIONAL "[${GLINTVALE_OPTIONAL}]")

file(COPY "${OUT}/glintvale.js" "${OUT}/glintvale.wasm" DESTINATION "${SITE}")
set(code_js glintvale.js)
set(code_wasm glintvale.wasm)
# The page's list of packages, with the code's names.
string(REGEX REPLACE "^{" "{\"code\":{\"js\":\"${code_js}\",\"wasm\":\"${code_wasm}\"}," packages_json "${packages_json}")
set(GLINTVALE_PACKAGES "<script type=\"application/json\" id=\"glintvale-packages\">${packages_json}</script>")
file(COPY "${PAGE}/page.js" "${PAGE}/manifest.webmanifest" DESTINATION "${SITE}")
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

# The service worker keeps these files; its cache, and the version the page
# tells it, are named after their contents and the page's own template.
set(files page.js glintvale.js glintvale.wasm ${package_files}
          manifest.webmanifest privacy.html favicon.ico icon-180.png icon-192.png icon-512.png)

# Writes the page, its version and its service worker into `dir` for the
# files `names` (already there) and the page's extra script, if any.
function(glintvale_pages dir names extra_script)
  file(SHA256 "${PAGE}/index.html.in" digest)
  set(list "'./'")
  foreach(f IN LISTS names)
    file(SHA256 "${dir}/${f}" h)
    string(APPEND digest "${h}")
    string(APPEND list ", '${f}'")
  endforeach()
  string(SHA256 version "${digest}")
  string(SUBSTRING "${version}" 0 16 GLINTVALE_VERSION)
  set(GLINTVALE_FILES "${list}")
  set(GLINTVALE_TEST_SCRIPT "${extra_script}")
  configure_file("${PAGE}/index.html.in" "${dir}/index.html" @ONLY)
  # The worker carries the page and page.js itself (they load before it).
  execute_process(
    COMMAND "${PYTHON}" "${PAGE}/../kept_pages.py" "${dir}"
    OUTPUT_VARIABLE GLINTVALE_PAGES OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR GLINTVALE_PAGES STREQUAL "")
    message(FATAL_ERROR "web: cannot write the worker's copy of ${dir}/index.html")
  endif()
  configure_file("${PAGE}/sw.js.in" "${dir}/sw.js" @ONLY)
endfunction()
glintvale_pages("${SITE}" "${files}" "")

# The browser tests' copy: the same site, plus test-switches.js (what a
# test's address may switch, such as the grown-ups' check). Never shipped.
file(REMOVE_RECURSE "${TEST_SITE}")
file(MAKE_DIRECTORY "${TEST_SITE}")
foreach(f IN LISTS files)
  file(CREATE_LINK "${SITE}/${f}" "${TEST_SITE}/${f}" COPY_ON_ERROR)
endforeach()
file(COPY "${TEST_SWITCHES}" DESTINATION "${TEST_SITE}")
list(APPEND files test-switches.js)
glintvale_pages("${TEST_SITE}" "${files}" "<script src=\"test-switches.js\"></script>\n")

# Precompressed copies of the code, the page and the content (the host
# sends them to a browser that accepts them); the tests' copy links the
# site's where its files are the site's.
find_program(BROTLI brotli REQUIRED)
execute_process(COMMAND "${PYTHON}" "${PAGE}/../make_packages.py" compress "${BROTLI}" "${SITE}" RESULT_VARIABLE rc)
if(rc EQUAL 0)
  execute_process(COMMAND "${PYTHON}" "${PAGE}/../make_packages.py" compress "${BROTLI}" "${TEST_SITE}" "${SITE}"
                  RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "web: cannot write the site's compressed copies")
endif()
