#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The walk benchmark: tarnwick-report beside the file system's own limit (the limit probe), du,
# gdu and ncdu, on trees of five shapes and a home folder at four sizes, warm and cold, on every
# processor and pinned to two: medians of interleaved runs, the slowest round, ratios, peak
# memory, the growth of time with the home folder's size, and where each thread's time went in
# one run. First the report is checked byte for byte against a reference build of another
# commit, and its totals against find. See bench/README.md.
#
# Environment:
#   BUILD       build folder of the program under test (default build)
#   REF         commit of the reference build (default HEAD~1); "none": no reference check
#   SCALE       every tree's directories and files are divided by this (default 10; 1: full)
#   TREES       which trees (default "wide flat500k flat1m chains big"; the home folder:
#               home250k home1m home4m home10m, never scaled, on a file system image of its
#               own where root can mount one: HOME_IMAGE, default BENCH_WORK/home.img)
#   MODES       "warm" and/or "cold" (default both; cold drops the caches before every run
#               and is left out where /proc/sys/vm/drop_caches cannot be written)
#   CPUS        "all" and/or "2" (default both; "2" runs everything under taskset -c 0,1)
#   RUNS        timed runs per tool in warm cases (default 5); COLD_RUNS in cold ones (3)
#   TOOLS       (default "report probe du gdu ncdu"; "search" adds the directory search alone)
#   BENCH_WORK  where trees, tools and reference builds go (default bench/cache, git-ignored)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=${BENCH_WORK:-$here/cache}
build=${BUILD:-$root/build}
ref=${REF:-HEAD~1}
scale=${SCALE:-10}
trees=${TREES:-wide flat500k flat1m chains big}
modes=${MODES:-warm cold}
cpus_list=${CPUS:-all 2}
runs=${RUNS:-5}
cold_runs=${COLD_RUNS:-3}
tools=${TOOLS:-report probe du gdu ncdu}
pinned=0,1  # the processors of a pinned case, for taskset and for the steal share
home_image=${HOME_IMAGE:-$work/home.img}

die() { echo "run-bench: $*" >&2; exit 1; }
for t in $tools; do
    case $t in
        du|gdu|ncdu) command -v "$t" >/dev/null || die "$t is missing (scripts/setup.sh installs it)" ;;
    esac
done
mkdir -p "$work"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

# The program under test and the tools, built by the project's own build.
. "$here/build-tools.sh"
bench_build run-bench "$root" "$build" tarnwick-report make-tree measure limit-probe search-walk \
    off-processor
report="$build/tarnwick-report"
bin="$build/bench"

# The reference: the same program built from another commit, in a folder of its own.
ref_report=
if [ "$ref" != none ]; then
    sha=$(git -C "$root" rev-parse --verify "$ref^{commit}") || die "no commit $ref"
    rdir="$work/ref-${sha:0:12}"
    if [ ! -x "$rdir/build/tarnwick-report" ]; then
        echo "run-bench: building the reference, $ref (${sha:0:12})"
        rm -rf "$rdir" && mkdir -p "$rdir/src"
        git -C "$root" archive "$sha" | tar -x -C "$rdir/src"
        cmake -S "$rdir/src" -B "$rdir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$rdir/build" --target tarnwick-report >/dev/null ||
            die "cannot build the reference"
    fi
    ref_report="$rdir/build/tarnwick-report"
fi

# Tree shapes at full size: directories, files, shape.
tree_shape() {
    case $1 in
        wide) echo "100000 1000000 wide" ;;
        flat500k) echo "1 500000 wide" ;;
        flat1m) echo "1 1000000 wide" ;;
        chains) echo "200000 200000 chains:50" ;;
        big) echo "400000 4000000 wide" ;;
        home250k) echo "0 250000 home" ;;
        home1m) echo "0 1000000 home" ;;
        home4m) echo "0 4000000 home" ;;
        home10m) echo "0 10000000 home" ;;
        *) die "unknown tree $1" ;;
    esac
}
# The home folders take more inodes than a shared disk may have free (10 million files, and a
# quarter of that beside it for the memory's growth): they go on an ext4 image of their own,
# mounted under BENCH_WORK, where root can make and mount one; else beside the other trees.
home_work() {
    local mnt="$work/home-fs"
    if mountpoint -q "$mnt" 2>/dev/null; then echo "$mnt"; return; fi
    if [ "$(id -u)" = 0 ] && command -v mkfs.ext4 >/dev/null; then
        if [ ! -f "$home_image" ]; then
            echo "run-bench: making $home_image (sparse, 24 million inodes)" >&2
            truncate -s 64G "$home_image" &&
                mkfs.ext4 -q -F -N 24000000 -E lazy_itable_init=1,lazy_journal_init=1 "$home_image" ||
                die "cannot make $home_image"
        fi
        # Direct I/O on the loop device: its backing file's pages are not cached a second time
        # beside the image's own, which would push the 10 M tree's inodes out of memory.
        mkdir -p "$mnt" && mount -o loop "$home_image" "$mnt" && {
            losetup --direct-io=on "$(findmnt -n -o SOURCE "$mnt")" 2>/dev/null || true
            echo "$mnt"; return; }
    fi
    echo "run-bench: the home folders go beside the other trees (no image)" >&2
    echo "$work"
}
tree_path() {  # name [divisor] -> path, built once and then reused
    local d f shape div=$(( scale * ${2:-1} )) base=$work
    read -r d f shape <<<"$(tree_shape "$1")"
    local path
    if [ "$shape" = home ]; then
        # Its size is its name: never scaled, only divided for the quarter beside it.
        f=$(( f / ${2:-1} ))
        base=$(home_work)
        path="$base/tree-home-$f"
    else
        d=$(( d / div > 0 ? d / div : 1 ))
        f=$(( f / div ))
        path="$work/tree-$1-$d-$f"
    fi
    if [ ! -f "$path.done" ]; then
        rm -rf "$path"
        [ "$shape" = home ] && { df -i "$base" | tail -n 1 >&2; df -h "$base" | tail -n 1 >&2; }
        "$bin/make-tree" "$path" "$d" "$f" 0 "$shape" >&2
        find "$path" -xdev -type d | wc -l > "$path.dirs"
        touch "$path.done"
    fi
    echo "$path"
}
tree_dirs() {  # path -> its directories, the root included
    [ -f "$1.dirs" ] || find "$1" -xdev -type d | wc -l > "$1.dirs"
    cat "$1.dirs"
}
name_bytes() {  # tree -> the bytes of its directories' names, each with its separator
    [ -f "$1.names" ] || find "$1" -xdev -type d -printf '%f/' | wc -c > "$1.names"
    cat "$1.names"
}

cold_ok=0
if (sync && echo 3 > /proc/sys/vm/drop_caches) 2>/dev/null; then cold_ok=1; fi

# This run's own files: two benches that share BENCH_WORK keep apart. Kept when the run fails.
run=$(mktemp -d "$work/run.XXXXXX")
: > "$run/bench.err"
status=0
declare -A walls mems cputimes usrs
: > "$run/growth.txt"  # tree, mode, cpus, entries, median report seconds
timed() {  # label, pin, cold, command...
    local label=$1 pin=$2 cold=$3; shift 3
    [ "$cold" = 1 ] && { sync; echo 3 > /proc/sys/vm/drop_caches; }
    local -a pre=()
    [ "$pin" = 2 ] && pre=(taskset -c "$pinned")
    "$bin/measure" -o "$run/measure.out" "${pre[@]}" "$@" >/dev/null 2>>"$run/bench.err" ||
        die "$label failed (see $run/bench.err)"
    read -r secs kib usr sys < "$run/measure.out"
    walls[$label]+="$secs "
    mems[$label]+="$kib "
    cputimes[$label]+="$(awk -v u="$usr" -v s="$sys" 'BEGIN { print u + s }') "
    usrs[$label]+="$usr "
}
tool_run() {  # tool, pin, cold, tree
    case $1 in
        report) timed report "$2" "$3" "$report" --sort=size "$4" ;;
        probe) timed probe "$2" "$3" "$bin/limit-probe" -q "$4" ;;
        du) timed du "$2" "$3" du -x --apparent-size "$4" ;;
        gdu) timed gdu "$2" "$3" gdu -n -p -x -a "$4" ;;
        ncdu) timed ncdu "$2" "$3" ncdu -x -o /dev/null "$4" ;;
        search) timed search "$2" "$3" "$bin/search-walk" "$4" ;;
    esac
}
# A list of values, one per line, smallest first.
sorted() { tr ' ' '\n' | awk NF | sort -n; }
median() { sorted | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
maximum() { sorted | tail -n 1; }
minimum() { sorted | head -n 1; }
# The median over a case's rounds of a figure of each round: the i-th value of every list side by
# side as $1, $2 and on, so that a drift in the machine's speed over a case moves a round's runs
# alike. Rounds where the guard fails (a zero to divide by) are left out; nothing without a list.
per_round() {  # awk expression, awk guard, lists of values...
    local expr=$1 guard=$2 list i=0
    local -a cols=()
    shift 2
    for list in "$@"; do
        [ -n "$list" ] || return 0
        echo "$list" | tr ' ' '\n' | awk NF > "$run/round.$i"
        cols+=("$run/round.$i"); i=$((i + 1))
    done
    paste "${cols[@]}" | awk -v n=$# "NF == n && ($guard) { print $expr }" | tr '\n' ' ' |
        ${PER_ROUND_OF:-median}
}
# The same, the largest over the rounds: the slowest round against its own round's probe.
per_round_max() { PER_ROUND_OF=maximum per_round "$@"; }
# Busy and stolen ticks so far of the processors a case runs on. On a virtual machine the host
# may hold back a processor that has work (steal): the share of such time tells a case slowed
# by other guests from one slowed by what it runs.
cpu_ticks() {  # pin
    local cpus=all
    [ "$1" = 2 ] && cpus=$pinned
    awk -v cpus="$cpus" 'BEGIN { n = split(cpus, a, ","); for (i = 1; i <= n; ++i) want["cpu" a[i]] = 1 }
        (cpus == "all" && $1 == "cpu") || ($1 in want) {
            busy += $2 + $3 + $4 + $7 + $8; stolen += $9 }
        END { print busy + 0, stolen + 0 }' /proc/stat
}

echo "run-bench: load before: $(uptime)"
table="$run/table.txt"
printf '%-10s %-4s %-4s %8s %8s %8s %8s %8s %8s %7s %7s %7s %7s %7s %6s %6s %6s %6s %8s %7s %7s %6s\n' \
    tree mode cpus report slowest probe du gdu ncdu ÷probe rd÷prb mx÷prb min÷prb cpu÷prb usr+% \
    ÷du ÷gdu ÷ncdu peak-MB B/dir +B/dir steal% > "$table"
for name in $trees; do
    tree=$(tree_path "$name")
    nd=$(tree_dirs "$tree")
    nf=$(basename "$tree" | awk -F- '{ print $NF }')

    # What the report says must be what the reference says, and what find and du count.
    if [ -n "$ref_report" ]; then
        for sort in size flat; do
            "$report" --sort=$sort "$tree" > "$run/new.txt" 2>>"$run/bench.err" || true
            "$ref_report" --sort=$sort "$tree" > "$run/ref.txt" 2>>"$run/bench.err" || true
            if cmp -s "$run/new.txt" "$run/ref.txt"; then
                echo "run-bench: $name --sort=$sort: same bytes as $ref ($(wc -l < "$run/new.txt") lines)"
            else
                echo "run-bench: $name --sort=$sort: DIFFERS from $ref:"; status=1
                diff "$run/ref.txt" "$run/new.txt" | head -n 6
            fi
        done
    fi
    "$report" --summary "$tree" > "$run/report.txt" 2>>"$run/bench.err" ||
        die "tarnwick-report failed on $tree"
    got_files=$(sed -n 's/^Total Files: //p' "$run/report.txt" | tr -d ,)
    want_files=$(find "$tree" -xdev ! -type d -printf '%i\n' | sort -u | wc -l)
    [ "$got_files" = "$want_files" ] ||
        { echo "run-bench: $name: $got_files files, find counts $want_files"; status=1; }
    # Where each thread's time went in one warm run on every processor: a read-ahead that stops
    # shows as its workers asleep while the scanner's thread works alone.
    "$bin/off-processor" -s 250 "$report" --sort=size "$tree" > /dev/null 2> "$run/offcpu.txt" ||
        die "off-processor failed on $tree"
    echo "run-bench: $name, off the processor:"
    sed 's/^/    /' "$run/offcpu.txt"

    for mode in $modes; do
        cold=0; n=$runs
        if [ "$mode" = cold ]; then
            [ "$cold_ok" = 1 ] || { echo "run-bench: cold runs left out: caches cannot be dropped"; continue; }
            cold=1; n=$cold_runs
        fi
        for pin in $cpus_list; do
            walls=(); mems=(); cputimes=(); usrs=()
            if [ "$cold" = 0 ]; then
                for t in $tools; do tool_run "$t" "$pin" 0 "$tree"; done
                walls=(); mems=(); cputimes=(); usrs=()
            fi
            echo "run-bench: $name, $mode, $pin cpus: $n rounds"
            # Each round starts one tool further on: a run that follows another tool's, or a
            # pause, may find the caches and the machine otherwise than one that follows its
            # own, and in a fixed order one tool would always take that place.
            read -ra order <<<"$tools"
            read -r busy0 stolen0 <<<"$(cpu_ticks "$pin")"
            for ((round = 0; round < n; ++round)); do
                for ((i = 0; i < ${#order[@]}; ++i)); do
                    tool_run "${order[(i + round) % ${#order[@]}]}" "$pin" "$cold" "$tree"
                done
            done
            declare -A med=()
            for t in report probe du gdu ncdu; do
                med[$t]=$(echo "${walls[$t]:-}" | median)
            done
            read -r busy1 stolen1 <<<"$(cpu_ticks "$pin")"
            steal=$(awk -v b=$((busy1 - busy0)) -v s=$((stolen1 - stolen0)) \
                'BEGIN { print (b + s > 0) ? sprintf("%.1f", 100 * s / (b + s)) : "-" }')
            paired=$(per_round '$1 / $2' '$2 > 0' "${walls[report]:-}" "${walls[probe]:-}")
            worst=$(per_round_max '$1 / $2' '$2 > 0' "${walls[report]:-}" "${walls[probe]:-}")
            slowest=$(echo "${walls[report]:-}" | maximum)
            [ -n "${med[report]}" ] &&
                echo "$name $mode $pin $((nf + nd)) ${med[report]} ${med[probe]:-}" >> "$run/growth.txt"
            # Each tool's fastest round: what another guest's load adds only ever slows a run.
            best_report=$(echo "${walls[report]:-}" | minimum)
            best_probe=$(echo "${walls[probe]:-}" | minimum)
            cpu_paired=$(per_round '$1 / $2' '$2 > 0' "${cputimes[report]:-}" "${cputimes[probe]:-}")
            # The report's user time beyond the probe's, in per cent of the probe's processor
            # time: what its own work adds to the system calls both make.
            user_extra=$(per_round '100 * ($1 - $2) / $3' '$3 > 0' "${usrs[report]:-}" \
                "${usrs[probe]:-}" "${cputimes[probe]:-}")
            peak=$(echo "${mems[report]:-0}" | maximum)
            # What each directory adds: the report's peak here against its peak on the same
            # shape a quarter the size, beyond the names' own bytes. What does not grow with
            # the tree (the program, its threads, the bounded read-ahead) cancels out.
            growth=-
            if [ "$cold" = 0 ] && [ "$nd" -ge 8 ] && [[ " $tools " == *" report "* ]]; then
                quarter=$(tree_path "$name" 4)
                nq=$(tree_dirs "$quarter")
                unset 'mems[report]'
                for _ in 1 2 3 4; do tool_run report "$pin" 0 "$tree"; done
                full_kib=$(echo "${mems[report]}" | median)
                tool_run report "$pin" 0 "$quarter"  # warms it
                unset 'mems[report]'
                for _ in 1 2 3 4; do tool_run report "$pin" 0 "$quarter"; done
                quarter_kib=$(echo "${mems[report]}" | median)
                growth=$(( ((full_kib - quarter_kib) * 1024 - ($(name_bytes "$tree") -
                    $(name_bytes "$quarter"))) / (nd - nq) ))
            fi
            awk -v tn="$name" -v m="$mode" -v c="$pin" -v r="${med[report]}" -v p="${med[probe]}" \
                -v d="${med[du]}" -v g="${med[gdu]}" -v nc="${med[ncdu]}" -v pk="$peak" -v nd="$nd" \
                -v gr="$growth" -v rp="$paired" -v cp="$cpu_paired" -v ue="$user_extra" \
                -v st="$steal" -v br="$best_report" -v bp="$best_probe" -v sl="$slowest" \
                -v wr="$worst" '
                function q(a, b) { return (a == "" || b == "" || b == 0) ? "-" : sprintf("%.2f", a / b) }
                function s(a) { return a == "" ? "-" : sprintf("%.3f", a) }
                function f(a, fmt) { return a == "" ? "-" : sprintf(fmt, a) }
                BEGIN {
                    printf "%-10s %-4s %-4s %8s %8s %8s %8s %8s %8s %7s %7s %7s %7s %7s %6s %6s %6s %6s %8.1f %7s %7s %6s\n",
                        tn, m, c, s(r), s(sl), s(p), s(d), s(g), s(nc), q(r, p),
                        f(rp, "%.2f"), f(wr, "%.2f"), q(br, bp), f(cp, "%.2f"), f(ue, "%.1f"),
                        q(r, d), q(r, g), q(r, nc),
                        pk / 1024, (nd > 1 ? sprintf("%.0f", pk * 1024 / nd) : "-"), gr, st
                }' >> "$table"
        done
    done
done
echo
echo "Medians in seconds (slowest: the report's slowest round); ratios are tarnwick-report's;"
echo "mx÷prb is its slowest round's report ÷ probe; peak is its resident memory, B/dir that"
echo "memory per directory of the tree (names included), +B/dir what each directory adds beyond"
echo "its name (warm; against the same shape a quarter the size). rd÷prb is the median of each"
echo "round's report ÷ probe, min÷prb the report's fastest round ÷ the probe's, cpu÷prb the"
echo "median of each round's processor time (user and system) ÷ the probe's, usr+% the report's"
echo "user time beyond the probe's in per cent of the probe's processor time (a median of rounds);"
echo "steal% the share of the processors' wanted time the host held back."
echo "Scale 1/$scale of the full trees."
cat "$table"
# How the report's time grows with the home folder's entries: time ~ entries^e, step by step and
# from the first size to the last, and the time per entry at the largest size against 1 M.
if [ "$(grep -c '^home' "$run/growth.txt")" -ge 2 ]; then
    echo
    echo "Growth on the home folder: time ~ entries^e (report, and the probe beside it)"
    grep '^home' "$run/growth.txt" | sort -k2,2 -k3,3 -k4,4n | awk '
        function e(t1, t0, n1, n0) {
            return (t0 > 0 && t1 > 0 && n1 > n0) ? sprintf("%.2f", log(t1 / t0) / log(n1 / n0)) : "-"
        }
        { k = $2 " " $3; i = ++n[k]; name[k, i] = $1; ent[k, i] = $4; t[k, i] = $5; p[k, i] = $6
          if (i == 1) keys[++nk] = k }
        END {
            for (j = 1; j <= nk; ++j) {
                k = keys[j]; m = n[k]; mega = 0
                line = sprintf("  %-10s", k " cpus:")
                for (i = 2; i <= m; ++i)
                    line = line sprintf("  %s-%s e %s (probe %s)", name[k, i - 1], name[k, i],
                        e(t[k, i], t[k, i - 1], ent[k, i], ent[k, i - 1]),
                        e(p[k, i], p[k, i - 1], ent[k, i], ent[k, i - 1]))
                line = line sprintf("; all: e %s (probe %s)", e(t[k, m], t[k, 1], ent[k, m], ent[k, 1]),
                    e(p[k, m], p[k, 1], ent[k, m], ent[k, 1]))
                for (i = 1; i <= m; ++i) if (name[k, i] == "home1m") mega = t[k, i] / ent[k, i]
                if (mega > 0 && ent[k, m] > 1.5e6)
                    line = line sprintf("; per entry at %s %.2f times that at home1m", name[k, m],
                        (t[k, m] / ent[k, m]) / mega)
                print line
            }
        }'
fi
echo
echo "run-bench: load after: $(uptime)"
if [ "$status" = 0 ]; then rm -rf "$run"; else echo "run-bench: this run's files are in $run"; fi
exit $status
