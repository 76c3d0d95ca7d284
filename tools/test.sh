#!/usr/bin/env bash
# Builds and runs every test: the debug build, then the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer (the monkey's quick run
# included), then every fuzz target for 30 s, all at once. Needs no
# display: image tests render offscreen.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup-deps.sh
jobs="$(nproc)"
for preset in debug asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "== fuzz =="
bash tools/fuzz.sh "${GLINTVALE_FUZZ_SECONDS:-30}"
