// SPDX-License-Identifier: MIT
// Fixtures of the engine tests: a scratch folder to build trees in, a forked child for what a
// test may only do as another user or in its own mount namespace, the scan seams as closures,
// and the report lines as the layouts' own format strings write them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/report/ReportData.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ScanHost.h"

/// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when destroyed.
class CScratchDir {
public:
    CScratchDir();
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    /// The folder's path, ending in "/": the root a scan is given.
    const std::string& Root() const { return m_strRoot; }
    /// Root() + rel.
    std::string At(const std::string& rel) const { return m_strRoot + rel; }

    /// Entries below the folder; each fails the running test when the call fails.
    void Dir(const std::string& rel) const;
    void File(const std::string& rel, std::uint64_t size = 0) const;
    void Link(const std::string& target, const std::string& rel) const;
    void HardLink(const std::string& existing, const std::string& rel) const;

private:
    std::string m_strRoot;
};

/// The names in a directory, "." and ".." left out, in the order the file system lists them.
std::vector<std::string> ListedNames(const std::string& dir);

/// What a child process reported: its exit status and what it wrote.
struct ChildResult {
    int nExit = -1;
    std::string strOut;
};
/// Runs body in a forked child and hands back what body returned. body should exit the child
/// with status 77 (through SkipChild) when it cannot set itself up.
ChildResult RunInChild(const std::function<std::string()>& body);
/// Ends the child with status 77 and a reason.
[[noreturn]] void SkipChild(const std::string& why);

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
