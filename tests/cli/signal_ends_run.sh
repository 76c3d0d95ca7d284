#!/usr/bin/env bash
# signal_ends_run.sh SIGNAL -- GAME ARGS...
# A game whose window is up (offscreen here) ends on SIGNAL through its
# frame loop, as when the window is closed: status 0, the settings written,
# the last screen printed. The game's own start-up line says when the
# window is up; `timeout` is only the generous bound.
set -u
signal="$1"
shift 2
t="$(mktemp -d)"
game=""
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null
  rm -rf "$t"
}
trap cleanup EXIT
mkfifo "$t/err"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout -s KILL 60 "$@" --offscreen --frames 2000000 --data-dir "$t/data" >"$t/out" 2>"$t/err" &
game=$!
exec 3<"$t/err"
up=""
while read -r line <&3; do
  echo "$line"
  if [[ $line == *"desktop: "*"video driver"* ]]; then up=yes; break; fi
done
[[ -n $up ]] || { echo "the window never came up"; exit 1; }
cat <&3 >"$t/rest" &
kill -s "$signal" "$game"
wait "$game"
rc=$?
game=""
echo "status $rc; stdout: $(cat "$t/out")"
[[ $rc -eq 0 ]] || { echo "expected status 0"; exit 1; }
[[ -f "$t/data/settings.kv" ]] || { echo "the settings were not written"; exit 1; }
grep -q "^screen: " "$t/out" || { echo "the run did not end through its loop"; exit 1; }
exit 0
