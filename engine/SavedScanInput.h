// The bytes of a saved scan as the JSON reader takes them: a file, or standard input, read in
// large blocks and inflated on the way when it is gzip-compressed (told by its first bytes).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// A byte stream in the form the RapidJSON reader asks for (Peek, Take, Tell). The end of the
/// data reads as a NUL byte; whether that NUL was the end or a byte of the file tells AtEnd().
/// A read or inflate failure ends the data early and is kept in Error().
class CSavedScanInput {
public:
    typedef char Ch;

    CSavedScanInput();
    ~CSavedScanInput();
    CSavedScanInput(const CSavedScanInput&) = delete;
    CSavedScanInput& operator=(const CSavedScanInput&) = delete;

    /// Opens path ("-": standard input, which stays open afterwards). False with the reason in
    /// Error() when it cannot be opened.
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
    /// Whether the data came gzip-compressed.
    bool Compressed() const { return m_bGzip; }
    /// Why the data ended early (reading or inflating failed); empty when it did not.
    const std::string& Error() const { return m_strError; }

    // Never called by a reader that does not parse in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    // Makes the next block current; at the end the current byte is a terminating NUL.
    void Refill();
    // Fills dst with up to n bytes of data; 0 at the end or on failure.
    std::size_t ReadRaw(char* dst, std::size_t n);
    std::size_t Inflate(char* dst, std::size_t n);
    bool Start();

    std::vector<char> m_aBuf;  // the current block and one byte past it for the NUL
    char* m_pCur = nullptr;
    char* m_pLast = nullptr;  // the last byte of data in the block (or the NUL at the end)
    std::size_t m_nBase = 0;  // bytes of the blocks before the current one
    bool m_bEof = false;
    bool m_bGzip = false;
    int m_fd = -1;
    bool m_bOwnFd = false;
    struct Zip;
    Zip* m_pZip = nullptr;
    std::string m_strError;
};
