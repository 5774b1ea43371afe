// Reports of any folder and of saved scans in report windows, beside the Drives window: those
// the command line names at start-up, and those the File menu opens.
#pragma once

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
