#!/usr/bin/env bash
# silent_display.sh CASE -- GAME ARGS...
# Something listens on an X display's port (127.0.0.1, 6000 + N) and takes
# the game's connection, but never says a word. The game must not wait for
# it for ever:
#   silent   the game gives up by itself: one line, status 1
#   SIGTERM  the signal, sent once the connection is taken, ends the game
#   SIGINT   the same for SIGINT
# Nothing here waits on the clock: the listener says when it is listening
# and when it has the connection; `timeout` is only the generous bound.
set -u
case_name="$1"
shift 2
t="$(mktemp -d)"
listener=""
game=""
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null
  [[ -n $listener ]] && kill "$listener" 2>/dev/null
  rm -rf "$t"
}
trap cleanup EXIT
mkfifo "$t/said"
# The first free display number from 60 on; prints it, then "taken" when a
# connection comes, and holds every connection open without replying.
python3 -c '
import socket, sys
s = socket.socket()
for n in range(60, 100):
    try:
        s.bind(("127.0.0.1", 6000 + n))
        break
    except OSError:
        continue
else:
    sys.exit("no free X port from 6060 to 6099")
s.listen(8)
print(n, flush=True)
held = []
while True:
    c, _ = s.accept()
    held.append(c)
    print("taken", flush=True)
' >"$t/said" &
listener=$!
exec 3<"$t/said"
read -r display <&3 || { echo "the listener did not start"; exit 1; }
echo "listening as DISPLAY=127.0.0.1:$display"
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="127.0.0.1:$display" \
  timeout -s KILL 60 "$@" --data-dir "$t/data" >"$t/out" 2>"$t/err" &
game=$!
read -r taken <&3 || { echo "the game never connected"; exit 1; }
echo "the game's connection: $taken"
case "$case_name" in
  silent) ;;
  SIGTERM | SIGINT) kill -s "$case_name" "$game" ;;
  *) echo "unknown case $case_name"; exit 1 ;;
esac
wait "$game"
rc=$?
game=""
echo "status $rc; stderr:"
cat "$t/err"
[[ $rc -ne 137 ]] || { echo "still waiting for the display after 60 s"; exit 1; }
case "$case_name" in
  silent)
    [[ $rc -eq 1 ]] || { echo "expected status 1"; exit 1; }
    [[ $(grep -c . "$t/err") -eq 1 ]] || { echo "expected exactly one line"; exit 1; }
    grep -Eq "cannot open a window on DISPLAY=127.0.0.1:$display \(it did not answer within [0-9]+ s\)" "$t/err" ||
      { echo "the line does not say the display did not answer"; exit 1; } ;;
  *)
    [[ $rc -ne 0 ]] || { echo "a signal before the window is no success"; exit 1; } ;;
esac
exit 0
