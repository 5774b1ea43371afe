// SPDX-License-Identifier: MIT
// Small walks over the directory search shared by the search tests.
#pragma once

#include <string>
#include <vector>

#include "platform/fs/DirSearch.h"

/// Every entry of one directory that mask admits, in delivered order; *err gets FindFirst's
/// errno when given.
std::vector<fs::FindData> ListAll(fs::CSearchWalk& walk, fs::DirRef dir, unsigned mask = 0x37,
                                  int* err = nullptr);

/// The whole tree below root as the scanner walks it (depth first, each sub-directory when met),
/// one line per entry with its depth, name, attributes, size, inode and link count, and one
/// line per directory whose search failed. Stops after maxEntries entries.
std::vector<std::string> WalkLines(fs::CSearchWalk& walk, fs::DirRef root,
                                   std::size_t maxEntries = SIZE_MAX);

/// The tree below root as the scanner walks it, by path relative to root: "D path ino" for a
/// delivered sub-directory, "F path" for any other entry, "X path err" for an entry delivered
/// with a failure, "E path err" for a directory whose search failed or ended early (the root's
/// path is "."). Every line of a directory comes before those of the next entry.
std::vector<std::string> PathLines(fs::CSearchWalk& walk, fs::DirRef root);

/// How many descriptors the process has open, as /proc/self/fd lists them: a test compares the
/// count before and after a walk.
int OpenDescriptors();
