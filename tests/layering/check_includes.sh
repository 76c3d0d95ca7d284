#!/bin/sh
# Every #include of ours points down a layer: engine < state < platform <
# toolkit < screens (menus, each room family) < app. The build's include
# roots already refuse an upward include in what it compiles; this reads
# every file, so the browser's and the JVM host's code are held to it in
# any build too. Run from the source folder; prints each wrong line.
status=0
check() {
    folder=$1
    shift
    allowed="$*"
    for f in $(find "$folder" -name '*.h' -o -name '*.cpp'); do
        grep -n '^#include "' "$f" | while IFS= read -r line; do
            path=${line#*\"}
            path=${path%%\"*}
            ok=no
            for a in $allowed; do
                case $path in "$a"/*) ok=yes ;; esac
            done
            [ $ok = yes ] || echo "$f:$line (allowed: $allowed)"
        done
    done
}
below_screens="toolkit platform state engine"
out=$(
    check engine engine
    check state state engine
    check platform platform state engine
    check toolkit $below_screens
    check menus menus $below_screens
    for family in rooms/*/; do
        family=${family%/}
        check "$family" "$family" $below_screens
    done
)
if [ -n "$out" ]; then
    echo "includes that point up a layer or across to another screen family:"
    echo "$out"
    status=1
fi
exit $status
