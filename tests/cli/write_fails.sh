#!/usr/bin/env bash
# write_fails.sh CASE -- GAME ARGS...
# Runs the game under a file-size limit of 0 (ulimit -f 0), so that the file
# CASE names (screenshot, record) cannot be written, and passes if the run
# says so in one line, ends with status 1 and leaves no file of that name
# (nor a temporary one) behind as if it were whole.
set -u
case_name="$1"
shift 2
t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/out"
case "$case_name" in
  screenshot) file="$t/out/shot.png"; args=(--screenshot "$file" --after 0.1); what=screenshot ;;
  record) file="$t/out/session.txt"; args=(--offscreen --frames 20 --record "$file"); what=record ;;
  *) echo "unknown case $case_name"; exit 1 ;;
esac
# The settings cannot be written either; they say so on a line of their own.
out="$( (ulimit -f 0; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  timeout 60 "$@" "${args[@]}" --data-dir "$t/data" 2>&1) )"
rc=$?
echo "status $rc; output:"
echo "$out"
[[ $rc -eq 1 ]] || { echo "expected status 1"; exit 1; }
[[ $(printf '%s\n' "$out" | grep -Ec -- "$what: cannot write .*$(basename "$file").*File too large") -eq 1 ]] ||
  { echo "expected one line saying $(basename "$file") cannot be written"; exit 1; }
! printf '%s\n' "$out" | grep -q -- "$what: .* after [0-9]* frames" || { echo "the failed write was reported as done"; exit 1; }
[[ $(ls -A "$t/out" | wc -l) -eq 0 ]] || { echo "left behind: $(ls -lA "$t/out")"; exit 1; }
exit 0
