// SPDX-License-Identifier: MIT
// The directory scanner: walks a tree depth first from its root and tells a report builder
// every directory, file and failure it meets, which makes the report's lines and totals.
#pragma once

#include <string>
#include <vector>

#include "engine/report/ReportBuilder.h"
#include "engine/report/ReportData.h"
#include "engine/report/ScanHost.h"

class CScanListener;

/// Walks the directory at path (ending in its separator: "C:\" for a drive, resolved through
/// the drive table; "/data/" for a native path, whose sub-directories are then named with "/")
/// into report, telling host its progress. Returns the sub-tree's totals. Every directory is
/// emitted after everything below it; one whose search cannot start gets its zero line and is
/// told to the host's ReadFailed when the reason is known. A scan ends early when the host's
/// PumpMessages says stop or the report goes away (its token is stopped): no further line,
/// nothing of the report touched; the lines already added stay and the totals returned are then
/// 0. pListener (when given) is told every directory and entry as the walk meets it. An entry
/// whose name one of pExcludes' shell patterns (fnmatch) matches (a pattern with "/": its native
/// path, or a tail of it after a "/", as du matches) is neither entered nor counted, and told to
/// pListener as excluded; the root is never left out. Without pExcludes the report's own
/// patterns (report.m_excludes) are taken.
ScanTotals ScanDirectory(const std::string& path, ReportData& report, CScanHost& host,
                         CScanListener* pListener = nullptr,
                         const std::vector<std::string>* pExcludes = nullptr);

/// Walks directory nDir of report's list again from nativePath (where it is on disk) and puts
/// its fresh sub-tree in the old one's place: its ancestors' figures and the list's order
/// follow, nothing else is walked; the report's own patterns (m_excludes) are left out again.
/// Returns the fresh sub-tree's totals (0 when stopped).
ScanTotals RescanDirectory(CReportList::DirId nDir, const std::string& nativePath,
                           ReportData& report, CScanHost& host);
