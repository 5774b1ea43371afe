// SPDX-License-Identifier: MIT
// Measuring one entry of a listing: inline, since a reader does it for every entry it lists
// and the calls were a good part of its own work. Private to the directory search.
#pragma once

#include <cerrno>
#include <cstdint>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/fs/DirSearch.h"
#include "platform/fs/walk/MeasureTeam.h"

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace fs::detail {

inline constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
inline constexpr unsigned kStatMask =
    STATX_TYPE | STATX_SIZE | STATX_NLINK | STATX_INO | STATX_BLOCKS;

// The attribute bits of an entry that could not be measured: its type from the listing only.
inline std::uint8_t AttribFromType(unsigned char type) {
    if (type == DT_DIR) {
        return A_SUBDIR;
    }
    if (type == DT_REG) {
        return A_ARCH;
    }
    return 0;
}

// Fills e from a measurement.
inline void TakeMeasure(const struct statx& sx, std::uint64_t walkDev, ListedEntry& e) {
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

// Measures an entry by name, without following a link. False when it is to be left out.
inline bool StatEntry(const MeasureJob& job, const char* name, std::uint64_t listedIno,
                      unsigned char type, ListedEntry& e) {
    struct statx sx;
    if (statx(job.dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatMask, &sx) != 0) {
        if (errno == ENOENT) {
            return false;  // gone since it was listed
        }
        // Told, not guessed: the entry is delivered with its reason and counts nothing.
        e.nErr = errno;
        e.dev = job.walkDev;
        e.ino = listedIno;
        e.nlink = 1;
        e.attrib = AttribFromType(type);
        return true;
    }
    TakeMeasure(sx, job.walkDev, e);
    return true;
}

/// Measures a sub-directory by opening it on the descriptor taken for it, which it keeps.
/// Returns false when it cannot be opened that way (the caller measures it by name) and gives
/// the descriptor back; *pSkip is set when the entry is not to be delivered (gone since listed).
bool OpenSubdir(const MeasureJob& job, const char* name, ListedEntry& e, bool* pSkip);

/// Measures the entry name of the directory, never through a link, into e (all but where its
/// name is). A sub-directory is measured by opening it when bTaken (a descriptor of the
/// budget was taken for it): e.fd keeps that descriptor, or the budget gets it back. listedIno
/// and type are what the directory's record said. False when the entry is gone since it was
/// listed: it is left out.
inline bool MeasureEntry(const MeasureJob& job, const char* name, std::uint64_t listedIno,
                         unsigned char type, bool bTaken, ListedEntry& e) {
    bool skip = false;
    const bool measured = bTaken && OpenSubdir(job, name, e, &skip);
    if (skip || (!measured && !StatEntry(job, name, listedIno, type, e))) {
        return false;
    }
    if (name[0] == '.') {
        e.attrib |= A_HIDDEN;
    }
    return true;
}

}  // namespace fs::detail
