// SPDX-License-Identifier: MIT
// The writer of saved scans: the JSON export format version 1.2 as ncdu 1.18 writes it, streamed
// as a walk goes, so that memory does not grow with the number of entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/savedscan/SavedScanReader.h"

/// Writes one saved scan to a descriptor: Begin, then the root Directory, its entries (files,
/// and sub-directories each closed by EndDirectory), the root's EndDirectory, then End. Names
/// are written as their bytes, with only '"', '\', control bytes and DEL escaped, so that every
/// name a file system holds comes back as it was. The first failure to write is kept; from then on
/// nothing more is written and End reports it.
class CSavedScanWriter {
public:
    /// Writes to fd, which stays the caller's (close it yourself, and check that close).
    explicit CSavedScanWriter(int fd);
    CSavedScanWriter(const CSavedScanWriter&) = delete;
    CSavedScanWriter& operator=(const CSavedScanWriter&) = delete;

    /// The format's version and the metadata: progname, progver, the time of writing.
    void Begin(std::string_view progname, std::string_view progver, std::uint64_t timestamp);
    /// Opens a directory: its array and its info object. A dev equal to the parent's is left out.
    void Directory(const SavedEntry& dir);
    /// A file (anything but a directory) of the open directory.
    void File(const SavedEntry& file);
    /// A directory of the open directory that was not scanned, as excluded says ("otherfs",
    /// "pattern", ...): its array holds its info object alone.
    void ExcludedDirectory(const SavedEntry& dir);
    void EndDirectory();
    /// Ends the document and writes out what is buffered. False when any write failed; the
    /// reason is then in Error().
    bool End();

    bool Failed() const { return !m_strError.empty(); }
    const std::string& Error() const { return m_strError; }

private:
    void Info(const SavedEntry& e, bool bDir);
    void Separator();
    void Put(std::string_view text);
    void PutChar(char c) {
        if (m_nUsed == m_aBuf.size()) {
            FlushBuffer();
        }
        m_aBuf[m_nUsed++] = c;
    }
    void PutNumber(std::uint64_t v);
    void PutString(std::string_view s);
    void Field(std::string_view key, std::uint64_t v);
    void FlushBuffer();

    int m_fd;
    std::vector<char> m_aBuf;
    std::size_t m_nUsed = 0;
    std::vector<std::uint64_t> m_aDevs;  // of the open directories
    bool m_bFirstInDir = true;
    std::string m_strError;
};
