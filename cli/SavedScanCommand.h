// SPDX-License-Identifier: MIT
// tarnwick-report's saved scans: the report read from a saved scan (--import), and the walk
// written to one as it goes (--export).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/report/ReportData.h"
#include "engine/report/ScanHost.h"

/// Reads the saved scan in file ("-": standard input; gzip-compressed or not) into report,
/// with host's pump and progress as in a walk. onReadError is told each path the scan could not
/// read. Returns 0; 2 with a message on err
/// when the file cannot be read or is not a saved scan (the report is then incomplete and not
/// to be shown); 130 when the reading was stopped.
int ImportSavedScan(const std::string& file, ReportData& report, CScanHost& host, std::FILE* err,
                    const std::function<void(const std::string& path)>& onReadError);

class CScanListener;
class CSavedScanWriter;
class CSavedScanExport;
class CSafeOutput;

/// The file a walk is saved to (--export). A file is made unnamed beside its final name and
/// linked in only when the whole scan is written, so that neither a failure nor an interrupt
/// leaves a short file where a saved scan was expected; standard output ("-" or any name of it)
/// and a FIFO are written as the walk goes. A directory, a device, a socket or the walk's own
/// directory are refused. The saved scan never lists the file it is written to.
class CScanExportFile {
public:
    CScanExportFile();
    ~CScanExportFile();
    CScanExportFile(const CScanExportFile&) = delete;
    CScanExportFile& operator=(const CScanExportFile&) = delete;

    /// Opens file ("-": the descriptor of out) for the walk of directory. False with a message
    /// on err when it cannot be; nothing on disk is then changed.
    bool Open(const std::string& file, const std::string& directory, std::FILE* out,
              std::FILE* err);
    /// True when the scan goes to standard output, by "-" or by a name of it.
    bool IsStandardOutput() const;
    /// What the scanner is to tell.
    CScanListener* Listener();
    /// Ends the file. bComplete: the walk went through to its end; a walk cut short leaves no
    /// file. False with a message on err when anything could not be written.
    bool Finish(bool bComplete, std::FILE* err);

private:
    std::string m_strFile;
    std::unique_ptr<CSafeOutput> m_pOutput;
    std::unique_ptr<CSavedScanWriter> m_pWriter;
    std::unique_ptr<CSavedScanExport> m_pExport;
};
