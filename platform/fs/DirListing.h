// One directory's entries as read from the file system: the compact form in which a listing
// waits, read ahead or not, until its search delivers it. Private to the directory search.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace fs::detail {

/// One entry of a listing; its name lives in the listing's name buffer.
struct ListedEntry {
    std::uint64_t size = 0;    // st_size; a directory's is delivered as dirSize, not as its size
    std::uint64_t blocks = 0;  // st_blocks
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::uint32_t nameOff = 0;
    std::uint32_t nlink = 0;
    std::uint32_t sub = 0;  // node of a sub-directory, set when the walk adopts the listing
    int fd = -1;            // a sub-directory opened while listing, until the walk adopts it
    std::uint16_t nameLen = 0;
    std::uint8_t attrib = 0;
};

/// How many directories a walk may hold open between listing them and reading them: opening a
/// sub-directory while its parent is listed tells its device (a mount point shows another) and
/// saves looking its path up again, but descriptors are a limited resource of the process.
class CFdBudget {
public:
    /// A share of the process's descriptor limit, at most a few thousand.
    CFdBudget();
    /// One descriptor from the budget; false when it is spent.
    bool Take() {
        if (m_nLeft.fetch_sub(1, std::memory_order_relaxed) > 0)
            return true;
        m_nLeft.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    /// A descriptor closed again.
    void Give() { m_nLeft.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<int> m_nLeft;
};

/// The entries of one directory in the order the file system gave them, "." and ".." left out,
/// sub-directories on another file system left out. m_nErr is why the reading stopped early
/// (or could not start); 0 when it read to the end.
struct CDirListing {
    std::vector<ListedEntry> m_aEntries;
    std::string m_strNames;
    int m_nErr = 0;
    std::uint32_t m_nPool = 0;  // which worker's pool it goes back to; 0: none

    /// Reads the open directory fd to its end. Sub-directories whose device is not walkDev are
    /// left out; those opened on the budget keep their descriptor in their entry. buf is the
    /// caller's scratch space for the raw records. When *pStop turns true the reading ends
    /// early with ECANCELED. *pBeat (when given) counts every entry, so that others can see
    /// that the reading goes on.
    void Read(int fd, std::uint64_t walkDev, std::vector<char>& buf, CFdBudget& budget,
              const std::atomic<bool>* pStop = nullptr,
              std::atomic<std::uint32_t>* pBeat = nullptr);
};

/// Opens the directory reached from baseFd by the components (outermost first), in as few
/// openat calls as the path length allows. Returns the fd, or -1 with errno set.
int OpenBelow(int baseFd, const std::vector<const std::string*>& components);

}  // namespace fs::detail
