#!/usr/bin/env bash
# Builds the game (release) and runs it. Extra arguments go to the game,
# e.g. `tools/play.sh --headless --frames 600`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target glintvale
exec ./build/release/glintvale "$@"
