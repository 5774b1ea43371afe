// SPDX-License-Identifier: MIT
// The command line's lines come out whole and in the list's order however many threads make
// them: blocks of lines made side by side are written one after another, never interleaved.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/LineWriter.h"
#include "engine/report/ReportList.h"
#include "engine/report/TextRoutines.h"

namespace {

// What out received, written by WriteReportLines with nThreads.
std::string Written(const CReportList& list, unsigned nThreads) {
    char* pBuf = nullptr;
    std::size_t nSize = 0;
    std::FILE* f = open_memstream(&pBuf, &nSize);
    WriteReportLines(f, list, nThreads);
    std::fclose(f);
    std::string text(pBuf, nSize);
    std::free(pBuf);
    return text;
}

// A stream that keeps nothing of what is written to it: its length and a hash of its bytes.
struct CHashSink {
    std::uint64_t nHash = 14695981039346656037ull;
    std::uint64_t nBytes = 0;
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            nHash = (nHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        nBytes += bytes.size();
    }
};

std::FILE* OpenHashSink(CHashSink* pSink) {
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* buf, std::size_t n) -> ssize_t {
        static_cast<CHashSink*>(cookie)->Add(std::string_view(buf, n));
        return static_cast<ssize_t>(n);
    };
    return fopencookie(pSink, "w", io);
}

// A figure of this process's memory from /proc/self/status ("VmRSS", "VmHWM"), in KiB.
long MemoryKib(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, std::strlen(field)) == 0 && line[std::strlen(field)] == ':') {
            kib = std::atol(line + std::strlen(field) + 1);
        }
    }
    if (f != nullptr) {
        std::fclose(f);
    }
    return kib;
}

}  // namespace

TEST(LineWriter, MemoryFollowsTheTreeNotTheLengthsOfItsLines) {
    // 1,000 levels of 255-byte names, a file in each: 2,000 lines of up to 256 KB, 256 MB in
    // all, from 256 KB of names. Every line comes out whole and in order, and the writer holds
    // a few lines at a time, not all of them.
    CReportList list(SORT_ALPHA);
    CReportList::DirId nDir = list.AddDirectory("/r/");
    for (int i = 0; i < 1000; ++i) {
        nDir = list.AddDirectory(nDir, std::string(254, static_cast<char>('a' + i % 26)) + "/");
        list.AddLine(nDir, LineKind::SubTree, 1000 - i, 1000 - i);
        list.AddLine(nDir, LineKind::Own, 1, 1);
    }
    list.Settle(1);
    CHashSink want;
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i) {
        want.Add(list.LineText(i, &text));
        want.Add("\n");
    }
    text = std::string();
    ASSERT_GT(want.nBytes, 250'000'000u);
    // Peaks are measured from here: the kernel sets the process's peak to what it holds now.
    [[maybe_unused]] const bool bPeakReset = [] {
        std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
        const bool bOk = f != nullptr && std::fputs("5", f) >= 0;
        return f != nullptr && std::fclose(f) == 0 && bOk;
    }();
    for (const unsigned nThreads : {1u, 4u}) {
        [[maybe_unused]] const long nBefore = MemoryKib("VmRSS");
        CHashSink got;
        std::FILE* f = OpenHashSink(&got);
        ASSERT_NE(f, nullptr);
        WriteReportLines(f, list, nThreads);
        std::fclose(f);
        EXPECT_EQ(got.nBytes, want.nBytes) << nThreads << " threads";
        EXPECT_EQ(got.nHash, want.nHash) << nThreads << " threads";
#if !defined(__SANITIZE_THREAD__)  // whose shadow of each byte touched is larger than the byte
        if (bPeakReset && nBefore > 0) {
            // A bound far from both: what the lines need in flight, and the lines themselves.
            EXPECT_LT(MemoryKib("VmHWM") - nBefore, 96 * 1024) << nThreads << " threads";
        }
#endif
    }
}

TEST(LineWriter, EveryLineOnceInOrderWhateverTheThreads) {
    // A tree of a few blocks' worth of lines, by size so that the order is not the order of
    // adding; and lists of no line, one, and one block and one. Control bytes in some names,
    // in the root's name alone, or in none.
    struct Case {
        int nDirs;
        const char* root;
        int nControlEvery;  // 0: no sub-directory's name holds one
    };
    for (const Case& c :
         {Case{0, "/data/", 0}, Case{1, "/data/", 97}, Case{1025, "/data/", 97},
          Case{4100, "/data/", 97}, Case{1025, "/da\x7fta/", 0}, Case{1025, "/data/", 0}}) {
        SCOPED_TRACE(std::to_string(c.nDirs) + " " + c.root + " " +
                     std::to_string(c.nControlEvery));
        CReportList list(SORT_SIZE);
        CReportList::DirId nParent = list.AddDirectory(c.root);
        for (int i = 0; i < c.nDirs; ++i) {
            const bool bControl = c.nControlEvery != 0 && i % c.nControlEvery == 0;
            const std::string name = "d" + std::to_string(i) + (bControl ? "\n\x1b" : "") + "/";
            const CReportList::DirId nDir = list.AddDirectory(nParent, name);
            list.AddLine(nDir, LineKind::SubTree, (i * 7919u) % 1000, i);
            list.AddLine(nDir, LineKind::Own, (i * 104729u) % 500, i % 13);
            if (i % 100 == 0) {
                nParent = nDir;
            }
        }
        std::string want, text, escaped;
        for (int i = 0; i < list.GetCount(); ++i) {
            std::string_view line = list.LineText(i, &text);
            want.append(EscapeControlBytes(line, &escaped) ? std::string_view(escaped) : line);
            want += '\n';
        }
        for (const unsigned nThreads : {1u, 2u, 7u}) {
            EXPECT_EQ(Written(list, nThreads), want) << nThreads << " threads";
        }
    }
}
