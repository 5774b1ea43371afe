// SPDX-License-Identifier: MIT
#include "shell/ReportListBox.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "draw/ReportFields.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ReportOptions.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "shell/Commands.h"
#include "shell/ItemSelectionFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportActions.h"
#include "shell/ReportWnd.h"

namespace {

constexpr COLORREF kSubTreeColour = RGB(255, 0, 0);
constexpr COLORREF kLineColour = RGB(0, 0, 0);

}  // namespace

CReportListBox::CReportListBox(CReportWnd* pReportWnd)
    : m_pReportWnd(pReportWnd),
      m_lines(ReportOptions.nSortMode),
      m_nSortMode(m_lines.m_nSortMode),
      m_bUnits(ReportOptions.bUnits) {
    m_lines.Reorder(ReportOptions.nSortMode, ReportOptions.bLargestFirst);
    UseStore(&m_lines.Store());
}

void CReportListBox::ShowView(SortMode nSortMode, bool bLargestFirst, bool bUnits) {
    const int nSel = GetCurSel();
    const ReportLine selected = nSel != LB_ERR ? Line(nSel) : ReportLine{};
    m_bUnits = bUnits;
    // The columns fit the figures as they are drawn now: units are narrower than bytes.
    m_columns = ReportColumns{};
    m_bTakenAny = false;
    m_maxBytesTaken = 0;
    m_nMaxFilesTaken = 0;
    m_nNameWidth = 0;
    if (nSortMode != m_lines.m_nSortMode || bLargestFirst != m_lines.LargestFirst()) {
        // Every line comes again, and is measured as it comes.
        m_lines.Reorder(nSortMode, bLargestFirst);
    } else {
        for (int i = 0; i < GetCount(); ++i) {
            TakeLine(i);
        }
    }
    if (selected.kind != LineKind::None) {
        for (int i = 0; i < GetCount(); ++i) {
            const ReportLine line = Line(i);
            if (line.nDir == selected.nDir && line.kind == selected.kind) {
                SetCurSel(i);
                break;
            }
        }
    }
    Invalidate(TRUE);
}

CReportListBox::~CReportListBox() {
    // The lines, a member, go before the list box base: it must not look at their store then.
    LetGoOfStore();
}

void CReportListBox::PostNcDestroy() {
    if (m_pReportWnd != nullptr && m_pReportWnd->m_report.m_pList == &m_lines) {
        m_pReportWnd->m_report.m_pList = nullptr;
        m_pReportWnd->m_pListBox = nullptr;
        m_pReportWnd->m_report.m_pScanToken->bStopped = true;
    }
    delete this;
}

void CReportListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(m_nItemHeight);
    TakeLine(static_cast<int>(lpMeasureItemStruct->itemID));
}

namespace {

bool IsPrintableAscii(std::string_view text) {
    // No early exit, so that the compiler can look at many bytes at a time.
    bool bOther = false;
    for (const char c : text) {
        bOther |= static_cast<unsigned char>(c - ' ') >= 0x7F - ' ';
    }
    return !bOther;
}

}  // namespace

bool CReportListBox::PathIsAscii(const CDirPaths& paths, CDirPaths::Id nDir) {
    enum : std::uint8_t { kUnknown, kAscii, kOther };
    if (m_aPathKind.size() <= paths.Size()) {
        m_aPathKind.resize(paths.Size() + 1, kUnknown);
    }
    // Up to the first directory already known (a directory's lines come after its
    // sub-directories', so its parent is mostly not known yet), then down again: each name is
    // looked at once.
    std::vector<CDirPaths::Id>& climb = m_aClimb;
    climb.clear();
    CDirPaths::Id id = nDir;
    while (id != CDirPaths::kNone && m_aPathKind[id] == kUnknown) {
        climb.push_back(id);
        id = paths.Parent(id);
    }
    bool bAscii = id == CDirPaths::kNone || m_aPathKind[id] == kAscii;
    for (auto it = climb.rbegin(); it != climb.rend(); ++it) {
        bAscii = bAscii && IsPrintableAscii(paths.Name(*it));
        m_aPathKind[*it] = bAscii ? kAscii : kOther;
    }
    return bAscii;
}

bool CReportListBox::CannotWiden(const ReportLine& line) {
    // A figure or count is written no wider than a larger one: a line within the largest taken
    // so far fits the columns as they are.
    if (!m_bTakenAny || line.bytes > m_maxBytesTaken || line.files < 0 ||
        line.files > m_nMaxFilesTaken) {
        return false;
    }
    // The name field holds the path (after a blank, by size): a path of printable ASCII no
    // longer than the widest name so far allows, even in the widest letters, leaves it.
    const std::uint64_t nPath = line.pPaths ? line.pPaths->Length(line.nDir) : line.path.size();
    const std::uint64_t nMost = nPath + (TraitsOf(m_nSortMode).bFigureFirst ? 1 : 0);
    if (nMost > static_cast<std::uint64_t>(m_nNameWidth) ||
        static_cast<std::int64_t>(nMost) * m_nWidestAscii > m_nNameWidth) {
        return false;
    }
    return line.pPaths ? PathIsAscii(*line.pPaths, line.nDir) : IsPrintableAscii(line.path);
}

void CReportListBox::TakeLine(int nItem) {
    if (m_dcMeasure.m_hDC == nullptr) {
        m_dcMeasure.CreateCompatibleDC(nullptr);
        m_dcMeasure.SelectObject(&m_pReportWnd->m_fontReport);
        m_nCharWidth = m_dcMeasure.GetTextExtent("0", 1).cx;
        for (char c = ' '; c < 0x7F; ++c) {
            m_nWidestAscii = std::max<int>(m_nWidestAscii, m_dcMeasure.GetTextExtent(&c, 1).cx);
        }
    }
    ReportLine line = Line(nItem);
    line.bUnits = m_bUnits;
    if (CannotWiden(line)) {
        return;
    }
    ReportLineFields& fields = m_fields;
    ReadReportLine(m_nSortMode, line, &fields);
    m_bTakenAny = true;
    m_maxBytesTaken = std::max(m_maxBytesTaken, line.bytes);
    m_nMaxFilesTaken = std::max(m_nMaxFilesTaken, line.files);
    // A wider figure or count moves the columns of every line, the ones drawn already too (the
    // root's line, with the largest figure, comes last).
    if (m_columns.Take(fields)) {
        Invalidate(TRUE);
    }
    // Scrolling sideways reaches the last character of the longest name, and no blank beyond.
    const std::size_t nInk = fields.name.find_last_not_of(' ');
    if (nInk != std::string_view::npos) {
        const std::string_view ink = std::string_view(fields.name).substr(0, nInk + 1);
        // Measuring costs more than the rest of adding a line: a name of printable ASCII that
        // cannot be wider than the widest so far, even in its widest letters, is not measured.
        const bool bAscii =
            std::all_of(ink.begin(), ink.end(), [](char c) { return c >= ' ' && c < 0x7F; });
        if (!bAscii || static_cast<std::int64_t>(ink.size()) * m_nWidestAscii > m_nNameWidth) {
            m_nNameWidth = std::max<int>(
                m_nNameWidth,
                m_dcMeasure.GetTextExtent(ink.data(), static_cast<int>(ink.size())).cx);
        }
    }
    SetHorizontalExtent(REPORT_TEXT_LEFT + m_columns.NameColumn() * m_nCharWidth + m_nNameWidth);
}

void CReportListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (pDC == nullptr) {
        return;
    }
    const RECT& rc = lpDrawItemStruct->rcItem;
    const UINT nAction = lpDrawItemStruct->itemAction;
    const bool bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    // The list's own font gives way to the report's for the drawing.
    pDC->SelectObject(&m_pReportWnd->m_fontReport);
    if (nAction & ODA_DRAWENTIRE) {
        const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
        // The fields and the kind come from the line's record: whatever the name holds.
        ReportLineFields& fields = m_fields;
        ReportLine line = Line(nItem);
        line.bUnits = m_bUnits;
        ReadReportLine(m_nSortMode, line, &fields);
        pDC->SetTextColor(fields.bSubTree ? kSubTreeColour : kLineColour);
        if (CBitmap* pBitmap =
                CBitmap::FromHandle(fields.bSubTree ? OpenFolderBitmap : SingleFolderBitmap)) {
            CDC memDC;
            memDC.CreateCompatibleDC(pDC);
            CBitmap* pOld = memDC.SelectObject(pBitmap);
            pDC->BitBlt(rc.left + 1, rc.top, 20, 16, &memDC, 0, 0, SRCCOPY);
            memDC.SelectObject(pOld);
            memDC.DeleteDC();
        }
        const int w0 = pDC->GetTextExtent("0", 1).cx;
        const int x = rc.left + REPORT_TEXT_LEFT;
        const int y = rc.top + 1;
        DrawReportFields(pDC, x, y, w0, fields, m_nSortMode, m_columns);
    }
    DrawItemSelectionFrame(pDC, rc, nAction, bSelected);
}

LRESULT CReportListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_RETURN && GetCurSel() != LB_ERR) {
        if (CWnd* pParent = GetParent()) {
            pParent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_DBLCLK),
                                 reinterpret_cast<LPARAM>(m_hWnd));
        }
        return 0;
    }
    // A right click selects the line under it and offers the line's commands.
    if (message == WM_RBUTTONDOWN) {
        const int nItem = ItemFromPoint(CPoint(LOWORD(lParam), HIWORD(lParam)));
        if (nItem != LB_ERR) {
            SetCurSel(nItem);
        }
        return 0;
    }
    if (message == WM_RBUTTONUP) {
        CWnd* pParent = GetParent();
        if (GetCurSel() != LB_ERR && pParent != nullptr) {
            POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(&pt);
            const HWND hParent = pParent->m_hWnd;
            const UINT nCommand = TrackLineMenu(pParent, pt.x, pt.y);
            if (nCommand != 0 && IsWindow(hParent)) {
                pParent->PostMessage(WM_COMMAND, MAKEWPARAM(nCommand, 0), 0);
            }
        }
        return 0;
    }
    // Delete moves the line's folder to the Trash, Shift+Delete deletes it, F5 walks it again,
    // Ctrl+F5 the whole report, Ctrl+C copies its path.
    if (message == WM_KEYDOWN &&
        (wParam == VK_DELETE || wParam == VK_F5 || (wParam == VK_C && CtrlKeyDown()))) {
        const unsigned nCommand = wParam == VK_C ? IDM_COPY_PATH
                                  : wParam == VK_F5
                                      ? (CtrlKeyDown() ? IDM_REFRESH_ALL : IDM_REFRESH)
                                      : (ShiftKeyDown() ? IDM_DELETE_FOLDER : IDM_MOVE_TO_TRASH);
        if (CWnd* pParent = GetParent()) {
            pParent->PostMessage(WM_COMMAND, MAKEWPARAM(nCommand, 0), 0);
        }
        return 0;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
