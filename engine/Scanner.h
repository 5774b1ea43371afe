// The directory scanner: walks a tree depth first from its root and turns every directory into
// its report lines, counting bytes and files per directory, per sub-tree and per mask.
#pragma once

#include <string>

#include "engine/ReportData.h"
#include "engine/ScanHost.h"

class CScanListener;

/// Walks the directory at path (ending in its separator: "C:\" for a drive, resolved through
/// the drive table; "/data/" for a native path, whose sub-directories are then named with "/")
/// into report, telling host its progress. Returns the sub-tree's totals. Every directory is
/// emitted after everything below it; one whose search cannot start gets its zero line and is
/// told to the host's ReadFailed when the reason is known. A scan ends early when the host's
/// PumpMessages says stop or the report goes away (its token is stopped): no further line,
/// nothing of the report touched; the lines already added stay and the totals returned are then
/// 0. pListener (when given) is told every directory and entry as the walk meets it.
ScanTotals ScanDirectory(const std::string& path, ReportData& report, CScanHost& host,
                         CScanListener* pListener = nullptr);

/// Formats one directory's line or lines in the report's layout and adds them to its list, then
/// sets m_lTotalFiles from m_nFileCount. m_strName becomes the directory's path.
void EmitDirectoryLines(ReportData& report, const std::string& path, ByteTotal ownBytes,
                        std::int64_t ownFiles, ByteTotal subBytes, std::int64_t subFiles);
/// The same for a directory the list keeps already (nDir, whose path is path).
void EmitDirectoryLines(ReportData& report, CReportList::DirId nDir, const std::string& path,
                        ByteTotal ownBytes, std::int64_t ownFiles, ByteTotal subBytes,
                        std::int64_t subFiles);
