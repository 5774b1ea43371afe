// SPDX-License-Identifier: MIT
#include "tests/fs/SearchHelpers.h"

#include <dirent.h>

#include <cstdint>

// Runs directory searches to their end and collects the results in vectors that tests can compare.
// Both tree walks recurse into a sub-directory as soon as it is delivered, so a parent's search
// object stays alive while its children are walked; every level shares one walk object and appends
// to one vector. The single-directory listing hands FindFirst's error to its caller, while the
// tree walks turn errors into lines.
std::vector<fs::FindData> ListAll(fs::CSearchWalk& walk, fs::DirRef dir, unsigned mask, int* err) {
    std::vector<fs::FindData> out;
    fs::CDirSearch search(walk);
    fs::FindData fd;
    for (bool ok = search.FindFirst(dir, mask, &fd, err); ok; ok = search.FindNext(&fd)) {
        out.push_back(fd);
    }
    return out;
}

namespace {

void WalkInto(fs::CSearchWalk& walk, fs::DirRef dir, int depth, std::size_t maxEntries,
              std::vector<std::string>& lines) {
    fs::CDirSearch search(walk);
    fs::FindData fd;
    int err = 0;
    for (bool ok = search.FindFirst(dir, 0x37, &fd, &err); ok; ok = search.FindNext(&fd)) {
        // The limit counts lines of the whole tree, since lines is shared: once a nested call
        // stops here, each caller stops at its next entry.
        if (lines.size() >= maxEntries) {
            return;
        }
        lines.push_back(std::to_string(depth) + " " + fd.name + " a=" + std::to_string(fd.attrib) +
                        " s=" + std::to_string(fd.size) + " i=" + std::to_string(fd.ino) +
                        " l=" + std::to_string(fd.nlink));
        if (fd.attrib & fs::A_SUBDIR) {
            WalkInto(walk, fd.sub, depth + 1, maxEntries, lines);
        }
    }
    if (err != 0) {
        lines.push_back(std::to_string(depth) + " error " + std::to_string(err));
    }
}

}  // namespace

std::vector<std::string> WalkLines(fs::CSearchWalk& walk, fs::DirRef root, std::size_t maxEntries) {
    std::vector<std::string> lines;
    WalkInto(walk, root, 0, maxEntries, lines);
    return lines;
}

namespace {

void PathsInto(fs::CSearchWalk& walk, fs::DirRef dir, const std::string& path,
               std::vector<std::string>& lines) {
    fs::CDirSearch search(walk);
    fs::FindData fd;
    int err = 0;
    bool ok = search.FindFirst(dir, 0x37, &fd, &err);
    // Reported before the loop, so a directory's own error line precedes its entries.
    if (!ok && err != 0) {
        lines.push_back("E " + path + " " + std::to_string(err));
    } else if (ok && search.ReadError() != 0) {
        lines.push_back("E " + path + " " + std::to_string(search.ReadError()));
    }
    for (; ok; ok = search.FindNext(&fd)) {
        // Entries of the root get no "./" prefix: "a" stays "a", and "b" below it becomes "a/b".
        const std::string sub = path == "." ? fd.name : path + "/" + fd.name;
        // Tested before the attributes, so a sub-directory delivered with a failure is not
        // entered.
        if (fd.nErr != 0) {
            lines.push_back("X " + sub + " " + std::to_string(fd.nErr));
        } else if (fd.attrib & fs::A_SUBDIR) {
            lines.push_back("D " + sub + " " + std::to_string(fd.ino));
            PathsInto(walk, fd.sub, sub, lines);
        } else {
            lines.push_back("F " + sub);
        }
    }
}

}  // namespace

std::vector<std::string> PathLines(fs::CSearchWalk& walk, fs::DirRef root) {
    std::vector<std::string> lines;
    PathsInto(walk, root, ".", lines);
    return lines;
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d)) {
            // Skips "." and ".."; the descriptor opendir itself holds is counted, so only
            // differences between two calls matter.
            n += e->d_name[0] != '.';
        }
        closedir(d);
    }
    return n;
}
