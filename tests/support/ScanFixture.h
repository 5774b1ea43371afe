// SPDX-License-Identifier: MIT
// Fixtures of the tests that scan: the scan seams as closures, a scan's lines and totals, and
// the report lines as the layouts' own format strings write them. The temporary tree and the
// forked child come with them, as every such test builds its trees and some run in a child.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/report/ReportData.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ScanHost.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TempTree.h"

/// A scan host of closures and records; an unset pump says "go on". While one is alive,
/// ScanTree scans with it.
struct CSeamRecorder : CScanHost {
    CSeamRecorder();
    ~CSeamRecorder() override;
    void SetLeftText(const char* text) override { left.emplace_back(text); }
    void SetMiddleText(const char* text) override { middle.emplace_back(text); }
    bool PumpMessages() override { return !pump || pump(); }
    void ReadFailed(const char* path, int err) override { failures.emplace_back(path, err); }

    std::function<bool()> pump;
    std::vector<std::string> left, middle;
    std::vector<std::pair<std::string, int>> failures;
};

/// A finished scan: the lines in list order, their fields as the readers take them from the
/// lines' records, and the report's totals.
struct ScanResult {
    std::vector<std::string> lines;
    std::vector<ReportLineFields> fields;
    ScanTotals totals;
    ByteTotal maskBytes[MASK_COUNT + 1] = {};
    std::int64_t nTotalFiles = 0;
    std::int64_t nFileCount = 0;
};
/// Scans root into a new report of nSortMode with the given masks (slots 1 to 5), told to the
/// CSeamRecorder that is alive, if any.
ScanResult ScanTree(const std::string& root, SortMode nSortMode,
                    const std::vector<std::string>& masks = {});

/// The lines of one directory as the layouts' format strings write them, in emission order:
/// the single line, or the sub-tree line then the own line.
std::vector<std::string> ExpectedLines(SortMode nSortMode, const std::string& name,
                                       ByteTotal ownBytes, std::int64_t ownFiles,
                                       ByteTotal subBytes, std::int64_t subFiles);

/// The saved scan of native (a folder ending in "/") in file, as tarnwick-report --export
/// writes it; a failure fails the test.
void SaveScan(const std::string& native, const std::string& file);
