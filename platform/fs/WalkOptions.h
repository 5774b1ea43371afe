// SPDX-License-Identifier: MIT
// How one walk reads ahead and measures: its limits and its pauses, with the defaults every
// program uses. A test gives a walk other values, to reach a limit in a small tree or to make
// its workers wait; each walk holds its own, so that no walk steers another. POSIX only, no Qt.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace fs {

/// The settings of one walk (CSearchWalk), given when it is made and held for its whole life.
/// The defaults are the programs'; only tests and benchmarks change them.
struct WalkOptions {
    /// The bytes of listings read ahead and waiting for the scanner beyond which the workers
    /// wait. Counted in bytes, not entries: a tree of small directories holds many listings
    /// per entry. What the scanner has taken does not count: a walk without read-ahead holds
    /// it too. A big listing (a sixteenth of the limit or more) counts only against the
    /// directories after it in the walk: one read far ahead (a huge mail folder, while the
    /// scanner is still in a chain of small directories that the others could not share) must
    /// not stop the reading of what the scanner needs before it.
    std::size_t nHeldLimit = std::size_t{4} << 20;
    /// A sub-directory whose own size (st_size) is at least this looks huge: thousands of
    /// entries on every common file system. It is read as soon as no big listing waits before
    /// it, rather than when the walk's order reaches it: one reader takes a long while over it,
    /// which the others and the scanner spend on the directories before it.
    std::uint64_t nHugeDirSize = std::uint64_t{64} << 10;
    /// A listing of at least this many entries is measured by helper threads beside its
    /// reader; below it, starting helpers costs more than they save.
    std::size_t nTeamFrom = 4096;
    /// How often the scanner looks whether the workers wait on the disk (to start more), in
    /// nanoseconds, and how it reads a worker's state: a letter as in /proc/PID/task/TID/stat,
    /// 'D' for waiting on the disk; null reads /proc.
    std::int64_t nDiskLookNs = 100'000'000;
    char (*pfnThreadState)(int tid) = nullptr;
    /// Workers pause this long after reading each directory, as if they had lost their
    /// processor: for tests of a scanner that waits. 0: no pause.
    std::chrono::microseconds workerPause{0};
    /// How many helper threads measure a listing of nTeamFrom entries or more; 0: one fewer
    /// than the usable processors.
    unsigned nTeamHelpers = 0;
    /// The walk counts, as its listings are made ready and taken, the most bytes that ever
    /// waited at once and the largest listing that waited: for tests of the limits.
    bool bCountWaiting = false;
};

}  // namespace fs
