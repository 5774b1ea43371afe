// SPDX-License-Identifier: MIT
// What the window program tells when it runs with no window (--print-to, --map-to): on standard
// error, as tarnwick-report tells it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/report/ReadFailure.h"
#include "engine/report/ReportData.h"
#include "engine/report/ScanHost.h"

/// Writes "tarnwick: " and text on standard error, each control byte of a name as \xHH, as
/// tarnwick-report writes it: a name from a disk or a saved scan cannot drive the terminal.
void TellOnStandardError(std::string_view text);

/// A scan's host with no window: each read failure is told on standard error and kept, so that
/// a printout can list them after its lines.
class CStderrHost : public CScanHost {
public:
    void ReadFailed(const char* path, int err) override;
    /// Tells path and the reason it could not be read, and keeps them.
    void Unread(const std::string& path, const char* pszReason);
    std::vector<ReadFailure> m_unread;
};

/// Fills report from path: a directory (bDirectory) walked, any other file read as a saved
/// scan, what cannot be read told through host. False, told, when the saved scan cannot be
/// read at all.
bool ReadReportOf(const std::string& path, bool bDirectory, ReportData& report, CStderrHost& host);
