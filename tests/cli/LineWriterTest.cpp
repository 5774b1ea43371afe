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
    // A tree of a few blocks' worth of lines, some names with control bytes, by size so that
    // the order is not the order of adding; and lists of no line, one, and one block and one.
    for (const int nDirs : {0, 1, 1025, 4100}) {
        SCOPED_TRACE(nDirs);
        CReportList list(SORT_SIZE);
        CReportList::DirId nParent = list.AddDirectory("/data/");
        for (int i = 0; i < nDirs; ++i) {
            const std::string name = "d" + std::to_string(i) + (i % 97 == 0 ? "\n\x1b" : "") + "/";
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
