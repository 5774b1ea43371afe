// SPDX-License-Identifier: MIT
#include "shell/LargestWnd.h"

#include <algorithm>

#include "draw/ReportFields.h"
#include "engine/report/LargestFiles.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ReportList.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "shell/ChildFramePaint.h"
#include "shell/ItemSelectionFrame.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"

namespace {

// Shows a snapshot of a report's largest files in an MDI child and leads from a file back to its
// folder's line in the report. The constructor copies the paths, folder ids and sizes, so the list
// outlives the report; of the report it keeps only the window handle, which is tested with
// IsWindow before each use. The list box draws from its owner's m_files, so item numbers and
// vector indexes must stay equal. A double-click or Enter ends in ShowInReport, which selects the
// line and posts a message that activates the report afterwards.
constexpr UINT IDC_LARGEST_LIST = 1;
constexpr UINT WM_LARGEST_ACTIVATE_REPORT = WM_USER + 0x51;
// Without LBS_SORT the list keeps the strings in the order they are added, and item i stays
// m_files[i].
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                             LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;

// The figure as the report writes a line's, without the blanks that fill its field.
std::string FigureOf(ByteTotal size, bool bUnits) {
    // A made-up line with this size goes through the report's own line reader, so both windows
    // write a size alike; the path "x" is only a filler, as nothing but the figure is read back.
    ReportLine line;
    line.kind = LineKind::Single;
    line.path = "x";
    line.bytes = size;
    line.bUnits = bUnits;
    ReportLineFields fields;
    ReadReportLine(SORT_ALPHA, line, &fields);
    const std::size_t nInk = fields.figure.find_first_not_of(' ');
    return nInk == std::string::npos ? std::string() : fields.figure.substr(nInk);
}

}  // namespace

CLargestWnd::CLargestWnd(CReportWnd* pReport) {
    if (pReport == nullptr || pReport->m_report.m_pList == nullptr || TheMainFrame == nullptr) {
        MessageBeep(0);
        return;
    }
    m_hReport = pReport->m_hWnd;
    const CDirPaths& paths = pReport->m_report.m_pList->Paths();
    for (const LargestFile& f : pReport->m_report.m_largest.Sorted(paths)) {
        LargestEntry entry;
        paths.AppendPath(f.nDir, &entry.dirPath);
        entry.path = entry.dirPath + f.name;
        entry.nDir = f.nDir;
        entry.size = f.size;
        // The column is measured on figures in bytes, whatever the report shows now, since it is
        // not measured again when the units change. It starts at 12: a figure of 9 characters
        // leaves it there, one of 15 widens it to 15.
        m_nFigureChars =
            std::max<int>(m_nFigureChars, static_cast<int>(FigureOf(f.size, false).size()));
        m_files.push_back(std::move(entry));
    }
    LOGFONT lf{};
    // The window makes a font of its own from the report font's description, so its drawing does
    // not depend on how long the report window lives.
    pReport->m_fontReport.GetLogFont(&lf);
    m_font.CreateFontIndirect(&lf);
    std::string title = "Largest Files";
    if (!pReport->m_report.m_strName.empty()) {
        title += " - " + pReport->m_report.m_strName;
    }
    if (!Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                CFrameWnd::rectDefault, TheMainFrame)) {
        MessageBeep(0);
        return;
    }
    ShowWindow(SW_SHOW);
    {
        CClientDC dc(this);
        dc.SelectObject(&m_font);
        // The height must be known before the list is created: a fixed owner-drawn list asks for
        // it once, through MeasureItem, while it is being made. The 2 leaves a row above and below
        // the text, so the selection frame has room; a text height of 16 gives items of 18.
        m_nItemHeight = dc.GetTextExtent("Wj", 2).cy + 2;
    }
    RECT rc;
    GetClientRect(&rc);
    auto* pList = new CLargestListBox(this);
    if (!pList->Create(kListStyle, rc, this, IDC_LARGEST_LIST)) {
        delete pList;
        return;
    }
    m_pList = pList;
    pList->SetFont(&ListFont, TRUE);
    int nWidest = 0;
    {
        CClientDC dc(pList);
        dc.SelectObject(&m_font);
        for (const LargestEntry& entry : m_files) {
            pList->AddString(entry.path);
            nWidest = std::max<int>(
                nWidest,
                dc.GetTextExtent(entry.path.data(), static_cast<int>(entry.path.size())).cx);
        }
        const int w0 = dc.GetTextExtent("0", 1).cx;
        // The scroll range covers the left margin, the figure column with its two blanks, and the
        // widest path. With a digit width of 8, 12 figure characters and a widest path of 300,
        // that is the margin + 14 * 8 + 300 = margin + 412.
        pList->SetHorizontalExtent(REPORT_TEXT_LEFT + (m_nFigureChars + 2) * w0 + nWidest);
    }
}

CLargestWnd::~CLargestWnd() {
    // The list goes first, while this object is whole: its PostNcDestroy still writes to m_pList
    // here, and its drawing uses m_font.
    if (m_pList != nullptr && IsWindow(m_pList->m_hWnd)) {
        m_pList->DestroyWindow();
    }
    m_font.DeleteObject();
}

// Asks the report at each call instead of keeping a copy, so items drawn later follow its current
// setting. Once the report is gone the answer is false and the figures are in bytes.
bool CLargestWnd::UnitsShown() const {
    auto* pReport =
        IsWindow(m_hReport) ? dynamic_cast<CReportWnd*>(CWnd::FromHandle(m_hReport)) : nullptr;
    return pReport != nullptr && pReport->ReportList() != nullptr &&
           pReport->ReportList()->m_bUnits;
}

bool CLargestWnd::ShowInReport(int nIndex) {
    // LB_ERR is -1, so a list without a selection is turned away here as a negative index.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_files.size()) || !IsWindow(m_hReport)) {
        return false;
    }
    auto* pReport = dynamic_cast<CReportWnd*>(CWnd::FromHandle(m_hReport));
    if (pReport == nullptr || pReport->m_report.m_pList == nullptr) {
        return false;
    }
    // A refresh since the window opened may have given the folder's id to another folder: the
    // id is taken only while it still names the same path.
    const LargestEntry& entry = m_files[static_cast<std::size_t>(nIndex)];
    const CDirPaths& paths = pReport->m_report.m_pList->Paths();
    if (entry.nDir > paths.Size()) {
        return false;
    }
    std::string now;
    paths.AppendPath(entry.nDir, &now);
    if (now != entry.dirPath || pReport->SelectFolderLine(entry.nDir, false) == LB_ERR) {
        return false;
    }
    // The click that asked is still being delivered and would take the activation back: the
    // report is activated once it is done.
    PostMessage(WM_LARGEST_ACTIVATE_REPORT);
    return true;
}

void CLargestWnd::OnSize(UINT nType, int cx, int cy) {
    RECT rc;
    GetClientRect(&rc);
    if (m_pList != nullptr && IsWindow(m_pList->m_hWnd)) {
        m_pList->MoveWindow(0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
    CTaggedChildWnd::OnSize(nType, cx, cy);
}

void CLargestWnd::OnFileDblClk() {
    if (m_pList != nullptr) {
        ShowInReport(m_pList->GetCurSel());
    }
}

LRESULT CLargestWnd::OnActivateReport(WPARAM, LPARAM) {
    // The report may have closed between the posting of this message and its delivery, so the
    // handle is tested again; the cast also rejects a window of another class.
    if (auto* pReport = IsWindow(m_hReport) ? dynamic_cast<CReportWnd*>(CWnd::FromHandle(m_hReport))
                                            : nullptr) {
        pReport->MDIActivate();
        if (pReport->ReportList() != nullptr) {
            pReport->ReportList()->SetFocus();
        }
    }
    return 0;
}

BEGIN_MESSAGE_MAP(CLargestWnd, CTaggedChildWnd)
ON_MESSAGE(WM_LARGEST_ACTIVATE_REPORT, OnActivateReport)
ON_WM_SIZE()
ON_LBN_DBLCLK(IDC_LARGEST_LIST, OnFileDblClk)
END_MESSAGE_MAP()

void CLargestListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(m_pOwner->m_nItemHeight);
}

void CLargestListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const std::size_t nItem = lpDrawItemStruct->itemID;
    // An empty list that gets the focus asks for item -1, which as an unsigned number is far
    // beyond m_files and draws nothing.
    if (pDC == nullptr || nItem >= m_pOwner->m_files.size()) {
        return;
    }
    const RECT& rc = lpDrawItemStruct->rcItem;
    const UINT nAction = lpDrawItemStruct->itemAction;
    pDC->SelectObject(&m_pOwner->m_font);
    // The text is written only when the whole item is drawn; a mere selection change repaints just
    // the frame over what is there.
    if (nAction & ODA_DRAWENTIRE) {
        const LargestEntry& entry = m_pOwner->m_files[nItem];
        const std::string figure = FigureOf(entry.size, m_pOwner->UnitsShown());
        const int w0 = pDC->GetTextExtent("0", 1).cx;
        const int x = rc.left + REPORT_TEXT_LEFT;
        const int y = rc.top + 1;
        pDC->SetTextColor(RGB(0, 0, 0));
        pDC->SetTextAlign(TA_RIGHT);
        // With TA_RIGHT the x given is the figure's right edge. For 12 characters of width 8 the
        // figure ends 96 pixels right of x, and the path starts at 14 * 8 = 112.
        pDC->TextOut(x + m_pOwner->m_nFigureChars * w0, y, figure.data(),
                     static_cast<int>(figure.size()));
        pDC->SetTextAlign(TA_LEFT | TA_TOP);
        pDC->TextOut(x + (m_pOwner->m_nFigureChars + 2) * w0, y, entry.path.data(),
                     static_cast<int>(entry.path.size()));
    }
    DrawItemSelectionFrame(pDC, rc, nAction, (lpDrawItemStruct->itemState & ODS_SELECTED) != 0);
}

LRESULT CLargestListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Enter is turned into the notification the list itself gives for a double-click, with the
    // control's id in the low word and the code in the high word, so both reach OnFileDblClk. It
    // is posted, so the key's handling ends before the report is looked up. Without a selection
    // the key goes to the default processing.
    if (message == WM_KEYDOWN && wParam == VK_RETURN && GetCurSel() != LB_ERR) {
        if (CWnd* pParent = GetParent()) {
            pParent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_DBLCLK),
                                 reinterpret_cast<LPARAM>(m_hWnd));
        }
        return 0;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

// The list object deletes itself with its window, and clears the owner's pointer first so that
// OnSize and OnFileDblClk do not reach for a deleted list.
void CLargestListBox::PostNcDestroy() {
    if (m_pOwner->m_pList == this) {
        m_pOwner->m_pList = nullptr;
    }
    delete this;
}

// A constructor cannot return failure, so the window handle tells: an object without a window is
// deleted here and the caller gets null.
CLargestWnd* OpenLargestWindow(CReportWnd* pReport) {
    auto* pWnd = new CLargestWnd(pReport);
    if (!IsWindow(pWnd->m_hWnd)) {
        delete pWnd;
        return nullptr;
    }
    return pWnd;
}
