// SPDX-License-Identifier: MIT
// What the fuzz targets share: a fuzzer's input as a saved scan's descriptor, and a sink that
// records what the reader delivers and checks that it is the shape the reader promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/savedscan/SavedScanReader.h"

/// A descriptor holding the n bytes at data, at its beginning (a memory file); -1 on failure.
int FuzzFile(const std::uint8_t* data, std::size_t n);

/// One event of the reader.
struct FuzzEvent {
    char kind;  // 'h' header, 'd' directory, 'f' file, 'e' end
    SavedEntry entry;
};

/// Keeps every event and stops the program (a finding) where one breaks the reader's promises:
/// a directory ends only when one is open, names are whole path components below the root.
class CFuzzRecorder : public CSavedScanSink {
public:
    bool Header(const SavedScanHeader& header) override;
    bool Directory(const SavedEntry& dir) override;
    bool File(const SavedEntry& file) override;
    bool EndDirectory() override;

    // Stops the program when e's name is not one the reader delivers.
    static void Check(const SavedEntry& e, bool bRoot);

    std::vector<FuzzEvent> events;
    std::size_t nOpen = 0;
    bool bRootDone = false;
};

/// Reads the saved scan in fd through the sink; *pError as ReadSavedScan gives it.
SavedScanResult FuzzRead(int fd, CSavedScanSink& sink, std::string* pError);

/// Stops the program with a message: what the fuzzer records as a finding.
[[noreturn]] void FuzzFinding(const char* what);
