/*
 * Turns the stream of saved entries into report lines, keeping one Level per open directory on a
 * stack. Directory pushes a level and extends m_path, File adds to the top level, and EndDirectory
 * pops it, emits its lines and adds its subtree sums to the parent. The calls must therefore nest,
 * with File and EndDirectory coming only while a directory is open.
 */
#include "engine/SavedScanReport.h"

#include <cinttypes>
#include <cstdio>

#include "engine/SavedScanInput.h"
#include "engine/Scanner.h"
#include "engine/TextRoutines.h"

namespace {

// A file is read in far less time than a walk takes: the pump need not run for every entry to
// keep the windows answering.
constexpr unsigned kEntriesPerPump = 256;

}  // namespace

CSavedScanReport::CSavedScanReport(ReportData& report, CScanHost& host,
                                   std::function<void(const std::string&)> pfnReadError)
    : m_report(report),
      m_host(host),
      m_pToken(report.m_pScanToken),
      m_pfnReadError(std::move(pfnReadError)),
      m_maskCounter(report) {}

bool CSavedScanReport::Header(const SavedScanHeader& header) {
    m_bMarksRepeats = header.progname == "gdu";
    return true;
}

// Messages are handled on every 256th call, while the stop flag is looked at on each one. The
// host's pump runs before the flag is read because the report may go away inside it; m_pToken is
// shared, so it can still be asked then.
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
    Level level;
    level.nParentPathLen = m_path.size();
    if (m_levels.empty()) {
        m_path = dir.name;
        if (m_path.back() != '/') {
            m_path += '/';
        }
    } else {
        // The walk never enters a directory it leaves out, nor anything below one.
        level.bSkipped = m_levels.back().bSkipped || !dir.excluded.empty();
        if (!level.bSkipped) {
            m_path += dir.name;
            m_path += '/';
        }
    }
    if (!level.bSkipped && m_report.m_pList != nullptr) {
        // Kept now, so that those below can name it as their parent.
        CReportList& list = *m_report.m_pList;
        // The root is recorded by its whole path, a sub-directory by its last part: below "/a/",
        // "b" makes m_path "/a/b/" and passes "b/".
        level.nDir = m_levels.empty()
                         ? list.AddDirectory(m_path)
                         : list.AddDirectory(m_levels.back().nDir,
                                             std::string_view(m_path).substr(level.nParentPathLen));
    }
    // A skipped directory is pushed too, so that its EndDirectory pops the right level.
    m_levels.push_back(level);
    if (level.bSkipped) {
        return true;
    }
    m_host.SetLeftText(m_path.c_str());
    char middle[48];
    std::snprintf(middle, sizeof middle, "File Count : %" PRId64, m_report.m_nFileCount);
    m_host.SetMiddleText(middle);
    if (dir.bReadError && m_pfnReadError) {
        m_pfnReadError(m_path);
    }
    return true;
}

bool CSavedScanReport::File(const SavedEntry& file) {
    if (!Pump()) {
        return false;
    }
    Level& level = m_levels.back();
    if (level.bSkipped || !file.excluded.empty()) {
        return true;
    }
    if (file.bReadError) {
        if (m_pfnReadError) {
            m_pfnReadError(m_path + file.name);
        }
        return true;
    }
    CountFile(level, file);
    return true;
}

void CSavedScanReport::CountFile(Level& level, const SavedEntry& file) {
    if (m_bMarksRepeats && file.bHardLink) {
        return;
    }
    // A file with several names counts once, where the scan met it first.
    const bool bLinked = file.nlink > 1 || file.bHardLink;
    // Of two entries with dev 5, ino 9 and 100 bytes, the first adds 100 and the second fails to
    // insert. With inode 0 there is nothing to match, so such an entry counts.
    if (bLinked && file.ino != 0 && !m_report.m_seenLinks.insert({file.dev, file.ino}).second) {
        return;
    }
    const std::uint64_t size = file.asize;
    ++level.ownFiles;
    ++level.subFiles;
    ++m_report.m_nFileCount;
    level.ownBytes += size;
    level.subBytes += size;
    m_maskCounter.Count(file.name, size, m_report);
}

bool CSavedScanReport::EndDirectory() {
    const Level level = m_levels.back();
    m_levels.pop_back();
    if (level.bSkipped) {
        return true;
    }
    if (!Pump()) {
        return false;
    }
    // m_path must still name this directory here; it is cut back only afterwards.
    EmitDirectoryLines(m_report, level.nDir, m_path, level.ownBytes, level.ownFiles, level.subBytes,
                       level.subFiles);
    m_path.resize(level.nParentPathLen);
    // Overwritten at each close; the root closes last, so its sums remain.
    m_totals = ScanTotals{level.subBytes, level.subFiles};
    if (!m_levels.empty()) {
        Level& parent = m_levels.back();
        // Only subtree sums rise: a directory with 10 bytes of its own and a child totalling 5
        // emits 10 and 15.
        parent.subBytes += level.subBytes;
        parent.subFiles += level.subFiles;
    }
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
