// SPDX-License-Identifier: MIT
// How many processors the program's threads may keep busy, for everything that shares its work
// out: the walk's read-ahead, the sort of a report's lines, the writing of its text. POSIX only,
// no Qt.
#pragma once

/// The processors this process may run on: its affinity, and its control group's quota (cgroup
/// v2 cpu.max, the smallest on the way up to the root). At least 1.
unsigned UsableProcessors();
