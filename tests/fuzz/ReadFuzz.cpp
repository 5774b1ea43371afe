// SPDX-License-Identifier: MIT
// The saved-scan reader on any bytes at all: it must end (read, refused with a reason and an
// offset, or stopped), never crash, and deliver only the shape it promises.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = FuzzFile(data, size);
    if (fd < 0) {
        return 0;
    }
    CFuzzRecorder sink;
    std::string error;
    const SavedScanResult r = FuzzRead(fd, sink, &error);
    close(fd);
    if (r == SavedScanResult::Ok && (sink.nOpen != 0 || !sink.bRootDone)) {
        FuzzFinding("a scan read whole whose directories do not close");
    }
    if (r == SavedScanResult::Failed && error.rfind("at byte ", 0) != 0) {
        FuzzFinding("a refusal without its offset");
    }
    if (r == SavedScanResult::Stopped) {
        FuzzFinding("stopped though the sink never said stop");
    }
    return 0;
}
