# SPDX-License-Identifier: MIT
# Sourced by the bench scripts: the programs and the bench tools they run, built by the
# project's own build in the build folder they are given, with the project's flags; and the
# generated trees they run on, made once.

# bench_build NAME ROOT BUILD TARGET...: configures BUILD when it is not yet (Ninja, the
# README's build type), switches the tools on where its cache has them off, and builds the
# targets; the tools land in BUILD/bench/. Two scripts that build one folder at once take turns.
# What the build says goes to BUILD/bench-build.log, and its end to stderr when it fails.
bench_build() {
    local name=$1 root=$2 build=$3
    shift 3
    mkdir -p "$build"
    local log="$build/bench-build.log"
    (
        flock 9
        if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
            cmake -S "$root" -B "$build" -G Ninja -DTARNWICK_BENCH_TOOLS=ON
        elif grep -q '^TARNWICK_BENCH_TOOLS:BOOL=OFF$' "$build/CMakeCache.txt" 2>/dev/null; then
            cmake -S "$root" -B "$build" -DTARNWICK_BENCH_TOOLS=ON
        fi &&
            cmake --build "$build" --target "$@"
    ) 9>"$build/.bench-build.lock" >"$log" 2>&1 || {
        tail -n 30 "$log" >&2
        echo "$name: cannot build $* in $build (all of it in $log)" >&2
        exit 1
    }
}

# bench_tree BIN TREE MAKE-TREE-ARGS...: the generated tree TREE, made by BIN/make-tree once and
# reused; made again when a run was cut short before it was done (no TREE.done beside it).
bench_tree() {
    local bin=$1 tree=$2
    shift 2
    if [ ! -f "$tree.done" ]; then
        rm -rf "$tree"
        "$bin/make-tree" "$tree" "$@" && touch "$tree.done"
    fi
}
