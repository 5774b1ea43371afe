// SPDX-License-Identifier: MIT
// Two reports in one process: each scan has its own masks, sort mode, list and host, so two
// scans on two threads at once come out exactly as each alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/report/ReportList.h"
#include "engine/walk/Scanner.h"
#include "tests/support/ScanFixture.h"

namespace {

// What one scan told its own host. Both threads wait at the first entry until the other
// scan has started too, so the two really run side by side.
class CTwoScanHost final : public CScanHost {
public:
    explicit CTwoScanHost(std::atomic<int>& started) : m_started(started) {}
    void SetLeftText(const char* text) override { m_left.emplace_back(text); }
    void ReadFailed(const char* path, int) override { m_failures.emplace_back(path); }
    bool PumpMessages() override {
        if (!m_bCounted) {
            m_bCounted = true;
            m_started.fetch_add(1);
            // The deadline only keeps a broken scan from hanging the suite.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (m_started.load() < 2 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
        }
        return true;
    }

    std::vector<std::string> m_left, m_failures;

private:
    std::atomic<int>& m_started;
    bool m_bCounted = false;
};

struct OneReport {
    std::string root;
    SortMode nSortMode;
    std::string masks[MASK_COUNT + 1];
    std::vector<std::string> lines;
    ByteTotal maskBytes[MASK_COUNT + 1] = {};
    std::int64_t nTotalFiles = 0;
    std::vector<std::string> left;
};

void RunOne(OneReport& r, CScanHost& host) {
    ReportData report(r.masks);
    CReportList list(r.nSortMode);
    report.m_pList = &list;
    ScanDirectory(r.root, report, host);
    for (int i = 0; i < list.Store().GetCount(); ++i) {
        r.lines.emplace_back(list.Store().GetText(i));
    }
    for (int k = 1; k <= MASK_COUNT; ++k) {
        r.maskBytes[k] = report.m_dwMaskBytes[k];
    }
    r.nTotalFiles = report.m_lTotalFiles;
}

// A tree of 3 x 40 directories with a few files each, names that the masks tell apart.
void BuildTree(const CTempTree& s, const char* ext, int nSize) {
    for (int a = 0; a < 3; ++a) {
        const std::string top = "t" + std::to_string(a);
        s.Dir(top);
        for (int b = 0; b < 40; ++b) {
            const std::string dir = top + "/d" + std::to_string(b);
            s.Dir(dir);
            s.File(dir + "/f." + ext, static_cast<std::uint64_t>(nSize));
            s.File(dir + "/g.dat", static_cast<std::uint64_t>(b));
        }
    }
}

}  // namespace

TEST(ScannerTwoReports, TwoScansAtOnceEachGetTheirOwnMasksOrderAndHost) {
    CTempTree one, two;
    BuildTree(one, "exe", 7);
    BuildTree(two, "txt", 11);
    auto make = [](const CTempTree& s, SortMode mode, const char* mask) {
        OneReport r;
        r.root = s.Root();
        r.nSortMode = mode;
        r.masks[2] = mask;
        return r;
    };
    // Alone first, each with a host that does not wait.
    OneReport aloneA = make(one, SORT_SIZE, "EXE"), aloneB = make(two, SORT_FLAT, "TXT");
    CScanHost quiet;
    RunOne(aloneA, quiet);
    RunOne(aloneB, quiet);
    ASSERT_EQ(aloneA.maskBytes[2], 7u * 120);
    ASSERT_EQ(aloneB.maskBytes[2], 11u * 120);
    ASSERT_EQ(aloneA.nTotalFiles, 240);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        OneReport a = make(one, SORT_SIZE, "EXE"), b = make(two, SORT_FLAT, "TXT");
        std::atomic<int> started{0};
        CTwoScanHost listenA(started), listenB(started);
        std::thread ta([&] { RunOne(a, listenA); });
        std::thread tb([&] { RunOne(b, listenB); });
        ta.join();
        tb.join();
        EXPECT_EQ(a.lines, aloneA.lines);
        EXPECT_EQ(b.lines, aloneB.lines);
        for (int k = 1; k <= MASK_COUNT; ++k) {
            EXPECT_EQ(a.maskBytes[k], aloneA.maskBytes[k]) << k;
            EXPECT_EQ(b.maskBytes[k], aloneB.maskBytes[k]) << k;
        }
        EXPECT_EQ(a.nTotalFiles, 240);
        EXPECT_EQ(b.nTotalFiles, 240);
        // Each host heard its own scan only: 1 + 3 + 120 directories, all below its root.
        for (auto [pHost, pRoot] : {std::pair{&listenA, &one}, std::pair{&listenB, &two}}) {
            EXPECT_EQ(pHost->m_left.size(), 124u);
            for (const std::string& path : pHost->m_left) {
                EXPECT_EQ(path.rfind(pRoot->Root(), 0), 0u) << path;
            }
            EXPECT_TRUE(pHost->m_failures.empty());
        }
    }
}
