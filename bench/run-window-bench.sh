#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window benchmark: a report of the bench tree in the program's own window, from the
# double-click on its drive to "Finished.", against tarnwick-report on the same tree in the same
# SortMode; how often the windows repaint meanwhile; and what adding, scrolling and repainting
# cost in a report list of 1,000 lines and of 1,000,000. See bench/README.md.
#
# Environment: BUILD (build folder, default build), RUNS (timed runs of each, default 5),
# DIRS and FILES (tree size, as run-bench.sh), BENCH_WORK (default bench/cache), TREE (a folder
# to report on instead, made by nobody here and left as it is), XVFB=1 to show the windows on an
# Xvfb display instead of Qt's offscreen platform.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=${BENCH_WORK:-$here/cache}
build=${BUILD:-$root/build}
runs=${RUNS:-5}
dirs=${DIRS:-100000}
files=${FILES:-1000000}
tree=${TREE:-$work/tree-wide-$dirs-$files}

die() { echo "run-window-bench: $*" >&2; exit 1; }

mkdir -p "$work"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

# The programs and the tools, built by the project's own build.
. "$here/build-tools.sh"
bench_build run-window-bench "$root" "$build" tarnwick-window-bench tarnwick-report make-tree \
    measure
bin="$build/bench"
program="$build/bench/tarnwick-window-bench"
report="$build/tarnwick-report"

# The same tree as run-bench.sh: built once, reused, built again when cut short. A tree named
# by TREE is someone else's: never built or removed here.
if [ -n "${TREE:-}" ]; then
    [ -d "$tree" ] || die "TREE=$tree is no folder"
else
    bench_tree "$bin" "$tree" "$dirs" "$files" 0 wide
fi

# The program needs a window system: Qt's offscreen one, or a virtual X display.
runtime="$work/xdg-runtime"
mkdir -p "$runtime"
chmod 700 "$runtime"
run_program() {  # the bench's arguments; prints its output
    if [ "${XVFB:-0}" = 1 ]; then
        command -v xvfb-run >/dev/null || die "xvfb-run is needed for XVFB=1"
        env XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 1024x768x24" "$program" "$@"
    else
        env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$program" "$@"
    fi
}
window_run() { run_program "$tree"; }

: > "$work/window-bench.err"
: > "$work/window-bench.runs"
declare -a t_window t_report rates gaps waits ratios
field() {  # the value after the word $1 in the bench line $2
    echo "$2" | awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) { print $(i + 1); exit } }'
}
round() {
    local line
    line=$(window_run 2>>"$work/window-bench.err" | grep '^bench:') ||
        die "the program gave no bench line (see $work/window-bench.err)"
    echo "$line" >> "$work/window-bench.runs"
    # bench: seconds S lines N paint-passes P (R a second) bar-paints B list-paints L
    #        longest-gap-ms G gap-from-ms F longest-wait-ms W
    t_window+=("$(field seconds "$line")")
    rates+=("$(echo "$line" | sed -n 's/.*(\([0-9.]*\) a second).*/\1/p')")
    gaps+=("$(field longest-gap-ms "$line")")
    waits+=("$(field longest-wait-ms "$line")")
    lines_window=$(field lines "$line")
    "$bin/measure" -o "$work/window-measure.out" "$report" "$tree" >/dev/null \
        2>>"$work/window-bench.err" || die "tarnwick-report failed (see $work/window-bench.err)"
    t_report+=("$(awk '{ print $1 }' "$work/window-measure.out")")
    # The two of a round run back to back: their ratio shifts less with the machine's load.
    ratios+=("$(awk -v w="${t_window[-1]}" -v r="${t_report[-1]}" 'BEGIN { print w / r }')")
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "run-window-bench: warming the cache"
round
t_window=(); t_report=(); rates=(); gaps=(); waits=(); ratios=()
: > "$work/window-bench.runs"
echo "run-window-bench: $runs timed runs of each on $(nproc) cores"
for _ in $(seq "$runs"); do round; done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
smallest() { printf '%s\n' "$@" | sort -n | head -n 1; }
largest() { printf '%s\n' "$@" | sort -n | tail -n 1; }
tw=$(median "${t_window[@]}")
tr=$(median "${t_report[@]}")
ratio_rounds=$(median "${ratios[@]}")
rate=$(smallest "${rates[@]}")
gap_median=$(median "${gaps[@]}")
gap=$(largest "${gaps[@]}")
wait_median=$(median "${waits[@]}")
wait_most=$(largest "${waits[@]}")
lines_report=$("$report" "$tree" 2>>"$work/window-bench.err" | wc -l)

awk -v w="$tw" -v r="$tr" -v rr="$ratio_rounds" -v rate="$rate" -v gap="$gap" -v gm="$gap_median" \
    -v wm="$wait_median" -v wx="$wait_most" -v n="$runs" -v tn="$(basename "$tree")" \
    -v lw="$lines_window" -v lr="$lines_report" -v cores="$(nproc)" -v l0="$load_before" \
    -v l1="$load_after" 'BEGIN {
    printf "\nTree %s: medians of %d warm runs, SortMode 1 (by name), %d cores\n", tn, n, cores
    printf "  load average before %s, after %s\n", l0, l1
    printf "  %-52s %8.3f s  %d lines\n", "report window, double-click to \"Finished.\"", w, lw
    printf "  %-52s %8.3f s  %d lines\n", "tarnwick-report (whole process)", r, lr
    printf "\n  window / tarnwick-report   %5.2f   (target at most 1.2)\n", w / r
    printf "  the same, round by round   %5.2f   (median of the rounds\047 ratios)\n", rr
    printf "  repaints during the scan   %5.1f a second at the least (target at least 10)\n", rate
    printf "  longest time without one   %5.1f ms median, %.1f ms at the most (target at most 100)\n",
        gm, gap
    printf "  longest time unanswered    %5.1f ms median, %.1f ms at the most\n", wm, wx
    printf "  verdicts: ratio %s, repaints %s, gap %s, lines %s\n",
        (w / r <= 1.2) ? "met" : "MISSED", (rate >= 10) ? "met" : "MISSED",
        (gap <= 100) ? "met" : "MISSED", (lw == lr) ? "agree" : "DIFFER"
}'
echo "  (each run's line: $work/window-bench.runs)"

# The list alone at two lengths: the costs of one line added (sorted, as a scan adds them),
# one scroll step painted and one repaint of the whole view.
echo
echo "Report list of 1,000 and of 1,000,000 lines (microseconds each)"
for n in 1000 1000000; do
    line=$(run_program --lines "$n" 2>>"$work/window-bench.err" | grep '^bench-lines:') ||
        die "the program gave no list line (see $work/window-bench.err)"
    echo "$line" | awk '{ printf "  %9d lines: add %7.2f   scroll %8.1f   repaint %8.1f\n", $3, $5, $7, $9 }'
done
