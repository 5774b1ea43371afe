// SPDX-License-Identifier: MIT
#include "platform/fs/SafeRemove.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifndef STATX_ATTR_MOUNT_ROOT
// For system headers that do not define the bit; whether the running kernel reports it is asked in
// IsMountRoot.
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace fs {

namespace {

// A directory by one name below dirFd, never through a link; the access time is left alone
// where the owner allows it.
int OpenDirAt(int dirFd, const char* name) {
    // O_NOFOLLOW guards only the last part of a path, so name must be a single name without "/".
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // Linux refuses O_NOATIME with EPERM to a caller who does not own the directory, so that one
    // error gets a second try without it.
    int fd = openat(dirFd, name, kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        fd = openat(dirFd, name, kFlags);
    }
    return fd;
}

// Whether the open directory is the root of a mount: a bind mount keeps its device, so the
// device alone cannot tell.
bool IsMountRoot(int fd) {
    struct statx stx {};
    // The empty name with AT_EMPTY_PATH asks about the descriptor itself, so no name is looked up
    // that could have changed meanwhile.
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO, &stx) != 0) {
        return false;
    }
    // The mask tells whether the bit is reported at all; when it is not, the answer is false and
    // callers have only their device comparison.
    return (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// An inode number is unique only within its device, so both must match.
bool SameId(const struct stat& st, std::uint64_t dev, std::uint64_t ino) {
    return static_cast<std::uint64_t>(st.st_dev) == dev &&
           static_cast<std::uint64_t>(st.st_ino) == ino;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Setting -1 makes a second call harmless; otherwise it could close an unrelated file that was
// given the same number since.
void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// What became of the entry name below dirFd that could not be opened as a directory.
std::string WhyNotOpened(int dirFd, const char* name, int nErr) {
    // Serves only the wording of the message. The error comes in as a value because the fstatat
    // below may overwrite errno.
    struct stat st {};
    if (nErr == ENOENT) {
        return "is gone (renamed or removed since the scan)";
    }
    // The error of the open does not reliably tell a link from a plain file, so the entry itself
    // is looked at, without following it.
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            return "is a link now, not the folder the scan saw";
        }
        if (!S_ISDIR(st.st_mode)) {
            return "is no longer a folder";
        }
    }
    return std::string("cannot be opened: ") + std::strerror(nErr);
}

// The names in the open directory fd, "." and ".." aside; false with *pErr when it cannot be
// listed. A copy of the descriptor is read, so that fd stays the caller's.
bool ReadNames(int fd, std::vector<std::string>* pNames, int* pErr) {
    // closedir closes the descriptor it was given, hence the copy. The whole list is read before
    // the caller removes anything, so removals do not disturb the reading.
    const int d = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = d >= 0 ? fdopendir(d) : nullptr;
    if (dir == nullptr) {
        *pErr = errno;
        // When fdopendir fails, the copy still belongs to this function; errno was saved first
        // because close may change it.
        if (d >= 0) {
            close(d);
        }
        return false;
    }
    // The copy shares its read position with fd, so an earlier reading could have left it at the
    // end.
    rewinddir(dir);
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            pNames->emplace_back(e->d_name);
        }
        errno = 0;
    }
    *pErr = errno;
    closedir(dir);
    return *pErr == 0;
}

}  // namespace

CCheckedFolder::~CCheckedFolder() {
    Close();
}

// Drops the descriptors only; name, path and identity stay readable. Afterwards StillThere refuses
// until Open succeeds again.
void CCheckedFolder::Close() {
    CloseFd(m_nFd);
    CloseFd(m_nParentFd);
}

// Walks down from the root one name at a time and compares each directory with the device and
// inode in its step. On success the object owns the folder's descriptor and its parent's; on
// failure it holds neither, and *pWhy has the reason.
bool CCheckedFolder::Open(const std::string& rootPath, std::uint64_t rootDev, std::uint64_t rootIno,
                          const std::vector<PathStep>& steps, std::string* pWhy) {
    Close();
    std::string path = rootPath;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    // With no steps there would also be no parent descriptor, through which the later removal or
    // move has to work.
    if (steps.empty()) {
        *pWhy = Quoted(path) + " is the report's own folder: it is not removed.";
        return false;
    }
    if (rootDev == 0 && rootIno == 0) {
        *pWhy = "The report keeps no identity of its folders (a saved scan): nothing is removed.";
        return false;
    }
    // The root path may itself lead through links; what counts is that the directory reached has
    // the expected device and inode.
    int fd = open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !SameId(st, rootDev, rootIno)) {
        *pWhy = Quoted(path) + " is not the folder the scan began at any more: nothing is removed.";
        CloseFd(fd);
        return false;
    }
    // At the start of each round fd is the last directory that passed, st is its stat, and path is
    // its path ending in "/".
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PathStep& step = steps[i];
        const bool bLast = i + 1 == steps.size();
        const std::string stepPath = path + step.name;
        // A "/" inside a name would make openat pass several directories of which only the last is
        // checked, and ".." would climb out of the tree.
        if (step.name.empty() || step.name == "." || step.name == ".." ||
            step.name.find('/') != std::string::npos) {
            *pWhy = Quoted(stepPath) + " is no folder name: nothing is removed.";
            CloseFd(fd);
            return false;
        }
        const int child = OpenDirAt(fd, step.name.c_str());
        if (child < 0) {
            *pWhy = Quoted(stepPath) + " " + WhyNotOpened(fd, step.name.c_str(), errno) +
                    ": nothing is removed.";
            CloseFd(fd);
            return false;
        }
        struct stat cst {};
        std::string why;
        // The checks look at the open descriptor, not at the name again, so they hold for the very
        // directory that the next step starts from.
        if (fstat(child, &cst) != 0) {
            why = std::string("cannot be measured: ") + std::strerror(errno);
        } else if (cst.st_dev != st.st_dev || IsMountRoot(child)) {
            // The mount test comes before the identity test because a new mount changes the
            // identity too and would be reported as a replaced folder. As each step is compared
            // with its parent's device, the whole path has to stay on the root's device.
            why = SameId(cst, step.dev, step.ino) && bLast
                      ? "is a mount point (another drive's root): it is not removed"
                      : "has a file system mounted on it since the scan: nothing is removed";
        } else if (!SameId(cst, step.dev, step.ino)) {
            why = "was replaced by another folder since the scan: nothing is removed";
        }
        if (!why.empty()) {
            *pWhy = Quoted(stepPath) + " " + why + ".";
            close(child);
            CloseFd(fd);
            return false;
        }
        path = stepPath + "/";
        // Both descriptors pass to the object, so neither is closed here. For the steps "home" and
        // "ann" below "/", the parent is the open "home" and the path is "/home/ann".
        if (bLast) {
            m_nParentFd = fd;
            m_nFd = child;
            m_strName = step.name;
            m_strPath = stepPath;
            m_dev = step.dev;
            m_ino = step.ino;
            return true;
        }
        // The child takes the parent's place, so at most two descriptors are open at a time
        // however long the path is.
        close(fd);
        fd = child;
        st = cst;
    }
    // Not reached: steps is not empty, and its last round returns above.
    return false;
}

// Removing and renaming act on a name, not on an open folder, so this asks whether the name below
// the held parent still leads to the checked directory. Renames further up do not matter, since
// the parent is held open.
bool CCheckedFolder::StillThere(std::string* pWhy) const {
    struct stat st {};
    if (m_nParentFd < 0) {
        *pWhy = "No folder was checked.";
        return false;
    }
    if (fstatat(m_nParentFd, m_strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *pWhy = Quoted(m_strPath) + " is gone (renamed or removed): nothing is removed.";
        return false;
    }
    if (!S_ISDIR(st.st_mode) || !SameId(st, m_dev, m_ino)) {
        *pWhy = Quoted(m_strPath) + " was replaced since it was checked: nothing is removed.";
        return false;
    }
    return true;
}

namespace {

// One directory of a removal: where it is and what is left to do in it.
struct Level {
    int fd = -1;  // -1 while closed to keep the bound
    std::string name;
    std::uint64_t dev = 0, ino = 0;
    // Listed once, when the level is entered. With nNext it survives the closing of fd, so work
    // resumes at the right entry after Reopen.
    std::vector<std::string> names;
    std::size_t nNext = 0;
    bool bKept = false;  // something in it stays: it cannot go
};

// Removes a tree depth first with a stack of its own instead of recursion, so depth costs neither
// call stack nor, thanks to KeepBound, descriptors. An entry that cannot go is noted and the rest
// continues; only a changed directory on the way back up stops it.
class CRemoval {
public:
    // KeepBound spares level 0 and the innermost level, so a bound below 2 could not be kept.
    CRemoval(CCheckedFolder& folder, unsigned nMaxOpen)
        : m_folder(folder), m_nMaxOpen(nMaxOpen < 2 ? 2 : nMaxOpen) {}

    RemoveResult Run() {
        std::string why;
        if (!m_folder.StillThere(&why)) {
            m_result.left.push_back(why);
            return m_result;
        }
        Level top;
        // A copy, because Finish closes each level's descriptor while the folder's own stays with
        // m_folder.
        top.fd = fcntl(m_folder.Fd(), F_DUPFD_CLOEXEC, 0);
        top.name = m_folder.Name();
        top.dev = m_folder.Dev();
        top.ino = m_folder.Ino();
        int nErr = 0;
        if (top.fd < 0 || !ReadNames(top.fd, &top.names, &nErr)) {
            Leave("", std::string("cannot be listed: ") + std::strerror(top.fd < 0 ? errno : nErr));
            CloseFd(top.fd);
            return m_result;
        }
        m_levels.push_back(std::move(top));
        // Each Step handles one entry or finishes one directory; the loop ends when Finish has
        // taken level 0 off the stack.
        while (!m_levels.empty()) {
            if (!Step()) {
                // Level has no destructor, so levels left by a stopped removal must be closed by
                // hand.
                for (Level& l : m_levels) {
                    CloseFd(l.fd);
                }
                m_levels.clear();
                break;
            }
        }
        m_folder.Close();
        return m_result;
    }

private:
    // One entry of the innermost directory, or that directory itself once it is empty. False
    // when the removal must stop: the tree changed where it had to go back up.
    bool Step() {
        // The push_back at the end of this method may move the levels in memory, so this reference
        // must not be used after it.
        Level& level = m_levels.back();
        if (!Reopen(m_levels.size() - 1)) {
            return false;
        }
        if (level.nNext == level.names.size()) {
            return Finish();
        }
        // The index moves on before anything is tried, so an entry that fails is reported once and
        // not tried again. The name is copied because it is needed for messages and for the new
        // level.
        const std::string name = level.names[level.nNext++];
        struct stat st {};
        if (fstatat(level.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that is already gone needs no removal, so ENOENT is neither reported nor a
            // reason to keep the directory.
            if (errno != ENOENT) {
                Leave(name, std::strerror(errno));
                level.bKept = true;
            }
            return true;
        }
        if (!S_ISDIR(st.st_mode)) {
            // A link goes as a link: its target is nobody's business here.
            if (unlinkat(level.fd, name.c_str(), 0) != 0 && errno != ENOENT) {
                Leave(name, std::strerror(errno));
                level.bKept = true;
            }
            return true;
        }
        // Another device means that a file system is mounted here. It is told from the stat alone,
        // before anything in it is opened.
        if (static_cast<std::uint64_t>(st.st_dev) != level.dev) {
            Leave(name, "a mount point, left in place");
            level.bKept = true;
            return true;
        }
        Level sub;
        sub.fd = OpenDirAt(level.fd, name.c_str());
        sub.name = name;
        sub.dev = static_cast<std::uint64_t>(st.st_dev);
        sub.ino = static_cast<std::uint64_t>(st.st_ino);
        struct stat sst {};
        std::string why;
        int nErr = 0;
        if (sub.fd < 0) {
            why = WhyNotOpened(level.fd, name.c_str(), errno);
        } else if (fstat(sub.fd, &sst) != 0 || !SameId(sst, sub.dev, sub.ino)) {
            why = "changed during the removal, left whole";
        } else if (IsMountRoot(sub.fd)) {
            why = "a mount point, left in place";
        } else if (!ReadNames(sub.fd, &sub.names, &nErr)) {
            why = std::string("cannot be listed: ") + std::strerror(nErr);
        }
        // A refused directory is skipped whole, and bKept stops Finish from trying to remove its
        // parent, which cannot be empty.
        if (!why.empty()) {
            Leave(name, why);
            level.bKept = true;
            CloseFd(sub.fd);
            return true;
        }
        m_levels.push_back(std::move(sub));
        KeepBound();
        return true;
    }

    // The innermost directory is done: it goes from its parent, when all in it went.
    bool Finish() {
        // Taken off the stack first, so that the back of m_levels, and with it RelativePath, now
        // means the parent.
        Level done = std::move(m_levels.back());
        m_levels.pop_back();
        CloseFd(done.fd);
        int parentFd = m_folder.ParentFd();
        if (!m_levels.empty()) {
            // KeepBound may have closed the parent while the work was deeper down.
            if (!Reopen(m_levels.size() - 1)) {
                return false;
            }
            parentFd = m_levels.back().fd;
        }
        const std::string rel = RelativePath("");
        // Passes the bad news one level up and returns true, so that the parent's other entries
        // are still handled.
        auto keep = [&](const std::string& why) {
            if (!why.empty()) {
                m_result.left.push_back((m_levels.empty() ? m_folder.Path() : rel + done.name) +
                                        ": " + why);
            }
            if (!m_levels.empty()) {
                m_levels.back().bKept = true;
            }
            return true;
        };
        // No reason is given here, since whatever stayed inside already has its own line in the
        // result.
        if (done.bKept) {
            return keep("");
        }
        struct stat st {};
        // The directory goes by name, so the name is checked once more against the identity noted
        // when it was entered.
        if (fstatat(parentFd, done.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || !SameId(st, done.dev, done.ino)) {
            return keep("changed during the removal, left in place");
        }
        // Fails when the directory is not empty, for example because something was added after it
        // was listed; it then stays and is reported.
        if (unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) != 0) {
            return keep(std::strerror(errno));
        }
        // An empty stack means that level 0 itself has just gone; this is the only place that
        // reports success.
        if (m_levels.empty()) {
            m_result.bRemoved = true;
        }
        return true;
    }

    // Level i's descriptor, opened again from the nearest open ancestor one name at a time,
    // each checked against what was seen when it was first opened.
    bool Reopen(std::size_t i) {
        // Callers pass the innermost level, which the KeepBound call below does not close again.
        if (m_levels[i].fd >= 0) {
            return true;
        }
        std::size_t a = i;
        while (m_levels[a].fd < 0) {
            --a;  // level 0 is never closed
        }
        int fd = m_levels[a].fd;
        for (std::size_t k = a + 1; k <= i; ++k) {
            const int next = OpenDirAt(fd, m_levels[k].name.c_str());
            // Descriptors opened on the way are closed once the next one is open, but not the
            // ancestor's, which its level still owns. With level 0 open and i = 3, levels 1 and 2
            // are opened in passing and only 3 is stored.
            if (k - 1 != a) {
                close(fd);
            }
            struct stat st {};
            if (next < 0 || fstat(next, &st) != 0 ||
                !SameId(st, m_levels[k].dev, m_levels[k].ino)) {
                if (next >= 0) {
                    close(next);
                }
                // Counting levels only up to k - 1 keeps the failed name from appearing twice in
                // the path.
                m_result.left.push_back(RelativePath(m_levels[k].name, k - 1) +
                                        ": changed during the removal; stopped");
                return false;
            }
            fd = next;
        }
        m_levels[i].fd = fd;
        KeepBound();
        return true;
    }

    // Closes the outermost open levels (the folder's own aside) while too many are open.
    void KeepBound() {
        std::size_t nOpen = 0;
        for (const Level& l : m_levels) {
            nOpen += l.fd >= 0 ? 1 : 0;
        }
        // The outermost levels are needed last on the way back, so they are closed first. With a
        // bound of 2 and levels 0, 1 and 2 open, level 1 is closed.
        for (std::size_t i = 1; nOpen > m_nMaxOpen && i + 1 < m_levels.size(); ++i) {
            if (m_levels[i].fd >= 0) {
                CloseFd(m_levels[i].fd);
                --nOpen;
            }
        }
    }

    // The path of the innermost level (or of level nUpTo), ending in "/", then name.
    std::string RelativePath(const std::string& name, std::size_t nUpTo = SIZE_MAX) const {
        std::string rel = m_folder.Path() + "/";
        // Starts at 1 because the folder's path already ends in level 0's name. For the folder
        // "/a/b" with levels b, c and d and the name "e", this gives "/a/b/c/d/e".
        for (std::size_t i = 1; i < m_levels.size() && i <= nUpTo; ++i) {
            rel += m_levels[i].name + "/";
        }
        return rel + name;
    }

    void Leave(const std::string& name, const std::string& why) {
        m_result.left.push_back(RelativePath(name) + ": " + why);
    }

    CCheckedFolder& m_folder;
    const unsigned m_nMaxOpen;
    // A stack: level 0 is the checked folder, the back is the directory being worked on, and each
    // level lies directly in the one before it.
    std::vector<Level> m_levels;
    RemoveResult m_result;
};

}  // namespace

RemoveResult RemoveCheckedTree(CCheckedFolder& folder, unsigned nMaxOpen) {
    CRemoval removal(folder, nMaxOpen);
    // Run can return early without closing the folder, so it is closed here as well. Another
    // attempt needs a new Open.
    RemoveResult result = removal.Run();
    folder.Close();
    return result;
}

std::string PercentEncoded(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, and unsigned ones, so that c >> 4 stays within 0 to 15. A blank becomes
    // "%20" and the two UTF-8 bytes of "é" become "%C3%A9"; "/" is kept, so the result still reads
    // as a path.
    for (const unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {

// A Trash folder's files/ and info/, open.
struct TrashDirs {
    int filesFd = -1;
    int infoFd = -1;
    std::string strPath;
    std::string strTopDir;  // empty for the home Trash, whose info files hold absolute paths
    ~TrashDirs() {
        CloseFd(filesFd);
        CloseFd(infoFd);
    }
};

// The directory name below dirFd, made (mode 0700) when missing; never a link, and owned by
// this user when bOwn.
int OpenOrMake(int dirFd, const char* name, bool bOwn) {
    // An entry that already exists is accepted at first; the open below then refuses it if it is a
    // link or no directory.
    if (mkdirat(dirFd, name, 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    int fd = OpenDirAt(dirFd, name);
    struct stat st {};
    if (fd >= 0 && bOwn && (fstat(fd, &st) != 0 || st.st_uid != getuid())) {
        CloseFd(fd);
    }
    return fd;
}

// files/ and info/ of the Trash folder trashFd, which must lie on dev.
bool OpenTrash(int trashFd, std::uint64_t dev, TrashDirs* pOut) {
    // On failure one descriptor may be left open in pOut; its destructor closes it, or TopDirTrash
    // does before a second try.
    pOut->filesFd = OpenOrMake(trashFd, "files", true);
    pOut->infoFd = OpenOrMake(trashFd, "info", true);
    struct stat st {};
    // The move is a rename, which cannot cross file systems, so a Trash on another device is of no
    // use.
    return pOut->filesFd >= 0 && pOut->infoFd >= 0 && fstat(pOut->filesFd, &st) == 0 &&
           static_cast<std::uint64_t>(st.st_dev) == dev;
}

// mkdir -p of an absolute path, each made 0700.
bool MakePath(const std::string& path) {
    // Starts at 1 to pass the leading "/". For "/a/b" it makes "/a" at 2 and "/a/b" at 4, where
    // the test for the end comes first so that nothing is read past it.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return true;
}

bool HomeTrash(std::uint64_t dev, TrashDirs* pOut) {
    std::string dataHome;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A value that is not an absolute path is passed over as if it were unset.
    if (xdg != nullptr && xdg[0] == '/') {
        dataHome = xdg;
    } else if (home != nullptr && home[0] == '/') {
        dataHome = std::string(home) + "/.local/share";
    } else {
        return false;
    }
    if (!MakePath(dataHome)) {
        return false;
    }
    int baseFd = open(dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) {
        return false;
    }
    int trashFd = OpenOrMake(baseFd, "Trash", true);
    close(baseFd);
    const bool bOk = trashFd >= 0 && OpenTrash(trashFd, dev, pOut);
    // files/ and info/ have descriptors of their own, so the Trash folder's is no longer needed.
    CloseFd(trashFd);
    pOut->strPath = dataHome + "/Trash";
    return bOk;
}

// The top directory of the folder's file system, climbed to from its parent by "..", and how
// many names below it the parent lies.
int TopDir(const CCheckedFolder& folder, std::size_t* pnBelow) {
    // A copy is climbed with, so that the folder keeps its parent's descriptor.
    int fd = fcntl(folder.ParentFd(), F_DUPFD_CLOEXEC, 0);
    *pnBelow = 0;
    while (fd >= 0 && !IsMountRoot(fd)) {
        const int up = OpenDirAt(fd, "..");
        struct stat here {
        }, st{};
        // Besides failures, this ends the climb where ".." leads to another device or, as at "/",
        // back to the same directory; that also serves where the mount root bit is not reported.
        if (up < 0 || fstat(up, &st) != 0 || fstat(fd, &here) != 0 || st.st_dev != here.st_dev ||
            st.st_ino == here.st_ino) {
            if (up >= 0) {
                close(up);
            }
            break;
        }
        close(fd);
        fd = up;
        ++*pnBelow;
    }
    return fd;
}

bool TopDirTrash(const CCheckedFolder& folder, const std::string& absPath, TrashDirs* pOut) {
    std::size_t nBelow = 0;
    int topFd = TopDir(folder, &nBelow);
    if (topFd < 0) {
        return false;
    }
    // The top directory's path: the folder's, less the folder and the names climbed.
    std::string top = absPath;
    // Cuts one name for the folder itself and one for each climbed. For /mnt/usb/a/b/c on a drive
    // at /mnt/usb, nBelow is 2 and three cuts leave "/mnt/usb". On the root file system nothing is
    // left, which stands for "/".
    for (std::size_t i = 0; i <= nBelow; ++i) {
        top.resize(top.rfind('/'));
    }
    pOut->strTopDir = top.empty() ? "/" : top;
    const std::string uid = std::to_string(getuid());
    struct stat st {};
    bool bOk = false;
    // A shared .Trash is used only as a real directory with the sticky bit, which keeps users from
    // removing each other's entries.
    if (fstatat(topFd, ".Trash", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX) != 0) {
        int sharedFd = OpenDirAt(topFd, ".Trash");
        int trashFd = sharedFd >= 0 ? OpenOrMake(sharedFd, uid.c_str(), true) : -1;
        bOk = trashFd >= 0 && OpenTrash(trashFd, folder.Dev(), pOut);
        pOut->strPath = top + "/.Trash/" + uid;
        CloseFd(trashFd);
        CloseFd(sharedFd);
    }
    if (!bOk) {
        // The first try may have opened one or both; they are closed before OpenTrash overwrites
        // the numbers.
        CloseFd(pOut->filesFd);
        CloseFd(pOut->infoFd);
        int trashFd = OpenOrMake(topFd, (".Trash-" + uid).c_str(), true);
        bOk = trashFd >= 0 && OpenTrash(trashFd, folder.Dev(), pOut);
        pOut->strPath = top + "/.Trash-" + uid;
        CloseFd(trashFd);
    }
    close(topFd);
    return bOk;
}

// The folder's absolute path, from its parent's descriptor, as the Trash's info file names it.
std::string AbsolutePath(const CCheckedFolder& folder) {
    char link[64];
    // The kernel shows an open directory's present path as the target of this link, so the result
    // is right even if folders above were renamed since the scan.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder.ParentFd());
    std::string buf(4096, '\0');
    for (;;) {
        const ssize_t n = readlink(link, buf.data(), buf.size());
        if (n < 0) {
            return folder.Path()[0] == '/' ? folder.Path() : std::string();
        }
        // readlink cuts a long target without an error, so a full buffer may mean a cut path; it
        // is doubled and read again.
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    // A parent of "/" already ends in the slash.
    if (buf != "/") {
        buf += '/';
    }
    return buf + folder.Name();
}

std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    // write may take fewer bytes than asked for, so it goes on from where it stopped. A result of
    // 0 counts as failure, as the loop might otherwise not end.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Writes the info file first, then renames the folder into files/, and takes the info file back if
// the rename does not happen. The folder is closed on each way out.
TrashResult MoveCheckedToTrash(CCheckedFolder& folder) {
    TrashResult r;
    if (!folder.StillThere(&r.strWhy)) {
        folder.Close();
        return r;
    }
    const std::string absPath = AbsolutePath(folder);
    if (absPath.empty()) {
        r.strWhy = "The absolute path of \"" + folder.Path() + "\" is not known: not moved.";
        folder.Close();
        return r;
    }
    TrashDirs home, top;
    TrashDirs* pTrash = &home;
    // The home Trash fails here also when it lies on another device than the folder; then the one
    // at the top of the folder's own file system is tried.
    if (!HomeTrash(folder.Dev(), &home)) {
        pTrash = &top;
        if (!TopDirTrash(folder, absPath, &top)) {
            r.strWhy = "No Trash can be used on the file system of \"" + folder.Path() +
                       "\" (the home Trash is on another one): nothing was moved. Delete it "
                       "instead.";
            folder.Close();
            return r;
        }
    }
    TrashDirs& trash = *pTrash;
    std::string pathField = absPath;
    if (!trash.strTopDir.empty() && trash.strTopDir != "/") {
        // Below a top directory the path is stored relative to it: with "/mnt/usb" (8 characters),
        // "/mnt/usb/a/b" is cut at 9 to "a/b". For "/" only one character is cut, since it is its
        // own separator.
        pathField = absPath.substr(trash.strTopDir.size() + 1);
    } else if (trash.strTopDir == "/") {
        pathField = absPath.substr(1);
    }
    const std::string info = "[Trash Info]\nPath=" + PercentEncoded(pathField) +
                             "\nDeletionDate=" + LocalTimeNow() + "\n";
    // The info file's name must fit a name's 255 bytes with its suffix.
    std::string base = folder.Name();
    // sizeof counts the closing NUL, so this is 255 - 11 + 1 - 12 = 233. The 12 bytes leave room
    // for "." and up to five digits; a shortened name loses nothing, as Path holds the full one.
    constexpr std::size_t kRoom = 255 - sizeof(".trashinfo") + 1 - 12;
    if (base.size() > kRoom) {
        base.resize(kRoom);
    }
    for (unsigned n = 1; n < 100000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoName = name + ".trashinfo";
        struct stat st {};
        if (fstatat(trash.filesFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            continue;
        }
        // O_EXCL makes the creation a claim on the name: if another program has it already, the
        // next number is tried.
        const int fd = openat(trash.infoFd, infoName.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            r.strWhy = std::string("The Trash's info file cannot be written: ") +
                       std::strerror(errno) + ": nothing was moved.";
            break;
        }
        // Brought to disk before the folder moves, so that a moved folder has its record of where
        // it came from.
        const bool bWritten = WriteAll(fd, info) && fsync(fd) == 0;
        close(fd);
        // Checked again just before the rename: the info file took a moment.
        const bool bThere = bWritten && folder.StillThere(&r.strWhy);
        if (!bWritten) {
            r.strWhy = "The Trash's info file cannot be written: nothing was moved.";
        } else if (bThere && renameat2(folder.ParentFd(), folder.Name().c_str(), trash.filesFd,
                                       name.c_str(), RENAME_NOREPLACE) == 0) {
            // The break passes by the unlink below, so the info file stays with the moved folder.
            r.bMoved = true;
            r.strTrashDir = trash.strPath;
            r.strTrashName = name;
            break;
        } else if (bThere && errno == EEXIST) {
            // RENAME_NOREPLACE found the name taken after all since the look above. The info file
            // made for it goes, and the next number is tried.
            unlinkat(trash.infoFd, infoName.c_str(), 0);
            continue;
        } else if (bThere) {
            r.strWhy = "\"" + folder.Path() +
                       "\" cannot be moved to the Trash: " + std::strerror(errno) + ".";
        }
        // Reached only when the folder was not moved, so its info file must not stay behind and
        // describe something that is not in files/.
        unlinkat(trash.infoFd, infoName.c_str(), 0);
        break;
    }
    // An empty reason means that all the numbers were tried and taken, since every other failure
    // above has set one.
    if (!r.bMoved && r.strWhy.empty()) {
        r.strWhy = "The Trash holds too many folders of this name: nothing was moved.";
    }
    folder.Close();
    return r;
}

}  // namespace fs
