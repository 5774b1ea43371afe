// SPDX-License-Identifier: MIT
// The reader of saved scans: the JSON export format that ncdu writes with -o (version 1.x; gdu
// writes it too), streamed through RapidJSON's SAX reader so that a file of any size is read in
// constant memory and names stay the raw bytes they were on disk.
#pragma once

#include <cstdint>
#include <string>

#include "engine/savedscan/SavedScanInput.h"

/// One file or directory of a saved scan, as its info object gave it. Fields the object did not
/// hold are 0 or false, except dev, which a directory's entries take from it.
struct SavedEntry {
    std::string name;         // the name's bytes; for the root, its path
    std::uint64_t asize = 0;  // apparent size
    std::uint64_t dsize = 0;  // disk usage
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::uint64_t nlink = 0;  // 0: not given
    bool bHardLink = false;   // "hlnkc"
    bool bReadError = false;  // "read_error"
    bool bNotReg = false;     // "notreg": neither a regular file nor a directory
    std::string excluded;     // "excluded": why it was not scanned; empty when it was
};

/// What the metadata of a saved scan said.
struct SavedScanHeader {
    std::uint64_t nMajor = 0;
    std::uint64_t nMinor = 0;
    std::string progname;
    std::string progver;
};

/// Receives a saved scan in its own order: a directory, its entries (sub-directories with their
/// own entries in turn), the end of the directory. Each call returns false to stop the reading.
class CSavedScanSink {
public:
    virtual ~CSavedScanSink() = default;
    virtual bool Header(const SavedScanHeader& header) = 0;
    virtual bool Directory(const SavedEntry& dir) = 0;
    virtual bool File(const SavedEntry& file) = 0;
    virtual bool EndDirectory() = 0;
};

enum class SavedScanResult { Ok, Failed, Stopped };

/// An entry's name longer than this is refused: a file system holds names of at most a few
/// hundred bytes (255 on Linux), and a name comes whole into memory.
#ifdef TARNWICK_FUZZ_LIMITS
constexpr std::size_t kSavedScanMaxNameBytes = 40;
#else
constexpr std::size_t kSavedScanMaxNameBytes = 1 << 16;
#endif

/// Values that nobody reads (metadata, fields of later versions) nested deeper than this
/// within themselves are refused: skipping them costs memory for each level, and no writer
/// nests them at all. Directories may nest to any depth: each level costs as much as the
/// directory itself does in the report.
#ifdef TARNWICK_FUZZ_LIMITS
constexpr int kSavedScanMaxSkipDepth = 16;
#else
constexpr int kSavedScanMaxSkipDepth = 4096;
#endif

/// Reads a whole saved scan from in into sink. Failed: the data is not such an export, is cut
/// short, holds a value out of range, or needs more memory than the process may take; *pError
/// then says what, at which byte offset. Stopped: the sink said stop.
SavedScanResult ReadSavedScan(CSavedScanInput& in, CSavedScanSink& sink, std::string* pError);
