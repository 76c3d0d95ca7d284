#!/usr/bin/env bash
# Builds the game (release) and runs it. Extra arguments go to the game,
# e.g. `tools/play.sh --headless --frames 600`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# The game itself refuses a window with no display; saying so here spares
# the build first.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]] &&
   [[ " $* " != *" --headless "* && " $* " != *" --screenshot "* && " $* " != *" --offscreen "* ]]; then
  echo "play.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); try --headless, --screenshot FILE or --offscreen" >&2
  exit 1
fi
bash tools/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target glintvale
exec ./build/release/glintvale "$@"
