#!/usr/bin/env bash
# Builds every preset fully and tests it: debug and the ASan + UBSan build
# run the whole suite (the monkey's quick run included), then the ASan
# desktop tests run again at several GL driver thread counts (llvmpipe
# starts one per core unless LP_NUM_THREADS says otherwise, and what runs at
# exit differs with it), tsan the tests labelled `threads`, release runs its
# benchmarks once in their quick smoke mode; then the web version is built
# and tested in Chromium, Firefox ESR and WebKitGTK, and the fuzz preset runs
# every fuzz target for 30 s, all at once. Needs no display: image tests
# render offscreen, the browsers get an Xvfb of their own.
#
# A stage that fails does not stop the ones after it. The last line is
# always the count over every stage, `N passed, N failed` (tests of each
# ctest run, browser test files, benchmark smoke runs, fuzz targets; a stage
# that fails before it could run its tests counts as one failure), and the
# exit status is non-zero when anything failed. Each stage's output is also
# kept in build/test-logs/<stage>.log.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
logs="$root/build/test-logs"
rm -rf "$logs"
mkdir -p "$logs"

# count PASSED FAILED: what the running stage ran.
count() { echo "$1 $2" >>"$logs/${stage_name:-setup}.counts"; }

summary() {
  local rc=$? passed=0 failed=0 p f
  trap - EXIT
  for c in "$logs"/*.counts; do
    [ -e "$c" ] || continue
    while read -r p f; do
      passed=$((passed + p))
      failed=$((failed + f))
    done <"$c"
  done
  # Stopped outside any stage (a missing tool, an interrupt): one failure.
  if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  if [ "${#failed_stages[@]}" -gt 0 ]; then echo "failed stages: ${failed_stages[*]}"; fi
  echo "$passed passed, $failed failed"
  if [ "$failed" -ne 0 ] && [ "$rc" -eq 0 ]; then rc=1; fi
  exit "$rc"
}
failed_stages=()
trap summary EXIT

# stage NAME COMMAND...: runs COMMAND in a subshell with errexit of its own
# (called as a plain command, never inside `if`, `&&` or `||`, where bash
# would switch errexit off for everything the stage runs), its output shown
# and kept. A stage that fails without having counted a failure counts one.
stage() {
  local name="$1" rc start="$SECONDS"
  shift
  echo "== $name =="
  set +e
  (
    set -euo pipefail
    stage_name="$name"
    "$@"
  ) 2>&1 | tee "$logs/$name.log"
  rc="${PIPESTATUS[0]}"
  set -e
  local minutes
  minutes="$(awk -v s=$((SECONDS - start)) 'BEGIN { printf "%.1f", s / 60 }')"
  if [ "$rc" -ne 0 ]; then
    failed_stages+=("$name")
    if ! awk '$2 > 0 { found = 1 } END { exit !found }' "$logs/$name.counts" 2>/dev/null; then
      echo "0 1" >>"$logs/$name.counts"
    fi
    echo "== $name: FAILED ($minutes min) =="
  else
    echo "== $name: passed ($minutes min) =="
  fi
}

# ctest_counted ARGS...: ctest, its tests counted from its closing line
# ("N% tests passed, F tests failed out of T").
ctest_counted() {
  local out rc=0 line
  out="$(mktemp "$logs/ctest.XXXXXX")"
  ctest "$@" 2>&1 | tee "$out" || rc=$?
  line="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -1 || true)"
  rm -f "$out"
  if [ -n "$line" ]; then
    local failed total
    failed="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
    total="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")"
    count $((total - failed)) "$failed"
    # ctest failing with every test passed (a test it could not start).
    if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then count 0 1; fi
  elif [ "$rc" -ne 0 ]; then
    count 0 1
  fi
  return "$rc"
}

setup() {
  bash tools/setup-deps.sh
  # The browser tests' drivers come from npm (the committed lock), on
  # Node.js 18 or later: both are checked before anything is built, and the
  # packages fetched only when node_modules does not match the lock (the
  # first run).
  node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 18 ? 0 : 1)' 2>/dev/null || {
    echo "test.sh: the browser tests need Node.js 18 or later (found $(node --version 2>/dev/null || echo none))." >&2
    echo "  Please run: sudo apt-get install nodejs npm" >&2
    exit 1
  }
  if ! cmp -s tests/web/package-lock.json tests/web/node_modules/.glintvale-lock 2>/dev/null; then
    command -v npm >/dev/null || {
      echo "test.sh: the browser tests' npm packages are not installed and there is no npm." >&2
      echo "  Please run: sudo apt-get install npm" >&2
      exit 1
    }
    (cd tests/web && npm ci --prefer-offline --no-audit --no-fund)
    cp tests/web/package-lock.json tests/web/node_modules/.glintvale-lock
  fi
}

preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  if [[ "$1" != release ]]; then
    ctest_counted --preset "$1" -j "$jobs"
  fi
}

# The desktop tests under ASan at GL driver thread counts from few to many:
# the leak check at exit must hold whatever the driver started.
gl_threads() {
  local rc=0 n
  for n in 2 6 8 12; do
    echo "-- LP_NUM_THREADS=$n --"
    LP_NUM_THREADS="$n" ctest_counted --preset asan -L desktop -j "$jobs" || rc=1
  done
  return "$rc"
}

benchmarks() {
  local rc=0
  if build/release/glintvale-bench-core --benchmark_min_time=0.01 >/dev/null; then count 1 0; else count 0 1; rc=1; fi
  if build/release/glintvale-bench bunnymark --count 100 --seconds 0.2 --warmup 0 --offscreen; then
    count 1 0
  else
    count 0 1
    rc=1
  fi
  return "$rc"
}

# The web build in Debian's Chromium, Firefox ESR and WebKitGTK: the content
# and the room players' scripts come from the debug build above. run.js
# starts its own Xvfb and a PulseAudio null sink for the browsers; each test
# file in each engine counts once (its closing "<engine>: P/T files pass").
web() {
  bash tools/web.sh --no-serve --content build/debug/assets
  local out="$logs/web-run.out" rc=0
  GLINTVALE_WEB_SITE="$root/build/web/site" \
  GLINTVALE_WEB_SCRIPTS="$root/build/debug/tests/room_images/scripts" \
  GLINTVALE_IMAGE_COMPARE="$root/build/debug/tests/desktop/glintvale-image-compare" \
    node tests/web/run.js </dev/null 2>&1 | tee "$out" || rc=$?
  local p f
  while read -r p f; do count "$p" "$f"; done < <(sed -nE 's#^[a-z]+: ([0-9]+)/([0-9]+) files pass.*#\1 \2#p' "$out" |
    awk '{ print $1, $2 - $1 }')
  return "$rc"
}

# Each fuzz target counts once (fuzz.sh's table: a row per target, its
# third column 1 when the target found something).
fuzz() {
  local out="$logs/fuzz-run.out" rc=0
  bash tools/fuzz.sh "${GLINTVALE_FUZZ_SECONDS:-30}" 2>&1 | tee "$out" || rc=$?
  local p f
  read -r p f < <(awk '$1 == "target" && $3 == "crashes" { table = 1; next }
    table && NF >= 5 && $3 ~ /^[01]$/ { if ($3 == 0) p++; else f++ }
    END { print p + 0, f + 0 }' "$out")
  count "$p" "$f"
  return "$rc"
}

# Without its packages nothing else can run: a failure here stops the run.
stage_name=setup
setup
unset stage_name
for p in debug asan; do stage "$p" preset "$p"; done
stage asan-gl-threads gl_threads
for p in tsan release; do stage "$p" preset "$p"; done
stage release-benchmarks benchmarks
stage web web
stage fuzz fuzz
