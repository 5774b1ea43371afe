// SPDX-License-Identifier: MIT
#include "shell/ChangesWnd.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/report/ReportOptions.h"
#include "engine/report/ScanHost.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysInfo.h"
#include "shell/ChildFramePaint.h"
#include "shell/Commands.h"
#include "shell/DriveListBox.h"
#include "shell/ItemSelectionFrame.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/PathReport.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportView.h"
#include "shell/ReportWnd.h"

namespace {

// Compares two reports and shows the differences in an MDI child window. The two Run functions at
// the end read the sides and hand them to ShowComparison, which makes the window. The constructor
// fills the list through Fill, and a View command that applies changes m_view and fills it again.
// Drawing and double-clicks then go from an item's index straight to its fields or its change.
// Opening a folder's report or reading a side can run other messages, so the code around those
// calls copies what it needs or tests again that its window lives.
constexpr COLORREF kGrowthColour = RGB(255, 0, 0);  // a sub-tree line's
constexpr COLORREF kOtherColour = RGB(0, 0, 0);     // an own-file line's
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                             LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;

void Say(const std::string& text) {
    if (TheMessageBar != nullptr) {
        TheMessageBar->SetLeftText(text.c_str());
    }
}

// The name a side goes by in the caption: its saved scan, or the root folder walked.
std::string SideName(const ComparisonSide& side) {
    // Path 1 is read only when the list holds one; a walked side with an empty list therefore gets
    // an empty name.
    if (!side.savedScan.empty() || side.list.Paths().Size() == 0) {
        return side.savedScan;
    }
    std::string root;
    side.list.Paths().AppendPath(1, &root);
    return root;
}

// A new Changes window of older's lines compared with newer's, the totals in the message bar.
void ShowComparison(const std::string& olderPath, ComparisonSide& older, const CReportList& newer,
                    bool bLinesOnDisk, const ChangesView& view, const std::string& newerName,
                    const std::string& newerSavedScan, std::uint32_t nNewerDirsBefore) {
    CString title;
    title.Format("Changes : %s : %s", olderPath.c_str(), newerName.c_str());
    auto* pWnd = new CChangesWnd(title, CompareReports(older.list, newer, bLinesOnDisk), view,
                                 newerSavedScan, nNewerDirsBefore);
    // A constructor cannot return failure, so the missing window is the sign of it. The object
    // still belongs to this function then and is deleted here.
    if (!IsWindow(pWnd->m_hWnd)) {
        delete pWnd;
        return;
    }
    pWnd->ShowTotals();
}

// The wait cursor while a side is read.
class CWaitCursor {
public:
    // ShowCursor keeps a count, so the TRUE here must be matched by the destructor's FALSE.
    // Callers give the object a block of its own, which puts the old cursor back before a message
    // box opens.
    CWaitCursor() : m_hPrevious(SetCursor(LoadCursor(nullptr, IDC_WAIT))) { ShowCursor(TRUE); }
    ~CWaitCursor() {
        ShowCursor(FALSE);
        SetCursor(m_hPrevious);
    }

private:
    const HCURSOR m_hPrevious;
};

}  // namespace

void CChangesListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
    // An itemID of 0xFFFFFFFF, which means no item, becomes -1 here. The upper bound is tested
    // against the fields because Fill empties them before it replaces the list's strings.
    if (pDC == nullptr || nItem < 0 ||
        static_cast<std::size_t>(nItem) >= m_pOwner->Fields().size()) {
        return;
    }
    const RECT& rc = lpDrawItemStruct->rcItem;
    const UINT nAction = lpDrawItemStruct->itemAction;
    pDC->SelectObject(&m_pOwner->m_fontReport);
    // When only the selection or focus changed, the picture and text are left as they are and just
    // the frame below is drawn.
    if (nAction & ODA_DRAWENTIRE) {
        const ReportLineFields& fields = m_pOwner->Fields()[static_cast<std::size_t>(nItem)];
        pDC->SetTextColor(fields.bSubTree ? kGrowthColour : kOtherColour);
        if (CBitmap* pBitmap =
                CBitmap::FromHandle(fields.bSubTree ? OpenFolderBitmap : SingleFolderBitmap)) {
            CDC memDC;
            memDC.CreateCompatibleDC(pDC);
            CBitmap* pOld = memDC.SelectObject(pBitmap);
            pDC->BitBlt(rc.left + 1, rc.top, 20, 16, &memDC, 0, 0, SRCCOPY);
            // The picture outlives this call, so it is taken out of the memory context before that
            // context is deleted.
            memDC.SelectObject(pOld);
            memDC.DeleteDC();
        }
        const int w0 = pDC->GetTextExtent("0", 1).cx;
        DrawReportFields(pDC, rc.left + REPORT_TEXT_LEFT, rc.top + 1, w0, fields, SORT_ALPHA,
                         m_pOwner->m_columns);
    }
    DrawItemSelectionFrame(pDC, rc, nAction, (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
}

void CChangesListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(m_nItemHeight);
}

LRESULT CChangesListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Enter becomes the same WM_COMMAND that a double-click gives, so both end in OnLineDblClk. It
    // is posted, not sent: the key has been dealt with before the owner opens a report, during
    // which this list may be destroyed. With no line selected, the base gets the key.
    if (message == WM_KEYDOWN && wParam == VK_RETURN && GetCurSel() != LB_ERR) {
        if (CWnd* pParent = GetParent()) {
            pParent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_DBLCLK),
                                 reinterpret_cast<LPARAM>(m_hWnd));
        }
        return 0;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

void CChangesListBox::PostNcDestroy() {
    // Fill, OnSize and OnLineDblClk test the owner's pointer before they use the list, so it must
    // not outlast this object.
    if (m_pOwner->m_pList == this) {
        m_pOwner->m_pList = nullptr;
    }
    delete this;
}

CChangesWnd::CChangesWnd(const CString& title, Comparison comparison, const ChangesView& view,
                         std::string newerSavedScan, std::uint32_t nNewerDirsBefore)
    : m_comparison(std::move(comparison)),
      m_view(view),
      m_strNewerSavedScan(std::move(newerSavedScan)),
      m_nNewerDirsBefore(nNewerDirsBefore) {
    WindowKind = WINDOWKIND_CHANGES;
    // Lines that were already counted in bytes on disk overrule the view passed in: false || true
    // gives true, so the view and its menu check match the figures.
    m_view.bOnDisk = m_view.bOnDisk || m_comparison.bLinesOnDisk;
    m_fontReport.CreateFontIndirect(&ReportOptions.lfReport);
    CSize extent;
    {
        // The window does not exist yet: this context is the display's, and only measures.
        CClientDC dc(this);
        dc.SelectObject(&m_fontReport);
        extent = dc.GetTextExtent("Wj", 2);
    }
    if (TheMainFrame == nullptr ||
        !Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                TheMainFrame)) {
        MessageBeep(0);
        return;
    }
    ShowWindow(SW_SHOW);
    RECT rc;
    GetClientRect(&rc);
    auto* pList = new CChangesListBox(this);
    // DrawItem starts the text one pixel below the row's top, so the 2 leaves a pixel above and
    // one below: text 14 pixels high gives rows of 16.
    pList->m_nItemHeight = extent.cy + 2;
    if (!pList->Create(kListStyle, rc, this, IDC_LIST)) {
        delete pList;
        return;
    }
    m_pList = pList;
    pList->SetFont(&ListFont, TRUE);
    Fill();
}

void CChangesWnd::Fill() {
    // This must stay a reference: ordering a copy would leave Shown(), which the double-click
    // indexes, in an order other than the list's. Fields and strings below are both made from this
    // one order, so index n is the same change in each.
    CReportCompare& compare = m_comparison.Sized(m_view.bOnDisk);
    compare.Order(m_view.order, m_view.bReverse);
    m_fields.clear();
    // Starting from empty columns keeps the widths of an earlier view, such as long byte figures,
    // out of the new one.
    m_columns = ReportColumns{};
    int nNameWidth = 0, w0 = 0;
    {
        CClientDC dc(this);
        dc.SelectObject(&m_fontReport);
        w0 = dc.GetTextExtent("0", 1).cx;
        for (const DirChange& change : compare.Changes()) {
            m_fields.push_back(ChangeFields(change, m_view.bUnits));
            m_columns.Take(m_fields.back());
            const std::string& name = m_fields.back().name;
            nNameWidth = std::max<int>(
                nNameWidth, dc.GetTextExtent(name.data(), static_cast<int>(name.size())).cx);
        }
    }
    if (m_pList == nullptr) {
        return;
    }
    m_pList->Store().Clear();
    // The width is worked out over all the changes before the first string is written, because
    // each line is formatted with it.
    const std::size_t nWidth = ChangeFigureWidth(compare.Changes(), m_view.bUnits);
    for (const DirChange& change : compare.Changes()) {
        m_pList->AddString(FormatChangeLine(change, nWidth, m_view.bUnits));
    }
    // The name column is counted in widths of "0" and the name in pixels: with a 7-pixel "0",
    // column 20 and a widest name of 90 pixels, the extent is REPORT_TEXT_LEFT + 140 + 90.
    m_pList->SetHorizontalExtent(REPORT_TEXT_LEFT + m_columns.NameColumn() * w0 + nNameWidth);
    m_pList->Invalidate(TRUE);
}

void CChangesWnd::ViewCommand(UINT nID) {
    switch (nID) {
        case IDM_VIEW_BY_PATH:
            m_view.order = ChangeOrder::Alpha;
            break;
        case IDM_VIEW_BY_SIZE:
            m_view.order = ChangeOrder::Change;
            break;
        case IDM_VIEW_LARGEST_FIRST:
            // This command toggles, unlike the pairs around it: bReverse starts false, so its
            // first use sets it and takes the check off Largest First.
            m_view.bReverse = !m_view.bReverse;
            break;
        case IDM_VIEW_BYTES:
        case IDM_VIEW_UNITS:
            m_view.bUnits = nID == IDM_VIEW_UNITS;
            break;
        case IDM_VIEW_APPARENT:
        case IDM_VIEW_ON_DISK:
            // Apparent size cannot be chosen when the lines were of bytes on disk: the first test
            // gives false, bLinesOnDisk gives true, and the view stays as it was.
            m_view.bOnDisk = nID == IDM_VIEW_ON_DISK || m_comparison.bLinesOnDisk;
            break;
        default:
            return;  // As Walked: a comparison has no walk order
    }
    Fill();
    ShowTotals();
}

void CChangesWnd::ShowViewInMenu(HWND hFrame) const {
    const struct {
        UINT nID;
        bool bChecked;
        bool bEnabled;
    } items[] = {
        {IDM_VIEW_BY_PATH, m_view.order == ChangeOrder::Alpha, true},
        {IDM_VIEW_BY_SIZE, m_view.order == ChangeOrder::Change, true},
        {IDM_VIEW_AS_WALKED, false, false},
        {IDM_VIEW_LARGEST_FIRST, !m_view.bReverse, true},
        {IDM_VIEW_BYTES, !m_view.bUnits, true},
        {IDM_VIEW_UNITS, m_view.bUnits, true},
        {IDM_VIEW_APPARENT, !m_view.bOnDisk, !m_comparison.bLinesOnDisk},
        {IDM_VIEW_ON_DISK, m_view.bOnDisk, true},
    };
    // Each item gets both states on every call, so nothing set for another window's view stays
    // behind. As Walked is greyed here just as ViewCommand ignores it.
    for (const auto& item : items) {
        EnableMenuItem(hFrame, item.nID, item.bEnabled ? MF_ENABLED : MF_GRAYED);
        CheckMenuItem(hFrame, item.nID, item.bChecked ? MF_CHECKED : MF_UNCHECKED);
    }
}

CChangesWnd::~CChangesWnd() {
    // The list is destroyed in the body, while the members still exist, because its PostNcDestroy
    // writes to m_pList. The font goes after the list that draws with it.
    if (m_pList != nullptr && IsWindow(m_pList->m_hWnd)) {
        m_pList->DestroyWindow();
    }
    m_fontReport.DeleteObject();
}

void CChangesWnd::ShowTotals() const {
    if (TheMessageBar == nullptr) {
        return;
    }
    // At least three strings are needed, in the order then, now, change; the last two are joined
    // with a full stop.
    const std::vector<std::string> totals = ComparisonTotals(Shown());
    // The middle pane is as wide as a file count: now and the change go to the right one,
    // which widens to its text.
    TheMessageBar->SetLeftText(totals[0].c_str());
    TheMessageBar->SetMiddleText("");
    TheMessageBar->SetRightText((totals[1] + ". " + totals[2]).c_str());
}

void CChangesWnd::Print() {
    PrintComparison(Shown(), m_view.bUnits, FrameWindowHandle);
}

void CChangesWnd::OnSize(UINT nType, int cx, int cy) {
    RECT rc;
    GetClientRect(&rc);
    // WM_SIZE already arrives while the window is being created, before the constructor has stored
    // a list.
    if (m_pList != nullptr) {
        m_pList->MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
    CTaggedChildWnd::OnSize(nType, cx, cy);
}

LRESULT CChangesWnd::OnFramePaint(WPARAM, LPARAM) {
    // The default frame painting comes first; run afterwards, it could cover what PaintChildFrame
    // draws.
    Default();
    PaintChildFrame(this, TRUE);
    return 1;
}

void CChangesWnd::OnLineDblClk() {
    const std::vector<DirChange>& changes = Shown().Changes();
    const int nSel = m_pList != nullptr ? m_pList->GetCurSel() : LB_ERR;
    if (nSel == LB_ERR || static_cast<std::size_t>(nSel) >= changes.size()) {
        return;
    }
    const DirChange& change = changes[static_cast<std::size_t>(nSel)];
    if (change.kind == DirChange::Kind::Gone) {
        Say("Gone: the newer side has no report of " + change.path);
        return;
    }
    // The report's scan hands control to the window system: this window may be gone when it
    // returns, so what it needs is copied first.
    const std::string path = change.path;
    // A newer side that was walked has no file to read from, so the folder is walked again and the
    // report shows it as it is now.
    if (m_strNewerSavedScan.empty()) {
        RunPathReport(path);
        return;
    }
    const auto it = m_comparison.newerDirs.find(path);
    if (it != m_comparison.newerDirs.end()) {
        const std::string file = m_strNewerSavedScan;
        // newerDirs numbers directories within the newer side, and the offset turns that into the
        // number in the whole scan: 40 before it and number 3 give 43. A path not in the map opens
        // nothing.
        RunSavedScanFolderReport(file, m_nNewerDirsBefore + it->second, path);
    }
}

BEGIN_MESSAGE_MAP(CChangesWnd, CTaggedChildWnd)
ON_CHILD_FRAME_PAINT(OnFramePaint)
ON_WM_SIZE()
ON_LBN_DBLCLK(IDC_LIST, OnLineDblClk)
END_MESSAGE_MAP()

void RunCompareWithSavedScan(CReportWnd* pReport, const std::string& file) {
    if (pReport->m_report.m_pList == nullptr) {
        return;
    }
    // Reading pumps messages: the report may close meanwhile, and its lines go with it.
    const std::shared_ptr<ScanToken> pToken = pReport->m_report.m_pScanToken;
    const HWND hReport = pReport->m_hWnd;
    ComparisonSide older;
    older.report.m_bOnDisk = pReport->m_report.m_bOnDisk;  // the lines' figures, compared
    std::string error;
    bool bRead;
    {
        CWaitCursor wait;
        bRead = ReadComparisonSide(file, &older, *TheScanHost, &error);
    }
    if (!bRead) {
        MessageBox(FrameWindowHandle, error.c_str(), "Tarnwick", MB_OK);
        return;
    }
    // The order of these tests matters: the token and the handle are local copies, and pReport is
    // followed only once both say that the report still lives.
    if (pToken->bStopped || !IsWindow(hReport) || pReport->m_report.m_pList == nullptr) {
        return;
    }
    std::string newerName = pReport->m_strSavedScan;
    const CReportList& newer = *pReport->m_report.m_pList;
    if (newerName.empty() && newer.Paths().Size() != 0) {
        newer.Paths().AppendPath(1, &newerName);
    }
    // The active report's view goes on: its units and its sizes.
    const ReportView reportView = ViewOf(pReport);
    // Only units and sizes carry over; the order keeps its defaults, by change with the largest
    // first.
    ChangesView view;
    view.bUnits = reportView.bUnits;
    view.bOnDisk = reportView.bOnDisk;
    ShowComparison(file, older, newer, pReport->m_report.m_bOnDisk, view, newerName,
                   pReport->m_strSavedScan, pReport->m_nSavedScanDirsBefore);
}

void RunStartupCompare(const std::string& olderPath, const std::string& newerPath) {
    ComparisonSide older, newer;
    std::string error;
    bool bRead;
    {
        CWaitCursor wait;
        // The && stops at the first side that fails, so error holds that side's message and is not
        // overwritten by the second read.
        bRead = ReadComparisonSide(olderPath, &older, *TheScanHost, &error) &&
                ReadComparisonSide(newerPath, &newer, *TheScanHost, &error);
    }
    if (!bRead) {
        MessageBox(FrameWindowHandle, error.c_str(), "Tarnwick", MB_OK);
        return;
    }
    ChangesView view;
    view.bUnits = ReportOptions.bUnits;
    view.bOnDisk = ReportOptions.bOnDisk;
    // The newer side is a whole scan of its own, so no directories come before it and the offset
    // is 0. For a walked folder savedScan is empty, which makes a double-click walk the folder.
    ShowComparison(olderPath, older, newer.list, false, view, SideName(newer), newer.savedScan, 0);
}
