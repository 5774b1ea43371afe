#include "shell/ReportListBox.h"

#include <string>

#include "engine/ReportLine.h"
#include "engine/ReportOptions.h"
#include "engine/print/ReportFields.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "shell/ItemSelectionFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportWnd.h"

namespace {

constexpr COLORREF kSubTreeColour = RGB(255, 0, 0);
constexpr COLORREF kLineColour = RGB(0, 0, 0);

}  // namespace

CReportListBox::CReportListBox(CReportWnd* pReportWnd)
    : CReportList(ReportOptions.nSortMode), m_pReportWnd(pReportWnd) {}

CReportListBox::~CReportListBox() = default;

void CReportListBox::PostNcDestroy() {
    if (m_pReportWnd != nullptr && m_pReportWnd->m_pList == this) {
        m_pReportWnd->m_pList = nullptr;
        m_pReportWnd->m_pScanToken->bStopped = true;
    }
    delete this;
}

void CReportListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(m_nItemHeight);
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
        // The fields are cut where the line's item data says they are, and the data tells a
        // sub-tree line: whatever the figure or the name holds.
        const ReportLineFields fields =
            ReadReportLine(GetTextView(nItem), GetItemData(nItem), m_nSortMode);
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
        DrawReportFields(pDC, x, y, w0, fields, m_nSortMode);
    }
    DrawItemSelectionFrame(pDC, rc, nAction, bSelected);
}
