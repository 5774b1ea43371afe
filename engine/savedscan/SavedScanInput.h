// SPDX-License-Identifier: MIT
// The bytes of a saved scan as the JSON reader takes them: a file, or standard input, read in
// large blocks and decompressed on the way when it is gzip- or zstd-compressed (told by its
// first bytes). Each block is looked through for a string or a number longer than any scan
// holds before the reader sees it, so that no value can grow the reader's buffers unbounded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// A string (a name, a key, any value) longer than this, as written in the file with its
/// escapes, or a number of more digits, is refused: no file system holds such a name, and
/// the root's path, the longest string a scan needs, is far shorter. (The fuzz targets build
/// with small bounds and blocks, so that short inputs reach every path past them.)
#ifdef TARNWICK_FUZZ_LIMITS
constexpr std::size_t kSavedScanMaxValueBytes = 256;
#else
constexpr std::size_t kSavedScanMaxValueBytes = 1 << 20;
#endif

/// A byte stream in the form the RapidJSON reader asks for (Peek, Take, Tell). The end of the
/// data reads as a NUL byte; whether that NUL was the end or a byte of the file tells AtEnd().
/// A read or decompression failure, a value over kSavedScanMaxValueBytes or a file in a format
/// that is not read here ends the data early and is kept in Error().
class CSavedScanInput {
public:
    typedef char Ch;

    CSavedScanInput();
    ~CSavedScanInput();
    CSavedScanInput(const CSavedScanInput&) = delete;
    CSavedScanInput& operator=(const CSavedScanInput&) = delete;

    /// Opens path ("-": standard input, which stays open afterwards). False with the reason in
    /// Error() when it cannot be opened or read.
    bool Open(const std::string& path);
    /// Reads from the descriptor fd, which stays the caller's.
    bool OpenFd(int fd);

    Ch Peek() const { return *m_pCur; }
    Ch Take() {
        Ch c = *m_pCur;
        if (m_pCur < m_pLast) {
            ++m_pCur;
        } else {
            Refill();
        }
        return c;
    }
    /// Bytes taken so far, counted in the uncompressed data.
    std::size_t Tell() const { return m_nBase + static_cast<std::size_t>(m_pCur - m_aBuf.data()); }

    /// True when every byte of the data has been taken (a NUL from Peek is then the end).
    bool AtEnd() const { return m_bEof && m_pCur == m_pLast; }
    /// Whether the data came compressed (gzip or zstd).
    bool Compressed() const { return m_codec != Codec::None; }
    /// Why the data ended early; empty when it did not.
    const std::string& Error() const { return m_strError; }
    /// Where in the (uncompressed) data the cause of Error() begins, when the input knows it
    /// better than the reader: kNoOffset otherwise.
    std::size_t ErrorOffset() const { return m_nErrorAt; }
    static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

    // Never called by a reader that does not parse in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    enum class Codec { None, Gzip, Zstd };

    // Makes the next block current; at the end the current byte is a terminating NUL.
    void Refill();
    // Makes the n bytes at the start of the buffer the current block, or the end when n is 0.
    void SetBlock(std::size_t n);
    // Fills dst with up to n bytes of data; 0 at the end or on failure.
    std::size_t ReadRaw(char* dst, std::size_t n);
    std::size_t Decompress(char* dst, std::size_t n);
    std::size_t Inflate(char* dst, std::size_t n);
    std::size_t Unzstd(char* dst, std::size_t n);
    // Fills the compressed input when it is used up; false at its end or on failure.
    bool FillCompressed();
    bool Start();
    // How many of the n bytes at p the reader may take: all of them, or up to the byte that
    // makes a value too long (the error then set). Follows strings across blocks.
    std::size_t Guard(const char* p, std::size_t n);

    std::vector<char> m_aBuf;  // the current block and one byte past it for the NUL
    char* m_pCur = nullptr;
    char* m_pLast = nullptr;  // the last byte of data in the block (or the NUL at the end)
    std::size_t m_nBase = 0;  // bytes of the blocks before the current one
    bool m_bEof = false;
    Codec m_codec = Codec::None;
    int m_fd = -1;
    bool m_bOwnFd = false;
    struct Zip;
    Zip* m_pZip = nullptr;
    std::string m_strError;
    std::size_t m_nErrorAt = kNoOffset;

    // Where the guard stands: inside a string or not, after a backslash, and how long the
    // value being read has grown, from which offset.
    bool m_bInString = false;
    bool m_bEscape = false;
    std::size_t m_nValueLen = 0;
    std::size_t m_nValueAt = 0;
    std::size_t m_nOutsideLen = 0;  // of the stretch outside strings that goes on
};
