#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a while, all at
# once: first over the inputs that once crashed the game (each must now
# pass), then fuzzing from the corpus in build/fuzz/fuzz-corpus/<target>
# (seeded from our own content, grown by each run). Any crash, leak, UB or
# input slower than its limit (10 s; 3 s for a font) fails the run; the
# input that caused it is saved as build/fuzz/findings/<target>-crash-… (or
# -timeout-…) and can be replayed with
#   build/fuzz/fuzz/fuzz_<target> <that file>
#
#   tools/fuzz.sh [SECONDS] [TARGET...]     (default 30 s, every target)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${1:-30}"
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${GLINTVALE_JOBS:-$(nproc)}"
build="$root/build/fuzz"
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(particle_file image font settings input_script)
fi
mkdir -p "$build/findings" "$build/fuzz-logs"
# One input may take this long (libFuzzer's -timeout), regressions
# included: a file that makes the game work for seconds is a finding too.
# A font draws two labels (the game's own font in about 0.1 s), so its
# limit is tighter than the one for a 4096-pixel picture.
timeout_for() {
  case "$1" in
    font) echo "${GLINTVALE_FUZZ_FONT_SECONDS:-3}" ;;
    *) echo "${GLINTVALE_FUZZ_INPUT_SECONDS:-10}" ;;
  esac
}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local t="$1" bin="$build/fuzz/fuzz_$1" log="$build/fuzz-logs/$1.log"
  local regressions=("$build/fuzz-regressions/$t"/*)
  local limits=(-timeout="$(timeout_for "$t")" -rss_limit_mb=2048)
  : >"$log"
  if [ -e "${regressions[0]}" ]; then
    "$bin" "${limits[@]}" "${regressions[@]}" >>"$log" 2>&1 || { echo "regression" >>"$log"; return 1; }
  fi
  "$bin" -max_total_time="$seconds" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/fuzz-corpus/$t" >>"$log" 2>&1
}

pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
done
failed=0
printf '%-14s %12s %8s %14s %s\n' target executions crashes corpus-files corpus-bytes
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  log="$build/fuzz-logs/$t.log"
  execs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)"
  files="$(find "$build/fuzz-corpus/$t" -type f | wc -l)"
  bytes="$(du -sb "$build/fuzz-corpus/$t" | cut -f1)"
  crashes=0
  if [ "$status" -ne 0 ]; then
    crashes=1
    failed=1
  fi
  printf '%-14s %12s %8s %14s %s\n' "$t" "${execs:-?}" "$crashes" "$files" "$bytes"
done
if [ "$failed" -ne 0 ]; then
  for t in "${targets[@]}"; do
    if grep -qE 'ERROR: |runtime error|^regression$|deadly signal|Timeout|out-of-memory' "$build/fuzz-logs/$t.log"; then
      echo "== $t ==" >&2
      tail -60 "$build/fuzz-logs/$t.log" >&2
    fi
  done
  echo "fuzzing found a failure; inputs in $build/findings" >&2
  exit 1
fi
