// SPDX-License-Identifier: MIT
#include "cli/SavedScanCommand.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "cli/ReportCommand.h"
#include "engine/savedscan/SavedScanExport.h"
#include "engine/savedscan/SavedScanInput.h"
#include "engine/savedscan/SavedScanReader.h"
#include "engine/savedscan/SavedScanReport.h"
#include "engine/savedscan/SavedScanWriter.h"
#include "platform/base/SafeOutput.h"

// Connects the report command to saved scans: one function builds a report from a saved file, and
// CScanExportFile writes a running walk to one. For an export, Open must succeed before the walk,
// Listener is handed to the scanner, and Finish then either commits the output or discards it.
// Failures are named on err and returned as a status or false, so the caller need only stop.
int ImportSavedScan(const std::string& file, ReportData& report, CScanHost& host, std::FILE* err,
                    const std::function<void(const std::string& path)>& onReadError) {
    const std::string shown = file == "-" ? std::string("standard input") : file;
    CSavedScanInput in;
    if (!in.Open(file)) {
        WriteEscapedLine(err, "tarnwick-report: cannot read " + shown + ": " + in.Error());
        return 2;
    }
    CSavedScanReport builder(report, host, onReadError);
    std::string error;
    switch (ReadSavedScan(in, builder, &error)) {
        case SavedScanResult::Ok:
            return 0;
        case SavedScanResult::Stopped:
            return 130;
        case SavedScanResult::Failed:
            break;
    }
    WriteEscapedLine(
        err, "tarnwick-report: " + shown + " is not a saved scan that can be read: " + error);
    return 2;
}

CScanExportFile::CScanExportFile() = default;

// Defined here, where the output, writer and export classes are complete, as the destructors of
// the unique_ptrs need.
CScanExportFile::~CScanExportFile() = default;

bool CScanExportFile::Open(const std::string& file, const std::string& directory, std::FILE* out,
                           std::FILE* err) {
    m_strFile = file;
    SavedEntry root;
    // Comes before any output is opened, so a root that cannot be read leaves no file behind.
    if (!CSavedScanExport::RootEntry(directory, &root)) {
        WriteEscapedLine(err,
                         "tarnwick-report: cannot read " + directory + ": " + std::strerror(errno));
        return false;
    }
    // The scan goes to the descriptor directly when the target is standard output, so anything
    // still in out's buffer must be written first to keep its place.
    std::fflush(out);
    CSafeOutput::Options options;
    options.nStdoutFd = fileno(out);
    options.inputs.push_back(
        FileIdentity{static_cast<dev_t>(root.dev), static_cast<ino_t>(root.ino)});
    m_pOutput = std::make_unique<CSafeOutput>();
    std::string why;
    if (!m_pOutput->Open(file, options, &why)) {
        WriteEscapedLine(err, "tarnwick-report: cannot write " + file + ": " + why);
        return false;
    }
    // Built in the order of dependence: the writer uses the output's descriptor, and the export
    // uses the writer.
    m_pWriter = std::make_unique<CSavedScanWriter>(m_pOutput->Fd());
    m_pWriter->Begin("tarnwick", TARNWICK_VERSION, static_cast<std::uint64_t>(time(nullptr)));
    m_pExport = std::make_unique<CSavedScanExport>(*m_pWriter, std::move(root));
    // Written inside the tree it scans, the file (and the one it replaces) is no part of it.
    for (const FileIdentity& id : {m_pOutput->WrittenId(), m_pOutput->ReplacedId()}) {
        // An inode number of 0 stands for no file, for instance when nothing is replaced.
        if (id.ino != 0) {
            m_pExport->LeaveOut(id.dev, id.ino);
        }
    }
    return true;
}

bool CScanExportFile::IsStandardOutput() const {
    // Can be asked without a successful Open: with no output it answers false, which RunReport
    // relies on when there is no --export.
    return m_pOutput != nullptr && m_pOutput->Kind() == CSafeOutput::Target::StandardOutput;
}

CScanListener* CScanExportFile::Listener() {
    // Null until Open has succeeded. The object stays owned here, so this must outlive the walk.
    return m_pExport.get();
}

bool CScanExportFile::Finish(bool bComplete, std::FILE* err) {
    const std::string shown = IsStandardOutput() ? std::string("standard output") : m_strFile;
    // A walk cut short is thrown away, and that counts as success: the caller reports the
    // interrupt itself, and a second message would mislead.
    if (!bComplete) {
        m_pOutput->Discard();
        return true;
    }
    std::string why;
    // The end of the document must be written before Commit. If End fails, the output is discarded
    // and the writer's reason is shown; otherwise the result is Commit's own.
    bool bOk = m_pWriter->End();
    if (!bOk) {
        why = m_pWriter->Error();
        m_pOutput->Discard();
    } else {
        bOk = m_pOutput->Commit(&why);
    }
    if (!bOk) {
        WriteEscapedLine(err, "tarnwick-report: cannot write " + shown + ": " + why);
    }
    return bOk;
}
