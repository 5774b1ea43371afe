// SPDX-License-Identifier: MIT
// The file system's own speed on a tree: every directory listed with getdents64 and every entry
// measured with statx, on all the processors the process may use, in no particular order, with
// nothing else done. A walk of the same tree cannot be faster than this.
//
// usage: limit-probe [-t THREADS] [-q] DIR     (THREADS 0 = the processors it may use)
// Prints the directories, files and bytes it met (a hard-linked file each time), unless -q.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Mirrors the record layout the kernel writes for getdents64, so field order and widths must stay
// as they are. Records vary in length: name is a zero-terminated string running past the fixed
// part, and reclen gives the distance to the next record.
struct Dirent64 {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[];
};

// A directory to read: its descriptor when one could be had, else its path.
struct Task {
    // Once set, the task owns this descriptor, and Read closes it after listing. At -1, Read opens
    // path instead.
    int fd = -1;
    std::string path;
};

// A pool of equal workers sharing one stack of directories. Each worker takes a task, reads it
// without the lock, then pushes the subdirectories it found, so any worker may continue any
// branch. m_mutex guards m_tasks and m_nPending; the public totals are complete once Run returns.
class CProbe {
public:
    CProbe(std::uint64_t dev, unsigned nThreads) : m_dev(dev), m_nThreads(nThreads) {}

    void Run(Task root) {
        m_tasks.push_back(std::move(root));
        // Set before any worker starts: at zero, workers finding the stack empty would leave while
        // the root was still being read.
        m_nPending = 1;
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < m_nThreads; ++i) {
            threads.emplace_back([this] { Work(); });
        }
        for (std::thread& t : threads) {
            t.join();
        }
    }

    std::atomic<std::uint64_t> m_nDirs{0}, m_nFiles{0}, m_nBytes{0}, m_nErrors{0};

private:
    void Work() {
        std::vector<char> buf(64 * 1024);
        std::vector<Task> found;
        std::uint64_t dirs = 0, files = 0, bytes = 0, errors = 0;
        for (;;) {
            Task task;
            {
                std::unique_lock lk(m_mutex);
                // An empty stack alone doesn't mean the end, since a directory being read
                // elsewhere may still yield more. Only an empty stack with nothing pending ends
                // the wait for good.
                m_cv.wait(lk, [&] { return !m_tasks.empty() || m_nPending == 0; });
                if (m_tasks.empty()) {
                    break;
                }
                // Taking the newest task tends to go deep first, which keeps fewer directories,
                // and so fewer open descriptors, waiting.
                task = std::move(m_tasks.back());
                m_tasks.pop_back();
            }
            Read(task, buf, found, dirs, files, bytes, errors);
            std::lock_guard lk(m_mutex);
            // Children are counted in and the finished directory out under one lock, so no waiter
            // sees zero while work remains. A root with three subdirectories goes 1 + 3 - 1 = 3;
            // the last leaf goes 1 - 1 = 0 and wakes everyone to leave.
            m_nPending += found.size();
            m_nPending -= 1;
            for (Task& t : found) {
                m_tasks.push_back(std::move(t));
            }
            if (!found.empty() || m_nPending == 0) {
                m_cv.notify_all();
            }
            found.clear();
        }
        // Added once per worker at its end, so the shared counters cause no contention during the
        // walk.
        m_nDirs += dirs;
        m_nFiles += files;
        m_nBytes += bytes;
        m_nErrors += errors;
    }

    void Read(Task& task, std::vector<char>& buf, std::vector<Task>& found, std::uint64_t& dirs,
              std::uint64_t& files, std::uint64_t& bytes, std::uint64_t& errors) {
        int fd =
            task.fd >= 0 ? task.fd : open(task.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            ++errors;
            return;
        }
        ++dirs;
        for (;;) {
            // Returns the bytes filled in, 0 at the end of the directory, or -1 on failure, which
            // keeps what was already counted and adds one error.
            long n = syscall(SYS_getdents64, fd, buf.data(), buf.size());
            if (n <= 0) {
                errors += n < 0;
                break;
            }
            for (long off = 0; off < n;) {
                auto* d = reinterpret_cast<Dirent64*>(buf.data() + off);
                // Advanced before any continue below, so a skipped entry cannot stall the loop; d
                // still points at the current record.
                off += d->reclen;
                // Drops only "." and "..", which would lead back into the tree; names such as
                // ".git" or "..." pass.
                if (d->name[0] == '.' && (!d->name[1] || (d->name[1] == '.' && !d->name[2]))) {
                    continue;
                }
                if (d->type == DT_DIR) {
                    int sub = openat(fd, d->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    struct statx sx;
                    if (sub >= 0 && statx(sub, "", AT_EMPTY_PATH, STATX_INO, &sx) == 0) {
                        // A directory on another device is a mount point: it is neither entered
                        // nor counted, and is no error.
                        if (makedev(sx.stx_dev_major, sx.stx_dev_minor) != m_dev) {
                            close(sub);
                            continue;
                        }
                        found.push_back(Task{sub, {}});
                        continue;
                    }
                    if (sub >= 0) {
                        close(sub);
                    }
                    // Running out of descriptors, for the process or the whole system, is
                    // recoverable through the path; other failures lose the subtree and count as
                    // one error.
                    if (errno != EMFILE && errno != ENFILE) {
                        ++errors;
                        continue;
                    }
                    // Out of descriptors: the path serves instead (the probe keeps no order).
                    found.push_back(Task{-1, PathOf(fd) + "/" + d->name});
                    continue;
                }
                struct statx sx;
                // A symbolic link is measured itself, not its target, so it counts as a file with
                // its own size.
                if (statx(fd, d->name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                          STATX_TYPE | STATX_SIZE | STATX_INO | STATX_NLINK, &sx) != 0) {
                    ++errors;
                    continue;
                }
                ++files;
                // This is the apparent length, not the space allocated: a sparse 5 GiB file adds
                // the full 5 GiB.
                bytes += sx.stx_size;
            }
        }
        close(fd);
    }

    // Asks the kernel for the path behind an open descriptor, since tasks opened by descriptor
    // carry no path. readlink adds no terminator, hence the string is built from the returned
    // length.
    static std::string PathOf(int fd) {
        char link[64], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, path, sizeof path - 1);
        return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
    }

    const std::uint64_t m_dev;
    const unsigned m_nThreads;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Task> m_tasks;
    std::size_t m_nPending = 0;  // tasks queued or being read
};

}  // namespace

int main(int argc, char** argv) {
    unsigned nThreads = 0;
    bool bQuiet = false;
    const char* dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
            nThreads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "-q") == 0) {
            bQuiet = true;
        } else {
            dir = argv[i];
        }
    }
    if (!dir) {
        std::fprintf(stderr, "usage: limit-probe [-t THREADS] [-q] DIR\n");
        return 2;
    }
    // Counts the processors in the affinity mask, not the machine's: pinned to 4 of 64, it starts
    // 4 threads. If the mask can't be read, one thread runs.
    if (nThreads == 0) {
        cpu_set_t set;
        nThreads = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        nThreads = std::max(1u, nThreads);
    }
    // Descriptors are the probe's working set: as many as the process may have.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        // Raises the soft limit to the hard one, which needs no privilege. The result is ignored
        // because Read can fall back to paths.
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat sb;
    if (fd < 0 || fstat(fd, &sb) != 0) {
        std::fprintf(stderr, "limit-probe: %s: %s\n", dir, std::strerror(errno));
        return 1;
    }
    // The starting directory's device sets the boundary that subdirectories are compared with.
    CProbe probe(sb.st_dev, nThreads);
    probe.Run(Task{fd, {}});
    if (!bQuiet) {
        std::printf("%llu directories, %llu files, %llu bytes, %llu errors, %u threads\n",
                    static_cast<unsigned long long>(probe.m_nDirs.load()),
                    static_cast<unsigned long long>(probe.m_nFiles.load()),
                    static_cast<unsigned long long>(probe.m_nBytes.load()),
                    static_cast<unsigned long long>(probe.m_nErrors.load()), nThreads);
    }
    // Any counted error makes the status 1, even with -q, so a caller can tell that the totals are
    // incomplete.
    return probe.m_nErrors.load() ? 1 : 0;
}
