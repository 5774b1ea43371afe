// SPDX-License-Identifier: MIT
#include "platform/base/SafeOutput.h"

#include "platform/base/InterruptExit.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A name for a temporary file that no one else will pick.
std::string TempName() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Eight random bytes make the eight varying characters. If getrandom fails or comes up short,
    // they come from the process id mixed with a counter, read as 8-bit windows four bits apart
    // (bits 0-7, 4-11 and so on). The counter gives each call in the process a different start
    // value, and a name already taken is met by the retry loops in OpenFile and LinkIn.
    unsigned char bytes[8];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<unsigned> nCounter{0};
        const unsigned v = static_cast<unsigned>(getpid()) * 2654435761u + nCounter++;
        for (std::size_t i = 0; i < sizeof bytes; ++i) {
            bytes[i] = static_cast<unsigned char>(v >> (i * 4));
        }
    }
    // Ten fixed characters and eight chosen ones make 18 bytes, within the 31 that
    // RegisterTemporary accepts. A longer prefix must stay under that limit, or an interrupt would
    // leave the file behind.
    std::string name = ".tarnwick-";
    for (unsigned char b : bytes) {
        name += kChars[b % (sizeof kChars - 1)];
    }
    return name;
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// An inode number is unique only within its file system, so the device goes with it.
FileIdentity IdOf(const struct stat& sb) {
    return FileIdentity{sb.st_dev, sb.st_ino};
}

// Compares identities, not paths, so an input is recognised under a hard link, a symbolic link or
// another spelling of its path.
bool IsInput(const FileIdentity& id, const CSafeOutput::Options& options) {
    for (const FileIdentity& in : options.inputs) {
        if (in == id) {
            return true;
        }
    }
    return false;
}

// Splits path into its folder and last name ("a" is "." and "a"; "/a" is "/" and "a").
void SplitPath(const std::string& path, std::string* pDir, std::string* pName) {
    // A path that ends in a slash gives an empty name: "out/" splits into "out" and "". OpenFile
    // refuses that as a folder.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *pDir = ".";
        *pName = path;
    } else {
        *pDir = slash == 0 ? std::string("/") : path.substr(0, slash);
        *pName = path.substr(slash + 1);
    }
}

// Follows the links of path to the name the chain ends at, as open would, but never from a
// sticky folder that others may write, by a link that is neither ours nor the folder owner's:
// that is the kernel's own rule against links planted in /tmp, kept whatever it is set to.
bool FollowLinks(std::string path, std::string* pFinal, std::string* pError) {
    for (int nHops = 0;; ++nHops) {
        struct stat sb;
        if (lstat(path.c_str(), &sb) != 0) {
            // A dangling link also ends here, with path already set to the name it points to, so
            // the output is created there and the link stays.
            if (errno == ENOENT) {
                break;  // a new name
            }
            *pError = std::strerror(errno);
            return false;
        }
        if (!S_ISLNK(sb.st_mode)) {
            break;
        }
        // Forty links are followed; a forty-first fails with ELOOP, which also ends a loop of
        // links.
        if (nHops == 40) {
            *pError = std::strerror(ELOOP);
            return false;
        }
        std::string dir, name;
        SplitPath(path, &dir, &name);
        // In a /tmp owned by root with mode 1777, a process of user 1000 follows links made by
        // 1000 or by root, but not one made by 1001. In a folder that lacks the sticky bit or that
        // others may not write, a link's owner does not matter.
        struct stat dsb;
        if (stat(dir.c_str(), &dsb) == 0 && (dsb.st_mode & S_ISVTX) != 0 &&
            (dsb.st_mode & S_IWOTH) != 0 && sb.st_uid != geteuid() && sb.st_uid != dsb.st_uid) {
            *pError = "a link that someone else made in a shared folder is not followed";
            return false;
        }
        // A link's size may understate its text (those of /proc do): read until it fits.
        std::string target(static_cast<std::size_t>(sb.st_size > 255 ? sb.st_size : 255) + 1, '\0');
        ssize_t n;
        // readlink cuts a long target without an error, so a result that fills the buffer may be
        // incomplete. The buffer starts at 256 bytes or more and doubles while it comes back full:
        // a 300-byte target with an understated size fills 256, then fits in 512. Growth stops
        // once the buffer has reached 1 MiB, and a result that still fills it is refused below.
        while ((n = readlink(path.c_str(), target.data(), target.size())) >= 0 &&
               static_cast<std::size_t>(n) == target.size() && target.size() < (1u << 20)) {
            target.resize(target.size() * 2);
        }
        if (n <= 0 || static_cast<std::size_t>(n) == target.size()) {
            *pError = n < 0 ? std::strerror(errno) : "the link cannot be read whole";
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        // A relative target counts from the link's own folder: "out/latest" pointing to
        // "run/3.txt" becomes "out/run/3.txt". The target is known not to be empty here, so
        // target[0] exists.
        path = target[0] == '/' ? target : dir + "/" + target;
    }
    *pFinal = path;
    return true;
}

}  // namespace

// Follows links, so the identity is that of the file itself. On failure *pId is left as it was.
bool IdentityOf(const std::string& path, FileIdentity* pId) {
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0) {
        return false;
    }
    *pId = IdOf(sb);
    return true;
}

// An output that was never committed is dropped here with its temporary file, and the file it was
// to replace stays as it was.
CSafeOutput::~CSafeOutput() {
    Discard();
}

// The path goes through /proc/self, so it means this descriptor only in the process that opens it,
// and only while the descriptor is open.
std::string CSafeOutput::FdPath() const {
    return ProcPath(Fd());
}

// Drops any output still open, then sorts the path into standard output, a FIFO or a regular file.
// On false, *pError holds the reason.
bool CSafeOutput::Open(const std::string& path, const Options& options, std::string* pError) {
    Discard();
    if (path == "-") {
        return OpenStream(options.nStdoutFd, false, Target::StandardOutput, pError) &&
               (!options.bWholeFirst || OpenScratch(pError));
    }
    struct stat sb;
    FileIdentity existing;
    if (stat(path.c_str(), &sb) == 0) {
        existing = IdOf(sb);
        struct stat out;
        // This test comes before those for inputs and devices, so a path that is standard output
        // is accepted whatever its type: /dev/null passes when standard output goes there, and is
        // refused as a device otherwise.
        if (fstat(options.nStdoutFd, &out) == 0 && IdOf(out) == IdOf(sb)) {
            // /dev/stdout, /proc/self/fd/1 or the file standard output was sent to: writing it
            // again under its name would write over what standard output writes.
            return OpenStream(options.nStdoutFd, false, Target::StandardOutput, pError) &&
                   (!options.bWholeFirst || OpenScratch(pError));
        }
        if (IsInput(IdOf(sb), options)) {
            *pError = "Is the input being read";
            return false;
        }
        if (S_ISDIR(sb.st_mode)) {
            *pError = std::strerror(EISDIR);
            return false;
        }
        if (S_ISCHR(sb.st_mode) || S_ISBLK(sb.st_mode)) {
            *pError = "Is a device, not a file";
            return false;
        }
        if (S_ISSOCK(sb.st_mode)) {
            *pError = "Is a socket, not a file";
            return false;
        }
        if (S_ISFIFO(sb.st_mode)) {
            // Opening waits for a reader, as writing to a pipe does.
            const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                *pError = std::strerror(errno);
                return false;
            }
            // The name may have come to mean something else between stat and open, so the type is
            // checked again on the descriptor itself.
            if (fstat(fd, &sb) != 0 || !S_ISFIFO(sb.st_mode)) {
                close(fd);
                *pError = "changed while it was opened";
                return false;
            }
            return OpenStream(fd, true, Target::Fifo, pError) &&
                   (!options.bWholeFirst || OpenScratch(pError));
        }
        if (!S_ISREG(sb.st_mode)) {
            *pError = "Is not a file";
            return false;
        }
    } else if (errno != ENOENT) {
        *pError = std::strerror(errno);
        return false;
    }
    return OpenFile(path, options, existing, pError);
}

// bOwn decides who closes fd: a FIFO opened here is closed by Commit or Discard, while standard
// output is left open for the rest of the program.
bool CSafeOutput::OpenStream(int fd, bool bOwn, Target kind, std::string* pError) {
    m_fd = fd;
    m_bOwnFd = bOwn;
    m_nKind = kind;
    struct stat sb;
    if (fstat(fd, &sb) != 0) {
        *pError = std::strerror(errno);
        // The message is taken before Discard, whose own calls may change errno. The other failure
        // paths keep the same order.
        Discard();
        return false;
    }
    m_written = IdOf(sb);
    return true;
}

// A whole-first stream's bytes wait in an unnamed file of the temporary folder.
bool CSafeOutput::OpenScratch(std::string* pError) {
    if (isatty(m_fd)) {
        *pError = "Is a terminal";
        Discard();
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    // An empty or relative TMPDIR is ignored, so the folder does not depend on the current
    // directory.
    const std::string dir = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    m_nScratchFd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_nScratchFd < 0) {
        // Where an unnamed file cannot be made, a named one is made and unlinked at once. Its
        // space is then freed when the descriptor closes, however the process ends.
        std::string name = dir + "/" + TempName() + "XXXXXX";
        m_nScratchFd = mkostemp(name.data(), O_CLOEXEC);
        if (m_nScratchFd >= 0) {
            unlink(name.c_str());
        }
    }
    if (m_nScratchFd < 0) {
        *pError = std::string("no room for the output in ") + dir + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    m_bWholeFirstStream = true;
    return true;
}

// Prepares a new file in the folder of the final name, as a rename works only within one file
// system. The name itself is not touched until LinkIn, so a failure before then leaves an existing
// file whole.
bool CSafeOutput::OpenFile(const std::string& path, const Options& options,
                           const FileIdentity& existing, std::string* pError) {
    std::string final, dir;
    if (!FollowLinks(path, &final, pError)) {
        return false;
    }
    SplitPath(final, &dir, &m_strName);
    if (m_strName.empty() || m_strName == "." || m_strName == "..") {
        *pError = std::strerror(EISDIR);
        return false;
    }
    // The folder is held by descriptor and the later calls name files relative to it, so renaming
    // or swapping a folder on the path cannot split the work between two places. O_PATH needs no
    // read permission on the folder.
    m_nDirFd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_nDirFd < 0) {
        *pError = std::strerror(errno);
        Discard();
        return false;
    }
    mode_t mode = 0666;
    struct stat sb;
    if (fstatat(m_nDirFd, m_strName.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0) {
        // The name the links end at must still be the file that path named.
        if (!S_ISREG(sb.st_mode) || IdOf(sb) != existing || IsInput(IdOf(sb), options)) {
            *pError = IsInput(IdOf(sb), options) ? "Is the input being read"
                                                 : "changed while it was checked";
            Discard();
            return false;
        }
        // A file that may not be written in place is not replaced either.
        if (faccessat(m_nDirFd, m_strName.c_str(), W_OK, AT_EACCESS) != 0) {
            *pError = std::strerror(errno);
            Discard();
            return false;
        }
        // An inode number of 0 in m_replaced or existing stands for no file. Only the permission
        // bits of the mode are kept: 0100644 & 07777 is 0644.
        m_replaced = IdOf(sb);
        mode = sb.st_mode & 07777;
    } else if (errno != ENOENT || existing.ino != 0) {
        *pError = errno != ENOENT ? std::strerror(errno) : "changed while it was checked";
        Discard();
        return false;
    }
    if (!options.bNamedTemporary) {
        m_fd = openat(m_nDirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        // These three errors mean that the file system or kernel offers no unnamed files, and the
        // named loop below takes over. Any other error, such as a full disk or a missing
        // permission, would meet a named file too.
        if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *pError = std::strerror(errno);
            Discard();
            return false;
        }
        // Linking in goes through /proc; without it the file could not be given its name.
        struct stat viaProc, own;
        if (m_fd >= 0 && (stat(ProcPath(m_fd).c_str(), &viaProc) != 0 || fstat(m_fd, &own) != 0 ||
                          IdOf(viaProc) != IdOf(own))) {
            close(m_fd);
            m_fd = -1;
        }
    }
    // Runs only while there is no descriptor, so an unnamed file skips it. O_EXCL makes a name in
    // use fail with EEXIST instead of opening another's file, and only that error is worth a new
    // name.
    for (int nTry = 0; m_fd < 0 && nTry < 100; ++nTry) {
        m_strTemp = TempName();
        m_fd = openat(m_nDirFd, m_strTemp.c_str(),
                      O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_strTemp.clear();
            if (errno != EEXIST) {
                break;
            }
        } else {
            m_nTempSlot = RegisterTemporary(m_nDirFd, m_strTemp);
        }
    }
    if (m_fd < 0) {
        *pError = std::strerror(errno);
        Discard();
        return false;
    }
    m_bOwnFd = true;
    m_nKind = Target::File;
    if (m_replaced.ino != 0) {
        fchmod(m_fd, mode);  // the replaced file's mode; else the new file's (umask) stays
    }
    if (fstat(m_fd, &sb) == 0) {
        m_written = IdOf(sb);
    }
    return true;
}

// Finishes the output and, whether or not that worked, ends in Discard, so the object can be
// opened again. A file has its descriptor closed in LinkIn already; the close below serves an
// owned stream.
bool CSafeOutput::Commit(std::string* pError) {
    bool bOk = true;
    if (m_nKind == Target::File) {
        bOk = LinkIn(pError);
    } else if (m_bWholeFirstStream) {
        bOk = CopyScratch(pError);
    }
    if (bOk && m_bOwnFd && m_fd >= 0) {
        // A file system may tell a failed write only when the file is closed.
        const int fd = m_fd;
        m_fd = -1;
        if (close(fd) != 0) {
            *pError = std::strerror(errno);
            bOk = false;
        }
    }
    Discard();
    return bOk;
}

bool CSafeOutput::LinkIn(std::string* pError) {
    // The data must reach the disk before the rename: otherwise a crash could leave the final name
    // on an empty or partial file with the old one gone.
    if (fsync(m_fd) != 0) {
        *pError = std::strerror(errno);
        return false;
    }
    if (m_strTemp.empty()) {
        // An unnamed file gets a temporary name first: a link cannot replace a name.
        for (int nTry = 0; nTry < 100 && m_strTemp.empty(); ++nTry) {
            std::string name = TempName();
            // The name is registered before it exists, so an interrupt right after linkat already
            // finds it in the table. A failed try gives its slot back before the next takes one.
            m_nTempSlot = RegisterTemporary(m_nDirFd, name);
            if (linkat(AT_FDCWD, ProcPath(m_fd).c_str(), m_nDirFd, name.c_str(),
                       AT_SYMLINK_FOLLOW) == 0) {
                m_strTemp = name;
            } else {
                const int nErr = errno;
                ForgetTemporary(m_nTempSlot);
                m_nTempSlot = -1;
                if (nErr != EEXIST) {
                    *pError = std::strerror(nErr);
                    return false;
                }
            }
        }
    }
    // m_fd is cleared before the close, because Linux releases the descriptor even when close
    // reports an error; a second close in Discard could hit a number reused by another thread.
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0) {
        *pError = std::strerror(errno);
        return false;
    }
    // Only a file (or nothing) is replaced: what came in its place during the scan stays.
    struct stat sb;
    if (fstatat(m_nDirFd, m_strName.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(sb.st_mode)) {
        *pError = "was replaced by something that is not a file while the output was made";
        return false;
    }
    // The rename swaps the name in one step: a reader opening it gets the old file or the complete
    // new one.
    if (renameat(m_nDirFd, m_strTemp.c_str(), m_nDirFd, m_strName.c_str()) != 0) {
        *pError = std::strerror(errno);
        return false;
    }
    // The temporary name is gone, so Discard must have nothing to unlink.
    m_strTemp.clear();
    return true;
}

bool CSafeOutput::CopyScratch(std::string* pError) {
    char buf[65536];
    off_t offset = 0;
    for (;;) {
        // pread keeps its own offset from 0, so the position where the writer left the descriptor
        // does not matter.
        const ssize_t n = pread(m_nScratchFd, buf, sizeof buf, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n < 0) {
                *pError = std::strerror(errno);
            }
            return n == 0;
        }
        offset += n;
        // A pipe may take less than it is offered: if 4096 of 65536 bytes go out, the next write
        // starts at buf + 4096 with 61440 left.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(m_fd, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                *pError = w < 0 ? std::strerror(errno) : "nothing could be written";
                return false;
            }
            done += w;
        }
    }
}

// Returns the object to its unopened state; calling it again does nothing more. The order matters:
// the temporary is unlinked and its slot given back while m_nDirFd is still open, since both
// unlinkat here and the interrupt handler use that descriptor.
void CSafeOutput::Discard() {
    if (m_bOwnFd && m_fd >= 0) {
        close(m_fd);
    }
    m_fd = -1;
    m_bOwnFd = false;
    if (!m_strTemp.empty()) {
        unlinkat(m_nDirFd, m_strTemp.c_str(), 0);
        m_strTemp.clear();
    }
    ForgetTemporary(m_nTempSlot);
    m_nTempSlot = -1;
    if (m_nDirFd >= 0) {
        close(m_nDirFd);
        m_nDirFd = -1;
    }
    if (m_nScratchFd >= 0) {
        close(m_nScratchFd);
        m_nScratchFd = -1;
    }
    m_bWholeFirstStream = false;
    m_nKind = Target::None;
    m_strName.clear();
    m_written = {};
    m_replaced = {};
}
