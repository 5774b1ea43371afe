// SPDX-License-Identifier: MIT
#include "engine/savedscan/SavedScanWriter.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

// Streams a saved scan as nested JSON arrays through a fixed 256 KiB buffer that is written out
// when full and once more at the end. A failed write is remembered instead of returned, so the
// calls in between need no check. The devices of the open directories form a stack whose top tells
// whether an entry's dev must be written. Directory and EndDirectory must therefore pair up, or
// the brackets and that stack go wrong together.
CSavedScanWriter::CSavedScanWriter(int fd) : m_fd(fd), m_aBuf(256 * 1024) {}

void CSavedScanWriter::FlushBuffer() {
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from done; once an error is kept,
    // the loop is not entered again.
    while (done < m_nUsed && m_strError.empty()) {
        ssize_t n = write(m_fd, m_aBuf.data() + done, m_nUsed - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            m_strError = n < 0 ? std::strerror(errno) : "nothing could be written";
        }
    }
    // Emptied even after a failure, dropping the bytes: PutChar stores a byte right after the
    // flush and would otherwise write past the buffer's end.
    m_nUsed = 0;
}

void CSavedScanWriter::Put(std::string_view text) {
    for (char c : text) {
        PutChar(c);
    }
}

void CSavedScanWriter::PutNumber(std::uint64_t v) {
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room.
    char digits[24];
    auto res = std::to_chars(digits, digits + sizeof digits, v);
    Put(std::string_view(digits, static_cast<std::size_t>(res.ptr - digits)));
}

void CSavedScanWriter::PutString(std::string_view s) {
    PutChar('"');
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            PutChar('\\');
            PutChar(c);
        } else if (u < 0x20 || u == 0x7F) {
            // JSON allows no raw control byte in a string, and ncdu refuses a raw DEL too;
            // every other byte goes as it is.
            static const char kHex[] = "0123456789abcdef";
            switch (c) {
                case '\n':
                    Put("\\n");
                    break;
                case '\t':
                    Put("\\t");
                    break;
                case '\r':
                    Put("\\r");
                    break;
                case '\b':
                    Put("\\b");
                    break;
                case '\f':
                    Put("\\f");
                    break;
                default:
                    Put("\\u00");
                    PutChar(kHex[u >> 4]);
                    PutChar(kHex[u & 0xF]);
            }
        } else {
            PutChar(c);
        }
    }
    PutChar('"');
}

void CSavedScanWriter::Field(std::string_view key, std::uint64_t v) {
    PutChar(',');
    PutString(key);
    PutChar(':');
    PutNumber(v);
}

void CSavedScanWriter::Begin(std::string_view progname, std::string_view progver,
                             std::uint64_t timestamp) {
    // The outer array opened here stays open until End closes it.
    Put("[1,2,{\"progname\":");
    PutString(progname);
    Put(",\"progver\":");
    PutString(progver);
    Put(",\"timestamp\":");
    PutNumber(timestamp);
    PutChar('}');
    m_bFirstInDir = false;
}

void CSavedScanWriter::Separator() {
    // One entry a line, as ncdu lays it out: the file stays readable with line tools.
    if (!m_bFirstInDir) {
        PutChar(',');
    }
    PutChar('\n');
    m_bFirstInDir = false;
}

void CSavedScanWriter::Info(const SavedEntry& e, bool bDir) {
    Put("{\"name\":");
    PutString(e.name);
    // As ncdu does, sizes of 0 are left out: the reader takes a missing size as 0.
    if (e.asize != 0) {
        Field("asize", e.asize);
    }
    if (e.dsize != 0) {
        Field("dsize", e.dsize);
    }
    // With no directory open the dev is always written, even 0. Below a directory of dev 5, an
    // entry of dev 5 omits it and one of dev 7 writes it.
    if (m_aDevs.empty() || m_aDevs.back() != e.dev) {
        Field("dev", e.dev);
    }
    // The inode goes out only for files with several names; a directory's link count does not mark
    // a hard link.
    if (!bDir && e.nlink > 1) {
        Field("ino", e.ino);
        Put(",\"hlnkc\":true");
        Field("nlink", e.nlink);
    }
    if (e.bReadError) {
        Put(",\"read_error\":true");
    }
    if (!e.excluded.empty()) {
        Put(",\"excluded\":");
        PutString(e.excluded);
    }
    if (e.bNotReg) {
        Put(",\"notreg\":true");
    }
    PutChar('}');
}

void CSavedScanWriter::Directory(const SavedEntry& dir) {
    Separator();
    PutChar('[');
    Info(dir, true);
    // Pushed only after Info, which has to compare with the parent's dev.
    m_aDevs.push_back(dir.dev);
    // The info object is already the array's first element, so even the first entry needs a comma
    // before it.
    m_bFirstInDir = false;
}

void CSavedScanWriter::File(const SavedEntry& file) {
    Separator();
    Info(file, false);
}

// Closes its own array and pushes no dev, so no EndDirectory may follow it.
void CSavedScanWriter::ExcludedDirectory(const SavedEntry& dir) {
    Separator();
    PutChar('[');
    Info(dir, true);
    PutChar(']');
}

void CSavedScanWriter::EndDirectory() {
    PutChar(']');
    if (!m_aDevs.empty()) {
        m_aDevs.pop_back();
    }
}

bool CSavedScanWriter::End() {
    PutChar(']');
    FlushBuffer();
    return m_strError.empty();
}
