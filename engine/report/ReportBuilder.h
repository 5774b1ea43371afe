// SPDX-License-Identifier: MIT
// The one maker of a report from the events of a tree: a directory entered, a file with its
// sizes and identity, what could not be read, the directory left. The walk and the saved-scan
// reader are its sources; a replacement of one directory's sub-tree is one more.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/report/MaskCounter.h"
#include "engine/report/ReportData.h"
#include "engine/report/ScanHost.h"

/// Counts the files of the tree it is told into report (per directory, per sub-tree, per mask,
/// each hard-linked file once where it is first met), adds each directory to the report's list
/// when it is entered and its lines when it is left, everything below it first, and keeps the
/// directory's figures beside its lines. Shows its progress on host as each directory is
/// entered and tells host's ReadFailed what could not be read. Touches nothing of the report
/// but in the calls: a source that stops early just stops calling.
class CReportBuilder {
public:
    /// Sub-directories are named with cSeparator after their names.
    CReportBuilder(ReportData& report, CScanHost& host, char cSeparator);
    /// A builder of a fresh sub-tree for directory nDir of the report's list, which holds the
    /// report whole already: its root is nDir again (entered by its path), and Commit puts it
    /// in the old one's place. A directory of no lines, or of a list that keeps no figures, is
    /// left as it is, and so is the report.
    CReportBuilder(ReportData& report, CScanHost& host, char cSeparator, CReportList::DirId nDir);
    CReportBuilder(const CReportBuilder&) = delete;
    CReportBuilder& operator=(const CReportBuilder&) = delete;

    /// The root directory is entered; path ends in its separator.
    void EnterRoot(std::string_view path);
    /// A sub-directory of the current one, by its own name (without separator), is entered.
    void EnterDirectory(std::string_view name);
    /// The device and inode of the current directory, as the source saw it.
    void KeepIdentity(std::uint64_t dev, std::uint64_t ino) {
        if (m_pReport->m_pList != nullptr && m_levels.back().nDir != CDirPaths::kNone) {
            m_pReport->m_pList->KeepIdentity(m_levels.back().nDir, dev, ino);
        }
    }
    /// The current directory could not be read (bWhole) or only in part; nErr says why.
    void DirectoryFailed(int nErr, bool bWhole);
    /// An entry of the current directory could not be measured; it counts nothing.
    void EntryFailed(std::string_view name, bool bDirectory, int nErr);
    /// Whether File needs the name of a file of these sizes: a mask reads it, and the largest
    /// files keep it.
    bool NeedsFileName(std::uint64_t size, std::uint64_t diskSize) const {
        return m_maskCounter.AnyMask() ||
               m_pReport->m_largest.Takes(m_pReport->m_bOnDisk ? diskSize : size);
    }
    /// A file of the current directory: its apparent size and its bytes on disk, of which the
    /// report counts the one its m_bOnDisk says. pLinked: its identity, when it may have other
    /// names that the report must not count again; null for a file of one name.
    void File(std::string_view name, std::uint64_t size, std::uint64_t diskSize,
              const ReportData::FileId* pLinked) {
        if (pLinked != nullptr &&
            !m_pReport->m_seenLinks.try_emplace(*pLinked, m_levels.back().nDir).second) {
            return;
        }
        FollowSizes();
        Level& level = m_levels.back();
        ++level.fig.ownFiles;
        ++m_pReport->m_nFileCount;
        // What the lines, masks and totals show: the bytes on disk or the apparent size; and
        // what the list keeps beside them: the bytes on disk, or the apparent size for a list
        // that shows on disk and can be turned back.
        const std::uint64_t counted = m_pReport->m_bOnDisk ? diskSize : size;
        const std::uint64_t kept = m_bKeptApparent ? size : diskSize;
        level.fig.ownBytes += counted;
        level.fig.ownDisk += kept;
        if (m_maskCounter.AnyMask()) {
            CountMasks(level, name, counted, m_bKeptApparent ? size : diskSize);
        }
        // A refused replacement counts into a report of no list.
        if (level.nDir != CDirPaths::kNone && m_pReport->m_pList != nullptr) {
            m_pReport->m_largest.Offer(m_pReport->m_pList->Paths(), level.nDir, name, counted);
        }
    }
    /// The current directory is done: its lines are made. Returns its sub-tree's totals.
    ScanTotals LeaveDirectory();
    /// Whether no directory is open (none entered yet, or the root left).
    bool Done() const { return m_levels.empty(); }
    /// The path of the current directory.
    const std::string& Path() const { return m_path; }

    /// For a builder of a fresh sub-tree, once its root is left: its lines take the old
    /// sub-tree's place, and every ancestor's figures, lines and the report's totals follow.
    void Commit();
    /// For a builder of a fresh sub-tree that enters nothing: the directory is gone (removed),
    /// its lines go, and every ancestor's figures and the report's totals are smaller by it.
    void CommitRemoved();

private:
    struct Level {
        CReportList::Figures fig;  // the sub-tree's so far, until it is left
        std::size_t nParentPathLen = 0;
        CReportList::DirId nDir = CDirPaths::kNone;  // its record in the report's list
        bool bOwnMasks = false;  // a mask met a file right in it: ownMasks holds what
        CReportList::MaskBytes ownMasks{};
    };
    void Enter(CReportList::DirId nDir);
    void CountMasks(Level& level, std::string_view name, std::uint64_t size, std::uint64_t other);
    // The report was turned to count the other size (CountOnDisk) since the last event: the
    // open directories' figures so far are turned with it.
    void FollowSizes() {
        if (m_pReport->m_bOnDisk != m_bCountsOnDisk) {
            SwapLevels();
        }
    }
    void SwapLevels();
    bool m_bCountsOnDisk = false;
    bool m_bKeptApparent = false;
    void Emit(const Level& level);
    void NameAfterRoot();

    // The report counted into: the caller's, or for a replacement that cannot be made, one of
    // the builder's own, so that the caller's is left as it was.
    ReportData* m_pReport;
    std::unique_ptr<ReportData> m_pRefused;
    CScanHost& m_host;
    const char m_cSeparator;
    CMaskCounter m_maskCounter;
    std::vector<Level> m_levels;
    std::string m_path;
    std::string m_scratch;
    // A fresh sub-tree: the directory it replaces, what the old one was, its lines aside.
    CReportList::DirId m_nReplace = CDirPaths::kNone;
    std::vector<bool> m_inOld;
    CReportList::Figures m_old;
    CReportList::Figures m_now;
    lst::CItemRun m_fresh;
};

/// Formats one directory's line or lines in the report's layout and adds them to its list, then
/// sets m_lTotalFiles from m_nFileCount. m_strName becomes the directory's path.
void EmitDirectoryLines(ReportData& report, const std::string& path, ByteTotal ownBytes,
                        std::int64_t ownFiles, ByteTotal subBytes, std::int64_t subFiles);
/// The same for a directory the list keeps already (nDir, whose path is path).
void EmitDirectoryLines(ReportData& report, CReportList::DirId nDir, const std::string& path,
                        ByteTotal ownBytes, std::int64_t ownFiles, ByteTotal subBytes,
                        std::int64_t subFiles);

/// Turns report to count its files' bytes on disk (bOnDisk) or their apparent size: its lines,
/// in their order, and its mask totals at once, from what the list keeps; a builder still
/// counting into it follows at its next event. Nothing when it counts so already, or when its
/// list keeps no figures.
void CountOnDisk(ReportData& report, bool bOnDisk);
