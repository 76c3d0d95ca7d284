#!/usr/bin/env bash
# expect_refusal.sh STATUS PATTERN -- COMMAND...
# Runs COMMAND with no display; passes if it exits with STATUS, says one
# line on stderr matching PATTERN (grep -E), and never runs the game.
set -u
want="$1" pattern="$2"
shift 3
err="$(mktemp)"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$@" 2>"$err")"
rc=$?
msg="$(cat "$err")"
rm -f "$err"
echo "status $rc; stderr: $msg; stdout: $out"
[[ $rc -eq $want ]] || { echo "expected status $want"; exit 1; }
[[ $(printf '%s\n' "$msg" | grep -c .) -eq 1 ]] || { echo "expected exactly one line of error"; exit 1; }
printf '%s\n' "$msg" | grep -Eq -- "$pattern" || { echo "error does not match: $pattern"; exit 1; }
[[ "$out" != *"screen:"* ]] || { echo "the game ran"; exit 1; }
