#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The map's benchmark: on the walk bench's 1,000,000-file tree (made here once, as run-bench.sh
# makes it, in BENCH_WORK), tarnwick --map-to beside tarnwick-report, warm, medians of
# interleaved runs; then, on one core, the walk with and without the largest files kept, and
# the map's layout and picture of the finished report. Prints the figures and the targets.
#
# Environment:
#   BUILD       build folder of the programs under test (default build)
#   DIRS FILES  the tree's size (default 100000 1000000)
#   SIZE        the map's size for the layout and picture (default 1600x1000)
#   RUNS        timed runs per program (default 5)
#   BENCH_WORK  where the tree and tools go (default bench/cache, git-ignored)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=${BENCH_WORK:-$here/cache}
build=${BUILD:-$root/build}
dirs=${DIRS:-100000}
files=${FILES:-1000000}
size=${SIZE:-1600x1000}
runs=${RUNS:-5}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
mkdir -p "$work"

die() { echo "run-map-bench: $*" >&2; exit 1; }
# The programs and the tools, built by the project's own build.
. "$here/build-tools.sh"
bench_build run-map-bench "$root" "$build" tarnwick tarnwick-report make-tree map-bench
bin="$build/bench"

tree="$work/tree-wide-$dirs-$files"
bench_tree "$bin" "$tree" "$dirs" "$files" 0 wide >&2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

seconds() {  # command... -> elapsed seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

"$build/tarnwick-report" "$tree" >/dev/null  # warm the caches
report=() map=()
for _ in $(seq "$runs"); do
    report+=("$(seconds "$build/tarnwick-report" "$tree")")
    map+=("$(seconds env -u DISPLAY "$build/tarnwick" --map-to="$out/map.png" "$tree")")
done
r=$(printf '%s\n' "${report[@]}" | median)
m=$(printf '%s\n' "${map[@]}" | median)
printf 'tarnwick-report %.3f s, tarnwick --map-to %.3f s: %.2fx (target at most 1.3x)\n' \
    "$r" "$m" "$(echo "$m / $r" | bc -l)"

taskset -c 0 "$bin/map-bench" "$tree" "${size%x*}" "${size#*x}" 9
