#!/usr/bin/env bash
# Builds every preset fully and tests it: debug and the ASan + UBSan build
# run the whole suite, tsan the tests labelled `threads`, and release runs
# its benchmarks once in their quick smoke mode; then the web version is
# built and tested in a headless browser. Needs no display: image tests
# render offscreen.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup-deps.sh
jobs="$(nproc)"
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

# The web build in Debian's Chromium, headless, through Playwright: the
# content and the room players' scripts come from the debug build above.
bash tools/web.sh --no-serve --content build/debug/assets
node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)' || {
  echo "test.sh: the browser tests need Node.js 20 or later (found $(node --version))" >&2
  exit 1
}
(
  cd tests/web
  # Installed from the committed lock file; a matching install is reused.
  if ! cmp -s package-lock.json node_modules/.glintvale-lock 2>/dev/null; then
    npm ci --prefer-offline --no-audit --no-fund
    cp package-lock.json node_modules/.glintvale-lock
  fi
  GLINTVALE_WEB_SITE="$root/build/web/site" \
  GLINTVALE_WEB_SCRIPTS="$root/build/debug/tests/room_images/scripts" \
  GLINTVALE_IMAGE_COMPARE="$root/build/debug/tests/desktop/glintvale-image-compare" \
    node --test --test-concurrency=4
)
