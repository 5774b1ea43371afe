// SPDX-License-Identifier: MIT
// Output files that harm nothing the user points at. A new file is made unnamed beside its final
// name and linked in only when it is whole, so that a failure or an interrupt of any kind (a kill
// included) leaves the old file as it was and no temporary file behind; what is not a file to
// replace (a directory, a device, a socket, the very file being read) is refused before anything
// is written. POSIX (Linux) only, no Qt.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/// A file's identity: its device and inode.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileIdentity&) const = default;
};

/// The identity of the file path names, links followed; false when it cannot be stat'ed.
bool IdentityOf(const std::string& path, FileIdentity* pId);

/// One output of a command, from the check of its path to the file in its place. Writes go to
/// Fd(); Commit puts them in place, Discard (and the destructor) drops them.
class CSafeOutput {
public:
    /// What the output path named.
    enum class Target {
        None,            ///< not open
        File,            ///< a regular file or a new name: replaced whole at Commit
        StandardOutput,  ///< "-", or a name of standard output's own file or pipe
        Fifo,            ///< a named pipe
    };

    struct Options {
        /// The descriptor that "-" and any name of its file stand for.
        int nStdoutFd = 1;
        /// What the command reads: never written, also when named through a link.
        std::vector<FileIdentity> inputs;
        /// True: a stream (standard output, a FIFO) is given only a whole output, made in an
        /// unnamed scratch file and copied at Commit, and a terminal is refused. False: a
        /// stream is written as it goes.
        bool bWholeFirst = false;
        /// Writes under a named temporary file, as on a file system that refuses unnamed ones
        /// (where it happens by itself); for the tests of that way.
        bool bNamedTemporary = false;
    };

    CSafeOutput() = default;
    ~CSafeOutput();
    CSafeOutput(const CSafeOutput&) = delete;
    CSafeOutput& operator=(const CSafeOutput&) = delete;

    /// Checks path and opens what is to be written. A link is followed to the name it ends at
    /// (never out of a sticky folder that others may write, from a link that is not ours); the
    /// new file is made in that name's folder. A directory, a device, a socket, an input, an
    /// existing file we may not write, a missing folder are refused: false with the reason in
    /// *pError, and nothing on disk changed.
    bool Open(const std::string& path, const Options& options, std::string* pError);

    /// Where to write (read back too, for a file): the new file, the scratch file or the stream.
    int Fd() const { return m_bWholeFirstStream ? m_nScratchFd : m_fd; }
    /// A name of Fd() (/proc/self/fd/N) for writers that want a file name.
    std::string FdPath() const;
    Target Kind() const { return m_nKind; }
    /// The file Fd() writes, for a walk to leave out.
    FileIdentity WrittenId() const { return m_written; }
    /// The file that Commit replaces, or {0, 0}.
    FileIdentity ReplacedId() const { return m_replaced; }

    /// Puts what was written in place: a file is synced, closed and then linked in over its
    /// final name; a whole-first stream gets the scratch file's bytes. False with the reason
    /// when any of that fails; the old file is then as it was, and nothing is left behind.
    bool Commit(std::string* pError);
    /// Drops what was written: the old file stays, no temporary remains, a stream is closed.
    void Discard();

private:
    bool OpenStream(int fd, bool bOwn, Target kind, std::string* pError);
    bool OpenFile(const std::string& path, const Options& options, const FileIdentity& existing,
                  std::string* pError);
    bool OpenScratch(std::string* pError);
    bool LinkIn(std::string* pError);
    bool CopyScratch(std::string* pError);

    Target m_nKind = Target::None;
    int m_fd = -1;
    bool m_bOwnFd = false;
    int m_nDirFd = -1;      // the final name's folder (O_PATH)
    std::string m_strName;  // the final name in it
    std::string m_strTemp;  // a named temporary in it, while there is one
    int m_nTempSlot = -1;   // where the interrupt handler finds m_strTemp
    int m_nScratchFd = -1;  // a whole-first stream's unnamed scratch file
    bool m_bWholeFirstStream = false;
    FileIdentity m_written;
    FileIdentity m_replaced;
};
