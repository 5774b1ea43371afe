// SPDX-License-Identifier: MIT
#include "engine/savedscan/SavedScanReport.h"

#include "engine/savedscan/SavedScanInput.h"

namespace {

// A file is read in far less time than a walk takes: the pump need not run for every entry to
// keep the windows answering.
constexpr unsigned kEntriesPerPump = 256;

}  // namespace

CSavedScanReport::CSavedScanReport(ReportData& report, CScanHost& host,
                                   std::function<void(const std::string&)> pfnReadError)
    : m_host(host, std::move(pfnReadError)),
      m_pToken(report.m_pScanToken),
      m_builder(report, m_host, '/') {}

bool CSavedScanReport::Header(const SavedScanHeader& header) {
    m_bMarksRepeats = header.progname == "gdu";
    return true;
}

bool CSavedScanReport::Pump() {
    if (++m_nSincePump < kEntriesPerPump) {
        return !m_pToken->bStopped;
    }
    m_nSincePump = 0;
    return m_host.PumpMessages() && !m_pToken->bStopped;
}

bool CSavedScanReport::Directory(const SavedEntry& dir) {
    if (!Pump()) {
        return false;
    }
    // The walk never enters a directory it leaves out, nor anything below one.
    if (m_nSkipped > 0 || (m_nDepth > 0 && !dir.excluded.empty())) {
        ++m_nSkipped;
        return true;
    }
    if (m_nDepth++ == 0) {
        std::string path = dir.name;
        if (path.empty() || path.back() != '/') {
            path += '/';
        }
        m_builder.EnterRoot(path);
    } else {
        m_builder.EnterDirectory(dir.name);
    }
    if (dir.bReadError) {
        m_builder.DirectoryFailed(0, false);
    }
    return true;
}

bool CSavedScanReport::File(const SavedEntry& file) {
    if (!Pump()) {
        return false;
    }
    if (m_nSkipped > 0 || !file.excluded.empty()) {
        return true;
    }
    if (file.bReadError) {
        m_builder.EntryFailed(file.name, false, 0);
        return true;
    }
    if (m_bMarksRepeats && file.bHardLink) {
        return true;
    }
    // A file with several names counts once, where the scan met it first.
    const bool bLinked = file.nlink > 1 || file.bHardLink;
    const ReportData::FileId id{file.dev, file.ino};
    m_builder.File(file.name, file.asize, file.dsize, bLinked && file.ino != 0 ? &id : nullptr);
    return true;
}

bool CSavedScanReport::EndDirectory() {
    if (m_nSkipped > 0) {
        --m_nSkipped;
        return true;
    }
    if (!Pump()) {
        return false;
    }
    --m_nDepth;
    m_totals = m_builder.LeaveDirectory();
    return true;
}

SavedScanResult ImportSavedScanFile(const std::string& file, ReportData& report, CScanHost& host,
                                    std::string* pError,
                                    std::function<void(const std::string& path)> onReadError) {
    CSavedScanInput in;
    if (!in.Open(file)) {
        *pError = in.Error();
        return SavedScanResult::Failed;
    }
    CSavedScanReport builder(report, host, std::move(onReadError));
    return ReadSavedScan(in, builder, pError);
}
