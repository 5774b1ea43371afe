// SPDX-License-Identifier: MIT
// A report made from a saved scan instead of a walk: the entries of the file are events to the
// same report builder as the walk's, so a scan saved of a tree gives the report of that tree.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/report/ReportBuilder.h"
#include "engine/report/ReportData.h"
#include "engine/report/ScanHost.h"
#include "engine/savedscan/SavedScanReader.h"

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
    // The host the builder tells: the caller's, but for the read failures, which go to
    // pfnReadError, by their paths alone.
    class CImportHost : public CScanHost {
    public:
        CImportHost(CScanHost& host, std::function<void(const std::string&)> pfnReadError)
            : m_host(host), m_pfnReadError(std::move(pfnReadError)) {}
        void SetLeftText(const char* text) override { m_host.SetLeftText(text); }
        void SetMiddleText(const char* text) override { m_host.SetMiddleText(text); }
        bool PumpMessages() override { return m_host.PumpMessages(); }
        void ReadFailed(const char* path, int) override {
            if (m_pfnReadError) {
                m_pfnReadError(path);
            }
        }

    private:
        CScanHost& m_host;
        std::function<void(const std::string&)> m_pfnReadError;
    };

    // The pump between entries, as the walk calls it; false once the reading is to stop.
    bool Pump();

    CImportHost m_host;
    const std::shared_ptr<ScanToken> m_pToken;
    CReportBuilder m_builder;
    // gdu marks only the repeated sightings of a hard-linked file, and writes no inode for the
    // first: those marks are what to leave out.
    bool m_bMarksRepeats = false;
    // How deep the reading is inside a directory the walk would not have entered (excluded:
    // another file system, a pattern); 0 outside one.
    std::size_t m_nSkipped = 0;
    std::size_t m_nDepth = 0;
    unsigned m_nSincePump = 0;
    ScanTotals m_totals;
};

/// Reads the saved scan in file ("-": standard input) into report through a CSavedScanReport.
/// Failed: the file cannot be opened, or is not a saved scan that can be read whole; *pError
/// then says why (with the byte offset), and the report is not to be shown.
SavedScanResult ImportSavedScanFile(const std::string& file, ReportData& report, CScanHost& host,
                                    std::string* pError,
                                    std::function<void(const std::string& path)> onReadError = {});
