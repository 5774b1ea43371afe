// tarnwick-report's saved scans: the report read from a saved scan (--import), and the walk
// written to one as it goes (--export).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/ReportData.h"
#include "engine/ScanHost.h"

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

/// The file a walk is saved to (--export). A regular file is written under a temporary name
/// beside it and put in its place only when the whole scan is written, so that a failure never
/// leaves a short file where a saved scan was expected; anything else (a pipe, a device,
/// standard output) is written as it goes.
class CScanExportFile {
public:
    CScanExportFile();
    ~CScanExportFile();
    CScanExportFile(const CScanExportFile&) = delete;
    CScanExportFile& operator=(const CScanExportFile&) = delete;

    /// Opens file ("-": the descriptor of out) for the walk of directory. False with a message
    /// on err when it cannot be.
    bool Open(const std::string& file, const std::string& directory, std::FILE* out,
              std::FILE* err);
    /// What the scanner is to tell.
    CScanListener* Listener();
    /// Ends the file. bComplete: the walk went through to its end; a walk cut short leaves no
    /// file. False with a message on err when anything could not be written.
    bool Finish(bool bComplete, std::FILE* err);

private:
    void Discard();

    std::string m_strFile;
    std::string m_strTemp;  // the name written under, for a regular file
    int m_fd = -1;
    bool m_bOwnFd = false;
    std::unique_ptr<CSavedScanWriter> m_pWriter;
    std::unique_ptr<CSavedScanExport> m_pExport;
};
