// SPDX-License-Identifier: MIT
// The directory search: entries of one directory, first and next, in the order the file system
// lists them, with the DOS attribute bits, the size and the directory flag.
// POSIX only. A search can read ahead: other directories of the same walk are listed and measured
// on worker threads, but what a search delivers, and in what order, is exactly what a plain
// listing of that one directory gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/WalkOptions.h"

namespace fs {

// Attribute bits, as the old search reported them.
constexpr std::uint8_t A_RDONLY = 0x01;
constexpr std::uint8_t A_HIDDEN = 0x02;  // here: the name begins with "."
constexpr std::uint8_t A_SYSTEM = 0x04;
constexpr std::uint8_t A_VOLID = 0x08;  // never delivered
constexpr std::uint8_t A_SUBDIR = 0x10;
constexpr std::uint8_t A_ARCH = 0x20;  // here: a regular file
// Here: a sub-directory on another file system (a mount point), with the mounted root's device.
// Delivered only to a search whose mask asks for it; never walked.
constexpr std::uint8_t A_MOUNT = 0x40;

/// Reasons of the walk's own, beside the errno values: a directory that is not the one its
/// parent listed any more (renamed, swapped for a link or another directory meanwhile), and a
/// directory that is one of its own ancestors (a bind mount inside itself).
constexpr int E_WALK_CHANGED = 0x10001;
constexpr int E_WALK_LOOP = 0x10002;

/// The words for a reason: the walk's own, or the system's for an errno value.
const char* ReadFailureText(int err);

class CSearchWalk;

/// Where a search looks: a directory the walk can open. Made from a native path for the root
/// of a walk, and from a delivered sub-directory entry for everything below, so that a name
/// holding "\" or any other byte but "/" is never re-parsed from text.
struct DirRef {
    std::uint32_t nNode = 0;  // the walk's own number for the directory; 0 = none
};

/// One entry as the search delivers it.
struct FindData {
    std::string name;         // the name's bytes, as stored
    std::uint8_t attrib = 0;  // A_* bits
    std::uint64_t size = 0;   // apparent size (st_size); 0 for a directory, device, pipe, socket
    std::uint64_t dev = 0;    // device and inode, to count a hard-linked file once
    std::uint64_t ino = 0;
    std::uint32_t nlink = 1;     // link count of a file
    std::uint64_t diskSize = 0;  // the space it takes on disk (st_blocks * 512)
    std::uint64_t dirSize = 0;   // a directory's own apparent size (st_size); 0 for the rest
    int nErr = 0;  // the entry could not be measured or walked: why. It counts nothing
    DirRef sub;    // for a sub-directory: where its own search looks
};

/// One walk of a tree from its root: owns the read-ahead workers and what they have read but
/// not yet delivered. Only one thread (the scanner's) uses it and its searches. Destroying it
/// stops the workers; every CDirSearch of the walk must be gone by then.
/// The walk descends only through directories it holds open, one name at a time, and checks
/// every directory it opens against what its parent's listing measured.
class CSearchWalk {
public:
    /// nThreads 0 picks the processors the process may use; 1 reads nothing ahead. The walk
    /// reads and measures by options (the defaults, but in tests).
    explicit CSearchWalk(unsigned nThreads = 0, const WalkOptions& options = {});
    ~CSearchWalk();
    CSearchWalk(const CSearchWalk&) = delete;
    CSearchWalk& operator=(const CSearchWalk&) = delete;

    /// The root of the walk, a native directory path. Its file system is the walk's: a
    /// sub-directory on another file system is not delivered. Read-ahead starts here.
    DirRef Root(const std::string& nativePath);

    /// pfn(pCtx) is called on the scanner's thread while a search waits for or reads a
    /// listing, at least every few milliseconds; when it returns false the walk stops: that
    /// search and every later one fail with ECANCELED.
    void SetPoll(bool (*pfn)(void*), void* pCtx);
    /// The scanner has just polled by itself: the next poll is due a period from now.
    void Polled();

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
    friend class CDirSearch;
};

/// One search of one directory, as the old find-first / find-next pair: each level of a
/// recursive walk keeps its own. Cheap to make; frees what it read when destroyed.
class CDirSearch {
public:
    explicit CDirSearch(CSearchWalk& walk);
    ~CDirSearch();
    CDirSearch(const CDirSearch&) = delete;
    CDirSearch& operator=(const CDirSearch&) = delete;

    /// Starts the search of dir and delivers its first entry that attribMask admits (a
    /// directory needs A_SUBDIR, a hidden entry A_HIDDEN; "." and ".." are never delivered,
    /// as every reader passes over them). False when the directory cannot be read or holds nothing
    /// admitted; *errnoOut (when given) then holds the reason, 0 for an empty directory.
    bool FindFirst(DirRef dir, unsigned attribMask, FindData* out, int* errnoOut = nullptr);
    /// The next admitted entry; false when there is none. An error in the middle of the
    /// listing ends it the same way.
    bool FindNext(FindData* out);
    /// From now on FindFirst and FindNext leave FindData::name as it is, and Name() gives the
    /// name instead: for a caller that needs few of the names, whose copying was a good part of
    /// its own work. For the search's whole life.
    void SetNamesOnDemand() { m_bNamesOnDemand = true; }
    /// The name of the entry delivered last, as stored in the listing: good until the search
    /// moves on or closes. Empty when none was delivered.
    std::string_view Name() const;
    /// Why the listing ended before its end (after a good start); 0 when it was read whole.
    int ReadError() const;
    /// Gives back what the search read; it can start again with FindFirst.
    void Close();

private:
    CSearchWalk& m_walk;
    bool m_bNamesOnDemand = false;
    struct State;
    std::unique_ptr<State> m_pState;
};

}  // namespace fs
