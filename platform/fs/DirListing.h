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
    std::uint64_t size = 0;
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::uint32_t nameOff = 0;
    std::uint32_t nlink = 0;
    std::uint32_t sub = 0;  // node of a sub-directory, set when the walk adopts the listing
    std::uint16_t nameLen = 0;
    std::uint8_t attrib = 0;
};

/// The entries of one directory in the order the file system gave them, "." and ".." left out,
/// sub-directories on another file system left out. m_nErr is why the reading stopped early
/// (or could not start); 0 when it read to the end.
struct CDirListing {
    std::vector<ListedEntry> m_aEntries;
    std::string m_strNames;
    int m_nErr = 0;

    /// Reads the open directory fd to its end. Sub-directories whose device is not walkDev are
    /// left out. buf is the caller's scratch space for the raw records. When *pStop turns true
    /// the reading ends early with ECANCELED.
    void Read(int fd, std::uint64_t walkDev, std::vector<char>& buf,
              const std::atomic<bool>* pStop = nullptr);
};

/// Opens the directory reached from baseFd by the components (outermost first), in as few
/// openat calls as the path length allows. Returns the fd, or -1 with errno set.
int OpenBelow(int baseFd, const std::vector<const std::string*>& components);

}  // namespace fs::detail
