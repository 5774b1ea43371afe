// A report made from a saved scan instead of a walk: the entries of the file go through the
// same counting and the same line emission as the scanner's, so a scan saved of a tree gives
// the report of that tree.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/MaskCounter.h"
#include "engine/ReportData.h"
#include "engine/SavedScanReader.h"
#include "engine/ScanHost.h"

/// Builds a report from a saved scan as it streams: each directory's lines are added when its
/// entries end, so the lines come in the walk's order. Entries that were not scanned (excluded:
/// another file system, a pattern) count nothing, as the walk never meets them. A file with
/// several hard links counts once, where it is first met. The host's pump runs as in a walk, and
/// the host is told the progress as a walk tells it; when the pump says stop, or the report goes
/// away, the reading stops and nothing of the report is touched.
class CSavedScanReport : public CSavedScanSink {
public:
    /// pfnReadError (when given) is told each directory or file the scan could not read; the
    /// report counts it as the walk would, an unreadable directory as empty.
    CSavedScanReport(ReportData& report, CScanHost& host,
                     std::function<void(const std::string& path)> pfnReadError = {});

    bool Header(const SavedScanHeader& header) override;
    bool Directory(const SavedEntry& dir) override;
    bool File(const SavedEntry& file) override;
    bool EndDirectory() override;

    /// The root's totals once the scan has been read whole.
    ScanTotals Totals() const { return m_totals; }

private:
    using Bytes = decltype(ScanTotals::dwBytes);
    struct Level {
        Bytes ownBytes = 0;
        Bytes subBytes = 0;
        std::int64_t ownFiles = 0;
        std::int64_t subFiles = 0;
        std::size_t nParentPathLen = 0;
        CReportList::DirId nDir = CDirPaths::kNone;  // its record in the report's list
        bool bSkipped = false;                       // excluded, or inside an excluded directory
    };

    // The pump between entries, as the walk calls it; false once the reading is to stop.
    bool Pump();
    void CountFile(Level& level, const SavedEntry& file);

    ReportData& m_report;
    CScanHost& m_host;
    const std::shared_ptr<ScanToken> m_pToken;
    std::function<void(const std::string&)> m_pfnReadError;
    CMaskCounter m_maskCounter;
    // gdu marks only the repeated sightings of a hard-linked file, and writes no inode for the
    // first: those marks are what to leave out.
    bool m_bMarksRepeats = false;
    std::vector<Level> m_levels;
    std::string m_path;
    unsigned m_nSincePump = 0;
    ScanTotals m_totals;
};

/// Reads the saved scan in file ("-": standard input) into report through a CSavedScanReport.
/// Failed: the file cannot be opened, or is not a saved scan that can be read whole; *pError
/// then says why (with the byte offset), and the report is not to be shown.
SavedScanResult ImportSavedScanFile(const std::string& file, ReportData& report, CScanHost& host,
                                    std::string* pError,
                                    std::function<void(const std::string& path)> onReadError = {});
