#include "platform/fs/DirListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/fs/DirSearch.h"

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace fs::detail {
namespace {

// The record getdents64 fills; glibc declares no such type of its own.
struct RawDirent {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr unsigned kStatMask = STATX_TYPE | STATX_SIZE | STATX_NLINK | STATX_INO | STATX_BLOCKS;

bool IsDotOrDotDot(const char* n) {
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// The attribute bits of an entry that could not be measured: its type from the listing only.
std::uint8_t AttribFromType(unsigned char type) {
    if (type == DT_DIR) {
        return A_SUBDIR;
    }
    if (type == DT_REG) {
        return A_ARCH;
    }
    return 0;
}

int CountOpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d)) {
            n += e->d_name[0] != '.';
        }
        closedir(d);
        return n - 1;  // the listing's own
    }
    return 3;
}

// Fills e from a measurement.
void TakeMeasure(const struct statx& sx, std::uint64_t walkDev, ListedEntry& e) {
    e.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    e.ino = sx.stx_ino;
    e.nlink = sx.stx_nlink;
    e.blocks = sx.stx_blocks;
    if (S_ISDIR(sx.stx_mode)) {
        // A mount point: its entry shows the mounted root, which has another device. It is
        // listed, for a search that asks for it, and never walked.
        if (e.dev != walkDev) {
            e.attrib = A_SUBDIR | A_MOUNT;
            return;
        }
        e.attrib = A_SUBDIR;
        e.size = sx.stx_size;
        e.bMountRoot = !(sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) ||
                       (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    } else if (S_ISREG(sx.stx_mode)) {
        e.attrib = A_ARCH;
        e.size = sx.stx_size;
    } else if (S_ISLNK(sx.stx_mode)) {
        e.size = sx.stx_size;
    }
}

// Measures a sub-directory by opening it, keeping the descriptor when the budget allows.
// Returns false when it cannot be opened that way (the caller measures it by name); *pSkip is
// set when the entry is not to be delivered (gone since it was listed).
bool OpenSubdir(int dirFd, const char* name, std::uint64_t walkDev, CFdBudget& budget,
                ListedEntry& e, bool* pSkip) {
    if (!budget.Take()) {
        return false;
    }
    int fd = openat(dirFd, name, kOpenFlags);
    struct statx sx;
    if (fd < 0 || statx(fd, "", AT_EMPTY_PATH, kStatMask, &sx) != 0 || !S_ISDIR(sx.stx_mode)) {
        *pSkip = fd < 0 && errno == ENOENT;
        if (fd >= 0) {
            close(fd);
        }
        budget.Give();
        return false;
    }
    TakeMeasure(sx, walkDev, e);
    if (e.attrib & A_MOUNT) {
        close(fd);
        budget.Give();
        return true;
    }
    e.fd = fd;
    return true;
}

// Measures an entry by name, without following a link. False when it is to be left out.
bool StatEntry(int dirFd, const RawDirent* d, std::uint64_t walkDev, ListedEntry& e) {
    struct statx sx;
    if (statx(dirFd, d->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatMask, &sx) != 0) {
        if (errno == ENOENT) {
            return false;  // gone since it was listed
        }
        // Told, not guessed: the entry is delivered with its reason and counts nothing.
        e.nErr = errno;
        e.dev = walkDev;
        e.ino = d->d_ino;
        e.nlink = 1;
        e.attrib = AttribFromType(d->d_type);
        return true;
    }
    TakeMeasure(sx, walkDev, e);
    return true;
}

// Makes room for n more, doubling, so that a directory of any size is copied a bounded number
// of times per entry. An empty v (a listing used before) whose room is far more than n first
// gives that room back: a small directory costs what it holds, not what the last one held.
template <typename V>
void Grow(V& v, std::size_t n) {
    if (v.empty() && v.capacity() > 2 * n + 16) {
        V().swap(v);
    }
    if (v.size() + n > v.capacity()) {
        v.reserve(std::max(v.size() + n, v.capacity() * 2));
    }
}

// What a batch of raw records holds beside "." and "..": the entries and their names' bytes.
void CountBatch(const char* buf, long n, std::size_t* pEntries, std::size_t* pNameBytes) {
    *pEntries = 0;
    *pNameBytes = 0;
    for (long off = 0; off < n;) {
        const auto* d = reinterpret_cast<const RawDirent*>(buf + off);
        off += d->d_reclen;
        if (!IsDotOrDotDot(d->d_name)) {
            ++*pEntries;
            *pNameBytes += std::strlen(d->d_name);
        }
    }
}

}  // namespace

CFdBudget::CFdBudget(int nReserved) {
    rlimit lim{};
    rlim_t soft = getrlimit(RLIMIT_NOFILE, &lim) == 0 ? lim.rlim_cur : 1024;
    if (soft == RLIM_INFINITY || soft > (1u << 20)) {
        soft = 1u << 20;
    }
    // A few left over for whatever else the process opens meanwhile.
    const int free = static_cast<int>(soft) - CountOpenDescriptors() - 2;
    m_nFree = std::clamp(free, 0, 4096);
    m_nLeft = m_nFree - nReserved;
}

std::int64_t CoarseNowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void CPoller::Polled() {
    m_nLastNs = CoarseNowNs();
    m_nSince = 0;
}

bool CPoller::Poll() {
    if (!m_bStopped && m_pfn != nullptr) {
        m_bStopped = !m_pfn(m_pCtx);
    }
    Polled();
    return !m_bStopped;
}

bool CPoller::Tick() {
    if (m_bStopped) {
        return false;
    }
    if (++m_nSince < kEntries &&
        CoarseNowNs() - m_nLastNs < std::chrono::nanoseconds(kPeriod).count()) {
        return true;
    }
    return Poll();
}

bool CPoller::Wait() {
    if (m_bStopped) {
        return false;
    }
    if (CoarseNowNs() - m_nLastNs < std::chrono::nanoseconds(kPeriod).count()) {
        return true;
    }
    return Poll();
}

std::size_t CDirListing::Footprint() const {
    // What the allocator adds to every block it hands out, as glibc's does.
    constexpr std::size_t kChunk = 16;
    static const std::size_t kInlineNames = std::string().capacity();
    std::size_t n = sizeof(CDirListing) + kChunk;
    if (m_aEntries.capacity() != 0) {
        n += m_aEntries.capacity() * sizeof(ListedEntry) + kChunk;
    }
    if (m_strNames.capacity() > kInlineNames) {
        n += m_strNames.capacity() + 1 + kChunk;
    }
    return n;
}

void CDirListing::Read(int fd, std::uint64_t walkDev, std::vector<char>& buf, CFdBudget& budget,
                       const std::atomic<bool>* pStop, CPoller* pPoller) {
    for (;;) {
        if (pStop && pStop->load(std::memory_order_relaxed)) {
            m_nErr = ECANCELED;
            return;
        }
        long n = syscall(SYS_getdents64, fd, buf.data(), buf.size());
        if (n == 0) {
            return;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_nErr = errno;
            return;
        }
        // Room for exactly what this batch holds: most directories are read in one batch, and
        // a listing read ahead waits with all its room.
        std::size_t nEntries = 0;
        std::size_t nNameBytes = 0;
        CountBatch(buf.data(), n, &nEntries, &nNameBytes);
        Grow(m_aEntries, nEntries);
        Grow(m_strNames, nNameBytes);
        for (long off = 0; off < n;) {
            const auto* d = reinterpret_cast<const RawDirent*>(buf.data() + off);
            off += d->d_reclen;
            if (IsDotOrDotDot(d->d_name)) {
                continue;
            }
            // A walk that ends stops here, not a batch later: a batch of a cold disk can take
            // seconds to measure.
            if ((pPoller && !pPoller->Tick()) ||
                (pStop && pStop->load(std::memory_order_relaxed))) {
                m_nErr = ECANCELED;
                return;
            }
            ListedEntry e;
            bool skip = false;
            bool measured =
                d->d_type == DT_DIR && OpenSubdir(fd, d->d_name, walkDev, budget, e, &skip);
            if (skip || (!measured && !StatEntry(fd, d, walkDev, e))) {
                continue;
            }
            if (d->d_name[0] == '.') {
                e.attrib |= A_HIDDEN;
            }
            std::size_t len = std::strlen(d->d_name);
            if (m_strNames.size() + len > UINT32_MAX) {
                if (e.fd >= 0) {
                    close(e.fd);
                    budget.Give();
                }
                m_nErr = EOVERFLOW;
                return;
            }
            e.nameOff = static_cast<std::uint32_t>(m_strNames.size());
            e.nameLen = static_cast<std::uint16_t>(len);
            m_strNames.append(d->d_name, len);
            m_aEntries.push_back(e);
        }
    }
}

int OpenListedDir(int dirFd, const char* name, std::uint64_t dev, std::uint64_t ino) {
    int fd = openat(dirFd, name, kOpenFlags);
    if (fd < 0) {
        // Gone, or a link or a file in its place: what was listed is not there now.
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) {
            errno = E_WALK_CHANGED;
        }
        return -1;
    }
    struct stat sb;
    if (fstat(fd, &sb) != 0) {
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    if (sb.st_dev != dev || sb.st_ino != ino) {
        close(fd);
        errno = E_WALK_CHANGED;
        return -1;
    }
    return fd;
}

}  // namespace fs::detail
