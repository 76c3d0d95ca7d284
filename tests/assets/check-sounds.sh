#!/usr/bin/env bash
# check-sounds.sh SOX ASSET_DIR NAME...
# Every shipped sound decodes, lasts a sensible time, stays below -3 dBFS,
# and the music has no silent gap at either end of its loop.
set -uo pipefail
SOX="$1" dir="$2"
shift 2
failures=0
bad() { echo "FAIL: $1: $2"; failures=$((failures + 1)); }

peak_db() { "$SOX" "$1" -n "${@:2}" stats 2>&1 | awk '/^Pk lev dB/ { print $4 }'; }

[ "$#" -gt 0 ] || { echo "FAIL: no sounds given"; exit 1; }
for name in "$@"; do
  file="$dir/$name"
  if [ ! -f "$file" ]; then bad "$name" "missing"; continue; fi
  seconds="$("$SOX" --i -D "$file" 2>/dev/null)" || { bad "$name" "does not decode as MP3"; continue; }
  case "$name" in
    BG.mp3) lo=20 hi=90 ;;
    *) lo=0.03 hi=2 ;;
  esac
  awk -v s="$seconds" -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(s >= lo && s <= hi) }' ||
    bad "$name" "lasts ${seconds}s, expected ${lo}s to ${hi}s"
  peak="$(peak_db "$file")"
  awk -v p="$peak" 'BEGIN { exit !(p != "" && p <= -3.0) }' || bad "$name" "peaks at ${peak} dBFS"
  if [ "$name" = BG.mp3 ]; then
    # A loop that ends or starts in silence stutters every time round. The
    # first 60 ms are skipped: the MP3 encoder's own start-up delay.
    head="$(peak_db "$file" trim 0.06 0.25)"
    tail="$(peak_db "$file" trim -0.25)"
    awk -v p="$head" 'BEGIN { exit !(p > -40) }' || bad "$name" "its loop starts in silence (${head} dBFS)"
    awk -v p="$tail" 'BEGIN { exit !(p > -40) }' || bad "$name" "its loop ends in silence (${tail} dBFS)"
  fi
done
[ "$failures" -eq 0 ] && echo "all $# sounds fine"
exit "$failures"
