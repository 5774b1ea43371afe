// SPDX-License-Identifier: MIT
// The scan state of one report: its list, the per-mask byte totals, the report's own copies of
// the masks, the file counts. The report window carries it; so does the command-line report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/report/ByteTotal.h"
#include "engine/report/LargestFiles.h"
#include "engine/report/ReportList.h"
#include "engine/report/ReportOptions.h"

/// Told to a running scan when its report goes away, so the scan stops without touching it.
struct ScanToken {
    bool bStopped = false;
};

/// Byte and file totals of one directory's sub-tree.
struct ScanTotals {
    ByteTotal dwBytes = 0;
    std::int64_t nFiles = 0;
};

struct ReportData {
    /// A report without masks; totals start at 0.
    ReportData() = default;
    /// A report of the caller's masks (slots 1 to 5 as in CReportOptions::szMask), copied now:
    /// later changes of masks leave the report alone. Totals start at 0.
    explicit ReportData(const std::string (&masks)[MASK_COUNT + 1]);
    /// Stops a scan that still runs into this report.
    ~ReportData();
    ReportData(const ReportData&) = delete;
    ReportData& operator=(const ReportData&) = delete;

    CReportList* m_pList = nullptr;
    ByteTotal m_dwMaskBytes[MASK_COUNT + 1] = {};  // slots 1 to 5
    /// The same in the size the lines do not show (bytes on disk, or apparent once on disk).
    ByteTotal m_dwMaskOther[MASK_COUNT + 1] = {};
    std::string m_szMask[MASK_COUNT + 1];  // slots 1 to 5
    std::int64_t m_lTotalFiles = 0;
    std::string m_strName;
    std::int64_t m_nFileCount = 0;
    /// The lines, masks and totals count each file's bytes on disk (its blocks) instead of its
    /// apparent size. Set before the report's source starts.
    bool m_bOnDisk = false;
    /// Shell patterns of names the report's walks leave out (neither entered nor counted), as
    /// ScanDirectory's pExcludes; a walk given no patterns of its own takes these.
    std::vector<std::string> m_excludes;

    /// Files with several hard links met so far, by device and inode: counted once per report,
    /// in the directory of the report's list given with each (none without a list).
    struct FileId {
        std::uint64_t dev, ino;
        bool operator==(const FileId&) const = default;
    };
    struct FileIdHash {
        std::size_t operator()(const FileId& f) const noexcept {
            return static_cast<std::size_t>(f.ino * 0x9E3779B97F4A7C15ull ^ f.dev);
        }
    };
    std::unordered_map<FileId, CReportList::DirId, FileIdHash> m_seenLinks;
    /// The largest files counted, in directories of the report's list.
    CLargestFiles m_largest;

    std::shared_ptr<ScanToken> m_pScanToken = std::make_shared<ScanToken>();
};
