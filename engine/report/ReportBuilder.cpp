// SPDX-License-Identifier: MIT
#include "engine/report/ReportBuilder.h"

#include <charconv>

// Turns the steps of a directory walk into report lines and totals. Entering a directory extends
// m_path and pushes a level; leaving it completes the level's figures, emits them, shortens the
// path and adds the figures to the parent's level, so enters and leaves must pair up, the root
// first. A builder made for one directory takes the old sub-tree's counts out of the report at
// once, gathers the new lines aside, and puts them in the list only at Commit or CommitRemoved.
// The free functions at the end emit one directory's lines without a walk and switch a report
// between its two kinds of size.
CReportBuilder::CReportBuilder(ReportData& report, CScanHost& host, char cSeparator)
    : m_pReport(&report), m_host(host), m_cSeparator(cSeparator), m_maskCounter(report) {}

// Without a list, or without figures for nDir, the builder works on a private report, so the walk
// leaves the caller's counts alone. m_inOld then stays empty, which turns both commits into
// no-ops.
CReportBuilder::CReportBuilder(ReportData& report, CScanHost& host, char cSeparator,
                               CReportList::DirId nDir)
    : CReportBuilder(report, host, cSeparator) {
    m_nReplace = nDir;
    CReportList* pList = m_pReport->m_pList;
    if (pList == nullptr || !pList->FiguresOf(nDir, &m_old)) {
        m_pRefused = std::make_unique<ReportData>();
        m_pReport = m_pRefused.get();
        return;
    }
    // What the old sub-tree counted is no longer the report's: its files, its masks, and the
    // hard-linked files it met first, which the fresh one may meet first again.
    m_inOld = pList->SubTreeOf(nDir);
    m_pReport->m_nFileCount -= m_old.subFiles;
    pList->DropMaskBytes(m_inOld, m_pReport->m_dwMaskBytes, m_pReport->m_dwMaskOther);
    m_pReport->m_largest.DropDirectories(pList->Paths(), m_inOld);
    // Directory ids past the end of m_inOld are outside the old sub-tree, so their links stay.
    std::erase_if(m_pReport->m_seenLinks, [this](const auto& seen) {
        return seen.second < m_inOld.size() && m_inOld[seen.second];
    });
}

void CReportBuilder::EnterRoot(std::string_view path) {
    m_bCountsOnDisk = m_pReport->m_bOnDisk;
    m_bKeptApparent = m_pReport->m_pList != nullptr && m_pReport->m_pList->KeepsApparent();
    m_path = path;
    CReportList::DirId nDir = m_nReplace;
    // A replaced directory keeps its id; only a new root is added to the list.
    if (nDir == CDirPaths::kNone && m_pReport->m_pList != nullptr) {
        nDir = m_pReport->m_pList->AddDirectory(path);
    }
    Enter(nDir);
    // Leaving the root cuts the path back to nothing.
    m_levels.back().nParentPathLen = 0;
}

void CReportBuilder::EnterDirectory(std::string_view name) {
    FollowSizes();
    const std::size_t nLen = m_path.size();
    m_path += name;
    m_path += m_cSeparator;
    CReportList::DirId nDir = CDirPaths::kNone;
    // Kept now, so that those below can name it as their parent.
    if (m_pReport->m_pList != nullptr) {
        // The parent is still the last level here, since Enter has not pushed the new one. With
        // m_path "/a/" and name "b", nLen is 3, the path becomes "/a/b/" and the list gets "b/";
        // leaving cuts the path back to 3.
        nDir = m_pReport->m_pList->AddDirectory(m_levels.back().nDir,
                                                std::string_view(m_path).substr(nLen));
    }
    Enter(nDir);
    m_levels.back().nParentPathLen = nLen;
}

void CReportBuilder::Enter(CReportList::DirId nDir) {
    m_host.SetLeftText(m_path.c_str());
    // Made for every directory, whether shown or not: without the formatting machinery.
    static constexpr std::string_view kFileCount = "File Count : ";
    char middle[48];
    kFileCount.copy(middle, kFileCount.size());
    // The label takes 13 of the 48 bytes and one is held back for the closing zero, which leaves
    // 34 for the number.
    char* const pEnd = std::to_chars(middle + kFileCount.size(), middle + sizeof middle - 1,
                                     m_pReport->m_nFileCount)
                           .ptr;
    *pEnd = '\0';
    m_host.SetMiddleText(middle);
    Level& level = m_levels.emplace_back();
    level.nDir = nDir;
}

void CReportBuilder::DirectoryFailed(int nErr, bool bWhole) {
    m_host.ReadFailed(m_path.c_str(), nErr);
    m_levels.back().fig.state =
        bWhole ? CReportList::ReadState::None : CReportList::ReadState::Partial;
}

void CReportBuilder::EntryFailed(std::string_view name, bool bDirectory, int nErr) {
    m_scratch = m_path;
    m_scratch += name;
    // The closing separator marks the path as a directory's, which is how ReadFailure::IsFolder
    // tells one.
    if (bDirectory) {
        m_scratch += m_cSeparator;
    }
    m_host.ReadFailed(m_scratch.c_str(), nErr);
    Level& level = m_levels.back();
    // Only Whole is lowered: a directory already marked None must not rise to Partial because one
    // entry failed too.
    if (level.fig.state == CReportList::ReadState::Whole) {
        level.fig.state = CReportList::ReadState::Partial;
    }
}

// Open levels hold figures the list has not been given yet, so they are exchanged here, to keep
// what is added later in the same kind of size as what is already counted. The masks lie in one
// array, the counted sizes in the first kMaskOther places and the other sizes behind them.
void CReportBuilder::SwapLevels() {
    m_bCountsOnDisk = m_pReport->m_bOnDisk;
    m_bKeptApparent = m_pReport->m_pList != nullptr && m_pReport->m_pList->KeepsApparent();
    for (Level& level : m_levels) {
        std::swap(level.fig.ownBytes, level.fig.ownDisk);
        std::swap(level.fig.subBytes, level.fig.subDisk);
        std::swap_ranges(level.ownMasks.begin(), level.ownMasks.begin() + CReportList::kMaskOther,
                         level.ownMasks.begin() + CReportList::kMaskOther);
    }
}

// A file counts in full for each mask it meets: 10 bytes matching masks 1 and 2 add 10 to both, so
// mask totals may exceed the bytes of the files. The level's own share is recorded beside the
// report's total, so that it can be kept per directory.
void CReportBuilder::CountMasks(Level& level, std::string_view name, std::uint64_t size,
                                std::uint64_t other) {
    const unsigned nFound = m_maskCounter.Match(name);
    for (int k = 1; k <= MASK_COUNT; ++k) {
        if (nFound & (1u << k)) {
            m_pReport->m_dwMaskBytes[k] += size;
            m_pReport->m_dwMaskOther[k] += other;
            level.ownMasks[k] += size;
            level.ownMasks[CReportList::kMaskOther + k] += other;
            level.bOwnMasks = true;
        }
    }
}

ScanTotals CReportBuilder::LeaveDirectory() {
    FollowSizes();
    Level& level = m_levels.back();
    CReportList::Figures& fig = level.fig;
    // The children have left already and added their totals here, so the directory's own figures
    // complete the sum: children of 7 and 8 bytes and 5 own bytes make 20, which then goes to the
    // parent.
    fig.subBytes += fig.ownBytes;
    fig.subDisk += fig.ownDisk;
    fig.subFiles += fig.ownFiles;
    // Emit names the report after m_path, so it must run before the path is cut back.
    Emit(level);
    m_path.resize(level.nParentPathLen);
    // A copy, because fig refers into the level that pop_back destroys.
    const CReportList::Figures left = fig;
    m_levels.pop_back();
    if (!m_levels.empty()) {
        CReportList::Figures& parent = m_levels.back().fig;
        parent.subBytes += left.subBytes;
        parent.subDisk += left.subDisk;
        parent.subFiles += left.subFiles;
    } else {
        // The outermost directory has no parent to add to; its totals wait here for Commit.
        m_now = left;
    }
    return ScanTotals{left.subBytes, left.subFiles};
}

void CReportBuilder::Emit(const Level& level) {
    m_pReport->m_strName = m_path;
    m_pReport->m_lTotalFiles = m_pReport->m_nFileCount;
    CReportList* pList = m_pReport->m_pList;
    if (pList == nullptr || level.nDir == CDirPaths::kNone) {
        return;
    }
    // The directory is kept once for both lines; each line is a record, its text made when
    // asked.
    lst::ItemData lines[2];
    const CReportList::Figures& fig = level.fig;
    const int n =
        pList->MakeLines(level.nDir, fig.ownBytes, fig.ownFiles, fig.subBytes, fig.subFiles, lines);
    for (int i = 0; i < n; ++i) {
        // The old sub-tree's lines are still in the list, so the fresh ones are held back until
        // Commit exchanges the two.
        if (m_nReplace != CDirPaths::kNone) {
            m_fresh.PushBack(lines[i]);
        } else {
            pList->AddLine(lines[i]);
        }
    }
    // Kept even when MakeLines made no line, so the directory's figures do not depend on what is
    // listed.
    pList->KeepFigures(level.nDir, fig.subFiles, fig.subDisk, fig.state);
    if (level.bOwnMasks) {
        pList->KeepMaskBytes(level.nDir, level.ownMasks);
    }
}

// To be called after the outermost LeaveDirectory, which sets m_now. An empty m_inOld means there
// is nothing to replace: a whole report, a refused directory, or a commit already made.
void CReportBuilder::Commit() {
    CReportList* pList = m_pReport->m_pList;
    if (pList == nullptr || m_inOld.empty()) {
        return;
    }
    pList->ReplaceSubTree(m_nReplace, m_inOld, std::move(m_fresh), m_old, m_now);
    m_inOld.clear();
    NameAfterRoot();
}

// Ends a replacement with no fresh sub-tree: the old lines give way to an empty run and zero
// figures. It does nothing while a level is open, as a walk is then still under way.
void CReportBuilder::CommitRemoved() {
    CReportList* pList = m_pReport->m_pList;
    if (pList == nullptr || m_inOld.empty() || !m_levels.empty()) {
        return;
    }
    pList->ReplaceSubTree(m_nReplace, m_inOld, lst::CItemRun(), m_old, CReportList::Figures{});
    pList->ForgetDirectory(m_nReplace);
    m_inOld.clear();
    // This still climbs from m_nReplace, so the directory's parent must stay readable after
    // ForgetDirectory.
    NameAfterRoot();
}

void CReportBuilder::NameAfterRoot() {
    CReportList* pList = m_pReport->m_pList;
    // As a whole report ends: named after its root, every file counted.
    m_pReport->m_strName.clear();
    // AppendPath adds to the string, hence the clearing above; the climb goes parent by parent and
    // ends at the directory whose parent is kNone.
    CReportList::DirId root = m_nReplace;
    while (pList->Paths().Parent(root) != CDirPaths::kNone) {
        root = pList->Paths().Parent(root);
    }
    pList->Paths().AppendPath(root, &m_pReport->m_strName);
    m_pReport->m_lTotalFiles = m_pReport->m_nFileCount;
}

void EmitDirectoryLines(ReportData& report, const std::string& path, ByteTotal ownBytes,
                        std::int64_t ownFiles, ByteTotal subBytes, std::int64_t subFiles) {
    // With no list there is no id to make, and the call below then sets only the report's name and
    // file total.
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
        lst::ItemData lines[2];
        const int n = pList->MakeLines(nDir, ownBytes, ownFiles, subBytes, subFiles, lines);
        for (int i = 0; i < n; ++i) {
            pList->AddLine(lines[i]);
        }
    }
    report.m_lTotalFiles = report.m_nFileCount;
}

// Exchanges the counted sizes with the other ones, so a second exchange would undo the first; the
// check on the current setting prevents that.
void CountOnDisk(ReportData& report, bool bOnDisk) {
    CReportList* pList = report.m_pList;
    if (report.m_bOnDisk == bOnDisk) {
        return;
    }
    CReportList::Figures kept;
    // A list that keeps no figures has nothing to turn from: a report printed once.
    if (pList != nullptr && pList->GetCount() > 0 &&
        !pList->KeptFigures(pList->Line(0).nDir, &kept)) {
        return;
    }
    report.m_bOnDisk = bOnDisk;
    for (int k = 1; k <= MASK_COUNT; ++k) {
        std::swap(report.m_dwMaskBytes[k], report.m_dwMaskOther[k]);
    }
    if (pList != nullptr) {
        pList->SwapSizes();
    }
}
