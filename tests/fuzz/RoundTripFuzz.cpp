// SPDX-License-Identifier: MIT
// Every scan the reader takes, written again by the writer, reads back as the same entries:
// what the program writes, it reads. Fields the writer leaves out by design (the inode of a
// file with one link, a directory's link count) are left out of the comparison.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzInput.h"
#include "engine/savedscan/SavedScanInput.h"
#include "engine/savedscan/SavedScanWriter.h"

namespace {

// The entry as the writer keeps it.
SavedEntry Kept(const FuzzEvent& ev) {
    SavedEntry e = ev.entry;
    if (ev.kind == 'd' || e.nlink <= 1) {
        e.ino = 0;
        e.nlink = 0;
        e.bHardLink = false;
    } else {
        e.bHardLink = true;
    }
    return e;
}

bool Same(const SavedEntry& a, const SavedEntry& b) {
    return a.name == b.name && a.asize == b.asize && a.dsize == b.dsize && a.dev == b.dev &&
           a.ino == b.ino && a.nlink == b.nlink && a.bHardLink == b.bHardLink &&
           a.bReadError == b.bReadError && a.bNotReg == b.bNotReg && a.excluded == b.excluded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = FuzzFile(data, size);
    if (fd < 0) {
        return 0;
    }
    CFuzzRecorder first;
    std::string error;
    const SavedScanResult r = FuzzRead(fd, first, &error);
    close(fd);
    // A root read whole may be longer than the bound once escaped (a name below it never is):
    // the program writes a root only of a path it walks, which no such root is.
    if (r != SavedScanResult::Ok ||
        first.events[1].entry.name.size() > kSavedScanMaxValueBytes / 6) {
        return 0;
    }
    const int out = memfd_create("savedscan-roundtrip", MFD_CLOEXEC);
    if (out < 0) {
        return 0;
    }
    {
        CSavedScanWriter writer(out);
        writer.Begin("tarnwick", "fuzz", 0);
        for (const FuzzEvent& ev : first.events) {
            if (ev.kind == 'd') {
                writer.Directory(ev.entry);
            } else if (ev.kind == 'f') {
                writer.File(ev.entry);
            } else if (ev.kind == 'e') {
                writer.EndDirectory();
            }
        }
        if (!writer.End()) {
            FuzzFinding("the writer failed on a memory file");
        }
    }
    lseek(out, 0, SEEK_SET);
    CFuzzRecorder second;
    const SavedScanResult again = FuzzRead(out, second, &error);
    close(out);
    if (again != SavedScanResult::Ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        FuzzFinding("what the writer wrote does not read back");
    }
    if (second.events.size() != first.events.size()) {
        FuzzFinding("the written scan reads back with other entries");
    }
    for (std::size_t i = 0; i < first.events.size(); ++i) {
        if (first.events[i].kind != second.events[i].kind ||
            !Same(Kept(first.events[i]), Kept(second.events[i]))) {
            FuzzFinding("an entry reads back changed");
        }
    }
    return 0;
}
