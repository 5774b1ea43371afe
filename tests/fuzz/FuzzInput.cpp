// SPDX-License-Identifier: MIT
#include "FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/savedscan/SavedScanInput.h"

// Puts a fuzzer's bytes in a memory file, reads them as a saved scan and aborts the process when
// the events arrive in a wrong order or with a wrong name. FuzzRead drives the reader, which calls
// back into CFuzzRecorder; there the recorded events, nOpen and bRootDone together tell how far
// the scan has come.
int FuzzFile(const std::uint8_t* data, std::size_t n) {
    const int fd = memfd_create("savedscan-fuzz", MFD_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    for (std::size_t done = 0; done < n;) {
        const ssize_t k = write(fd, data + done, n - done);
        if (k <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(k);
    }
    // Writing left the offset at the end of the data.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

void FuzzFinding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

bool CFuzzRecorder::Header(const SavedScanHeader& header) {
    if (!events.empty() || header.nMajor != 1) {
        FuzzFinding("a header after other events, or of a major version other than 1");
    }
    events.push_back({'h', {}});
    return true;
}

bool CFuzzRecorder::Directory(const SavedEntry& dir) {
    // With nothing open, only the header may come before a directory: the root arrives at size 1
    // with nOpen 0, its first child at size 2 with nOpen 1.
    if (bRootDone || (nOpen == 0) != (events.size() == 1)) {
        FuzzFinding("a directory outside the root, or a second root");
    }
    Check(dir, nOpen == 0);
    ++nOpen;
    events.push_back({'d', dir});
    return true;
}

bool CFuzzRecorder::File(const SavedEntry& file) {
    if (nOpen == 0) {
        FuzzFinding("an entry outside every directory");
    }
    Check(file, false);
    events.push_back({'f', file});
    return true;
}

void CFuzzRecorder::Check(const SavedEntry& e, bool bRoot) {
    const std::string& n = e.name;
    // The root may be a path, so slashes, dots and length are checked only below it.
    if (n.empty() || std::memchr(n.data(), 0, n.size()) != nullptr ||
        (!bRoot && (n.find('/') != std::string::npos || n == "." || n == ".." ||
                    n.size() > kSavedScanMaxNameBytes))) {
        FuzzFinding("a name the reader should have refused");
    }
}

bool CFuzzRecorder::EndDirectory() {
    if (nOpen == 0) {
        FuzzFinding("a directory ended that was not open");
    }
    if (--nOpen == 0) {
        bRootDone = true;
    }
    events.push_back({'e', {}});
    return true;
}

SavedScanResult FuzzRead(int fd, CSavedScanSink& sink, std::string* pError) {
    CSavedScanInput in;
    if (!in.OpenFd(fd)) {
        *pError = in.Error();
        return SavedScanResult::Failed;
    }
    return ReadSavedScan(in, sink, pError);
}
