#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a user and a packager get: installs the build into a temporary prefix and runs the
# installed programs with the repository hidden from them (nothing of it is moved or deleted),
# validates the desktop entry and the AppStream metadata, checks the icon and the man pages;
# then builds the Debian package twice and insists on the same bytes, checks it with lintian (no
# errors, no warnings), installs it, runs what it installed and removes it again.
#
#   bash scripts/check-install.sh [BUILD]      # default build; configured and built already
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
[ -f "$build/CMakeCache.txt" ] || { echo "check-install: $build is not a build folder" >&2; exit 1; }

work=$(mktemp -d -t tarnwick-check-install-XXXXXX)
package_installed=0
cleanup() {
    if [ "$package_installed" = 1 ]; then
        dpkg -r tarnwick >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "check-install: FAILED: $*" >&2; exit 1; }
step() { echo "check-install: $*"; }

# A small tree to report on: two folders, a few files.
tree="$work/tree"
mkdir -p "$tree/photos/2024" "$tree/notes"
head -c 3000 /dev/zero > "$tree/photos/2024/beach.jpg"
head -c 200 /dev/zero > "$tree/notes/todo.txt"
expected_lines=$("$build/tarnwick-report" "$tree" | wc -l)

# Runs a command with the repository (sources and build) out of sight: in a mount namespace of
# its own, over which the repository's folder is an empty one. Without the privilege for that,
# the build folder is moved aside for the run and put back.
hidden() {
    if unshare --mount true 2>/dev/null; then
        unshare --mount sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$root" "$@"
    else
        mv "$build" "$build.away"
        local rc=0
        "$@" || rc=$?
        mv "$build.away" "$build"
        return "$rc"
    fi
}

# The installed programs, by their installed paths: --version, a report from tarnwick-report,
# and the window program started offscreen with every resource its start-up shows, photographed
# and closed by itself (the photograph is the one way it is told to end: it reads nothing else).
run_installed() {  # BINDIR
    local bin=$1 out
    out=$(hidden env -u XDG_RUNTIME_DIR -u DISPLAY "$bin/tarnwick-report" --version) ||
        fail "tarnwick-report --version"
    [ "$out" = "tarnwick-report $version" ] || fail "tarnwick-report --version said '$out'"
    out=$(hidden env -u DISPLAY -u WAYLAND_DISPLAY "$bin/tarnwick" --version) ||
        fail "tarnwick --version"
    [ "$out" = "tarnwick $version" ] || fail "tarnwick --version said '$out'"
    hidden "$bin/tarnwick-report" --summary "$tree" > "$work/report.out" || fail "tarnwick-report"
    grep -q "photos/2024/" "$work/report.out" || fail "the report has no line for photos/2024"
    rm -f "$work/window.png"
    hidden env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen TARNWICK_SCREENSHOT="$work/window.png" \
        TARNWICK_SCREENSHOT_DELAY_MS=500 "$bin/tarnwick" > "$work/window.out" 2> "$work/window.err" ||
        fail "tarnwick: $(cat "$work/window.err")"
    [ -s "$work/window.png" ] || fail "tarnwick showed no window"
    [ ! -s "$work/window.err" ] || fail "tarnwick wrote to stderr: $(cat "$work/window.err")"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
head -n 1 "$root/packaging/changelog" | grep -qF "tarnwick ($version)" ||
    fail "packaging/changelog has no entry for version $version at its top"

step "installing into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
metainfo=share/metainfo/org.tarnwick.Tarnwick.metainfo.xml
for f in bin/tarnwick bin/tarnwick-report share/applications/tarnwick.desktop "$metainfo" \
    share/man/man1/tarnwick.1.gz share/man/man1/tarnwick-report.1.gz \
    share/doc/tarnwick/copyright; do
    [ -e "$prefix/$f" ] || fail "$f was not installed"
done
for size in 16 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x$size/apps/tarnwick.png"
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon is not a $size-pixel PNG"
done
if grep -rlF "$root" "$prefix/share" || readelf -d "$prefix"/bin/* | grep -qE "R(UN)?PATH"; then
    fail "an installed file points into the repository"
fi

step "running the installed programs with the repository hidden"
run_installed "$prefix/bin"

# The program's report window, which the installed program shows only when a user asks, by the
# build's window benchmark (the same shell, not installed): as many lines as tarnwick-report.
step "reporting on a tree in the program's window"
[ -x "$build/bench/tarnwick-window-bench" ] || fail "$build/bench/tarnwick-window-bench is not built"
mkdir -m 700 "$work/runtime"
env XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen "$build/bench/tarnwick-window-bench" "$tree" \
    > "$work/window.out" 2> "$work/window.err" || fail "tarnwick-window-bench: $(cat "$work/window.err")"
grep -q "^bench: .* lines $expected_lines " "$work/window.out" ||
    fail "the window's report is not the $expected_lines lines of tarnwick-report: $(cat "$work/window.out")"
[ ! -s "$work/window.err" ] || fail "tarnwick-window-bench wrote to stderr: $(cat "$work/window.err")"

step "checking the desktop entry, the AppStream metadata and the man pages"
# Not even a hint: each one is something a menu or a file manager shows wrongly.
out=$(desktop-file-validate "$prefix/share/applications/tarnwick.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx "MimeType=inode/directory;" "$prefix/share/applications/tarnwick.desktop" ||
    fail "the desktop entry does not open folders"
# The network is no part of the check (a build machine has none): the screenshot's and the home
# page's addresses are checked for their form only.
out=$(appstreamcli validate --no-net "$prefix/$metainfo" 2>&1) || fail "appstreamcli validate: $out"
if grep -qE "^[EW]: " <<< "$out"; then fail "appstreamcli validate: $out"; fi
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$prefix/$metainfo" | head -n 1)
[ "$release" = "$version" ] ||
    fail "the newest release in $metainfo is '$release', not $version: add one at the top"
for page in tarnwick tarnwick-report; do
    man_file="$prefix/share/man/man1/$page.1.gz"
    warnings=$(MANWIDTH=80 man --warnings -l "$man_file" 2>&1 > "$work/$page.txt") ||
        fail "man -l $page.1"
    [ -z "$warnings" ] || fail "man -l $page.1 warns: $warnings"
    grep -q "^NAME" "$work/$page.txt" || fail "$page.1 renders no NAME section"
    lexgrog "$man_file" | grep -q ": \"$page - " || fail "lexgrog finds no NAME line in $page.1"
done

step "building the Debian package twice"
make_package() {  # DESTINATION
    rm -f "$build"/tarnwick_*.deb
    (cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
    mv "$build"/tarnwick_*.deb "$1"
}
make_package "$work/first.deb"
# The second in another second of the clock, so that a time of the build would show.
built=$(date +%s)
while [ "$(date +%s)" = "$built" ]; do sleep 0.1; done
make_package "$work/second.deb"
cmp -s "$work/first.deb" "$work/second.deb" || fail "two packages of one build differ"
deb="$build/$(dpkg-deb -f "$work/first.deb" Package)_${version}_$(dpkg-deb -f "$work/first.deb" Architecture).deb"
mv "$work/first.deb" "$deb"
# Every file bears the commit's time, as cpack was given it (cmake/TarnwickPackageTime.cmake);
# compressed documents carry no time or name of their own.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
if [ -n "$epoch" ]; then
    stamp=$(TZ=UTC date -d "@$epoch" '+%F %T')
    odd=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | grep -vF " $stamp " || true)
    [ -z "$odd" ] || fail "files in the package not of the commit's time ($stamp): $odd"
fi
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
while IFS= read -r -d '' gz; do
    # Bytes 3 to 7 of a gzip header: the flags (a name is 0x08) and the time.
    header=$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' \n')
    [ "$header" = 0000000000 ] || fail "${gz#"$work/unpacked"} keeps a name or a time: $header"
done < <(find "$work/unpacked" -name '*.gz' -print0)
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "the package depends on no Qt: $(dpkg-deb -f "$deb" Depends)"
lintian --allow-root --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

step "installing the package, running it, removing it"
[ "$(id -u)" = 0 ] || fail "installing a package needs root: sudo bash scripts/check-install.sh"
if dpkg-query -W -f='${Status}' tarnwick 2>/dev/null | grep -q "install ok installed"; then
    fail "a tarnwick package is installed already; remove it first (dpkg -r tarnwick)"
fi
dpkg -i "$deb" > "$work/dpkg.log" || { cat "$work/dpkg.log"; fail "dpkg -i"; }
package_installed=1
run_installed /usr/bin
# (A machine that keeps no manuals, by a dpkg path-exclude, has none to find.)
if dpkg -L tarnwick | grep -q "/man1/tarnwick-report.1.gz"; then
    man -w tarnwick-report > /dev/null || fail "man finds no installed tarnwick-report page"
fi
dpkg -r tarnwick > "$work/dpkg.log" || { cat "$work/dpkg.log"; fail "dpkg -r"; }
package_installed=0
left=$(dpkg -L tarnwick 2>/dev/null || true)
[ -z "$left" ] || fail "dpkg still lists files of tarnwick: $left"
for f in /usr/bin/tarnwick /usr/bin/tarnwick-report /usr/share/applications/tarnwick.desktop \
    /usr/share/doc/tarnwick; do
    [ ! -e "$f" ] || fail "$f is left after dpkg -r"
done

step "all passed"
