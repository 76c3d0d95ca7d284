#!/usr/bin/env bash
# Builds every preset fully and tests it: debug and the ASan + UBSan build
# run the whole suite, tsan the tests labelled `threads`, and release runs
# its benchmarks once in their quick smoke mode. Needs no display: image
# tests render offscreen.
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
