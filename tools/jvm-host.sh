#!/usr/bin/env bash
# Runs the game inside a Java VM (Debian's OpenJDK 17), as a phone app's
# Java part would host it: the JVM host loads the game's shared library,
# starts it headless and steps it frame by frame. Builds what it needs
# first. The flags mean what they mean to `glintvale --headless`; the last
# line printed is `screen: <class name of the running screen>`.
#
#   tools/jvm-host.sh [--preset P | --build-dir DIR] [--replay FILE] [--frames N]
#                     [--assets DIR] [--data-dir DIR]
#
# The default build is the debug preset's. Under a sanitizer build the VM
# is started with the sanitizer's runtime preloaded.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset=debug
build=""
args=()
# The value of --preset or --build-dir: present, and not the next flag.
value_of() {
  if [ $# -lt 2 ] || [ -z "$2" ] || [[ "$2" == --* ]]; then
    echo "jvm-host: $1 needs a value" >&2
    exit 2
  fi
}
while [ $# -gt 0 ]; do
  case "$1" in
    --preset) value_of "$@"; preset="$2"; shift 2 ;;
    --build-dir) value_of "$@"; build="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

if ! command -v javac >/dev/null; then
  echo "jvm-host: needs a JDK: openjdk-17-jdk-headless (tools/setup-deps.sh installs it)" >&2
  exit 1
fi
if [ -z "$build" ]; then
  build="$root/build/$preset"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset "$preset" >/dev/null)
  fi
fi
cmake --build "$build" --target glintvale_host_jar glintvale_assets >/dev/null

flags="$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")"
cxx="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
java="$(sed -n 's/^Java_JAVA_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")"
preload=""
case "$flags" in
  *-fsanitize=*address*)
    preload="$("$cxx" -print-file-name=libasan.so) $("$cxx" -print-file-name=libubsan.so)"
    # The VM takes SIGSEGV for its own ends and keeps much memory to the end.
    export ASAN_OPTIONS="detect_leaks=0:handle_segv=0:abort_on_error=1"
    ;;
  *-fsanitize=thread*)
    preload="$("$cxx" -print-file-name=libtsan.so)"
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:exitcode=66:suppressions=$root/tools/tsan-jvm.supp}"
    ;;
esac

LD_PRELOAD="$preload" exec "${java:-java}" -Xcheck:jni -cp "$build/java/glintvale-host.jar" \
  org.glintvale.host.JvmHost --library "$build/libglintvale-jni.so" "${args[@]}"
