// SPDX-License-Identifier: MIT
// The directory search alone, walked as the scanner walks it (depth first, each sub-directory
// when met, a hard-linked file once), to measure the search apart from the report engine.
//
// usage: search-walk [-t THREADS] DIR      (THREADS 0 = all cores, the default)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/fs/DirSearch.h"

namespace {

struct Totals {
    std::uint64_t files = 0, dirs = 0, bytes = 0, failed = 0;
};

struct FileIdHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& f) const {
        return static_cast<std::size_t>(f.second * 0x9E3779B97F4A7C15ull ^ f.first);
    }
};

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = 0;
    const char* root = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
            threads = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            root = argv[i];
        }
    }
    if (!root) {
        std::fprintf(stderr, "usage: search-walk [-t THREADS] DIR\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    Totals t;
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, FileIdHash> seen;
    {
        fs::CSearchWalk walk(threads);
        // An explicit stack of searches, as the scanner keeps one per level.
        std::vector<std::unique_ptr<fs::CDirSearch>> stack;
        fs::FindData e;
        auto enter = [&](fs::DirRef dir) {
            stack.push_back(std::make_unique<fs::CDirSearch>(walk));
            ++t.dirs;
            int err = 0;
            bool ok = stack.back()->FindFirst(dir, 0x37, &e, &err);
            if (!ok && err) {
                ++t.failed;
            }
            return ok;
        };
        bool have = enter(walk.Root(root));
        while (!stack.empty()) {
            if (!have) {
                stack.pop_back();
                if (!stack.empty()) {
                    have = stack.back()->FindNext(&e);
                }
                continue;
            }
            if (e.attrib & fs::A_SUBDIR) {
                have = enter(e.sub);
                continue;
            }
            if (e.nlink <= 1 || seen.insert({e.dev, e.ino}).second) {
                ++t.files;
                t.bytes += e.size;
            }
            have = stack.back()->FindNext(&e);
        }
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("files=%llu dirs=%llu bytes=%llu failed=%llu threads=%u wall=%.3f\n",
                static_cast<unsigned long long>(t.files), static_cast<unsigned long long>(t.dirs),
                static_cast<unsigned long long>(t.bytes), static_cast<unsigned long long>(t.failed),
                threads, secs);
    return 0;
}
