// SPDX-License-Identifier: MIT
#include "platform/fs/walk/DirListing.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/base/Processors.h"
#include "platform/fs/DirSearch.h"
#include "platform/fs/walk/MeasureEntry.h"
#include "platform/fs/walk/MeasureTeam.h"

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

bool IsDotOrDotDot(const char* n) {
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// A record is as long as its name, its terminating zero and the padding to the next eight
// bytes, so the zero is in the record's last eight bytes: the name's length is found there in
// one word, without a scan of the whole name (twice per entry, it was a tenth of a reader's
// own time).
std::size_t NameLength(const RawDirent* d) {
    constexpr std::size_t kNameAt = offsetof(RawDirent, d_name);
    const std::size_t end = d->d_reclen;
    if constexpr (std::endian::native == std::endian::little) {
        if (end >= kNameAt + 1 && end >= 8) {
            const std::size_t base = end - 8;
            std::uint64_t w;
            std::memcpy(&w, reinterpret_cast<const char*>(d) + base, sizeof w);
            if (base < kNameAt) {
                w |= (std::uint64_t{1} << (8 * (kNameAt - base))) - 1;  // not the name's bytes
            }
            // The lowest zero byte is exact; the borrow can only mark bytes above it.
            const std::uint64_t zeros = (w - 0x0101010101010101) & ~w & 0x8080808080808080;
            if (zeros != 0) {
                return base + static_cast<std::size_t>(std::countr_zero(zeros) / 8) - kNameAt;
            }
        }
    }
    // Not the kernel's usual record: the name's zero may lie anywhere in it.
    return strnlen(d->d_name, end > kNameAt ? end - kNameAt : 0);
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

// Makes room for n more, doubling, so that a directory of any size is copied a bounded number
// of times per entry. An empty v (a listing used before) whose room is far more than n, by
// more than a kilobyte, first gives that room back: a small directory costs what it holds, not
// what the last one held, and a kilobyte kept spares a free and an allocation for most.
template <typename V>
void Grow(V& v, std::size_t n) {
    constexpr std::size_t kSpareBytes = 1024;
    if (v.empty() && v.capacity() > 2 * n + 16 &&
        (v.capacity() - n) * sizeof(typename V::value_type) > kSpareBytes) {
        V().swap(v);
    }
    if (v.size() + n > v.capacity()) {
        v.reserve(std::max(v.size() + n, v.capacity() * 2));
    }
}

// What a batch of raw records holds beside "." and "..": the entries and their names' bytes.
// Each record's name length is left in its d_off, which a listing read to its end never uses,
// for the pass that takes the records in.
void CountBatch(char* buf, long n, std::size_t* pEntries, std::size_t* pNameBytes) {
    *pEntries = 0;
    *pNameBytes = 0;
    for (long off = 0; off < n;) {
        auto* d = reinterpret_cast<RawDirent*>(buf + off);
        off += d->d_reclen;
        if (!IsDotOrDotDot(d->d_name)) {
            const std::size_t len = NameLength(d);
            d->d_off = static_cast<std::int64_t>(len);
            ++*pEntries;
            *pNameBytes += len;
        }
    }
}

// A record's name length, as CountBatch left it.
std::size_t CountedLength(const RawDirent* d) {
    return static_cast<std::size_t>(d->d_off);
}

// Whether making room for n more in v (as Grow does) would move what v holds.
template <typename V>
bool WouldMove(const V& v, std::size_t n) {
    return (v.empty() && v.capacity() > 2 * n + 16) || v.size() + n > v.capacity();
}

// nHelpers as WalkOptions::nTeamHelpers; *pUsable: the usable processors, looked up once per
// listing (0: not yet).
std::unique_ptr<CMeasureTeam> StartTeam(const MeasureJob& job, std::size_t nFirst,
                                        unsigned nHelpers, unsigned* pUsable) {
    if (*pUsable == 0) {
        *pUsable = UsableProcessors();
    }
    const unsigned nUsable = *pUsable;
    const unsigned nWant = nHelpers != 0 ? nHelpers : nUsable - 1;
    if (nWant == 0) {
        return nullptr;
    }
    return CMeasureTeam::Make(job, nFirst, nWant, std::max(nWant, nUsable - 1));
}

// Measures and appends the records of a batch from offset off on, one after another. False
// when the reading ends here; m_nErr says why.
bool MeasureBatch(CDirListing& l, const MeasureJob& job, const char* buf, long off, long n) {
    while (off < n) {
        const auto* d = reinterpret_cast<const RawDirent*>(buf + off);
        off += d->d_reclen;
        if (IsDotOrDotDot(d->d_name)) {
            continue;
        }
        // A walk that ends stops here, not a batch later: a batch of a cold disk can take
        // seconds to measure.
        if (!job.Go()) {
            l.m_nErr = ECANCELED;
            return false;
        }
        // Measured where it is to stay; an entry left out is taken back.
        ListedEntry& e = l.m_aEntries.emplace_back();
        const bool bTaken = d->d_type == DT_DIR && job.pBudget->Take();
        if (!MeasureEntry(job, d->d_name, d->d_ino, d->d_type, bTaken, e)) {
            l.m_aEntries.pop_back();
            continue;
        }
        const std::size_t len = CountedLength(d);
        if (l.m_strNames.size() + len > UINT32_MAX) {
            if (e.fd >= 0) {
                close(e.fd);
                job.pBudget->Give();
            }
            l.m_aEntries.pop_back();
            l.m_nErr = EOVERFLOW;
            return false;
        }
        e.nameOff = static_cast<std::uint32_t>(l.m_strNames.size());
        e.nameLen = static_cast<std::uint16_t>(len);
        l.m_strNames.append(d->d_name, len);
    }
    return true;
}

// Appends the records of a batch unmeasured, for a team to measure, each sub-directory's
// descriptor taken in the order a reading alone would take them. Returns where it stopped:
// n, or the record whose name would take the names past what an offset can hold; -1 when the
// walk stopped.
long PlaceBatch(CDirListing& l, const MeasureJob& job, const char* buf, long n) {
    for (long off = 0; off < n;) {
        const auto* d = reinterpret_cast<const RawDirent*>(buf + off);
        const long at = off;
        off += d->d_reclen;
        if (IsDotOrDotDot(d->d_name)) {
            continue;
        }
        if (!job.Go()) {
            return -1;
        }
        const std::size_t len = CountedLength(d);
        if (l.m_strNames.size() + len > UINT32_MAX) {
            return at;
        }
        ListedEntry e;
        e.ino = d->d_ino;
        e.attrib = d->d_type;
        e.fd = d->d_type == DT_DIR && job.pBudget->Take() ? kFdTaken : kFdNotTaken;
        e.nameOff = static_cast<std::uint32_t>(l.m_strNames.size());
        e.nameLen = static_cast<std::uint16_t>(len);
        l.m_strNames.append(d->d_name, len);
        l.m_aEntries.push_back(e);
    }
    return n;
}

// Leaves out the entries from nFirst on that were gone when measured, with their names; the
// names from nFirst on begin at nNamesFirst.
void Compact(CDirListing& l, std::size_t nFirst, std::size_t nNamesFirst) {
    std::vector<ListedEntry>& a = l.m_aEntries;
    std::size_t nTo = nFirst;
    std::size_t nNameTo = nNamesFirst;
    for (std::size_t i = nFirst; i < a.size(); ++i) {
        ListedEntry e = a[i];
        // A name's bytes run to where the next begins: its length field may be cut short.
        const std::size_t nEnd = i + 1 < a.size() ? a[i + 1].nameOff : l.m_strNames.size();
        if (e.fd == kFdGone) {
            continue;
        }
        const std::size_t len = nEnd - e.nameOff;
        if (nNameTo != e.nameOff) {
            std::memmove(&l.m_strNames[nNameTo], &l.m_strNames[e.nameOff], len);
        }
        e.nameOff = static_cast<std::uint32_t>(nNameTo);
        nNameTo += len;
        a[nTo++] = e;
    }
    a.resize(nTo);
    l.m_strNames.resize(nNameTo);
}

// A stopped listing gives back every descriptor it took and holds nothing.
void Abandon(CDirListing& l, CFdBudget& budget) {
    for (const ListedEntry& e : l.m_aEntries) {
        if (e.fd >= 0) {
            close(e.fd);
        }
        if (e.fd >= 0 || e.fd == kFdTaken) {
            budget.Give();
        }
    }
    l.m_aEntries.clear();
    l.m_strNames.clear();
    l.m_nErr = ECANCELED;
}

}  // namespace

CFdBudget::CFdBudget(int nReserved) {
    rlimit lim{};
    rlim_t soft = getrlimit(RLIMIT_NOFILE, &lim) == 0 ? lim.rlim_cur : 1024;
    if (soft == RLIM_INFINITY || soft > (1u << 20)) {
        soft = 1u << 20;
    }
    // A few left over for whatever else the process opens meanwhile.
    const int nOpen = CountOpenDescriptors();
    const int free = static_cast<int>(soft) - nOpen - 2;
    m_nFree = std::clamp(free, 0, 4096);
    m_nLeft = m_nFree - nReserved;
    // Descriptors are given lowest first: what is open now, then the budget and the slack.
    m_nTableTop = std::min(static_cast<int>(soft) - 1, nOpen + m_nFree + 2);
}

void CFdBudget::GrowTable() const {
    // A descriptor at the top makes the table that large; closing it leaves the table so.
    // F_DUPFD takes the lowest free one from there up, so nobody's descriptor is touched.
    const int base = open("/", O_PATH | O_CLOEXEC);
    if (base < 0) {
        return;  // only the first big directory is slower
    }
    if (m_nTableTop > base) {
        const int top = fcntl(base, F_DUPFD_CLOEXEC, m_nTableTop);
        if (top >= 0) {
            close(top);
        }
    }
    close(base);
}

std::int64_t CoarseNowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void CPoller::Polled() {
    // The scanner says so before every entry it takes: the clock is read at the next check,
    // which comes within that one entry.
    m_bClockDue = true;
    m_nSince = 0;
}

std::int64_t CPoller::SinceLastNs() {
    const std::int64_t now = CoarseNowNs();
    if (m_bClockDue) {
        m_bClockDue = false;
        m_nLastNs = now;
    }
    return now - m_nLastNs;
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
    if (++m_nSince < kEntries && SinceLastNs() < std::chrono::nanoseconds(kPeriod).count()) {
        return true;
    }
    return Poll();
}

bool CPoller::Wait() {
    if (m_bStopped) {
        return false;
    }
    if (SinceLastNs() < std::chrono::nanoseconds(kPeriod).count()) {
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

void CDirListing::Read(int fd, std::uint64_t walkDev, const WalkOptions& options,
                       std::vector<char>& buf, CFdBudget& budget, const std::atomic<bool>* pStop,
                       CPoller* pPoller) {
    const MeasureJob job{fd, walkDev, &budget, pStop, pPoller};
    const std::size_t nTeamFrom = options.nTeamFrom;
    std::unique_ptr<CMeasureTeam> pTeam;
    std::size_t nTeamFirst = 0;
    std::size_t nNamesFirst = 0;
    bool bTeamless = false;
    unsigned nUsable = 0;
    // Lets the team measure what it has left, then leaves out what was gone; false (and the
    // listing abandoned) when the walk stopped first.
    const auto endTeam = [&] {
        const bool ok = m_nErr != ECANCELED &&
                        pTeam->Finish(m_aEntries.data(), m_strNames.data(), m_aEntries.size());
        pTeam.reset();  // no helper touches the listing any more
        if (!ok) {
            Abandon(*this, budget);
            return false;
        }
        Compact(*this, nTeamFirst, nNamesFirst);
        return true;
    };
    for (;;) {
        if (pStop && pStop->load(std::memory_order_relaxed)) {
            m_nErr = ECANCELED;
            break;
        }
        long n = syscall(SYS_getdents64, fd, buf.data(), buf.size());
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_nErr = errno;
            break;
        }
        // Room for exactly what this batch holds: most directories are read in one batch, and
        // a listing read ahead waits with all its room.
        std::size_t nEntries = 0;
        std::size_t nNameBytes = 0;
        CountBatch(buf.data(), n, &nEntries, &nNameBytes);
        if (!pTeam && !bTeamless && m_aEntries.size() + nEntries >= nTeamFrom) {
            // A huge directory: helpers measure while this thread goes on reading names.
            nTeamFirst = m_aEntries.size();
            nNamesFirst = m_strNames.size();
            pTeam = StartTeam(job, nTeamFirst, options.nTeamHelpers, &nUsable);
        }
        const bool bMove =
            pTeam && (WouldMove(m_aEntries, nEntries) || WouldMove(m_strNames, nNameBytes));
        if (bMove && !pTeam->Pause()) {
            m_nErr = ECANCELED;
            break;
        }
        Grow(m_aEntries, nEntries);
        Grow(m_strNames, nNameBytes);
        long off = 0;
        if (pTeam) {
            off = PlaceBatch(*this, job, buf.data(), n);
            pTeam->Publish(m_aEntries.data(), m_strNames.data(), m_aEntries.size(), bMove);
            if (off < 0) {
                m_nErr = ECANCELED;
                break;
            }
            if (off == n) {
                continue;
            }
            // The names are near what an offset can hold: whether the next fits depends on
            // what is gone, so all that is placed is measured first, and the rest as it comes.
            if (!endTeam()) {
                return;
            }
            bTeamless = true;
        }
        if (!MeasureBatch(*this, job, buf.data(), off, n)) {
            break;
        }
    }
    if (pTeam) {
        endTeam();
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
