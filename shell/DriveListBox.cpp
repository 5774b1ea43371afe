// SPDX-License-Identifier: MIT
#include "shell/DriveListBox.h"

#include <cstdio>
#include <string>

#include "engine/report/TextRoutines.h"
#include "platform/fs/DriveTable.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "shell/ItemSelectionFrame.h"
#include "shell/ProgramRefs.h"

namespace {

// The drive bitmap's width, and where the letter starts right of it.
constexpr int kBitmapWidth = 32;
constexpr int kLetterX = 35;
// The mount point starts this far right of the letter's end, and sits this low in the item.
constexpr int kMountGap = 8;
constexpr int kMountY = 9;

}  // namespace

CDriveListBox::CDriveListBox(CWnd* pParent) {
    LOGFONT lf{};
    lf.lfHeight = 14;
    lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    m_fontMount.CreateFontIndirect(&lf);
    RECT rc;
    pParent->GetClientRect(&rc);
    // Not sorted: the drives come in letter order.
    Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE |
               LBS_HASSTRINGS | LBS_USETABSTOPS,
           rc, pParent, IDC_LIST);
}

CDriveListBox::~CDriveListBox() = default;

void CDriveListBox::PostNcDestroy() {
    delete this;
}

void CDriveListBox::OnLButtonDown(UINT nFlags, CPoint point) {
    CListBox::OnLButtonDown(nFlags, point);
}

LRESULT CDriveListBox::OnKeyDown(WPARAM wParam, LPARAM) {
    // Without a selection GetCurSel gives LB_ERR, and Enter then takes the default path like other
    // keys.
    if (wParam == VK_RETURN && GetCurSel() != LB_ERR) {
        if (CWnd* pParent = GetParent()) {
            // The parent handles the command before SendMessage returns and may destroy this list
            // meanwhile, so no member is used after the call.
            pParent->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIST, LBN_DBLCLK),
                                 reinterpret_cast<LPARAM>(m_hWnd));
        }
        return 0;
    }
    return Default();
}

void CDriveListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    lpMeasureItemStruct->itemHeight = DRIVE_ITEM_HEIGHT;
}

void CDriveListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (pDC == nullptr) {
        return;
    }
    const RECT& rc = lpDrawItemStruct->rcItem;
    const UINT nAction = lpDrawItemStruct->itemAction;
    const bool bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    pDC->SelectObject(&DriveFont);
    if (nAction & ODA_DRAWENTIRE) {
        CString text;
        GetText(static_cast<int>(lpDrawItemStruct->itemID), text);
        if (CBitmap* pBitmap = CBitmap::FromHandle(DriveBitmap)) {
            // The copy is the item's height; below the 24 rows of the bitmap the item's
            // background stays.
            CDC memDC;
            memDC.CreateCompatibleDC(pDC);
            CBitmap* pOld = memDC.SelectObject(pBitmap);
            pDC->BitBlt(rc.left, rc.top, kBitmapWidth, DRIVE_ITEM_HEIGHT, &memDC, 0, 0, SRCCOPY);
            memDC.SelectObject(pOld);
            memDC.DeleteDC();
        }
        // The drive item carries its letter in lower case at index 2.
        char szLetter[2] = {SubString(text.Str(), 2, 1)[0], '\0'};
        if (szLetter[0] >= 'a' && szLetter[0] <= 'z') {
            szLetter[0] = static_cast<char>(szLetter[0] - 'a' + 'A');
        }
        if (szLetter[0] != '\0') {
            pDC->TextOut(rc.left + kLetterX, rc.top + 1, szLetter, 1);
            // Where the letter stands on this system: "/", the home folder, "/mnt/data".
            if (const auto root = fs::TheDriveTable().RootOf(szLetter[0])) {
                const int nLetterEnd = kLetterX + pDC->GetTextExtent(szLetter, 1).cx;
                std::string mount = *root;
                if (mount.size() > 1 && mount.back() == '/') {
                    mount.pop_back();
                }
                pDC->SelectObject(&m_fontMount);
                pDC->TextOut(rc.left + nLetterEnd + kMountGap, rc.top + kMountY, mount.c_str(),
                             static_cast<int>(mount.size()));
                pDC->SelectObject(&DriveFont);
            }
        }
    }
    DrawItemSelectionFrame(pDC, rc, nAction, bSelected);
}

BEGIN_MESSAGE_MAP(CDriveListBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
END_MESSAGE_MAP()
