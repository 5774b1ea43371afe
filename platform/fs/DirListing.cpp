#include "platform/fs/DirListing.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/fs/DirSearch.h"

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

bool IsDotOrDotDot(const char* n) {
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// The attribute bits of an entry that could not be measured: its type from the listing only.
std::uint8_t AttribFromType(unsigned char type) {
    if (type == DT_DIR)
        return A_SUBDIR;
    if (type == DT_REG)
        return A_ARCH;
    return 0;
}

}  // namespace

CFdBudget::CFdBudget() {
    rlimit lim{};
    rlim_t soft = getrlimit(RLIMIT_NOFILE, &lim) == 0 ? lim.rlim_cur : 1024;
    m_nLeft = static_cast<int>(std::min<rlim_t>(soft / 4, 4096));
}

namespace {

// Measures a sub-directory by opening it, keeping the descriptor when the budget allows.
// Returns false when it cannot be opened or measured that way (the caller measures it by name);
// *pSkip is set when the entry is not to be delivered (gone, or another file system's).
bool OpenSubdir(int dirFd, const char* name, std::uint64_t walkDev, CFdBudget& budget,
                ListedEntry& e, bool* pSkip) {
    if (!budget.Take())
        return false;
    int fd = openat(dirFd, name, kOpenFlags);
    struct stat sb;
    if (fd < 0 || fstat(fd, &sb) != 0) {
        *pSkip = fd < 0 && errno == ENOENT;
        if (fd >= 0)
            close(fd);
        budget.Give();
        return false;
    }
    if (sb.st_dev != walkDev) {
        *pSkip = true;  // a mount point: the mounted root is what opened
        close(fd);
        budget.Give();
        return true;
    }
    e.dev = sb.st_dev;
    e.ino = sb.st_ino;
    e.nlink = static_cast<std::uint32_t>(sb.st_nlink);
    e.size = static_cast<std::uint64_t>(sb.st_size);
    e.blocks = static_cast<std::uint64_t>(sb.st_blocks);
    e.attrib = A_SUBDIR;
    e.fd = fd;
    return true;
}

// Measures an entry by name, without following a link. False when it is to be left out.
bool StatEntry(int dirFd, const RawDirent* d, std::uint64_t walkDev, ListedEntry& e) {
    struct statx sx;
    if (statx(dirFd, d->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_SIZE | STATX_NLINK | STATX_INO | STATX_BLOCKS, &sx) != 0) {
        if (errno == ENOENT)
            return false;  // gone since it was listed
        e.dev = walkDev;
        e.ino = d->d_ino;
        e.nlink = 1;
        e.attrib = AttribFromType(d->d_type);
        return true;
    }
    e.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    e.ino = sx.stx_ino;
    e.nlink = sx.stx_nlink;
    e.blocks = sx.stx_blocks;
    if (S_ISDIR(sx.stx_mode)) {
        // A mount point: its entry shows the mounted root, which has another device.
        if (e.dev != walkDev)
            return false;
        e.attrib = A_SUBDIR;
        e.size = sx.stx_size;
    } else if (S_ISREG(sx.stx_mode)) {
        e.attrib = A_ARCH;
        e.size = sx.stx_size;
    } else if (S_ISLNK(sx.stx_mode)) {
        e.size = sx.stx_size;
    }
    return true;
}

}  // namespace

void CDirListing::Read(int fd, std::uint64_t walkDev, std::vector<char>& buf, CFdBudget& budget,
                       const std::atomic<bool>* pStop, std::atomic<std::uint32_t>* pBeat) {
    for (;;) {
        if (pStop && pStop->load(std::memory_order_relaxed)) {
            m_nErr = ECANCELED;
            return;
        }
        long n = syscall(SYS_getdents64, fd, buf.data(), buf.size());
        if (n == 0)
            return;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_nErr = errno;
            return;
        }
        // Room for what this batch of records can hold (a record takes at least 24 bytes, and
        // more than its name), so that a small directory costs two allocations, not ten.
        m_aEntries.reserve(m_aEntries.size() + static_cast<std::size_t>(n) / 24);
        m_strNames.reserve(m_strNames.size() + static_cast<std::size_t>(n));
        for (long off = 0; off < n;) {
            const auto* d = reinterpret_cast<const RawDirent*>(buf.data() + off);
            off += d->d_reclen;
            if (IsDotOrDotDot(d->d_name))
                continue;
            if (pBeat)
                pBeat->store(pBeat->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            ListedEntry e;
            bool skip = false;
            bool measured =
                d->d_type == DT_DIR && OpenSubdir(fd, d->d_name, walkDev, budget, e, &skip);
            if (skip || (!measured && !StatEntry(fd, d, walkDev, e)))
                continue;
            if (d->d_name[0] == '.')
                e.attrib |= A_HIDDEN;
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

int OpenBelow(int baseFd, const std::vector<const std::string*>& components) {
    int fd = baseFd;
    std::string rel;
    for (const std::string* c : components) {
        // A path over PATH_MAX is refused whole: open the part that fits and go on from there.
        if (!rel.empty() && rel.size() + 1 + c->size() >= PATH_MAX) {
            int next = openat(fd, rel.c_str(), kOpenFlags);
            int err = errno;
            if (fd != baseFd)
                close(fd);
            if (next < 0) {
                errno = err;
                return -1;
            }
            fd = next;
            rel.clear();
        }
        if (!rel.empty())
            rel += '/';
        rel += *c;
    }
    int res = openat(fd, rel.empty() ? "." : rel.c_str(), kOpenFlags);
    int err = errno;
    if (fd != baseFd)
        close(fd);
    errno = err;
    return res;
}

}  // namespace fs::detail
