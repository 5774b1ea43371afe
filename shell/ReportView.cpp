// SPDX-License-Identifier: MIT
#include "shell/ReportView.h"

#include "engine/report/ReportBuilder.h"
#include "engine/report/ReportOptions.h"
#include "platform/ui/Menu.h"
#include "shell/Commands.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"

namespace {

// Turns View menu commands into changes of a report's view and shows that view back as check
// marks. A command has the current view read off the report and its list, changes at most one
// field of a copy, and has the copy applied to both. The view is not stored here, so the check
// marks come from the same state that the commands change.
constexpr UINT kViewCommands[] = {IDM_VIEW_BY_PATH,       IDM_VIEW_BY_SIZE, IDM_VIEW_AS_WALKED,
                                  IDM_VIEW_LARGEST_FIRST, IDM_VIEW_BYTES,   IDM_VIEW_UNITS,
                                  IDM_VIEW_APPARENT,      IDM_VIEW_ON_DISK};

// Whether the item of command nID is checked in view.
bool IsChecked(const ReportView& view, UINT nID) {
    const auto mode = static_cast<SortMode>(view.nSortMode);
    switch (nID) {
        case IDM_VIEW_BY_PATH:
            return mode == SORT_ALPHA;
        case IDM_VIEW_BY_SIZE:
            return mode == SORT_SIZE;
        case IDM_VIEW_AS_WALKED:
            // SORT_TREE shows this check too, although the command itself sets SORT_FLAT.
            return mode == SORT_FLAT || mode == SORT_TREE;
        case IDM_VIEW_LARGEST_FIRST:
            return view.bLargestFirst;
        case IDM_VIEW_BYTES:
            return !view.bUnits;
        case IDM_VIEW_UNITS:
            return view.bUnits;
        case IDM_VIEW_APPARENT:
            return !view.bOnDisk;
        case IDM_VIEW_ON_DISK:
            return view.bOnDisk;
        default:
            return false;
    }
}

}  // namespace

ReportView ViewOf(const CReportWnd* pReport) {
    ReportView view;
    const CReportListBox* pList = pReport != nullptr ? pReport->m_pListBox : nullptr;
    // With no list the view keeps its defaults, which look like a real view: whole figures,
    // apparent sizes.
    if (pList == nullptr) {
        return view;
    }
    view.nSortMode = static_cast<int>(pList->m_lines.m_nSortMode);
    view.bLargestFirst = pList->m_lines.LargestFirst();
    view.bUnits = pList->m_bUnits;
    view.bOnDisk = pReport->m_report.m_bOnDisk;
    return view;
}

ReportView ViewAfterCommand(const ReportView& view, UINT nID) {
    ReportView next = view;
    switch (nID) {
        case IDM_VIEW_BY_PATH:
            next.nSortMode = static_cast<int>(SORT_ALPHA);
            break;
        case IDM_VIEW_BY_SIZE:
            next.nSortMode = static_cast<int>(SORT_SIZE);
            break;
        case IDM_VIEW_AS_WALKED:
            next.nSortMode = static_cast<int>(SORT_FLAT);
            break;
        case IDM_VIEW_LARGEST_FIRST:
            next.bLargestFirst = !view.bLargestFirst;
            break;
        case IDM_VIEW_BYTES:
        case IDM_VIEW_UNITS:
            // The paired commands set a value, so choosing the same one twice changes nothing;
            // largest first flips each time.
            next.bUnits = nID == IDM_VIEW_UNITS;
            break;
        case IDM_VIEW_APPARENT:
        case IDM_VIEW_ON_DISK:
            next.bOnDisk = nID == IDM_VIEW_ON_DISK;
            break;
        default:
            break;
    }
    return next;
}

bool RunViewCommand(CReportWnd* pReport, UINT nID) {
    if (nID < IDM_VIEW_BY_PATH || nID > IDM_VIEW_ON_DISK) {
        return false;
    }
    CReportListBox* pList = pReport != nullptr ? pReport->m_pListBox : nullptr;
    // The id is a View command, so it counts as handled even with no list to change.
    if (pList == nullptr) {
        return true;
    }
    const ReportView next = ViewAfterCommand(ViewOf(pReport), nID);
    // The figures of the other size come from what the report keeps: no new walk either.
    CountOnDisk(pReport->m_report, next.bOnDisk);
    // Comes after CountOnDisk, so that an order by size and the refitted columns go by the figures
    // just switched to.
    pList->ShowView(static_cast<SortMode>(next.nSortMode), next.bLargestFirst, next.bUnits);
    return true;
}

void ShowViewInMenu(HWND hFrame, const CReportWnd* pReport) {
    const ReportView view = ViewOf(pReport);
    const bool bActive = pReport != nullptr && pReport->m_pListBox != nullptr;
    for (const UINT nID : kViewCommands) {
        EnableMenuItem(hFrame, nID, bActive ? MF_ENABLED : MF_GRAYED);
        // bActive is tested again because the default view would otherwise check the bytes and
        // apparent items with no report.
        CheckMenuItem(hFrame, nID, bActive && IsChecked(view, nID) ? MF_CHECKED : MF_UNCHECKED);
    }
}
