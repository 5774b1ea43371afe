// SPDX-License-Identifier: MIT
#include "engine/savedscan/SavedScanInput.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Large enough that a million-entry file costs few system calls, small enough to stay in cache.
#ifdef TARNWICK_FUZZ_LIMITS
constexpr std::size_t kBlock = 13;  // every value of a fuzzer's input crosses blocks
#else
constexpr std::size_t kBlock = 256 * 1024;
#endif

// The first bytes that tell a format: what is compressed, and ncdu's binary export, which
// holds no JSON at all.
constexpr unsigned char kGzipMagic[] = {0x1F, 0x8B};
constexpr unsigned char kZstdMagic[] = {0x28, 0xB5, 0x2F, 0xFD};
constexpr char kNcduBinaryMagic[] =
    "\xbf"
    "ncduEX1";
constexpr std::size_t kMagicBytes = 8;

// The first '"' or '\\' in [p, end), or end: eight bytes a step, each word's bytes compared at
// once (a byte equal to one of them is a zero byte of the word xor'ed with it).
const char* FindQuoteOrBackslash(const char* p, const char* end) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t x = w ^ (kOnes * '"');
        const std::uint64_t y = w ^ (kOnes * '\\');
        // The lowest marked byte is the first zero byte exactly; bytes above may be marked
        // falsely, which does not matter.
        const std::uint64_t m = ((x - kOnes) & ~x & kHighs) | ((y - kOnes) & ~y & kHighs);
        if (m != 0) {
            return p + (std::countr_zero(m) >> 3);
        }
    }
    while (p < end && *p != '"' && *p != '\\') {
        ++p;
    }
    return p;
}

bool StartsWith(const char* p, std::size_t n, const void* magic, std::size_t nMagic) {
    return n >= nMagic && std::memcmp(p, magic, nMagic) == 0;
}

// What ends a number, true, false or null: a blank or a structural byte. Anything else
// outside a string is part of such a value (or an error the reader finds itself).
constexpr bool EndsValue(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ',' || c == ':' || c == '[' ||
           c == ']' || c == '{' || c == '}';
}

}  // namespace

struct CSavedScanInput::Zip {
    std::vector<char> aIn = std::vector<char>(kBlock);
    std::size_t nIn = 0;     // bytes of compressed input in aIn
    std::size_t nInPos = 0;  // of which those the decompressor has taken
    z_stream z{};
    bool bInit = false;
    bool bStreamEnd = false;  // the last gzip member ended; more input would start another
    ZSTD_DStream* pZstd = nullptr;
    bool bFrameEnd = false;  // the last zstd frame ended; more input would start another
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
        ZSTD_freeDStream(m_pZip->pZstd);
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
        if (errno == EINTR) {
            continue;
        }
        m_strError = std::strerror(errno);
        return 0;
    }
}

void CSavedScanInput::SetBlock(std::size_t n) {
    char* buf = m_aBuf.data();
    if (n == 0) {
        m_bEof = true;
        buf[0] = '\0';
        m_pCur = m_pLast = buf;
    } else {
        m_pCur = buf;
        m_pLast = buf + n - 1;
    }
}

bool CSavedScanInput::Start() {
    char* buf = m_aBuf.data();
    // The first bytes tell the format; a short first read (a pipe) must not hide them.
    std::size_t n = 0;
    while (n < kMagicBytes) {
        std::size_t got = ReadRaw(buf + n, kBlock - n);
        if (got == 0) {
            break;
        }
        n += got;
    }
    if (!m_strError.empty()) {
        return false;
    }
    if (StartsWith(buf, n, kGzipMagic, sizeof kGzipMagic)) {
        m_codec = Codec::Gzip;
        m_pZip = new Zip;
        // 16 + MAX_WBITS: a gzip wrapper, no other.
        if (inflateInit2(&m_pZip->z, 16 + MAX_WBITS) != Z_OK) {
            m_strError = "cannot start inflating";
            return false;
        }
        m_pZip->bInit = true;
    } else if (StartsWith(buf, n, kZstdMagic, sizeof kZstdMagic)) {
        m_codec = Codec::Zstd;
        m_pZip = new Zip;
        m_pZip->pZstd = ZSTD_createDStream();
        if (m_pZip->pZstd == nullptr || ZSTD_isError(ZSTD_initDStream(m_pZip->pZstd))) {
            m_strError = "cannot start decompressing";
            return false;
        }
    }
    if (m_pZip) {
        std::memcpy(m_pZip->aIn.data(), buf, n);
        m_pZip->nIn = n;
        m_pZip->nInPos = 0;
        n = Decompress(buf, kBlock);
    }
    if (StartsWith(buf, n, kNcduBinaryMagic, kMagicBytes)) {
        m_strError =
            "ncdu's binary export format (ncdu -O), which is not read here; "
            "export the scan as JSON with ncdu -o";
        m_nErrorAt = 0;
        n = 0;
    }
    SetBlock(Guard(buf, n));
    return true;
}

bool CSavedScanInput::FillCompressed() {
    Zip& zip = *m_pZip;
    if (zip.nInPos < zip.nIn) {
        return true;
    }
    zip.nIn = ReadRaw(zip.aIn.data(), zip.aIn.size());
    zip.nInPos = 0;
    return zip.nIn > 0;
}

std::size_t CSavedScanInput::Decompress(char* dst, std::size_t n) {
    return m_codec == Codec::Gzip ? Inflate(dst, n) : Unzstd(dst, n);
}

std::size_t CSavedScanInput::Inflate(char* dst, std::size_t n) {
    Zip& zip = *m_pZip;
    z_stream& z = zip.z;
    z.next_out = reinterpret_cast<Bytef*>(dst);
    z.avail_out = static_cast<uInt>(n);
    while (z.avail_out == n) {
        if (!FillCompressed()) {
            if (m_strError.empty() && !zip.bStreamEnd) {
                m_strError = "the compressed data ends early";
            }
            break;
        }
        if (zip.bStreamEnd) {
            // Concatenated gzip files are one stream of data, as gzip itself reads them.
            inflateReset(&z);
            zip.bStreamEnd = false;
        }
        z.next_in = reinterpret_cast<Bytef*>(zip.aIn.data() + zip.nInPos);
        z.avail_in = static_cast<uInt>(zip.nIn - zip.nInPos);
        int rc = inflate(&z, Z_NO_FLUSH);
        zip.nInPos = zip.nIn - z.avail_in;
        if (rc == Z_STREAM_END) {
            zip.bStreamEnd = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            m_strError = std::string("the compressed data is damaged") +
                         (z.msg ? std::string(" (") + z.msg + ")" : std::string());
            break;
        }
    }
    return n - z.avail_out;
}

std::size_t CSavedScanInput::Unzstd(char* dst, std::size_t n) {
    Zip& zip = *m_pZip;
    ZSTD_outBuffer out{dst, n, 0};
    while (out.pos == 0) {
        // Called first even when the input is used up: the decoder may still hold output.
        ZSTD_inBuffer in{zip.aIn.data(), zip.nIn, zip.nInPos};
        const std::size_t rc = ZSTD_decompressStream(zip.pZstd, &out, &in);
        if (ZSTD_isError(rc)) {
            m_strError =
                std::string("the compressed data is damaged (") + ZSTD_getErrorName(rc) + ")";
            break;
        }
        // Frames one after another are one stream of data, as zstd itself reads them.
        if (rc == 0) {
            zip.bFrameEnd = true;
        } else if (in.pos > zip.nInPos) {
            zip.bFrameEnd = false;
        }
        zip.nInPos = in.pos;
        if (out.pos > 0 || zip.nInPos < zip.nIn) {
            continue;
        }
        if (!FillCompressed()) {
            if (m_strError.empty() && !zip.bFrameEnd) {
                m_strError = "the compressed data ends early";
            }
            break;
        }
    }
    return out.pos;
}

std::size_t CSavedScanInput::Guard(const char* p, std::size_t n) {
    // Most bytes are inside short strings or short stretches between them: those are passed
    // over a word at a time. Only a stretch outside strings longer than a value may be (blanks,
    // or a number) is looked at byte by byte.
    constexpr std::size_t kMax = kSavedScanMaxValueBytes;
    const char* const end = p + n;
    auto offsetOf = [&](const char* at) { return m_nBase + static_cast<std::size_t>(at - p); };
    auto cut = [&](const char* at, const char* what) {
        m_strError = std::string(what) + " longer than " + std::to_string(kMax) + " bytes";
        m_nErrorAt = m_nValueAt;
        return static_cast<std::size_t>(at - p);
    };
    for (const char* s = p; s < end;) {
        if (m_bInString) {
            if (m_bEscape) {
                m_bEscape = false;
                if (++m_nValueLen > kMax) {
                    return cut(s, "a string");
                }
                ++s;
                continue;
            }
            const char* q = FindQuoteOrBackslash(s, end);
            const bool bBackslash = q != end && *q == '\\';
            if (m_nValueLen + static_cast<std::size_t>(q - s) + (bBackslash ? 1 : 0) > kMax) {
                // The byte past the bound is where the data ends for the reader.
                return cut(s + (kMax - m_nValueLen), "a string");
            }
            m_nValueLen += static_cast<std::size_t>(q - s);
            if (q == end) {
                break;
            }
            if (bBackslash) {
                m_bEscape = true;
                ++m_nValueLen;
            } else {
                m_bInString = false;
                m_nValueLen = 0;
                m_nOutsideLen = 0;
            }
            s = q + 1;
            continue;
        }
        const void* pQuote = std::memchr(s, '"', static_cast<std::size_t>(end - s));
        const char* q = pQuote ? static_cast<const char*>(pQuote) : end;
        const std::size_t nStretch = static_cast<std::size_t>(q - s);
        if (m_nOutsideLen + nStretch > kMax) {
            for (; s < q; ++s) {
                if (EndsValue(*s)) {
                    m_nValueLen = 0;
                    continue;
                }
                if (m_nValueLen == 0) {
                    m_nValueAt = offsetOf(s);
                }
                if (++m_nValueLen > kMax) {
                    return cut(s, "a number");
                }
            }
        } else if (q == end) {
            // The stretch goes on in the next block: what it ends with may be a number's start.
            const char* r = q;
            while (r > s && !EndsValue(r[-1])) {
                --r;
            }
            if (r != s) {
                m_nValueLen = 0;  // a blank or a structural byte ended what came before
            }
            if (r != q && m_nValueLen == 0) {
                m_nValueAt = offsetOf(r);
            }
            m_nValueLen += static_cast<std::size_t>(q - r);
        }
        m_nOutsideLen += nStretch;
        if (q == end) {
            break;
        }
        m_bInString = true;
        m_nValueLen = 0;
        m_nValueAt = offsetOf(q);
        s = q + 1;
    }
    return n;
}

void CSavedScanInput::Refill() {
    if (m_bEof) {
        return;
    }
    char* buf = m_aBuf.data();
    m_nBase += static_cast<std::size_t>(m_pLast - buf) + 1;
    std::size_t n = 0;
    if (m_strError.empty()) {
        n = m_codec != Codec::None ? Decompress(buf, kBlock) : ReadRaw(buf, kBlock);
        n = Guard(buf, n);
    }
    SetBlock(n);
}
