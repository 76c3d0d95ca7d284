#!/usr/bin/env bash
# The BunnyMark spread table: for 1,000 to 100,000 bunnies, on the offscreen
# driver and under Xvfb with EGL, the scene path and the raw floor, RUNS
# runs each (default 3); prints each run's mean, p95 and p95 / mean, then
# the median p95 / mean of the runs.
#   tools/bunnymark-table.sh [build/release/glintvale-bench] [RUNS]
# Run it on a quiet machine: the GL here is a software rasteriser sharing
# the CPU, so anything else running spreads the frames.
set -euo pipefail
bench=${1:-build/release/glintvale-bench}
runs=${2:-3}
[ -x "$bench" ] || { echo "no $bench: build the release preset first" >&2; exit 1; }

one() {  # driver count path -> "mean p95 ratio"
    local driver=$1 count=$2 path=$3 extra=()
    [ "$path" = raw ] && extra+=(--raw)
    if [ "$driver" = offscreen ]; then
        "$bench" bunnymark --count "$count" --seconds 5 --warmup 1 --offscreen "${extra[@]}"
    else
        DISPLAY=$display SDL_VIDEO_X11_FORCE_EGL=1 \
            "$bench" bunnymark --count "$count" --seconds 5 --warmup 1 "${extra[@]}"
    fi | awk '/mean_ms/ { for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
                          printf "%s %s %.3f\n", v["mean_ms"], v["p95_ms"], v["p95_ms"] / v["mean_ms"] }'
}

display=""
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
drivers=(offscreen)
if command -v Xvfb >/dev/null; then
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x1280x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 2
    # A fresh X server spreads the frames for its first half minute (1.5 to
    # 2 times the mean at 1,000 bunnies, for both paths); a run of its own
    # lets it settle first.
    DISPLAY=$display SDL_VIDEO_X11_FORCE_EGL=1 "$bench" bunnymark --count 1000 --seconds 30 \
        --warmup 0 >/dev/null 2>&1 || true
    drivers+=(xvfb-egl)
fi

printf "%-10s %7s %-6s %s\n" driver count path "runs (mean ms / p95 ms / p95:mean) -> median p95:mean"
for driver in "${drivers[@]}"; do
    for count in 1000 10000 50000 100000; do
        for path in scene raw; do
            results=()
            for ((r = 0; r < runs; ++r)); do results+=("$(one "$driver" "$count" "$path")"); done
            median=$(printf "%s\n" "${results[@]}" | awk '{print $3}' | sort -n |
                     awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
            printf "%-10s %7s %-6s" "$driver" "$count" "$path"
            for res in "${results[@]}"; do printf "  %s" "${res// / \/ }"; done
            printf "  -> %s\n" "$median"
        done
    done
done
