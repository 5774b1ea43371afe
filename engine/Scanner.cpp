#include "engine/Scanner.h"

#include <cerrno>
#include <charconv>
#include <memory>
#include <vector>

#include "engine/MaskCounter.h"
#include "engine/ReportLine.h"
#include "engine/ScanListener.h"
#include "engine/TextRoutines.h"
#include "platform/fs/DirSearch.h"
#include "platform/fs/DriveTable.h"

namespace {

// Read-only, hidden, system, sub-directory and archive: everything but the volume label.
constexpr unsigned kAttribMask = 0x37;

// One directory being walked: its search and its working values.
struct Level {
    std::unique_ptr<fs::CDirSearch> pSearch;
    ByteTotal ownBytes = 0;
    ByteTotal subBytes = 0;
    std::int64_t ownFiles = 0;
    std::int64_t subFiles = 0;
    std::size_t nParentPathLen = 0;
    CReportList::DirId nDir = CDirPaths::kNone;  // its record in the report's list
    bool bHaveEntry = false;
};

// The state of one scan. The levels form an explicit stack rather than the call stack, so a
// tree of any depth cannot overflow the thread's stack.
class CScan {
public:
    CScan(ReportData& report, CScanHost& host, char cSeparator, CScanListener* pListener)
        : m_report(report),
          m_host(host),
          m_pToken(report.m_pScanToken),
          m_cSeparator(cSeparator),
          m_pListener(pListener),
          // Mount points are listed for a listener only: the report never sees them.
          m_nMask(pListener ? kAttribMask | fs::A_MOUNT : kAttribMask),
          m_maskCounter(report) {
        m_walk.SetPoll(&CScan::Poll, this);
    }

    ScanTotals Run(const std::string& path, const std::string& nativeRoot, bool bResolved) {
        m_path = path;
        fs::DirRef root{};
        if (bResolved) {
            root = m_walk.Root(nativeRoot);
        }
        if (m_pListener) {
            m_pListener->EnterDirectory(nullptr);
        }
        if (!Enter(root, bResolved ? 0 : ENOENT)) {
            return ScanTotals{};
        }
        KeepDirectory(CDirPaths::kNone, 0);
        ScanTotals result;
        while (!m_levels.empty()) {
            Level& level = m_levels.back();
            if (level.bHaveEntry) {
                // The report may have gone inside the pump: from then on touch nothing of it.
                if (!m_host.PumpMessages() || m_pToken->bStopped) {
                    return ScanTotals{};
                }
                m_walk.Polled();
                if (m_entry.nErr != 0) {
                    // Not measured, or a directory that holds itself: told, and counts nothing.
                    const std::size_t nLen = m_path.size();
                    m_path += EntryName();
                    if (m_entry.attrib & fs::A_SUBDIR) {
                        m_path += m_cSeparator;
                    }
                    m_host.ReadFailed(m_path.c_str(), m_entry.nErr);
                    m_path.resize(nLen);
                    if (m_pListener) {
                        m_pListener->EntryFound(m_entry);
                    }
                } else if (m_entry.attrib & fs::A_MOUNT) {
                    m_pListener->MountPointFound(m_entry);
                } else if (m_entry.attrib & fs::A_SUBDIR) {
                    const std::string_view name = EntryName();
                    if (name != "." && name != "..") {
                        const std::size_t nLen = m_path.size();
                        m_path += name;
                        m_path += m_cSeparator;
                        if (m_pListener) {
                            m_pListener->EnterDirectory(&m_entry);
                        }
                        const CReportList::DirId nParent = level.nDir;
                        if (!Enter(m_entry.sub, 0)) {
                            return ScanTotals{};
                        }
                        m_levels.back().nParentPathLen = nLen;
                        KeepDirectory(nParent, nLen);
                        continue;
                    }
                } else {
                    if (m_pListener) {
                        m_pListener->EntryFound(m_entry);
                    }
                    CountFile(level);
                }
                level.bHaveEntry = level.pSearch->FindNext(&m_entry);
                continue;
            }
            EmitDirectoryLines(m_report, level.nDir, m_path, level.ownBytes, level.ownFiles,
                               level.subBytes, level.subFiles);
            if (m_pListener) {
                m_pListener->LeaveDirectory();
            }
            result = ScanTotals{level.subBytes, level.subFiles};
            m_path.resize(level.nParentPathLen);
            level.pSearch->Close();
            m_spareSearches.push_back(std::move(level.pSearch));
            m_levels.pop_back();
            if (!m_levels.empty()) {
                Level& parent = m_levels.back();
                parent.subBytes += result.dwBytes;
                parent.subFiles += result.nFiles;
                parent.bHaveEntry = parent.pSearch->FindNext(&m_entry);
            }
        }
        return result;
    }

private:
    // The walk's poll while it waits for or reads a listing: the same as the one before each
    // entry, so that a huge directory keeps the program responsive and can be stopped.
    static bool Poll(void* pCtx) {
        auto* self = static_cast<CScan*>(pCtx);
        if (!self->m_bStopped && (!self->m_host.PumpMessages() || self->m_pToken->bStopped)) {
            self->m_bStopped = true;
        }
        return !self->m_bStopped;
    }

    // The name of the entry in m_entry, which the innermost level's search delivered.
    std::string_view EntryName() const {
        return m_pListener ? std::string_view(m_entry.name) : m_levels.back().pSearch->Name();
    }

    // Shows progress and starts the directory's search; its first entry lands in m_entry.
    // False when the scan was stopped meanwhile: the report is not to be touched any more.
    bool Enter(fs::DirRef dir, int nErrUnresolved) {
        m_host.SetLeftText(m_path.c_str());
        // Made for every directory, whether shown or not: without the formatting machinery.
        static constexpr std::string_view kFileCount = "File Count : ";
        char middle[48];
        kFileCount.copy(middle, kFileCount.size());
        char* const pEnd = std::to_chars(middle + kFileCount.size(), middle + sizeof middle - 1,
                                         m_report.m_nFileCount)
                               .ptr;
        *pEnd = '\0';
        m_host.SetMiddleText(middle);

        Level level;
        // A walk enters as many directories as it leaves: one search per level is made.
        if (m_spareSearches.empty()) {
            level.pSearch = std::make_unique<fs::CDirSearch>(m_walk);
            // A listener is given every entry whole; the report itself needs the names of
            // directories and of failures only (and of files, for masks).
            if (!m_pListener) {
                level.pSearch->SetNamesOnDemand();
            }
        } else {
            level.pSearch = std::move(m_spareSearches.back());
            m_spareSearches.pop_back();
        }
        int nErr = nErrUnresolved;
        if (nErr == 0) {
            level.bHaveEntry = level.pSearch->FindFirst(dir, m_nMask, &m_entry, &nErr);
        }
        if (m_bStopped) {
            return false;
        }
        if (!level.bHaveEntry && nErr != 0) {
            m_host.ReadFailed(m_path.c_str(), nErr);
            if (m_pListener) {
                m_pListener->DirectoryReadFailed(nErr);
            }
        } else if (level.bHaveEntry && level.pSearch->ReadError() != 0) {
            m_host.ReadFailed(m_path.c_str(), level.pSearch->ReadError());  // read in part only
            if (m_pListener) {
                m_pListener->DirectoryReadFailed(level.pSearch->ReadError());
            }
        }
        m_levels.push_back(std::move(level));
        return true;
    }

    // The directory just entered gets its record in the report's list now, so that those
    // below it can name it as their parent: its own name, the end of the path from nNameAt
    // (under no parent, the whole path).
    void KeepDirectory(CReportList::DirId nParent, std::size_t nNameAt) {
        if (CReportList* pList = m_report.m_pList) {
            const std::string_view name = std::string_view(m_path).substr(nNameAt);
            m_levels.back().nDir = nParent == CDirPaths::kNone ? pList->AddDirectory(name)
                                                               : pList->AddDirectory(nParent, name);
        }
    }

    void CountFile(Level& level) {
        // A file with several names counts once, where the walk meets it first.
        if (m_entry.nlink > 1 && !m_report.m_seenLinks.insert({m_entry.dev, m_entry.ino}).second) {
            return;
        }
        const std::uint64_t size = m_entry.size;
        ++level.ownFiles;
        ++level.subFiles;
        ++m_report.m_nFileCount;
        level.ownBytes += size;
        level.subBytes += size;
        if (m_maskCounter.AnyMask()) {
            m_maskCounter.Count(EntryName(), size, m_report);
        }
    }

    ReportData& m_report;
    CScanHost& m_host;
    const std::shared_ptr<ScanToken> m_pToken;
    const char m_cSeparator;
    CScanListener* const m_pListener;
    const unsigned m_nMask;
    CMaskCounter m_maskCounter;
    // The walk before the levels: every search of the walk must be gone before the walk.
    fs::CSearchWalk m_walk;
    std::vector<Level> m_levels;
    std::vector<std::unique_ptr<fs::CDirSearch>> m_spareSearches;
    fs::FindData m_entry;
    std::string m_path;
    bool m_bStopped = false;
};

}  // namespace

ScanTotals ScanDirectory(const std::string& path, ReportData& report, CScanHost& host,
                         CScanListener* pListener) {
    std::string named = path;
    std::string native;
    bool bResolved;
    char cSeparator;
    // "X:\..." is a drive path, mapped through the drive table; any other path is native, as
    // the command line gives it ("/data", "photos"), and its sub-directories are named with "/".
    const bool bDrivePath =
        path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!bDrivePath) {
        cSeparator = '/';
        // An empty path names no directory; "/" would be the whole machine.
        bResolved = !named.empty();
        if (bResolved && named.back() != '/') {
            named += '/';
        }
        native = named;
    } else {
        cSeparator = '\\';
        if (named.empty() || named.back() != '\\') {
            named += '\\';
        }
        // A letter without a drive reads as a drive that is not there.
        bResolved = fs::NativePathOfDrivePath(named, &native);
    }
    CScan scan(report, host, cSeparator, pListener);
    return scan.Run(named, native, bResolved);
}

void EmitDirectoryLines(ReportData& report, const std::string& path, ByteTotal ownBytes,
                        std::int64_t ownFiles, ByteTotal subBytes, std::int64_t subFiles) {
    const CReportList::DirId nDir =
        report.m_pList != nullptr ? report.m_pList->AddDirectory(path) : CDirPaths::kNone;
    EmitDirectoryLines(report, nDir, path, ownBytes, ownFiles, subBytes, subFiles);
}

void EmitDirectoryLines(ReportData& report, CReportList::DirId nDir, const std::string& path,
                        ByteTotal ownBytes, std::int64_t ownFiles, ByteTotal subBytes,
                        std::int64_t subFiles) {
    report.m_strName = path;
    CReportList* pList = report.m_pList;
    if (pList != nullptr && nDir != CDirPaths::kNone) {
        // The directory is kept once for both lines; each line is a record, its text made when
        // asked.
        if (ownBytes == subBytes) {
            pList->AddLine(nDir, LineKind::Single, subBytes, ownFiles);
        } else {
            const bool bOwnCount = TraitsOf(pList->m_nSortMode).subTreeCount == SubTreeCount::Own;
            pList->AddLine(nDir, LineKind::SubTree, subBytes, bOwnCount ? ownFiles : subFiles);
            pList->AddLine(nDir, LineKind::Own, ownBytes, ownFiles);
        }
    }
    report.m_lTotalFiles = report.m_nFileCount;
}
