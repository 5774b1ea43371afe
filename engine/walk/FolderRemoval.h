// SPDX-License-Identifier: MIT
// The removal of a report's folder (to the Trash, or for good) and the refresh of one: the
// folder is reached from the report's root as the scan saw it (platform/fs/SafeRemove), and
// the report then shows what is really there, its sub-tree replaced in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/report/ReportData.h"
#include "engine/report/ScanHost.h"

/// What a removal did, for the user.
struct RemovalOutcome {
    bool bRemoved = false;          // the folder is gone (deleted, or in the Trash)
    std::string strWhy;             // why nothing was removed, when nothing was
    std::vector<std::string> left;  // what a deletion left in place, each with its reason
    std::string strTrashDir;        // the Trash it went to, and its name in files/ there
    std::string strTrashName;
    /// Files of several names that the report counted in the removed folder: another of their
    /// names may lie elsewhere in the report, where only a walk (Refresh) counts them again.
    std::int64_t nLinkedFiles = 0;
};

/// The native path of directory nDir of list: its root's (through the drive table for a drive
/// path) and each name below it. False when nDir is none of the list's, or its drive is gone.
bool NativePathOfDir(const CReportList& list, CReportList::DirId nDir, std::string* pOut);

/// Why folder nDir of report may not be removed (the report's root, no folder of its list, a
/// saved scan's report, which keeps no identity); empty when it may, as far as the report
/// tells: the disk is checked at the removal.
std::string RemovalRefusal(const ReportData& report, CReportList::DirId nDir);

/// Removes folder nDir for good, after checking its way from the report's root; what could not
/// go stays and is named. The report then shows what is left: without the folder's lines and
/// with every figure above it smaller by it, or the folder walked again when part of it stays.
RemovalOutcome DeleteFolder(ReportData& report, CReportList::DirId nDir, CScanHost& host);

/// Moves folder nDir to the Trash of its file system, after the same check; the report then
/// shows it gone.
RemovalOutcome TrashFolder(ReportData& report, CReportList::DirId nDir, CScanHost& host);

/// Walks folder nDir again and puts its fresh sub-tree in the old one's place. Its totals.
ScanTotals RefreshFolder(ReportData& report, CReportList::DirId nDir, CScanHost& host);
