#!/usr/bin/env bash
# Builds every preset fully and tests it: debug and the ASan + UBSan build
# run the whole suite (the monkey's quick run included), tsan the tests
# labelled `threads`, release runs its benchmarks once in their quick smoke
# mode; then the web version is built and tested in Chromium, Firefox ESR and
# WebKitGTK, and the fuzz preset runs every fuzz target for 30 s, all at
# once. Needs no display: image tests render offscreen, the browsers get an
# Xvfb of their own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup-deps.sh
jobs="$(nproc)"

# The browser tests' drivers come from npm (the committed lock), on Node.js
# 18 or later: both are checked before anything is built, and the packages
# fetched only when node_modules does not match the lock (the first run).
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
for preset in debug asan tsan release; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [[ "$preset" != release ]]; then
    ctest --preset "$preset" -j "$jobs"
  fi
done
echo "== release benchmarks (smoke) =="
build/release/glintvale-bench-core --benchmark_min_time=0.01 >/dev/null
build/release/glintvale-bench bunnymark --count 100 --seconds 0.2 --warmup 0 --offscreen

# The web build in Debian's Chromium, Firefox ESR and WebKitGTK: the content
# and the room players' scripts come from the debug build above. run.js
# starts its own Xvfb and a PulseAudio null sink for the browsers.
echo "== web =="
bash tools/web.sh --no-serve --content build/debug/assets
GLINTVALE_WEB_SITE="$root/build/web/site" \
GLINTVALE_WEB_SCRIPTS="$root/build/debug/tests/room_images/scripts" \
GLINTVALE_IMAGE_COMPARE="$root/build/debug/tests/desktop/glintvale-image-compare" \
  node tests/web/run.js </dev/null
echo "== fuzz =="
bash tools/fuzz.sh "${GLINTVALE_FUZZ_SECONDS:-30}"
