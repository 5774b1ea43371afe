// SPDX-License-Identifier: MIT
// Builds the benchmark tree: sparse files spread unevenly over directories about five deep,
// with hidden files and directories, hard links, symbolic links and a few files over 4 GiB.
// The same arguments always give the same tree.
//
// usage: make-tree DIR [DIRS [FILES [THREADS [SHAPE]]]]   (defaults 100000 1000000 nproc wide)
// SHAPE "wide": about ten sub-directories each; "chains:N": chains of N directories, each one
// inside the last, side by side under DIR. DIRS 1 puts every file in DIR itself.
// SHAPE "home": a home folder of FILES files in all (DIRS is what it takes), one user per
// 500,000: a Maildir folder of up to 200,000 mails, photo folders of 500 sparse pictures, git
// repositories with their 256 object folders, and node_modules chains down to about 110
// directories deep inside half of those repositories.
#include <algorithm>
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
    // The home shape's: how many files each directory holds, and of which kind.
    std::vector<std::uint32_t> count;
    std::vector<std::uint8_t> kind;
};

enum HomeKind : std::uint8_t { kNone, kMail, kPhoto, kObject, kSource, kPackage };

// Adds a directory of n files of one kind below parent; returns its number.
std::uint32_t AddDir(Plan& p, std::uint32_t parent, std::string name, std::uint32_t n = 0,
                     HomeKind kind = kNone) {
    p.parent.push_back(parent);
    p.name.push_back(std::move(name));
    p.count.push_back(n);
    p.kind.push_back(kind);
    return static_cast<std::uint32_t>(p.parent.size() - 1);
}

// A node package: its own files, a lib folder, and now and then a node_modules folder with a
// package inside it, down a chain of up to 54 packages (two directories each).
void AddPackage(Plan& p, std::uint32_t parent, std::string name, std::uint64_t seed, int depth,
                std::uint64_t& left) {
    const std::uint32_t pkg = AddDir(p, parent, std::move(name), 5, kPackage);
    AddDir(p, pkg, "lib", 3, kPackage);
    left -= std::min<std::uint64_t>(left, 8);
    if (depth < 54 && left > 0 && Mix(seed) % 100 < 96) {
        const std::uint32_t nm = AddDir(p, pkg, "node_modules");
        AddPackage(p, nm, "dep-" + std::to_string(seed % 1000), Mix(seed + 1), depth + 1, left);
    }
}

Plan MakeHomePlan(std::uint64_t nFiles) {
    Plan p;
    AddDir(p, 0, "");  // the root
    const std::uint64_t nUsers = std::max<std::uint64_t>(1, nFiles / 500000);
    for (std::uint64_t u = 0; u < nUsers; ++u) {
        const std::uint64_t share = nFiles / nUsers + (u < nFiles % nUsers);
        const std::uint32_t home = AddDir(p, 0, "user" + std::to_string(u));
        const std::uint32_t mail = AddDir(p, home, "Maildir");
        const auto nMail =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(200000, share * 2 / 5));
        AddDir(p, mail, "cur", nMail, kMail);
        AddDir(p, mail, "new", 10, kMail);
        AddDir(p, mail, "tmp");
        std::uint64_t left = share - nMail - 10;
        // A fifth of the whole in pictures, a fifth in repositories' own files, the rest in
        // node_modules.
        const std::uint32_t pics = AddDir(p, home, "Pictures");
        for (std::uint64_t f = 0; f < share / 5 / 500; ++f) {
            AddDir(p, pics, std::to_string(2000 + f / 12) + "-" + std::to_string(f % 12 + 1), 500,
                   kPhoto);
            left -= std::min<std::uint64_t>(left, 500);
        }
        const std::uint32_t src = AddDir(p, home, "src");
        const std::uint64_t nRepos = std::max<std::uint64_t>(1, share / 5 / 12500);
        std::uint64_t nodeLeft = left > share / 5 ? left - share / 5 : 0;
        for (std::uint64_t r = 0; r < nRepos; ++r) {
            const std::uint32_t repo = AddDir(p, src, "project-" + std::to_string(r));
            const std::uint32_t git = AddDir(p, repo, ".git", 4, kSource);
            const std::uint32_t objs = AddDir(p, git, "objects");
            for (int k = 0; k < 256; ++k) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", k);
                AddDir(p, objs, hex, 38, kObject);
            }
            AddDir(p, git, "refs", 2, kSource);
            // About 2,500 of the repository's own files in 100 folders of 25.
            for (int d = 0; d < 100; ++d) {
                AddDir(p, repo, "dir" + std::to_string(d), 25, kSource);
            }
            if (r % 2 == 1 || nRepos == 1) {
                const std::uint64_t odd = nRepos == 1 ? 1 : nRepos / 2;
                std::uint64_t mine = nodeLeft / odd;
                const std::uint32_t nm = AddDir(p, repo, "node_modules");
                for (std::uint64_t k = 0; mine > 0; ++k) {
                    AddPackage(p, nm, "pkg-" + std::to_string(k), Mix(u * 1000003 + r * 7919 + k),
                               0, mine);
                }
            }
        }
    }
    p.files.resize(p.parent.size());
    return p;
}

// The name and size of file j of a directory of the home shape.
std::string HomeFile(HomeKind kind, std::uint64_t seed, std::uint32_t j, std::uint64_t* pSize) {
    const std::uint64_t r = Mix(seed * 1000003 + j);
    char buf[96];
    switch (kind) {
        case kMail:
            std::snprintf(buf, sizeof buf, "1%09u.M%uP%u.mailhost.example,S=%u,W=%u:2,S",
                          static_cast<unsigned>(r % 1000000000), j, static_cast<unsigned>(r >> 40),
                          static_cast<unsigned>(r % 60000 + 900),
                          static_cast<unsigned>(r % 61000 + 920));
            *pSize = r % 60000 + 900;
            return buf;
        case kPhoto:
            std::snprintf(buf, sizeof buf, "IMG_%04u.JPG", j);
            *pSize = (std::uint64_t{2} << 20) + r % (6 << 20);
            return buf;
        case kObject:
            std::snprintf(buf, sizeof buf, "%016llx%016llx%06x", static_cast<unsigned long long>(r),
                          static_cast<unsigned long long>(Mix(r)), j);
            *pSize = r % 5000 + 100;
            return buf;
        case kPackage: {
            static const char* const kNames[] = {"package.json", "index.js", "README.md", "LICENSE",
                                                 "CHANGELOG.md"};
            *pSize = r % 20000 + 200;
            if (j < 5) {
                return kNames[j];
            }
            return "part" + std::to_string(j) + ".js";
        }
        default:
            *pSize = r % 40000;
            return "file" + std::to_string(j) + ".c";
    }
}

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
    if (!p.kind.empty()) {
        for (std::uint32_t j = 0; j < p.count[d]; ++j) {
            std::uint64_t size = 0;
            const std::string name = HomeFile(static_cast<HomeKind>(p.kind[d]), d, j, &size);
            int fd = openat(dfd, name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
                Fail(name);
            }
            close(fd);
        }
        close(dfd);
        return;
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
    Plan p;
    if (shape == "home") {
        p = MakeHomePlan(nFiles);
    } else if (shape.rfind("chains:", 0) == 0) {
        nChain = static_cast<std::uint32_t>(std::strtoul(shape.c_str() + 7, nullptr, 10));
    } else if (shape != "wide") {
        nChain = UINT32_MAX;
    }
    if ((nDirs == 0 && shape != "home") || nChain == UINT32_MAX) {
        std::fprintf(stderr, "make-tree: no directories, or an unknown shape\n");
        return 2;
    }
    if (shape != "home") {
        p = MakePlan(nDirs, nFiles, nChain);
    }
    const auto nMade = static_cast<std::uint32_t>(p.parent.size());
    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
        Fail(root);
    }
    // Parents come before their children in number order, so one pass creates them all.
    std::vector<std::string> full(nMade);
    full[0] = root;
    for (std::uint32_t i = 1; i < nMade; ++i) {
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
            for (std::uint32_t d; (d = next.fetch_add(64)) < nMade;) {
                for (std::uint32_t e = d; e < std::min(nMade, d + 64); ++e) {
                    MakeFiles(root, p, e, path);
                }
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    std::uint64_t nMadeFiles = nFiles;
    if (!p.count.empty()) {
        nMadeFiles = 0;
        for (std::uint32_t n : p.count) {
            nMadeFiles += n;
        }
    }
    std::printf("make-tree: %u directories, %llu files in %s\n", nMade,
                static_cast<unsigned long long>(nMadeFiles), root.c_str());
    return 0;
}
