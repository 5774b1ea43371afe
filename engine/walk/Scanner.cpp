// SPDX-License-Identifier: MIT
#include "engine/walk/Scanner.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "engine/report/ReportBuilder.h"
#include "engine/walk/ScanListener.h"
#include "platform/fs/DirSearch.h"
#include "platform/fs/DriveTable.h"

namespace {

// Read-only, hidden, system, sub-directory and archive: everything but the volume label.
constexpr unsigned kAttribMask = 0x37;

// One directory being walked: its search; its figures are the builder's.
struct Level {
    std::unique_ptr<fs::CDirSearch> pSearch;
    bool bHaveEntry = false;
};

// The state of one scan: the source of a report builder's events. The levels form an explicit
// stack rather than the call stack, so a tree of any depth cannot overflow the thread's stack.
class CScan {
public:
    CScan(ReportData& report, CScanHost& host, char cSeparator, CScanListener* pListener,
          const std::vector<std::string>* pExcludes, CReportList::DirId nReplace = CDirPaths::kNone)
        : m_host(host),
          m_pToken(report.m_pScanToken),
          m_pListener(pListener),
          // Mount points are listed for a listener only: the report never sees them.
          m_nMask(pListener ? kAttribMask | fs::A_MOUNT : kAttribMask),
          m_builder(nReplace == CDirPaths::kNone
                        ? CReportBuilder(report, host, cSeparator)
                        : CReportBuilder(report, host, cSeparator, nReplace)) {
        m_walk.SetPoll(&CScan::Poll, this);
        if (pExcludes != nullptr) {
            for (const std::string& pattern : *pExcludes) {
                (pattern.find('/') == std::string::npos ? m_excludes : m_pathExcludes)
                    .push_back(pattern);
            }
        }
    }

    /// bCommit: the builder is one of a fresh sub-tree, put in place once its walk is done.
    ScanTotals Run(const std::string& path, const std::string& nativeRoot, bool bResolved,
                   bool bCommit = false) {
        fs::DirRef root{};
        if (bResolved) {
            root = m_walk.Root(nativeRoot);
        }
        if (m_pListener) {
            m_pListener->EnterDirectory(nullptr);
        }
        m_builder.EnterRoot(path);
        if (!m_pathExcludes.empty()) {
            m_path = nativeRoot;
        }
        // What a removal checks its way against; the walk has the root open by now.
        struct stat st {};
        if (bResolved && stat(nativeRoot.c_str(), &st) == 0) {
            m_builder.KeepIdentity(st.st_dev, st.st_ino);
        }
        if (!Enter(root, bResolved ? 0 : ENOENT)) {
            return ScanTotals{};
        }
        ScanTotals result;
        while (!m_levels.empty()) {
            Level& level = m_levels.back();
            if (level.bHaveEntry) {
                // The report may have gone inside the pump: from then on touch nothing of it.
                if (!m_host.PumpMessages() || m_pToken->bStopped) {
                    return ScanTotals{};
                }
                m_walk.Polled();
                if ((!m_excludes.empty() || !m_pathExcludes.empty()) && IsExcluded(EntryName())) {
                    if (m_pListener) {
                        m_pListener->ExcludedFound(m_entry);
                    }
                } else if (m_entry.nErr != 0) {
                    // Not measured, or a directory that holds itself: told, and counts nothing.
                    m_builder.EntryFailed(EntryName(), (m_entry.attrib & fs::A_SUBDIR) != 0,
                                          m_entry.nErr);
                    if (m_pListener) {
                        m_pListener->EntryFound(m_entry);
                    }
                } else if (m_entry.attrib & fs::A_MOUNT) {
                    m_pListener->MountPointFound(m_entry);
                } else if (m_entry.attrib & fs::A_SUBDIR) {
                    const std::string_view name = EntryName();
                    if (name != "." && name != "..") {
                        if (m_pListener) {
                            m_pListener->EnterDirectory(&m_entry);
                        }
                        m_builder.EnterDirectory(name);
                        m_builder.KeepIdentity(m_entry.dev, m_entry.ino);
                        if (!m_pathExcludes.empty()) {
                            m_pathEnds.push_back(m_path.size());
                            m_path.append(name).push_back('/');
                        }
                        if (!Enter(m_entry.sub, 0)) {
                            return ScanTotals{};
                        }
                        continue;
                    }
                } else {
                    if (m_pListener) {
                        m_pListener->EntryFound(m_entry);
                    }
                    // A file with several names counts once, where the walk meets it first.
                    const ReportData::FileId id{m_entry.dev, m_entry.ino};
                    m_builder.File(m_builder.NeedsFileName(m_entry.size, m_entry.diskSize)
                                       ? EntryName()
                                       : std::string_view(),
                                   m_entry.size, m_entry.diskSize,
                                   m_entry.nlink > 1 ? &id : nullptr);
                }
                level.bHaveEntry = level.pSearch->FindNext(&m_entry);
                continue;
            }
            result = m_builder.LeaveDirectory();
            if (!m_pathEnds.empty()) {
                m_path.resize(m_pathEnds.back());
                m_pathEnds.pop_back();
            }
            if (m_pListener) {
                m_pListener->LeaveDirectory();
            }
            level.pSearch->Close();
            m_spareSearches.push_back(std::move(level.pSearch));
            m_levels.pop_back();
            if (m_levels.empty() && bCommit) {
                m_builder.Commit();
            }
            if (!m_levels.empty()) {
                Level& parent = m_levels.back();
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

    // Whether an exclusion pattern matches the entry called name, as du and ncdu match their
    // --exclude: a pattern without "/" the name, one with "/" the entry's path or any tail of
    // it that begins after a "/" (so "Maildir/cur" and "*/cache" leave those folders out).
    bool IsExcluded(std::string_view name) {
        m_scratch.assign(name);
        for (const std::string& pattern : m_excludes) {
            if (fnmatch(pattern.c_str(), m_scratch.c_str(), 0) == 0) {
                return true;
            }
        }
        if (m_pathExcludes.empty()) {
            return false;
        }
        m_scratch.assign(m_path).append(name);
        for (const std::string& pattern : m_pathExcludes) {
            for (std::size_t at = 0; at < m_scratch.size(); ++at) {
                if ((at == 0 || m_scratch[at - 1] == '/') &&
                    fnmatch(pattern.c_str(), m_scratch.c_str() + at, 0) == 0) {
                    return true;
                }
            }
        }
        return false;
    }

    // The name of the entry in m_entry, which the innermost level's search delivered.
    std::string_view EntryName() const {
        return m_pListener ? std::string_view(m_entry.name) : m_levels.back().pSearch->Name();
    }

    // Starts the search of the directory the builder entered last; its first entry lands in
    // m_entry. False when the scan was stopped meanwhile: the report is not to be touched any
    // more.
    bool Enter(fs::DirRef dir, int nErrUnresolved) {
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
            m_builder.DirectoryFailed(nErr, true);
            if (m_pListener) {
                m_pListener->DirectoryReadFailed(nErr);
            }
        } else if (level.bHaveEntry && level.pSearch->ReadError() != 0) {
            m_builder.DirectoryFailed(level.pSearch->ReadError(), false);  // read in part only
            if (m_pListener) {
                m_pListener->DirectoryReadFailed(level.pSearch->ReadError());
            }
        }
        m_levels.push_back(std::move(level));
        return true;
    }

    CScanHost& m_host;
    const std::shared_ptr<ScanToken> m_pToken;
    CScanListener* const m_pListener;
    const unsigned m_nMask;
    CReportBuilder m_builder;
    // The walk before the levels: every search of the walk must be gone before the walk.
    fs::CSearchWalk m_walk;
    std::vector<Level> m_levels;
    std::vector<std::unique_ptr<fs::CDirSearch>> m_spareSearches;
    fs::FindData m_entry;
    bool m_bStopped = false;
    std::vector<std::string> m_excludes;      // patterns matched against names
    std::vector<std::string> m_pathExcludes;  // patterns with "/", matched against paths
    std::string m_path;                       // with m_pathExcludes: the level's native path
    std::vector<std::size_t> m_pathEnds;      // m_path's length before each level below the root
    std::string m_scratch;                    // the name or path being matched, zero-terminated
};

}  // namespace

ScanTotals ScanDirectory(const std::string& path, ReportData& report, CScanHost& host,
                         CScanListener* pListener, const std::vector<std::string>* pExcludes) {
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
    if (pExcludes == nullptr && !report.m_excludes.empty()) {
        pExcludes = &report.m_excludes;
    }
    CScan scan(report, host, cSeparator, pListener, pExcludes);
    return scan.Run(named, native, bResolved);
}

ScanTotals RescanDirectory(CReportList::DirId nDir, const std::string& nativePath,
                           ReportData& report, CScanHost& host) {
    std::string named;
    if (report.m_pList == nullptr || nDir == CDirPaths::kNone ||
        nDir > report.m_pList->Paths().Size()) {
        return ScanTotals{};
    }
    report.m_pList->Paths().AppendPath(nDir, &named);
    const char cSeparator = named.empty() ? '/' : named.back();
    std::string native = nativePath;
    if (native.empty() || native.back() != '/') {
        native += '/';
    }
    CScan scan(report, host, cSeparator, nullptr,
               report.m_excludes.empty() ? nullptr : &report.m_excludes, nDir);
    return scan.Run(named, native, true, true);
}
