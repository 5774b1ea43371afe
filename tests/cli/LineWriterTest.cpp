// The command line's lines come out whole and in the list's order however many threads make
// them: blocks of lines made side by side are written one after another, never interleaved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/LineWriter.h"
#include "engine/ReportList.h"
#include "engine/TextRoutines.h"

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

}  // namespace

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
