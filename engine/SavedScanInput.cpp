/*
 * Feeds a parser one byte at a time from a single block buffer, m_aBuf. Open and OpenFd lead to
 * Start, which fills the first block and decides whether the data is gzip. After that Take calls
 * Refill once the last byte of a block is consumed, and Refill gets the next block from ReadRaw
 * or, for gzip, from Inflate. A failure sets m_strError, and the data then ends as if the input
 * had run out.
 */
#include "engine/SavedScanInput.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace {

// Large enough that a million-entry file costs few system calls, small enough to stay in cache.
constexpr std::size_t kBlock = 256 * 1024;

}  // namespace

struct CSavedScanInput::Zip {
    z_stream z{};
    std::vector<char> aIn = std::vector<char>(kBlock);
    bool bInit = false;
    bool bStreamEnd = false;  // the last member ended; more input would start another
};

CSavedScanInput::CSavedScanInput() : m_aBuf(kBlock + 1) {
    m_aBuf[0] = '\0';
    m_pCur = m_pLast = m_aBuf.data();
    m_bEof = true;
}

CSavedScanInput::~CSavedScanInput() {
    if (m_pZip) {
        if (m_pZip->bInit) {
            inflateEnd(&m_pZip->z);
        }
        delete m_pZip;
    }
    if (m_bOwnFd && m_fd >= 0) {
        close(m_fd);
    }
}

bool CSavedScanInput::Open(const std::string& path) {
    if (path == "-") {
        return OpenFd(STDIN_FILENO);
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_strError = std::strerror(errno);
        return false;
    }
    // Set before OpenFd so that the destructor closes the descriptor even when the first read
    // fails; a descriptor passed straight to OpenFd, such as standard input, is left open.
    m_bOwnFd = true;
    return OpenFd(fd);
}

bool CSavedScanInput::OpenFd(int fd) {
    m_fd = fd;
    m_bEof = false;
    m_nBase = 0;
    return Start();
}

std::size_t CSavedScanInput::ReadRaw(char* dst, std::size_t n) {
    for (;;) {
        ssize_t got = read(m_fd, dst, n);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // A signal can interrupt read before any data arrives; that is no failure, so the call is
        // repeated.
        if (errno == EINTR) {
            continue;
        }
        m_strError = std::strerror(errno);
        return 0;
    }
}

bool CSavedScanInput::Start() {
    char* buf = m_aBuf.data();
    // Two bytes tell gzip; a short first read (a pipe) must not hide them.
    std::size_t n = 0;
    while (n < 2) {
        std::size_t got = ReadRaw(buf + n, kBlock - n);
        if (got == 0) {
            break;
        }
        n += got;
    }
    if (!m_strError.empty()) {
        return false;
    }
    if (n >= 2 && static_cast<unsigned char>(buf[0]) == 0x1F &&
        static_cast<unsigned char>(buf[1]) == 0x8B) {
        m_bGzip = true;
        m_pZip = new Zip;
        // 16 + MAX_WBITS: a gzip wrapper, no other.
        if (inflateInit2(&m_pZip->z, 16 + MAX_WBITS) != Z_OK) {
            m_strError = "cannot start inflating";
            return false;
        }
        m_pZip->bInit = true;
        // The bytes already read are compressed, so they move to the inflater's input and buf is
        // free to take the inflated data.
        std::memcpy(m_pZip->aIn.data(), buf, n);
        m_pZip->z.next_in = reinterpret_cast<Bytef*>(m_pZip->aIn.data());
        m_pZip->z.avail_in = static_cast<uInt>(n);
        n = Inflate(buf, kBlock);
    }
    if (n == 0) {
        m_bEof = true;
        buf[0] = '\0';
        m_pCur = m_pLast = buf;
    } else {
        m_pCur = buf;
        m_pLast = buf + n - 1;
    }
    // Data obtained before a failure still counts as a start: the caller takes those bytes first
    // and meets the error when they run out.
    return m_strError.empty() || n > 0;
}

std::size_t CSavedScanInput::Inflate(char* dst, std::size_t n) {
    z_stream& z = m_pZip->z;
    z.next_out = reinterpret_cast<Bytef*>(dst);
    z.avail_out = static_cast<uInt>(n);
    // Runs until at least one byte comes out, since a return of 0 means the end; a gzip header
    // alone can use up input without giving output.
    while (z.avail_out == n) {
        if (z.avail_in == 0) {
            std::size_t got = ReadRaw(m_pZip->aIn.data(), m_pZip->aIn.size());
            if (got == 0) {
                if (m_strError.empty() && !m_pZip->bStreamEnd) {
                    m_strError = "the compressed data ends early";
                }
                break;
            }
            z.next_in = reinterpret_cast<Bytef*>(m_pZip->aIn.data());
            z.avail_in = static_cast<uInt>(got);
        }
        if (m_pZip->bStreamEnd) {
            // Concatenated gzip files are one stream of data, as gzip itself reads them.
            inflateReset(&z);
            m_pZip->bStreamEnd = false;
        }
        int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            m_pZip->bStreamEnd = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            m_strError = std::string("the compressed data is damaged") +
                         (z.msg ? std::string(" (") + z.msg + ")" : std::string());
            break;
        }
    }
    return n - z.avail_out;
}

void CSavedScanInput::Refill() {
    if (m_bEof) {
        return;
    }
    char* buf = m_aBuf.data();
    // m_pLast points at the block's last byte, hence the + 1: a full block adds 262144, which
    // keeps Tell continuous from block to block.
    m_nBase += static_cast<std::size_t>(m_pLast - buf) + 1;
    std::size_t n =
        m_strError.empty() ? (m_bGzip ? Inflate(buf, kBlock) : ReadRaw(buf, kBlock)) : 0;
    if (n == 0) {
        m_bEof = true;
        buf[0] = '\0';
        m_pCur = m_pLast = buf;
        return;
    }
    m_pCur = buf;
    m_pLast = buf + n - 1;
}
