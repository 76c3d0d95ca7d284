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

# Every file of the code and content is named after its bytes
# (`name.<first 12 hex of its SHA-256>.ext`): a name means the same bytes in
# every build, so a page never runs with another build's code or content
# (a file of an older build is simply not there), and the service worker
# can keep one copy of a file that two builds share.
function(glintvale_hashed_name file out)
  file(SHA256 "${SITE}/${file}" h)
  string(SUBSTRING "${h}" 0 12 h)
  string(REGEX REPLACE "^([^.]+)\\.(.*)$" "\\1.${h}.\\2" named "${file}")
  file(RENAME "${SITE}/${file}" "${SITE}/${named}")
  set(${out} "${named}" PARENT_SCOPE)
endfunction()

file(COPY "${OUT}/glintvale.js" "${OUT}/glintvale.wasm" DESTINATION "${SITE}")
glintvale_hashed_name(glintvale.js code_js)
glintvale_hashed_name(glintvale.wasm code_wasm)
# What the page loads, for index.html (a JSON script element, which no
# browser runs): the code's names, then the packages and their order.
string(REGEX REPLACE "^{" "{\"code\":{\"js\":\"${code_js}\",\"wasm\":\"${code_wasm}\"}," site_json "${packages_json}")
set(GLINTVALE_PACKAGES "<script type=\"application/json\" id=\"glintvale-packages\">${site_json}</script>")
# page.js carries the build it belongs to, and so does index.html: a page
# whose two halves come from two builds (a new build landing between them)
# sees it and loads the build the server has.
string(SHA256 GLINTVALE_BUILD "${site_json}")
string(SUBSTRING "${GLINTVALE_BUILD}" 0 16 GLINTVALE_BUILD)
configure_file("${PAGE}/page.js" "${SITE}/page.js" @ONLY)
file(COPY "${PAGE}/manifest.webmanifest" DESTINATION "${SITE}")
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
set(files page.js ${code_js} ${code_wasm} ${package_files}
          manifest.webmanifest privacy.html favicon.ico icon-180.png icon-192.png icon-512.png)

# Writes the page, its version and its service worker into `dir` for the
# files `names` (already there) and the page's extra script, if any.
function(glintvale_pages dir names extra_script)
  file(SHA256 "${PAGE}/index.html.in" digest)
  set(list "'./'")
  set(sums "")
  foreach(f IN LISTS names)
    file(SHA256 "${dir}/${f}" h)
    string(APPEND digest "${h}")
    string(APPEND list ", '${f}'")
    # The worker keeps a download only if its bytes are these.
    string(APPEND sums "\n  '${f}': '${h}',")
  endforeach()
  set(GLINTVALE_SHA256 "{${sums}\n}")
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
