#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a newcomer meets: a bare Debian 12 root (debootstrap's minbase, nothing added: no git, no
# extra fonts, no sudo) from this machine's own apt sources; in it, as root, git is installed,
# this repository is cloned under /root (mode 0700) and the README's two commands are run
# exactly as its text has them, each timed. The first one starts the window program: it gets a
# virtual display (Xvfb, from this machine) and is asked to photograph itself and close, which
# is how it ends by itself; the picture is kept beside the root. Then the install check
# (scripts/check-install.sh) in the same clone, for the packages setup brings it; with --ci,
# also what CI runs (.ci/run) in a fresh clone, as CI does. It checks what is committed on the
# current branch, not the work tree.
#
#   sudo bash scripts/check-bare-machine.sh [--ci] [DIR]   # DIR: where the root goes (default:
#                                                          # a temporary folder, removed at the end)
#   CPUS=0-7 bash scripts/check-bare-machine.sh            # on those processors only
#
# Needs root, debootstrap and xvfb (apt-get install debootstrap xvfb), about 3 GB of disk (6 GB
# with --ci). On 8 processors it takes about 2 minutes; --ci adds the sanitizer builds. Not
# part of CI: it builds everything from nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-bare-machine: FAILED: $*" >&2; exit 1; }
step() { echo "check-bare-machine: $*"; }

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and mounts): sudo bash $0"
for tool in debootstrap chroot Xvfb git; do
    command -v "$tool" >/dev/null || fail "$tool is needed: apt-get install debootstrap xvfb git"
done

ci=0
if [ "${1:-}" = --ci ]; then
    ci=1
    shift
fi
keep=0
if [ $# -gt 0 ]; then
    target=$1
    keep=1
    [ ! -e "$target" ] || [ -z "$(ls -A "$target")" ] || fail "$target exists and is not empty"
    mkdir -p "$target"
    target=$(cd "$target" && pwd)
else
    target=$(mktemp -d /var/tmp/tarnwick-bare-XXXXXX)
fi
# The root's own mode, as a machine's "/" has it: mktemp's 0700 would shut every other user out.
chmod 755 "$target"
mounted=()
xvfb_pid=
cleanup() {
    local rc=$? i
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    # Nothing is removed while anything is still mounted below the root: that would reach into
    # this machine's own /dev, /proc or /sys.
    if [ "$keep" = 0 ]; then
        if grep -qF " $target/" /proc/self/mounts || grep -qF " $target " /proc/self/mounts; then
            echo "check-bare-machine: $target still has mounts; left in place" >&2
        else
            rm -rf --one-file-system "$target"
        fi
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# This machine's own Debian mirror: the URI of its sources entry for the bookworm suite, in the
# one-line form or the deb822 one.
mirror=$(
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $(i+1) == "bookworm") { print $i; exit } }' || true
)
if [ -z "$mirror" ]; then
    mirror=$(
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
            /^[ \t]*$/ { if (suite && uri) { print uri; exit } suite = 0; uri = "" }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") suite = 1 }
            END { if (suite && uri) print uri }' | head -n 1 || true
    )
fi
[ -n "$mirror" ] || fail "no apt source for bookworm in /etc/apt/sources.list*"

step "debootstrap --variant=minbase bookworm $target $mirror"
start=$(date +%s)
debootstrap --variant=minbase bookworm "$target" "$mirror" > "$target.debootstrap.log" 2>&1 ||
    { tail -n 20 "$target.debootstrap.log"; fail "debootstrap (log: $target.debootstrap.log)"; }
rm -f "$target.debootstrap.log"
step "the root took $(($(date +%s) - start)) s"

# apt in the root reads what this machine's apt reads: its sources (with the keyrings they
# name), the settings no package brought, and the names it resolves the mirrors by.
rm -f "$target/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] || continue
    cp "$f" "$target$f"
    for key in $(sed -n 's/.*[Ss]igned-[Bb]y[:=] *\([^] ]*\).*/\1/p' "$f"); do
        [ -e "$target$key" ] || { mkdir -p "$(dirname "$target$key")" && cp "$key" "$target$key"; }
    done
done
for f in /etc/apt/apt.conf.d/*; do
    [ -f "$f" ] && ! dpkg -S "$f" > /dev/null 2>&1 && cp "$f" "$target$f"
done
cp /etc/hosts "$target/etc/hosts"

# The root is a mount point of its own, as a machine's root is; /proc, /dev and /sys as a
# running system has them.
mount_in() {  # SOURCE TARGET [mount options...]
    local from=$1 to=$2
    shift 2
    mount "$@" "$from" "$to"
    mounted+=("$to")
}
mount_in "$target" "$target" --bind
mount_in proc "$target/proc" -t proc
mount_in sysfs "$target/sys" -t sysfs
mount_in /dev "$target/dev" --bind
mount_in /dev/pts "$target/dev/pts" --bind

# A display for the window program, on a number no one uses.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!

step "cloning $(git -C "$root" rev-parse --abbrev-ref HEAD) ($(git -C "$root" rev-parse --short HEAD)) into the root"
git clone --quiet --bare "$root" "$target/srv/tarnwick.git"

# A login shell's environment, nothing of this one's.
in_root() {  # COMMAND [ENV...]
    local command=$1
    shift
    local pin=()
    [ -z "${CPUS:-}" ] || pin=(taskset -c "$CPUS")
    "${pin[@]}" chroot "$target" /usr/bin/env -i HOME=/root USER=root LOGNAME=root \
        SHELL=/bin/bash TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        "$@" /bin/bash -c "$command"
}

step "installing git in the root and cloning under /root"
in_root 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git' \
    > "$target/root/git-install.log" 2>&1 || { tail -n 20 "$target/root/git-install.log"; fail "apt-get install git"; }
in_root 'chmod 700 /root && git clone --quiet /srv/tarnwick.git /root/tarnwick' || fail "git clone"

# The README's two commands, as its text gives them: the first indented line under each heading.
readme_command() {  # HEADING
    awk -v h="## $1" '$0 == h { found = 1; next } found && /^    [^ ]/ { sub(/^    /, ""); print; exit }' \
        "$target/root/tarnwick/README.md"
}
start_command=$(readme_command "Build and start (Debian 12)")
test_command=$(readme_command "Build and run every test")
[ -n "$start_command" ] || fail "README.md has no command under 'Build and start (Debian 12)'"
[ -n "$test_command" ] || fail "README.md has no command under 'Build and run every test'"

# Each one in a fresh clone's folder; their output is kept in the root's /root.
timings=()
run_step() {  # NAME COMMAND [ENV...]
    local name=$1 command=$2 start rc=0
    shift 2
    step "$name: $command"
    start=$(date +%s)
    in_root "cd /root/tarnwick && $command" "$@" > "$target/root/$name.log" 2>&1 || rc=$?
    timings+=("$name: $(($(date +%s) - start)) s")
    if [ "$rc" != 0 ]; then
        tail -n 40 "$target/root/$name.log"
        fail "$name exited with $rc (log: $target/root/$name.log)"
    fi
}
run_step build-and-start "$start_command" DISPLAY=":$display" \
    TARNWICK_SCREENSHOT=/root/first-window.png TARNWICK_SCREENSHOT_DELAY_MS=3000
[ -s "$target/root/first-window.png" ] || fail "the window program showed no window"
shot="${target%/}-first-window.png"
cp "$target/root/first-window.png" "$shot"

# The second command builds again in the same clone, as a newcomer who ran both would.
run_step build-and-test "$test_command"
grep -E "tests passed|tests failed" "$target/root/build-and-test.log" | tail -n 1
grep -q "100% tests passed" "$target/root/build-and-test.log" || fail "not every test passed"
if grep -q "Skipped" "$target/root/build-and-test.log"; then
    step "skipped there: $(grep -c "Skipped" "$target/root/build-and-test.log") tests"
    grep "Skipped" "$target/root/build-and-test.log" | sed 's/^/    /'
fi

run_step check-install "bash scripts/check-install.sh build"
if [ "$ci" = 1 ]; then
    in_root 'git clone --quiet /srv/tarnwick.git /root/tarnwick-ci' || fail "git clone for CI"
    run_step ci "cd /root/tarnwick-ci && bash .ci/run < /dev/null" CI=true
    grep -E "tests passed|tests failed" "$target/root/ci.log" | sed 's/^/    /'
fi

for t in "${timings[@]}"; do
    step "$t"
done
step "the window at start-up: $shot"
step "all passed"
