// SPDX-License-Identifier: MIT
#include "ScanFixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "engine/report/ReportList.h"
#include "engine/report/TextRoutines.h"
#include "engine/walk/Scanner.h"

namespace {

// Removes the entry name below dirFd, whatever it holds; unreadable directories are opened up.
void RemoveBelow(int dirFd, const char* name) {
    // AT_SYMLINK_NOFOLLOW makes a symbolic link count as a plain entry, so the link itself is
    // unlinked and what it points to stays.
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        // The mode is opened up first because a directory at mode 0 could be neither listed nor
        // emptied by an ordinary owner.
        fchmodat(dirFd, name, 0700, 0);
        int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            DIR* d = fdopendir(fd);
            // The names are gathered before anything is removed, since readdir makes no promise
            // about entries that change while it runs. The stream owns fd after fdopendir, so
            // closedir releases both.
            std::vector<std::string> names;
            while (dirent* e = readdir(d)) {
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                    names.emplace_back(e->d_name);
                }
            }
            for (const std::string& n : names) {
                RemoveBelow(dirfd(d), n.c_str());
            }
            closedir(d);
        }
        unlinkat(dirFd, name, AT_REMOVEDIR);
    } else {
        unlinkat(dirFd, name, 0);
    }
}

// Set by the constructor of CSeamRecorder and cleared by its destructor; ScanTree falls back to a
// silent host while it is null.
CSeamRecorder* g_pRecorder = nullptr;

}  // namespace

CScratchDir::CScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarnwick-engine-XXXXXX";
    // mkdtemp overwrites the X's in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        pattern = "/nonexistent";
    }
    m_strRoot = pattern + "/";
}

CScratchDir::~CScratchDir() {
    std::string path = m_strRoot.substr(0, m_strRoot.size() - 1);
    RemoveBelow(AT_FDCWD, path.c_str());
}

void CScratchDir::Dir(const std::string& rel) const {
    if (mkdir(At(rel).c_str(), 0755) != 0) {
        ADD_FAILURE() << "mkdir " << rel << ": " << std::strerror(errno);
    }
}

void CScratchDir::File(const std::string& rel, std::uint64_t size) const {
    int fd = open(At(rel).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    // ftruncate sets the length without writing data, so a file of 1 GiB takes up hardly any
    // blocks where sparse files are supported.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ADD_FAILURE() << "file " << rel << ": " << std::strerror(errno);
    }
    if (fd >= 0) {
        close(fd);
    }
}

void CScratchDir::Link(const std::string& target, const std::string& rel) const {
    // The target is stored as given, without the root in front: it may be relative to the link's
    // own directory, or name nothing at all.
    if (symlink(target.c_str(), At(rel).c_str()) != 0) {
        ADD_FAILURE() << "symlink " << rel << ": " << std::strerror(errno);
    }
}

void CScratchDir::HardLink(const std::string& existing, const std::string& rel) const {
    if (link(At(existing).c_str(), At(rel).c_str()) != 0) {
        ADD_FAILURE() << "link " << rel << ": " << std::strerror(errno);
    }
}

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

ChildResult RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Descriptor 100 is a fixed meeting point: SkipChild writes there without being handed the
        // pipe.
        dup2(fds[1], 100);
        std::string out = body();
        for (std::size_t done = 0; done < out.size();) {
            ssize_t n = write(100, out.data() + done, out.size() - done);
            if (n <= 0) {
                _exit(3);
            }
            done += static_cast<std::size_t>(n);
        }
        // Leaving through _exit keeps the child from returning into the test, where its copies of
        // the parent's objects would be destroyed and the scratch folder deleted under the parent.
        _exit(0);
    }
    // While the parent held its own write end open, the read loop would never see end of file.
    close(fds[1]);
    ChildResult r;
    char buf[65536];
    ssize_t n;
    // The pipe is drained before waitpid, because a child with more output than the pipe holds
    // blocks until someone reads.
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        r.strOut.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // After a failed fork or a child killed by a signal, nExit keeps its initial -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        r.nExit = WEXITSTATUS(status);
    }
    return r;
}

void SkipChild(const std::string& why) {
    (void)!write(100, why.data(), why.size());
    _exit(77);
}

CSeamRecorder::CSeamRecorder() {
    g_pRecorder = this;
}

CSeamRecorder::~CSeamRecorder() {
    g_pRecorder = nullptr;
}

ScanResult ScanTree(const std::string& root, SortMode nSortMode,
                    const std::vector<std::string>& masks) {
    // Slot 0 stays empty and masks start at slot 1, so {"LINK"} is counted in maskBytes[1]. Masks
    // beyond MASK_COUNT are dropped.
    std::string slots[MASK_COUNT + 1];
    for (std::size_t k = 0; k < masks.size() && k < MASK_COUNT; ++k) {
        slots[k + 1] = masks[k];
    }
    ReportData report(slots);
    CReportList list(nSortMode);
    report.m_pList = &list;
    ScanResult r;
    CScanHost quiet;
    r.totals = ScanDirectory(root, report, g_pRecorder != nullptr ? *g_pRecorder : quiet);
    for (int i = 0; i < list.Store().GetCount(); ++i) {
        r.lines.emplace_back(list.Store().GetText(i));
        // One record is added per line, so fields[i] always belongs to lines[i].
        ReadReportLine(nSortMode, list.Line(i), &r.fields.emplace_back());
    }
    for (int k = 1; k <= MASK_COUNT; ++k) {
        r.maskBytes[k] = report.m_dwMaskBytes[k];
    }
    r.nTotalFiles = report.m_lTotalFiles;
    r.nFileCount = report.m_nFileCount;
    return r;
}

std::vector<std::string> ExpectedLines(SortMode nSortMode, const std::string& name,
                                       ByteTotal ownBytes, std::int64_t ownFiles,
                                       ByteTotal subBytes, std::int64_t subFiles) {
    std::vector<std::string> out;
    auto add = [&](const char* format, ByteTotal bytes, std::int64_t count) {
        const std::string figure = FormatThousands(bytes);
        char buf[4096];
        // The argument order must follow the format: the size layout names the directory once, at
        // the end, the other one both before and after the figures.
        if (nSortMode == SORT_SIZE) {
            std::snprintf(buf, sizeof buf, format, figure.c_str(), count, name.c_str());
        } else {
            std::snprintf(buf, sizeof buf, format, name.c_str(), figure.c_str(), count,
                          name.c_str());
        }
        out.emplace_back(buf);
    };
    if (nSortMode == SORT_SIZE) {
        // Equal byte totals give a single line with the own file count, even if the sub-tree holds
        // more files.
        if (ownBytes == subBytes) {
            add("(%12s)  [%6" PRId64 "]  %-80s", subBytes, ownFiles);
        } else {
            // Both lines of this layout show ownFiles. The two blanks ending the second match the
            // width of "**".
            add("(%12s)  [%6" PRId64 "]  %-80s**", subBytes, ownFiles);
            add("(%12s)  [%6" PRId64 "]  %-80s  ", ownBytes, ownFiles);
        }
    } else if (ownBytes == subBytes) {
        add("%-80s(%12s)  [%6" PRId64 "]%-80s", subBytes, ownFiles);
    } else {
        // Here the sub-tree line carries subFiles: own 33 bytes in 5 files and sub-tree 56 in 8
        // give 56 with [     8] and "**", then 33 with [     5].
        add("%-80s(%12s)  [%6" PRId64 "]%-80s**", subBytes, subFiles);
        add("%-80s(%12s)  [%6" PRId64 "]%-80s", ownBytes, ownFiles);
    }
    return out;
}
