#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saved scans on the generated tree of about 1,000,000 files (bench/make-tree): the walk, the
# walk saved as it goes (--export), the saved scan read back (--import, plain and gzip), and
# ncdu doing the same, warm cache; wall time and peak memory of each. See bench/README.md.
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
saved="$work/saved-$dirs-$files.json"

die() { echo "run-savedscan-bench: $*" >&2; exit 1; }

mkdir -p "$work"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

# The programs and the tools, built by the project's own build.
. "$here/build-tools.sh"
bench_build run-savedscan-bench "$root" "$build" tarnwick-report make-tree measure
bin="$build/bench"
report="$build/tarnwick-report"

bench_tree "$bin" "$tree" "$dirs" "$files"

# This run's own files: two benches that share BENCH_WORK keep apart. Kept when the run fails.
run=$(mktemp -d "$work/run.XXXXXX")

# The saved scan must give the walk's own report before any time means something.
echo "run-savedscan-bench: checking that the saved scan gives the walk's report"
"$report" --sort=size --summary --export="$saved" "$tree" > "$run/walk.txt" ||
    die "the walk with --export failed"
"$report" --sort=size --summary --import="$saved" > "$run/import.txt" || die "--import failed"
cmp -s "$run/walk.txt" "$run/import.txt" || die "the imported report differs from the walk's"
gzip -1 -c "$saved" > "$saved.gz"
have_ncdu=0
command -v ncdu >/dev/null && have_ncdu=1
echo "  the same $(wc -l < "$run/walk.txt") lines; saved scan $(($(stat -c %s "$saved") / 1048576)) MiB," \
     "gzip $(($(stat -c %s "$saved.gz") / 1048576)) MiB"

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
    timed walk "$report" --sort=size "$tree"
    timed export "$report" --sort=size --export="$run/again.json" "$tree"
    timed export-only "$report" --export=- "$tree"
    timed import "$report" --sort=size --import="$saved"
    timed import-gz "$report" --sort=size --import="$saved.gz"
    if [ "$have_ncdu" = 1 ]; then
        timed ncdu-export ncdu --ignore-config -x -0 -o /dev/null "$tree"
        timed ncdu-import ncdu --ignore-config -0 -f "$saved" -o /dev/null
    fi
}
: > "$run/bench.err"
echo "run-savedscan-bench: warming the cache"
round
walls=(); mems=()
echo "run-savedscan-bench: $runs timed runs of each on $(nproc) cores"
for _ in $(seq "$runs"); do round; done
rm -f "$run/again.json"

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
maximum() { tr ' ' '\n' | grep -v '^$' | sort -n | tail -n 1; }
printf "\nTree %s: medians of %d warm runs\n" "$(basename "$tree")" "$runs"
show() {  # label, text
    [ -n "${walls[$1]:-}" ] || return 0
    printf "  %-52s %8.3f s  peak %7.1f MB\n" "$2" "$(echo "${walls[$1]}" | median)" \
        "$(echo "${mems[$1]}" | maximum | awk '{ print $1 / 1024 }')"
}
show walk "walk: tarnwick-report --sort=size TREE"
show export "walk and save: --export=FILE --sort=size TREE"
show export-only "save only: --export=- TREE (no report kept)"
show import "read back: --import=FILE --sort=size"
show import-gz "read back gzip: --import=FILE.gz --sort=size"
show ncdu-export "ncdu -x -o /dev/null TREE"
show ncdu-import "ncdu -f FILE -o /dev/null"
t_walk=$(echo "${walls[walk]}" | median)
t_import=$(echo "${walls[import]}" | median)
awk -v w="$t_walk" -v i="$t_import" 'BEGIN {
    printf "\n  import / walk  %5.2f   (target below 1: %s)\n", i / w, (i < w) ? "met" : "MISSED"
}'
rm -rf "$run"
