#!/usr/bin/env bash
# Builds and runs every test: the debug build, then the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the tests of the game
# inside a Java VM under ThreadSanitizer. Needs no display: image tests
# render offscreen.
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
# The Java part's threads calling into the game while it plays in the VM.
echo "== tsan (JVM) =="
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target jni_tests
ctest --test-dir build/tsan -j "$jobs" -L '^jni$' --output-on-failure
