// SPDX-License-Identifier: MIT
// CListBox: drawing the items: the paint of what shows, one item at once when its selection or
// focus changes, each through the owner's drawing or the list's own text.
#include <algorithm>
#include <string>

#include "platform/ui/DC.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/DCImpl.h"
#include "platform/ui/qt/ListBoxView.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Draws items in two ways: Paint goes down from m_nTop through what needs repainting, and DrawNow
// redraws a single item without waiting for a paint. Both select the font, clip to the item and
// call SendDraw, which picks the list's own text, the parent or the list's DrawItem. The item's
// state comes from m_nCurSel and m_bFocus, so these must be up to date before either is called.
// Owner drawing can destroy the window.
QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::SendDraw(CDC& dc, int nIndex, UINT nAction, const RECT& rcItem) {
    DRAWITEMSTRUCT dis;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    dis.itemID = static_cast<UINT>(nIndex);
    dis.itemAction = nAction;
    // Only the selected item can show the focus; without a selection no item does.
    dis.itemState = (nIndex == m_nCurSel ? ODS_SELECTED : 0) |
                    (m_bFocus && nIndex == m_nCurSel ? ODS_FOCUS : 0);
    dis.hwndItem = m_hWnd;
    dis.hDC = dc.m_hDC;
    dis.rcItem = rcItem;
    dis.itemData = &m_pStore->GetItemData(nIndex);
    if (!IsOwnerDraw()) {
        DrawOwnText(dc, dis);
        return;
    }
    const HWND h = m_hWnd;
    CWnd* pOwner = GetParent();
    // A result of 0 means the parent did not draw the item, so the list's own DrawItem does,
    // provided the window outlived the message.
    if (pOwner == nullptr ||
        pOwner->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis)) == 0) {
        if (IsWindow(h)) {
            DrawItem(&dis);
        }
    }
}

void CListBox::DrawOwnText(CDC& dc, const DRAWITEMSTRUCT& dis) {
    const bool bSelected = (dis.itemState & ODS_SELECTED) != 0;
    CBrush ground(GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc.FillRect(&dis.rcItem, &ground);
    dc.SetTextColor(GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    // Tabs move to the next stop, given in dialog units of a quarter of an average character.
    const std::string_view text = GetTextView(static_cast<int>(dis.itemID));
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // With the default 32 units and an average character of 6 pixels, stops are 48 pixels apart.
    // The outer minimum of 1 keeps the division below from dividing by zero.
    const int nStop = std::max(1, m_nTabStop * std::max<LONG>(1, tm.tmAveCharWidth) / 4);
    const bool bTabs = (GetStyle() & LBS_USETABSTOPS) != 0;
    int x = dis.rcItem.left + 2;
    std::size_t from = 0;
    // The equal case lets an empty text, or the empty piece after a final tab, take one last turn
    // and leave by the break.
    while (from <= text.size()) {
        const std::size_t tab = bTabs ? text.find('\t', from) : std::string_view::npos;
        const std::string_view part =
            text.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
        const std::string piece(part);
        dc.TextOut(x, dis.rcItem.top, piece.c_str(), static_cast<int>(piece.size()));
        if (tab == std::string_view::npos) {
            break;
        }
        x += dc.GetTextExtent(piece.c_str(), static_cast<int>(piece.size())).cx;
        // Counts from the text's start, so sideways scrolling does not shift the stops. With stops
        // 48 apart, a piece ending 50 pixels in moves on to 96; one ending exactly at 48 also goes
        // to 96, so a tab always advances.
        x = dis.rcItem.left + 2 + ((x - dis.rcItem.left - 2) / nStop + 1) * nStop;
        from = tab + 1;
    }
}

void CListBox::Paint() {
    CPaintDC dc(this);
    if (m_pImpl->hFont != nullptr) {
        dc.SelectObject(static_cast<HGDIOBJ>(m_pImpl->hFont));
    }
    // Copied first, because the loop overwrites the context's clip for each item and still needs
    // the whole area to be painted.
    const QRegion painted = dc.Impl()->clip;
    const QRect client = m_pImpl->ClientRect();
    const int nCount = m_heights.GetCount();
    const int right = std::max(client.width(), m_nHorzExtent) - m_nHorzPos;
    const HWND h = m_hWnd;
    int y = 0;
    // y starts at 0 for the top item and adds up heights, so a last item that is partly in view is
    // still drawn.
    for (int i = m_nTop; i < nCount && y < client.height(); ++i) {
        const int nHeight = m_heights.HeightOf(i);
        const RECT rcItem{-m_nHorzPos, y, right, y + nHeight};
        y += nHeight;
        const QRegion clip = painted & ToQRect(rcItem);
        if (clip.isEmpty()) {
            continue;
        }
        // Each item draws inside its own rectangle, as owner-drawn items did.
        dc.Impl()->clip = clip;
        SendDraw(dc, i, ODA_DRAWENTIRE, rcItem);
        // The item's drawing may have closed the window, so the loop stops before it reads any
        // member again.
        if (!IsWindow(h)) {
            return;
        }
    }
}

void CListBox::DrawNow(int nIndex, UINT nAction) {
    RECT rcItem;
    if (m_pImpl == nullptr || GetItemRect(nIndex, &rcItem) == LB_ERR) {
        return;
    }
    const QRect client = m_pImpl->ClientRect();
    const QRect item = ToQRect(rcItem) & client;
    if (item.isEmpty()) {
        return;
    }
    CClientDC dc(this);
    if (m_pImpl->hFont != nullptr) {
        dc.SelectObject(static_cast<HGDIOBJ>(m_pImpl->hFont));
    }
    // The clip covers only the part in view, while SendDraw gets the full rectangle, so a
    // half-hidden item is drawn in its usual place.
    dc.Impl()->clip = QRegion(item);
    dc.Impl()->bClip = true;
    SendDraw(dc, nIndex, nAction, rcItem);
}
