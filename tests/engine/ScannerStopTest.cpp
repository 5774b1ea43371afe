// SPDX-License-Identifier: MIT
// Stopping a scan: the quit message met in a pump, and the report destroyed during its own scan.
// After either, no line is added and nothing of the report is touched (AddressSanitizer sees
// any touch of the destroyed report or list).
#include "engine/walk/Scanner.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/ScanFixture.h"

namespace {

// Three levels with files at each: twelve entries in all.
void BuildTree(const CTempTree& s) {
    s.File("a", 1);
    s.File("b", 2);
    s.Dir("d");
    s.File("d/c", 4);
    s.Dir("d/e");
    s.File("d/e/f", 8);
    s.File("d/e/g", 16);
    s.Dir("d/h");
    s.Dir("i");
    s.File("i/j", 32);
    s.File("i/k", 64);
    s.File("l", 128);
}
constexpr int kEntries = 12;

}  // namespace

TEST(ScannerStop, QuitInAPumpAddsNoFurtherLine) {
    CTempTree s;
    BuildTree(s);
    for (SortMode mode : {SORT_ALPHA, SORT_FLAT}) {
        for (int nQuitAt = 1; nQuitAt <= kEntries; ++nQuitAt) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(mode) << ", quit at pump " << nQuitAt);
            ReportData report;
            CReportList list(mode);
            report.m_pList = &list;
            CSeamRecorder seams;
            int nPumps = 0, nLinesAtQuit = -1;
            seams.pump = [&] {
                if (++nPumps < nQuitAt) {
                    return true;
                }
                nLinesAtQuit = list.Store().GetCount();
                return false;
            };
            ScanDirectory(s.Root(), report, seams);
            EXPECT_EQ(nPumps, nQuitAt);
            EXPECT_EQ(list.Store().GetCount(), nLinesAtQuit);
            EXPECT_LT(nLinesAtQuit, 6);  // the root's lines never come
        }
    }
}

TEST(ScannerStop, AReportDestroyedDuringItsScanIsNotTouched) {
    CTempTree s;
    BuildTree(s);
    for (int nCloseAt = 1; nCloseAt <= kEntries; ++nCloseAt) {
        SCOPED_TRACE(testing::Message() << "closed at pump " << nCloseAt);
        auto pReport = std::make_unique<ReportData>();
        auto pList = std::make_unique<CReportList>(SORT_SIZE);
        pReport->m_pList = pList.get();
        std::weak_ptr<ScanToken> token = pReport->m_pScanToken;
        CSeamRecorder seams;
        int nPumps = 0;
        seams.pump = [&] {
            if (++nPumps == nCloseAt) {
                pReport.reset();
                pList.reset();
            }
            return true;
        };
        ReportData& report = *pReport;
        ScanDirectory(s.Root(), report, seams);
        EXPECT_EQ(nPumps, nCloseAt);
        EXPECT_TRUE(token.expired());  // the scan let go of its token too
    }
}
