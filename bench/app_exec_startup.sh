#!/bin/bash
# Application exec → first painted main window, and resident memory once idle, for the real binary and
# for a Qt Widgets hello-world, alternately, offscreen; prints the medians and the ratios (ours ÷ hello).
# Usage: bench/app_exec_startup.sh [build folder] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
probe=$build/bench/libstartup_probe.so
[ -f "$probe" ] || probe=$build/bench/startup_probe.so
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"

measure() { # binary → "painted_ms rss_kb"
    local output
    output=$(STARTUP_PROBE_EXEC_NS=$(date +%s%N) LD_PRELOAD=$probe timeout 60 "$1" 2>&1 >/dev/null || true)
    echo "$(sed -n 's/.*painted_ms=//p' <<<"$output") $(sed -n 's/.*rss_kb=//p' <<<"$output")"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$home/ours" ; : >"$home/hello"
for _ in $(seq "$runs"); do
    measure "$build/tessarune" >>"$home/ours"
    measure "$build/bench/hello_window_reference" >>"$home/hello"
done
ours_ms=$(cut -d' ' -f1 "$home/ours" | median); hello_ms=$(cut -d' ' -f1 "$home/hello" | median)
ours_kb=$(cut -d' ' -f2 "$home/ours" | median); hello_kb=$(cut -d' ' -f2 "$home/hello" | median)
awk -v a="$ours_ms" -v b="$hello_ms" -v c="$ours_kb" -v d="$hello_kb" 'BEGIN {
    printf "exec_to_painted_ms ours=%.0f hello_world=%.0f ratio=%.2f\n", a, b, a / b
    printf "idle_resident_mib  ours=%.0f hello_world=%.0f ratio=%.2f\n", c / 1024, d / 1024, c / d }'
