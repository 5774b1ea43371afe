#include "tests/fs/SearchHelpers.h"

#include <cstdint>

std::vector<fs::FindData> ListAll(fs::CSearchWalk& walk, fs::DirRef dir, unsigned mask, int* err) {
    std::vector<fs::FindData> out;
    fs::CDirSearch search(walk);
    fs::FindData fd;
    for (bool ok = search.FindFirst(dir, mask, &fd, err); ok; ok = search.FindNext(&fd))
        out.push_back(fd);
    return out;
}

namespace {

void WalkInto(fs::CSearchWalk& walk, fs::DirRef dir, int depth, std::size_t maxEntries,
              std::vector<std::string>& lines) {
    fs::CDirSearch search(walk);
    fs::FindData fd;
    int err = 0;
    for (bool ok = search.FindFirst(dir, 0x37, &fd, &err); ok; ok = search.FindNext(&fd)) {
        if (lines.size() >= maxEntries)
            return;
        lines.push_back(std::to_string(depth) + " " + fd.name + " a=" + std::to_string(fd.attrib) +
                        " s=" + std::to_string(fd.size) + " i=" + std::to_string(fd.ino) +
                        " l=" + std::to_string(fd.nlink));
        if (fd.attrib & fs::A_SUBDIR)
            WalkInto(walk, fd.sub, depth + 1, maxEntries, lines);
    }
    if (err != 0)
        lines.push_back(std::to_string(depth) + " error " + std::to_string(err));
}

}  // namespace

std::vector<std::string> WalkLines(fs::CSearchWalk& walk, fs::DirRef root, std::size_t maxEntries) {
    std::vector<std::string> lines;
    WalkInto(walk, root, 0, maxEntries, lines);
    return lines;
}
