#!/usr/bin/env bash
# Builds the web version into build/web/site/ (and the browser tests' copy,
# which alone takes test switches, into build/web/test-site/) and serves the
# site on localhost.
#
#   tools/web.sh [--host ADDR] [--port N] [--no-serve] [--content DIR]
#
#   --host ADDR    listen on ADDR (default localhost); 0.0.0.0 serves every
#                  network of the machine and prints the address a phone on
#                  the same network opens
#   --port N       serve on port N (default 8080)
#   --no-serve     only build
#   --content DIR  package this folder of built content instead of building
#                  it (a native build's assets/, e.g. build/debug/assets)
#
# The toolchain is Debian's emscripten. The content (images, sounds, font)
# is built by a native build in build/web-content/, as the content tools
# run on this machine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

host=localhost
port=8080
serve=1
content=""
while [ $# -gt 0 ]; do
  case "$1" in
    --host)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "web.sh: --host needs an address" >&2; exit 2; }
      host="$2"; shift 2 ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port="$2"; shift 2 ;;
    --no-serve) serve=0; shift ;;
    --content)
      [ $# -ge 2 ] || { echo "web.sh: --content needs a folder" >&2; exit 2; }
      content="$(cd "$2" && pwd)"; shift 2 ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$port" in
  ''|*[!0-9]*) echo "web.sh: --port needs a number" >&2; exit 2 ;;
esac

bash tools/setup-deps.sh
jobs="$(nproc)"

if [ -z "$content" ]; then
  echo "== content ==" >&2
  cmake -S . -B build/web-content -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGLINTVALE_BUILD_TESTS=OFF -DGLINTVALE_BUILD_BENCH=OFF -DGLINTVALE_DESKTOP=OFF >/dev/null
  cmake --build build/web-content -j "$jobs" --target glintvale_assets
  content="$root/build/web-content/assets"
fi

echo "== web ==" >&2
# Debian's emscripten finds its JavaScript parser through Debian's node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGLINTVALE_WEB_CONTENT="$content" >/dev/null
cmake --build build/web -j "$jobs"
echo "web.sh: the site is in build/web/site/" >&2

if [ "$serve" -eq 1 ]; then
  # serve_site.py prints the address to open (on a phone too); Ctrl-C stops.
  exec python3 tools/serve_site.py --host "$host" --port "$port" build/web/site
fi
