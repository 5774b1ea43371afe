#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/report-window.png, the README's picture of a report window: the program on a
# virtual X display (Xvfb), with drive C: standing for a small made-up tree, double-clicked as a
# user would; the screen is saved once the report is done. Anyone can run it again after a
# change to the windows' look:
#
#   bash scripts/make-screenshot.sh [BUILD]     # default build; built when needed
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
out="$root/docs/report-window.png"

for tool in xvfb-run python3; do
    command -v "$tool" >/dev/null || { echo "make-screenshot: $tool is needed (bash scripts/setup.sh)" >&2; exit 1; }
done
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target tarnwick-window-bench >/dev/null

work=$(mktemp -d -t tarnwick-screenshot-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A home folder's worth of folders with files of plausible sizes (sparse: no disk is used).
tree="$work/tree"
add() {  # SIZE PATH...
    local size=$1 f; shift
    for f in "$@"; do
        mkdir -p "$tree/$(dirname "$f")"
        truncate -s "$size" "$tree/$f"
    done
}
add 48213 Documents/letter.odt Documents/budget.ods
add 1873400 Documents/Manuals/camera.pdf
add 912000 Documents/Manuals/printer.pdf
add 4718592 Music/Albums/Harbour/01.ogg Music/Albums/Harbour/02.ogg Music/Albums/Harbour/03.ogg
add 5242880 Music/Albums/Northlight/01.ogg Music/Albums/Northlight/02.ogg
add 3145728 Photos/2023/img_0412.jpg Photos/2023/img_0413.jpg Photos/2023/img_0419.jpg
add 3670016 Photos/2024/img_1001.jpg Photos/2024/img_1002.jpg Photos/2024/img_1007.jpg Photos/2024/img_1010.jpg
add 734003200 Videos/holiday.mkv
add 2310 Projects/garden/plan.txt Projects/garden/notes.md
add 18233 Projects/garden/src/main.c Projects/garden/src/soil.c Projects/garden/src/soil.h
add 220 .config/settings.ini

# The window benchmark (bench/window-bench.cpp) is the program with C: as the tree; it
# double-clicks C: once the Drives window is up; the screenshot is taken after the delay and
# closes the program. With no window manager on the display the frame sits in its corner: the
# black rest of the screen is cut away.
mkdir -m 700 "$work/runtime"
env XDG_RUNTIME_DIR="$work/runtime" TARNWICK_SCREENSHOT="$work/screen.png" TARNWICK_SCREENSHOT_DELAY_MS=2000 \
    xvfb-run -a -s "-screen 0 800x600x24" "$build/bench/tarnwick-window-bench" "$tree" >/dev/null
[ -s "$work/screen.png" ] || { echo "make-screenshot: no picture was taken" >&2; exit 1; }
python3 "$root/scripts/crop-screenshot.py" "$work/screen.png" "$out"
echo "make-screenshot: wrote ${out#"$root"/}"
