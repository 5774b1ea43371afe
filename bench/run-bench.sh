#!/usr/bin/env bash
# The benchmark: tarnwick-report against du and against the file system's own limit (the
# limit probe on all cores) on a generated tree of about 1,000,000 files in 100,000
# directories, warm cache. See bench/README.md.
#
# Environment: BUILD (build folder, default build), RUNS (timed runs of each, default 5),
# DIRS and FILES (tree size), BENCH_WORK (where the tree and tools go, default bench/cache).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
probe_src="$here/../../shared/bench/limit-probe.cpp"
work=${BENCH_WORK:-$here/cache}
build=${BUILD:-$root/build}
runs=${RUNS:-5}
dirs=${DIRS:-100000}
files=${FILES:-1000000}
tree="$work/tree-$dirs-$files"
bin="$work/bin"

die() { echo "run-bench: $*" >&2; exit 1; }

[ -f "$probe_src" ] || die "the limit probe's source is missing: $probe_src"
command -v g++ >/dev/null || die "g++ is needed"
mkdir -p "$bin"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

# Tools, compiled when missing or older than their sources, the search's headers or this script.
compile() {  # output, language standard, sources...
    local out=$1 std=$2; shift 2
    local dep stale=0
    [ -x "$out" ] || stale=1
    for dep in "$@" "$root"/platform/fs/*.h "$0"; do
        [ "$dep" -nt "$out" ] && stale=1
    done
    if [ "$stale" = 1 ]; then
        echo "run-bench: compiling $(basename "$out")"
        g++ -O2 "-std=$std" -pthread -I"$root" -o "$out" "$@"
    fi
    return 0
}
compile "$bin/make-tree" c++20 "$here/make-tree.cpp"
compile "$bin/measure" c++20 "$here/measure.cpp"
compile "$bin/search-walk" c++20 "$here/search-walk.cpp" "$root"/platform/fs/*.cpp
compile "$bin/limit-probe" c++17 "$probe_src"

# The program under test, built by the project's own build.
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target tarnwick-report >/dev/null || die "cannot build tarnwick-report"
report="$build/tarnwick-report"

# The tree, built once and then reused; a tree whose building was cut short is built again.
if [ ! -f "$tree.done" ]; then
    rm -rf "$tree"
    "$bin/make-tree" "$tree" "$dirs" "$files"
    touch "$tree.done"
fi

# Totals must agree before any time means something: files (a hard-linked file once) and
# bytes of files (du's apparent total less the directories' own sizes).
echo "run-bench: checking totals"
"$report" --summary "$tree" > "$work/report.txt" 2>"$work/report.err" ||
    die "tarnwick-report failed: $(head -n 3 "$work/report.err")"
got_files=$(sed -n 's/^Total Files: //p' "$work/report.txt" | tr -d ,)
# The root's own lines name it with its trailing "/"; its sub-tree line (or its single line,
# when it has no sub-directories with files) holds the bytes of the whole tree.
got_bytes=$(awk -v name="$tree/" '
    index($0, name " ") || substr($0, length($0) - length(name) + 1) == name {
        line = $0; if ($0 ~ /\*\*[ ]*$/) sub_line = $0
    }
    END {
        if (sub_line != "") line = sub_line
        n = split(line, f, /[()]/); v = ""
        for (i = 1; i <= n; ++i) if (f[i] ~ /^ *[0-9,]+ *$/) { v = f[i]; break }
        if (v == "") { m = split(line, w, " "); for (i = 1; i <= m; ++i) if (w[i] ~ /^[0-9,]+$/) { v = w[i]; break } }
        gsub(/[ ,]/, "", v); print v
    }' "$work/report.txt")
want_files=$(find "$tree" -xdev ! -type d -printf '%i\n' | sort -u | wc -l)
du_total=$(du -sx --apparent-size -B1 "$tree" | cut -f1)
dir_bytes=$(find "$tree" -xdev -type d -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
want_bytes=$((du_total - dir_bytes))
echo "  files: tarnwick-report $got_files, find $want_files"
echo "  bytes: tarnwick-report $got_bytes, du $want_bytes"
[ "$got_files" = "$want_files" ] || die "file counts differ"
[ "$got_bytes" = "$want_bytes" ] || die "byte totals differ"

# Timed runs, interleaved so that a burst of other load falls on all of them alike.
cores=$(nproc)
declare -A walls mems
timed() {  # label, command...
    local label=$1; shift
    "$bin/measure" -o "$work/measure.out" "$@" >/dev/null 2>>"$work/bench.err" ||
        die "$label failed (see $work/bench.err)"
    read -r secs kib < "$work/measure.out"
    walls[$label]+="$secs "
    mems[$label]+="$kib "
}
round() {
    timed report "$report" --sort=size "$tree"
    timed du du -x --apparent-size "$tree"
    timed probe "$bin/limit-probe" -t 0 -q "$tree"
    timed search "$bin/search-walk" -t 0 "$tree"
}
: > "$work/bench.err"
echo "run-bench: warming the cache"
round
walls=(); mems=()
echo "run-bench: $runs timed runs of each on $cores cores"
for _ in $(seq "$runs"); do round; done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
maximum() { tr ' ' '\n' | grep -v '^$' | sort -n | tail -n 1; }
t_report=$(echo "${walls[report]}" | median)
t_du=$(echo "${walls[du]}" | median)
t_probe=$(echo "${walls[probe]}" | median)
t_search=$(echo "${walls[search]}" | median)
m_report=$(echo "${mems[report]}" | maximum)
m_search=$(echo "${mems[search]}" | maximum)

verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "met" : "MISSED" }'; }
awk -v r="$t_report" -v d="$t_du" -v p="$t_probe" -v s="$t_search" -v mr="$m_report" \
    -v ms="$m_search" -v c="$cores" -v n="$runs" -v tn="$(basename "$tree")" 'BEGIN {
    printf "\nTree %s: medians of %d warm runs, %d cores\n", tn, n, c
    printf "  %-44s %8.3f s  peak %6.1f MB\n", "tarnwick-report --sort=size", r, mr / 1024
    printf "  %-44s %8.3f s\n", "du -x --apparent-size", d
    printf "  %-44s %8.3f s\n", "limit probe -t 0", p
    printf "  %-44s %8.3f s  peak %6.1f MB\n", "directory search alone (search-walk -t 0)", s, ms / 1024
    printf "\n  tarnwick-report / limit probe  %5.2f   (target at most 1.5)\n", r / p
    printf "  tarnwick-report / du           %5.2f   (target at most 0.5)\n", r / d
    printf "  tarnwick-report peak memory    %5.1f MB (target under 150 MB)\n", mr / 1024
}'
echo "  verdicts: probe ratio $(verdict "$(awk -v r="$t_report" -v p="$t_probe" 'BEGIN{print r/p}')" 1.5)," \
     "du ratio $(verdict "$(awk -v r="$t_report" -v d="$t_du" 'BEGIN{print r/d}')" 0.5)," \
     "memory $(verdict "$m_report" 153600)"
