// SPDX-License-Identifier: MIT
#include "tests/support/ScanFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "engine/report/ReportList.h"
#include "engine/report/TextRoutines.h"
#include "engine/savedscan/SavedScanExport.h"
#include "engine/savedscan/SavedScanWriter.h"
#include "engine/walk/Scanner.h"

namespace {

// Runs scans for the tests and hands the outcome over as plain structs and strings. ScanTree
// passes a directory to ScanDirectory and copies what the report and its list then hold,
// ExpectedLines builds the text such lines are compared with, and SaveScan sends a scan through an
// export listener into a file. The one shared state is this pointer to the live recorder: ScanTree
// reports to it when it is set, SaveScan does not look at it.
CSeamRecorder* g_pRecorder = nullptr;

}  // namespace

CSeamRecorder::CSeamRecorder() {
    g_pRecorder = this;
}

// One recorder at a time: a second would take the first one's place, and the end of either leaves
// none registered.
CSeamRecorder::~CSeamRecorder() {
    g_pRecorder = nullptr;
}

ScanResult ScanTree(const std::string& root, SortMode nSortMode,
                    const std::vector<std::string>& masks) {
    // Slot 0 stays empty: masks[0] goes to slots[1], and masks beyond MASK_COUNT are dropped.
    std::string slots[MASK_COUNT + 1];
    for (std::size_t k = 0; k < masks.size() && k < MASK_COUNT; ++k) {
        slots[k + 1] = masks[k];
    }
    ReportData report(slots);
    CReportList list(nSortMode);
    report.m_pList = &list;
    ScanResult r;
    CScanHost quiet;
    r.totals = ScanDirectory(root, report, g_pRecorder != nullptr ? *g_pRecorder : quiet);
    for (int i = 0; i < list.Store().GetCount(); ++i) {
        r.lines.emplace_back(list.Store().GetText(i));
        // emplace_back returns the new empty record for the reader to fill, so fields[i] belongs
        // to lines[i].
        ReadReportLine(nSortMode, list.Line(i), &r.fields.emplace_back());
    }
    for (int k = 1; k <= MASK_COUNT; ++k) {
        r.maskBytes[k] = report.m_dwMaskBytes[k];
    }
    r.nTotalFiles = report.m_lTotalFiles;
    r.nFileCount = report.m_nFileCount;
    return r;
}

std::vector<std::string> ExpectedLines(SortMode nSortMode, const std::string& name,
                                       ByteTotal ownBytes, std::int64_t ownFiles,
                                       ByteTotal subBytes, std::int64_t subFiles) {
    std::vector<std::string> out;
    auto add = [&](const char* format, ByteTotal bytes, std::int64_t count) {
        const std::string figure = FormatThousands(bytes);
        char buf[4096];
        if (nSortMode == SORT_SIZE) {
            std::snprintf(buf, sizeof buf, format, figure.c_str(), count, name.c_str());
        } else {
            // These formats print the name at both ends of the line, so it is passed twice.
            std::snprintf(buf, sizeof buf, format, name.c_str(), figure.c_str(), count,
                          name.c_str());
        }
        out.emplace_back(buf);
    };
    if (nSortMode == SORT_SIZE) {
        if (ownBytes == subBytes) {
            add("(%12s)  [%6" PRId64 "]  %-80s", subBytes, ownFiles);
        } else {
            // The size layout shows the directory's own file count on both lines; subFiles appears
            // in the other layout alone.
            add("(%12s)  [%6" PRId64 "]  %-80s**", subBytes, ownFiles);
            add("(%12s)  [%6" PRId64 "]  %-80s  ", ownBytes, ownFiles);
        }
    } else if (ownBytes == subBytes) {
        add("%-80s(%12s)  [%6" PRId64 "]%-80s", subBytes, ownFiles);
    } else {
        add("%-80s(%12s)  [%6" PRId64 "]%-80s**", subBytes, subFiles);
        add("%-80s(%12s)  [%6" PRId64 "]%-80s", ownBytes, ownFiles);
    }
    return out;
}

void SaveScan(const std::string& native, const std::string& file) {
    SavedEntry root;
    // A failed ASSERT returns from here, so a bad root leaves an existing file untouched: it is
    // truncated further down.
    ASSERT_TRUE(CSavedScanExport::RootEntry(native, &root));
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    CSavedScanWriter writer(fd);
    writer.Begin("tarnwick", "1.0", 0);
    CSavedScanExport listener(writer, root);
    ReportData report;
    CScanHost quiet;
    ScanDirectory(native, report, quiet, &listener);
    ASSERT_TRUE(writer.End());
    close(fd);
}
