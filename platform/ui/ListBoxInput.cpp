// SPDX-License-Identifier: MIT
// CListBox: the mouse and the keys, the selection they move and the notices it sends, and
// scrolling the view to keep the selected item in sight.
#include <algorithm>

#include "platform/ui/ListBox.h"
#include "platform/ui/qt/ListBoxView.h"
#include "platform/ui/qt/WndImpl.h"

// Turns mouse and key input into one item index, hands it to Select, and then has EnsureVisible
// scroll that item into view. Select stores the new index, redraws the old and new items at once,
// and may tell the parent through Notify. ScrollTo moves m_nTop within its limits for
// EnsureVisible, working on the pixel offsets m_heights keeps. Drawing and notices run the owner's
// code, which may destroy the window, so callers keep the handle in a local and test it with
// IsWindow before going on.
int CListBox::VisibleCount() const {
    if (m_pImpl == nullptr) {
        return 0;
    }
    const int viewH = m_pImpl->ClientRect().height();
    const int nEnd = m_heights.IndexAt(m_heights.TopOf(m_nTop) + viewH);
    return std::max(1, nEnd - m_nTop);
}

int CListBox::MaxTopIndex() const {
    return m_pImpl == nullptr ? 0 : ListBoxAccess::MaxTopFor(this, m_pImpl->ClientRect().height());
}

// The clamp needs MaxTopIndex to be at least 0. The bars are synced even when the clamp leaves
// m_nTop as it was; only a real move repaints.
void CListBox::ScrollTo(int nTop) {
    if (m_pImpl == nullptr) {
        return;
    }
    nTop = std::clamp(nTop, 0, MaxTopIndex());
    if (nTop != m_nTop) {
        m_nTop = nTop;
        Invalidate(TRUE);
    }
    m_pListImpl->SyncBarValues(this);
}

// An item above the view becomes the top one, and an item already wholly in view causes no
// scrolling. Otherwise the view moves down just far enough to show the item's bottom.
void CListBox::EnsureVisible(int nIndex) {
    if (m_pImpl == nullptr || nIndex < 0) {
        return;
    }
    if (nIndex < m_nTop) {
        ScrollTo(nIndex);
        return;
    }
    const int viewH = m_pImpl->ClientRect().height();
    // The top of the next item is this one's bottom; for the last item this asks for the offset at
    // the item count. Offsets are 64-bit because the heights of a long list can add up past an
    // int.
    const std::int64_t bottom = m_heights.TopOf(nIndex + 1);
    if (bottom - m_heights.TopOf(m_nTop) <= viewH) {
        return;
    }
    // The first top from which the item's bottom lies inside the view.
    const std::int64_t y0 = bottom - viewH;
    int nTop = m_heights.IndexAt(y0);
    // IndexAt gives the item that contains y0, which may start above it. With 20-pixel items, a
    // 50-pixel view and item 4 wanted, bottom is 100 and y0 is 50; item 2 starts at 40, so the top
    // becomes 3.
    if (m_heights.TopOf(nTop) < y0) {
        ++nTop;
    }
    // An item taller than the view would push nTop past the item itself; the minimum keeps its
    // upper edge in sight instead.
    ScrollTo(std::min(nIndex, nTop));
}

void CListBox::Notify(UINT nCode) {
    if ((GetStyle() & LBS_NOTIFY) == 0) {
        return;
    }
    // Sent, not posted: the parent's handler has finished, and may have destroyed this list, by
    // the time the call returns.
    if (CWnd* pParent = GetParent()) {
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), nCode),
                             reinterpret_cast<LPARAM>(m_hWnd));
    }
}

// Expects -1 or a valid index, since it does no range check of its own. Choosing the item already
// selected neither redraws nor notifies.
void CListBox::Select(int nIndex, bool bNotify) {
    if (nIndex == m_nCurSel) {
        return;
    }
    const int nOld = m_nCurSel;
    // Set before drawing, because SendDraw derives the selected state from m_nCurSel: the old item
    // is then drawn plain and the new one highlighted.
    m_nCurSel = nIndex;
    const HWND h = m_hWnd;
    if (nOld >= 0) {
        DrawNow(nOld, ODA_SELECT);
    }
    if (nIndex >= 0 && IsWindow(h)) {
        DrawNow(nIndex, ODA_SELECT);
    }
    if (bNotify && IsWindow(h)) {
        Notify(LBN_SELCHANGE);
    }
}

void CListBox::OnMouse(UINT message, LPARAM lParam) {
    const CPoint pt(lParam);
    const int nItem = ItemFromPoint(pt);
    switch (message) {
        case WM_LBUTTONDOWN:
            m_bTracking = true;
            SetFocus();
            if (nItem != LB_ERR && IsWindow(m_hWnd)) {
                Select(nItem, true);
            }
            break;
        case WM_LBUTTONDBLCLK:
            if (nItem != LB_ERR) {
                Select(nItem, true);
                if (IsWindow(m_hWnd) && (GetStyle() & LBS_NOTIFY) != 0) {
                    PostMessage(LBM_NOTIFYDBLCLK);
                }
            }
            break;
        case WM_MOUSEMOVE:
            // Dragging with the button down moves the selection, and scrolls past the edges.
            if (m_bTracking) {
                RECT rc;
                GetClientRect(&rc);
                const int nCount = GetCount();
                int n = nItem;
                if (pt.y < 0) {
                    n = std::max(0, m_nTop - 1);
                } else if (pt.y >= rc.bottom || n == LB_ERR) {
                    // Takes the first item not wholly in view: with top 3 and five whole items
                    // showing, that is item 8, so each move scrolls on a little. Below the last
                    // item of a short list it gives the last one, and -1 for an empty list, which
                    // the test below drops.
                    n = std::min(nCount - 1, m_nTop + VisibleCount());
                }
                if (n >= 0 && n < nCount) {
                    const HWND h = m_hWnd;
                    Select(n, true);
                    if (IsWindow(h)) {
                        EnsureVisible(n);
                    }
                }
            }
            break;
        case WM_LBUTTONUP:
            m_bTracking = false;
            break;
        default:
            break;
    }
}

void CListBox::OnKey(UINT nKey) {
    // Sideways as the old list with a horizontal extent went: Left and Right a step, with Ctrl
    // a view's width; Home and End also to the items' left and right ends.
    if (m_pImpl == nullptr) {
        return;
    }
    const int nViewW = m_pImpl->ClientRect().width();
    switch (nKey) {
        case VK_LEFT:
        case VK_RIGHT: {
            const int nStep = m_bCtrlKey ? std::max(1, nViewW) : kHorzLineStep;
            ListBoxAccess::ScrollHorz(this, m_nHorzPos + (nKey == VK_LEFT ? -nStep : nStep));
            return;
        }
        // Home and End go on to the second switch after scrolling sideways, so they move the
        // selection too; Left and Right have already returned.
        case VK_HOME:
            ListBoxAccess::ScrollHorz(this, 0);
            break;
        case VK_END:
            ListBoxAccess::ScrollHorz(this, m_nHorzExtent);
            break;
        default:
            break;
    }
    const int nCount = GetCount();
    if (nCount == 0) {
        return;
    }
    // Without a selection the keys start from the top item. Up and Down then select that item
    // itself: with top 7, Down picks 7 first and 8 on the next press.
    const int nFrom = m_nCurSel < 0 ? m_nTop : m_nCurSel;
    // One item less than the view holds, so a page keeps one item of the previous one: with five
    // in view, 10 goes to 14. The minimum of 1 keeps the keys moving in a tiny view.
    const int nPage = std::max(1, VisibleCount() - 1);
    int n = nFrom;
    switch (nKey) {
        case VK_UP:
            n = m_nCurSel < 0 ? nFrom : nFrom - 1;
            break;
        case VK_DOWN:
            n = m_nCurSel < 0 ? nFrom : nFrom + 1;
            break;
        case VK_PRIOR:
            n = nFrom - nPage;
            break;
        case VK_NEXT:
            n = nFrom + nPage;
            break;
        case VK_HOME:
            n = 0;
            break;
        case VK_END:
            n = nCount - 1;
            break;
        default:
            return;
    }
    n = std::clamp(n, 0, nCount - 1);
    const HWND h = m_hWnd;
    Select(n, true);
    // Also runs when the selection did not change, which brings a selected item that was scrolled
    // away back into view.
    if (IsWindow(h)) {
        EnsureVisible(n);
    }
}

LRESULT CListBox::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = m_hWnd;
    // A move without the left button down ends a drag whose button release never reached this
    // window.
    if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) == 0) {
        m_bTracking = false;
    }
    OnMouse(message, lParam);
    return IsWindow(h) ? CWnd::DefWindowProc(message, wParam, lParam) : 0;
}

LRESULT CListBox::OnFocusMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Set before the redraw, as SendDraw reads it for the focus state. Any message other than
    // WM_SETFOCUS counts as losing the focus.
    m_bFocus = message == WM_SETFOCUS;
    const HWND h = m_hWnd;
    if (m_nCurSel >= 0) {
        DrawNow(m_nCurSel, ODA_FOCUS);
    }
    return IsWindow(h) ? CWnd::DefWindowProc(message, wParam, lParam) : 0;
}
