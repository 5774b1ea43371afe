// SPDX-License-Identifier: MIT
#include "engine/walk/FolderRemoval.h"

#include "engine/report/ReportBuilder.h"
#include "engine/walk/Scanner.h"
#include "platform/fs/DriveTable.h"
#include "platform/fs/SafeRemove.h"

namespace {

// Deletes a reported folder or moves it to the trash, then brings the report in line with the
// disk. Both ways first pass the same check, which turns the folder's id into a chain of names
// with the device and inode the scan recorded, and opens the folder along that chain. After a
// success the folder is taken out of the report; after an incomplete deletion it is scanned again.
// The id must belong to the report's current list, so it is tested before any path is looked up.
bool InList(const CReportList* pList, CReportList::DirId nDir) {
    return pList != nullptr && nDir != CDirPaths::kNone && nDir <= pList->Paths().Size();
}

// A directory's own name without the separator it is kept with.
std::string_view OwnName(const CDirPaths& paths, CReportList::DirId nDir) {
    std::string_view name = paths.Name(nDir);
    name.remove_suffix(name.empty() ? 0 : 1);
    return name;
}

CReportList::DirId RootOf(const CDirPaths& paths, CReportList::DirId nDir) {
    // Climbs until a directory has no parent; nDir must already be a valid id.
    while (paths.Parent(nDir) != CDirPaths::kNone) {
        nDir = paths.Parent(nDir);
    }
    return nDir;
}

// The native path of a report's root, from the path it is shown by.
bool NativeRoot(const CDirPaths& paths, CReportList::DirId nRoot, std::string* pOut) {
    const std::string shown(paths.Name(nRoot));
    const bool bDrivePath = shown.size() >= 3 && shown[1] == ':' && shown[2] == '\\';
    if (!bDrivePath) {
        *pOut = shown;
        return !shown.empty();
    }
    return fs::NativePathOfDrivePath(shown, pOut);
}

// Reaches folder nDir from its report's root as the scan saw it; *pWhy when it cannot be.
bool CheckFolder(const ReportData& report, CReportList::DirId nDir, fs::CCheckedFolder* pFolder,
                 std::string* pWhy) {
    *pWhy = RemovalRefusal(report, nDir);
    // Passing this also means that the list exists and that nDir is not the root, so there is at
    // least one step below.
    if (!pWhy->empty()) {
        return false;
    }
    const CReportList& list = *report.m_pList;
    const CDirPaths& paths = list.Paths();
    std::vector<fs::PathStep> steps(paths.Depth(nDir));
    for (CReportList::DirId id = nDir; paths.Parent(id) != CDirPaths::kNone;
         id = paths.Parent(id)) {
        // The climb goes from the folder upwards while the steps run from the root down, so depth
        // gives the place: a folder at depth 3 fills steps[2], then its parents steps[1] and
        // steps[0]. The root is no step; it is passed to Open separately.
        fs::PathStep& step = steps[paths.Depth(id) - 1];
        step.name = OwnName(paths, id);
        // Each directory on the way needs its identity, not just the last one: a single missing
        // one refuses the removal.
        if (!list.IdentityOf(id, &step.dev, &step.ino)) {
            *pWhy = "The report keeps no identity of this folder: nothing is removed.";
            return false;
        }
    }
    const CReportList::DirId nRoot = RootOf(paths, nDir);
    std::string root;
    std::uint64_t dev = 0, ino = 0;
    if (!NativeRoot(paths, nRoot, &root) || !list.IdentityOf(nRoot, &dev, &ino)) {
        *pWhy = "The report's folder cannot be found on the disk: nothing is removed.";
        return false;
    }
    return pFolder->Open(root, dev, ino, steps, pWhy);
}

char SeparatorOf(const CDirPaths& paths, CReportList::DirId nDir) {
    const std::string_view name = paths.Name(RootOf(paths, nDir));
    return name.empty() ? '/' : name.back();
}

void ShowRemoved(ReportData& report, CReportList::DirId nDir, CScanHost& host,
                 RemovalOutcome* pOut) {
    // Counts the hard-linked files whose recorded sighting lies in the removed subtree, before the
    // builder changes the report. The size test guards the index into inSub.
    const std::vector<bool> inSub = report.m_pList->SubTreeOf(nDir);
    for (const auto& [id, nSeenIn] : report.m_seenLinks) {
        pOut->nLinkedFiles += nSeenIn < inSub.size() && inSub[nSeenIn] ? 1 : 0;
    }
    CReportBuilder builder(report, host, SeparatorOf(report.m_pList->Paths(), nDir), nDir);
    builder.CommitRemoved();
}

}  // namespace

// Collects names while climbing, then appends them in reverse: under root /home/, the names b and
// a give /home/a/b/. The result always ends in a slash, also for the root itself.
bool NativePathOfDir(const CReportList& list, CReportList::DirId nDir, std::string* pOut) {
    if (!InList(&list, nDir)) {
        return false;
    }
    const CDirPaths& paths = list.Paths();
    std::vector<std::string_view> names;
    CReportList::DirId id = nDir;
    for (; paths.Parent(id) != CDirPaths::kNone; id = paths.Parent(id)) {
        names.push_back(OwnName(paths, id));
    }
    if (!NativeRoot(paths, id, pOut)) {
        return false;
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // A root that already ends in a slash, such as /, gets no second one.
        if (pOut->empty() || pOut->back() != '/') {
            *pOut += '/';
        }
        *pOut += *it;
    }
    if (pOut->back() != '/') {
        *pOut += '/';
    }
    return true;
}

// An empty result means that removal may go ahead. The list is tested first because the later
// checks read through it.
std::string RemovalRefusal(const ReportData& report, CReportList::DirId nDir) {
    const CReportList* pList = report.m_pList;
    if (!InList(pList, nDir)) {
        return "That folder is not in the report: nothing is removed.";
    }
    if (pList->Paths().Parent(nDir) == CDirPaths::kNone) {
        return "The report's own folder is not removed.";
    }
    CReportList::Figures fig;
    // An id can still be in range after its folder has left the report, so the range test alone is
    // not enough.
    if (!pList->FiguresOf(nDir, &fig)) {
        return "That folder is no longer in the report: nothing is removed.";
    }
    std::uint64_t dev = 0, ino = 0;
    if (!pList->IdentityOf(nDir, &dev, &ino)) {
        return "A saved scan's report cannot remove anything: scan the folder first.";
    }
    return {};
}

RemovalOutcome DeleteFolder(ReportData& report, CReportList::DirId nDir, CScanHost& host) {
    RemovalOutcome out;
    fs::CCheckedFolder folder;
    if (!CheckFolder(report, nDir, &folder, &out.strWhy)) {
        return out;
    }
    fs::RemoveResult removed = fs::RemoveCheckedTree(folder);
    out.bRemoved = removed.bRemoved;
    out.left = std::move(removed.left);
    if (out.bRemoved) {
        ShowRemoved(report, nDir, host, &out);
    } else {
        // A deletion that did not finish may have removed part of the tree, so the folder is
        // scanned again to show what remains.
        RefreshFolder(report, nDir, host);
    }
    return out;
}

// Unlike DeleteFolder, a failed move triggers no new scan: the report stays as it was and strWhy
// carries the reason from the move.
RemovalOutcome TrashFolder(ReportData& report, CReportList::DirId nDir, CScanHost& host) {
    RemovalOutcome out;
    fs::CCheckedFolder folder;
    if (!CheckFolder(report, nDir, &folder, &out.strWhy)) {
        return out;
    }
    fs::TrashResult moved = fs::MoveCheckedToTrash(folder);
    out.bRemoved = moved.bMoved;
    out.strWhy = std::move(moved.strWhy);
    out.strTrashDir = std::move(moved.strTrashDir);
    out.strTrashName = std::move(moved.strTrashName);
    if (out.bRemoved) {
        ShowRemoved(report, nDir, host, &out);
    }
    return out;
}

ScanTotals RefreshFolder(ReportData& report, CReportList::DirId nDir, CScanHost& host) {
    std::string native;
    // Without a list or a usable path, default totals come back and no scan is started.
    if (report.m_pList == nullptr || !NativePathOfDir(*report.m_pList, nDir, &native)) {
        return ScanTotals{};
    }
    return RescanDirectory(nDir, native, report, host);
}
