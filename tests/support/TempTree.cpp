// SPDX-License-Identifier: MIT
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a folder with a unique name, lets a test fill it and takes it down again. This constructor
// picks TMPDIR, or /tmp when that is unset or empty, and delegates to the other one, which calls
// mkdtemp. The building helpers join their names to the folder's path, while RemoveBelow works
// from directory descriptors, level by level. The destructor removes a folder that was really
// made, which m_bMade records.
CTempTree::CTempTree()
    : CTempTree([] {
          const char* base = std::getenv("TMPDIR");
          return std::string(base && *base ? base : "/tmp");
      }()) {}

CTempTree::CTempTree(const std::string& base) {
    std::string tmpl = base + "/tarnwick-test-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp below " << base << ": " << std::strerror(errno);
        m_strPath = "/nonexistent";
        return;
    }
    // mkdtemp has put the chosen name in place of the X's, so tmpl is the real path from here on.
    m_strPath = tmpl;
    m_bMade = true;
}

CTempTree::~CTempTree() {
    if (m_bMade) {
        RemoveBelow(AT_FDCWD, m_strPath.c_str());
    }
}

std::string CTempTree::At(const std::string& rel) const {
    return m_strPath + "/" + rel;
}

void CTempTree::Dir(const std::string& rel) const {
    // For "a/b/c" this makes "a" and "a/b", skipping those that exist; the last part is left to
    // the mkdir below, which fails if it is already there.
    for (std::size_t end = rel.find('/'); end != std::string::npos; end = rel.find('/', end + 1)) {
        const std::string parent = At(rel.substr(0, end));
        struct stat st;
        if (lstat(parent.c_str(), &st) != 0 && mkdir(parent.c_str(), 0755) != 0) {
            ADD_FAILURE() << rel << ": " << parent << ": " << std::strerror(errno);
            return;
        }
    }
    EXPECT_EQ(mkdir(At(rel).c_str(), 0755), 0) << rel << ": " << std::strerror(errno);
}

void CTempTree::File(const std::string& rel, std::uint64_t size) const {
    int fd = open(At(rel).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << rel << ": " << std::strerror(errno);
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0) << rel << ": " << std::strerror(errno);
    close(fd);
}

void CTempTree::DataFile(const std::string& rel, std::uint64_t size) const {
    int fd = open(At(rel).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << rel << ": " << std::strerror(errno);
    // Written in blocks of at most 64 KiB: 150000 bytes go out as 65536, 65536 and 18928. A short
    // write just leaves more for the next round.
    const std::string block(std::min<std::uint64_t>(size, 1 << 16), 'x');
    for (std::uint64_t left = size; left > 0;) {
        const ssize_t n = write(fd, block.data(), std::min<std::uint64_t>(left, block.size()));
        if (n <= 0) {
            ADD_FAILURE() << rel << ": " << std::strerror(errno);
            break;
        }
        left -= static_cast<std::uint64_t>(n);
    }
    close(fd);
}

void CTempTree::Link(const std::string& target, const std::string& rel) const {
    EXPECT_EQ(symlink(target.c_str(), At(rel).c_str()), 0) << rel << ": " << std::strerror(errno);
}

void CTempTree::HardLink(const std::string& existing, const std::string& rel) const {
    EXPECT_EQ(link(At(existing).c_str(), At(rel).c_str()), 0)
        << rel << ": " << std::strerror(errno);
}

void RemoveBelow(int dirFd, const char* name) {
    // Files and links go here. A name that is already gone counts as removed; a directory makes
    // unlinkat fail and is handled below.
    if (unlinkat(dirFd, name, 0) == 0 || errno == ENOENT) {
        return;
    }
    // Only a directory is opened up: fchmodat follows a link, and its target is not ours.
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
        return;
    }
    // Without the owner's rights the directory could be neither listed nor emptied.
    fchmodat(dirFd, name, 0700, 0);
    int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // Names first, removal after: removing while reading may skip entries.
    std::vector<std::string> names;
    // closedir closes the descriptor it was opened on, and fd is still needed for the removals,
    // hence the dup.
    if (DIR* d = fdopendir(dup(fd))) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.emplace_back(e->d_name);
            }
        }
        closedir(d);
    }
    for (const std::string& n : names) {
        // Names are taken relative to fd, so a deep tree needs no long path, but one descriptor
        // stays open per level.
        RemoveBelow(fd, n.c_str());
    }
    close(fd);
    unlinkat(dirFd, name, AT_REMOVEDIR);
}

// A folder that cannot be opened gives an empty list, just as an empty one does.
std::vector<std::string> ListedNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.emplace_back(e->d_name);
            }
        }
        closedir(d);
    }
    return names;
}
