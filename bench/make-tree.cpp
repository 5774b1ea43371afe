// Builds the benchmark tree: sparse files spread unevenly over directories about five deep,
// with hidden files and directories, hard links, symbolic links and a few files over 4 GiB.
// The same arguments always give the same tree.
//
// usage: make-tree DIR [DIRS [FILES [THREADS [SHAPE]]]]   (defaults 100000 1000000 nproc wide)
// SHAPE "wide": about ten sub-directories each; "chains:N": chains of N directories, each one
// inside the last, side by side under DIR. DIRS 1 puts every file in DIR itself.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small, fast, fixed generator: the tree must not depend on the library's random engines.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make-tree: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

struct Plan {
    std::vector<std::uint32_t> parent;
    std::vector<std::string> name;
    std::vector<std::vector<std::uint32_t>> files;  // file numbers per directory
};

Plan MakePlan(std::uint32_t nDirs, std::uint32_t nFiles, std::uint32_t nChain) {
    Plan p;
    p.parent.resize(nDirs);
    p.name.resize(nDirs);
    p.files.resize(nDirs);
    std::vector<std::uint32_t> children(nDirs, 0);
    for (std::uint32_t i = 1; i < nDirs; ++i) {
        std::uint32_t par;
        if (nChain > 0) {
            par = (i - 1) % nChain == 0 ? 0 : i - 1;
        } else {
            // About ten sub-directories each, unevenly: a parent a little before the regular one.
            std::uint64_t regular = (i - 1) / 10;
            std::uint64_t back = Mix(i) % 3;
            par = static_cast<std::uint32_t>(regular > back ? regular - back : 0);
        }
        p.parent[i] = par;
        std::uint32_t k = children[par]++;
        bool hidden = Mix(i * 7 + 1) % 100 < 3;
        p.name[i] = (hidden ? ".dir-" : "dir-") + std::to_string(k);
    }
    for (std::uint32_t j = 0; j < nFiles; ++j) {
        p.files[Mix(j * 13 + 5) % nDirs].push_back(j);
    }
    return p;
}

std::uint64_t SizeOf(std::uint32_t j) {
    std::uint64_t r = Mix(j * 31 + 7);
    if (r % 100000 == 0) {
        return (std::uint64_t{5} << 30) + r % 1000;  // over 4 GiB
    }
    // Log-uniform up to about 16 MB: many small files, a few large ones.
    unsigned bits = static_cast<unsigned>(r % 25);
    return (r >> 8) & ((std::uint64_t{1} << bits) - 1);
}

void MakeFiles(const std::string& root, const Plan& p, std::uint32_t d,
               std::vector<std::string>& path) {
    // The directory's path, from its ancestors' names.
    path.clear();
    for (std::uint32_t n = d; n != 0; n = p.parent[n]) {
        path.push_back(p.name[n]);
    }
    std::string dir = root;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        dir += "/" + *it;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        Fail(dir);
    }
    std::string last;
    for (std::uint32_t j : p.files[d]) {
        std::uint64_t r = Mix(j * 17 + 3);
        bool hidden = r % 100 < 5;
        std::string name = (hidden ? ".file-" : "file-") + std::to_string(j) + ".dat";
        if (r % 1000 < 10 && !last.empty()) {
            if (linkat(dfd, last.c_str(), dfd, name.c_str(), 0) != 0) {
                Fail(name);
            }
            continue;
        }
        if (r % 1000 >= 990) {
            std::string target = (r & 1) ? last : "missing-" + std::to_string(j);
            if (symlinkat(target.empty() ? "nowhere" : target.c_str(), dfd, name.c_str()) != 0) {
                Fail(name);
            }
            continue;
        }
        int fd = openat(dfd, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            Fail(name);
        }
        if (ftruncate(fd, static_cast<off_t>(SizeOf(j))) != 0) {
            Fail(name);
        }
        close(fd);
        last = name;
    }
    close(dfd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-tree DIR [DIRS [FILES [THREADS [SHAPE]]]]\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::uint32_t nDirs = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100000;
    const std::uint32_t nFiles = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000000;
    unsigned nThreads = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 0;
    if (nThreads == 0) {
        nThreads = std::max(1u, std::thread::hardware_concurrency());
    }
    const std::string shape = argc > 5 ? argv[5] : "wide";
    std::uint32_t nChain = 0;
    if (shape.rfind("chains:", 0) == 0) {
        nChain = static_cast<std::uint32_t>(std::strtoul(shape.c_str() + 7, nullptr, 10));
    } else if (shape != "wide") {
        nChain = UINT32_MAX;
    }
    if (nDirs == 0 || nChain == UINT32_MAX) {
        std::fprintf(stderr, "make-tree: no directories, or an unknown shape\n");
        return 2;
    }

    Plan p = MakePlan(nDirs, nFiles, nChain);
    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
        Fail(root);
    }
    // Parents come before their children in number order, so one pass creates them all.
    std::vector<std::string> full(nDirs);
    full[0] = root;
    for (std::uint32_t i = 1; i < nDirs; ++i) {
        full[i] = full[p.parent[i]] + "/" + p.name[i];
        if (mkdir(full[i].c_str(), 0755) != 0) {
            Fail(full[i]);
        }
    }
    full.clear();
    full.shrink_to_fit();
    std::atomic<std::uint32_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < nThreads; ++t) {
        workers.emplace_back([&] {
            std::vector<std::string> path;
            for (std::uint32_t d; (d = next.fetch_add(64)) < nDirs;) {
                for (std::uint32_t e = d; e < std::min(nDirs, d + 64); ++e) {
                    MakeFiles(root, p, e, path);
                }
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    std::printf("make-tree: %u directories, %u files in %s\n", nDirs, nFiles, root.c_str());
    return 0;
}
