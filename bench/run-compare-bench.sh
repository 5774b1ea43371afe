#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The comparison of two saved scans of the generated tree of about 1,000,000 files
# (bench/make-tree) against one --import of one of them, and the comparison of a saved scan
# with a walk against the walk alone; warm cache, wall time and peak memory of each, medians.
# Targets: compare <= 2 x import in time and in peak memory; compare with a walk <= walk +
# import in time.
#
# Environment: BUILD (build folder, default build), RUNS (timed runs of each, default 5),
# DIRS and FILES (tree size), BENCH_WORK (where the tree, the files and the tools go, default
# bench/cache).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=${BENCH_WORK:-$here/cache}
build=${BUILD:-$root/build}
runs=${RUNS:-5}
dirs=${DIRS:-100000}
files=${FILES:-1000000}
tree="$work/tree-$dirs-$files"

die() { echo "run-compare-bench: $*" >&2; exit 1; }

mkdir -p "$work"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

# The programs and the tools, built by the project's own build.
. "$here/build-tools.sh"
bench_build run-compare-bench "$root" "$build" tarnwick-report make-tree measure
bin="$build/bench"
report="$build/tarnwick-report"

bench_tree "$bin" "$tree" "$dirs" "$files"

# This run's own files; kept when the run fails.
run=$(mktemp -d "$work/run.XXXXXX")
then_scan="$run/then.json"
now_scan="$run/now.json"

# Then: the tree as it is. Now: the same with a folder of 1,000 files added for the scan, and
# taken away again, so the cached tree stays as others expect it.
echo "run-compare-bench: saving the two scans"
"$report" --export=- "$tree" > "$then_scan" || die "the first --export failed"
added="$tree/.compare-bench-added"
mkdir -p "$added"
for i in $(seq 1000); do printf '%*s' "$i" '' > "$added/f$i"; done
"$report" --export=- "$tree" > "$now_scan" || die "the second --export failed"
rm -rf "$added"
"$report" --compare="$then_scan" "$now_scan" > "$run/compare.txt" || die "--compare failed"
tail -n 3 "$run/compare.txt" | sed 's/^/  /'
grep -q '^+500,500  \[ +1000\]  .*/\.compare-bench-added/ (new)$' "$run/compare.txt" ||
    die "the comparison does not show the added folder alone as new"

declare -A walls mems
timed() {  # label, command...
    local label=$1; shift
    "$bin/measure" -o "$run/measure.out" "$@" >/dev/null 2>>"$run/bench.err" ||
        die "$label failed (see $run/bench.err)"
    read -r secs kib _ < "$run/measure.out"
    walls[$label]+="$secs "
    mems[$label]+="$kib "
}
round() {
    timed import "$report" --import="$then_scan"
    timed compare "$report" --compare="$then_scan" "$now_scan"
    timed walk "$report" "$tree"
    timed compare-walk "$report" --compare="$then_scan" "$tree"
}
: > "$run/bench.err"
echo "run-compare-bench: warming the cache"
round
walls=(); mems=()
echo "run-compare-bench: $runs timed runs of each on $(nproc) cores"
for _ in $(seq "$runs"); do round; done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
printf "\nTree %s: medians of %d warm runs\n" "$(basename "$tree")" "$runs"
show() {  # label, text
    printf "  %-48s %8.3f s  peak %7.1f MB\n" "$2" "$(echo "${walls[$1]}" | median)" \
        "$(echo "${mems[$1]}" | median | awk '{ print $1 / 1024 }')"
}
show import "--import=THEN"
show compare "--compare=THEN NOW (two saved scans)"
show walk "TREE (the walk)"
show compare-walk "--compare=THEN TREE (a saved scan and a walk)"
awk -v i="$(echo "${walls[import]}" | median)" -v c="$(echo "${walls[compare]}" | median)" \
    -v mi="$(echo "${mems[import]}" | median)" -v mc="$(echo "${mems[compare]}" | median)" \
    -v w="$(echo "${walls[walk]}" | median)" -v cw="$(echo "${walls[compare-walk]}" | median)" 'BEGIN {
    printf "\n  compare / import, time    %5.2f   (target at most 2: %s)\n", c / i, c <= 2 * i ? "met" : "MISSED"
    printf "  compare / import, memory  %5.2f   (target at most 2: %s)\n", mc / mi, mc <= 2 * mi ? "met" : "MISSED"
    printf "  compare-walk - walk       %5.2f s (target at most the import, %.2f s: %s)\n", cw - w, i, cw - w <= i ? "met" : "MISSED"
}'
rm -rf "$run"
