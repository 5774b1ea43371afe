// SPDX-License-Identifier: MIT
// Reports of any folder and of saved scans in report windows, beside the Drives window: those
// the command line names at start-up, and those the File menu opens.
#pragma once

#include <cstdint>
#include <string>

struct ProgramRequest;

/// Keeps the command line's report options and paths for OpenStartupReports.
void SetStartupRequest(const ProgramRequest& request);

/// Once the frame stands: sets the report options the command line gave, as the Preferences
/// dialog would, then opens a report window for each path it named.
void OpenStartupReports();

/// A new report window of path: a directory is scanned (its lines name it natively, as
/// tarnwick-report does), any other file is read as a saved scan (the caption names the file).
/// Runs as the report job does, progress and the pump included, and ends the same way:
/// "Finished." or "Stopped.", and the File Report dialog when mask 1 is set. A file that is not
/// a saved scan is told in a message box, and its window closed.
void RunPathReport(const std::string& path);

/// A new report window of one folder of the saved scan in file, read again from the file: its
/// directory nDir (the nDir-th that the whole scan's report names, from 1, in the file's order)
/// and what lies below it, as the report of that folder from the scan itself, captioned
/// "Saved Scan : FILE : PATH". path is the folder's path as the report names it; a file that
/// no longer holds that folder there, or cannot be read, is told in a message box. Runs and
/// ends as RunPathReport does.
void RunSavedScanFolderReport(const std::string& file, std::uint32_t nDir, const std::string& path);
