// SPDX-License-Identifier: MIT
// CListBox: the item calls, by member function and by LB_ message: adding, reading, selecting,
// the top index, the items' rectangles and heights, the horizontal extent, tab stops, drives.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/fs/DriveTable.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/qt/ListBoxView.h"
#include "platform/ui/qt/WndImpl.h"

// Carries out the item calls, which the LB_ messages reach through OnListMessage and the program
// calls directly. Texts and data records are read from and written to the store, while rectangles,
// heights and hit tests come from m_heights, measured relative to m_nTop and m_nHorzPos. Without a
// store the list counts as empty and adding fails with LB_ERR. Selecting and scrolling check the
// index here and then go through Select, EnsureVisible and ScrollTo.
int CListBox::AddString(std::string_view text, const lst::ItemData& data) {
    return m_pStore == nullptr ? LB_ERR : m_pStore->Add(text, data);
}

int CListBox::InsertString(int nIndex, std::string_view text, const lst::ItemData& data) {
    if (m_pStore == nullptr) {
        return LB_ERR;
    }
    // Any negative answer from the store is turned into the one error code callers test for.
    const int n = m_pStore->Insert(nIndex, text, data);
    return n < 0 ? LB_ERR : n;
}

int CListBox::GetCount() const {
    return m_pStore == nullptr ? 0 : m_pStore->GetCount();
}

std::string_view CListBox::GetTextView(int nIndex) const {
    return m_pStore == nullptr ? std::string_view() : m_pStore->GetText(nIndex);
}

// Out of range, the caller's string is emptied as well, so no earlier text is left in it.
int CListBox::GetText(int nIndex, CString& rString) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        rString.Empty();
        return LB_ERR;
    }
    rString = CString(GetTextView(nIndex));
    return rString.GetLength();
}

int CListBox::GetTextLen(int nIndex) const {
    return nIndex < 0 || nIndex >= GetCount() ? LB_ERR
                                              : static_cast<int>(GetTextView(nIndex).size());
}

int CListBox::GetCurSel() const {
    return m_nCurSel;
}

// Clearing with -1 succeeds but still answers LB_ERR, so the result alone does not tell it from a
// bad index. The parent gets no LBN_SELCHANGE for a change made here.
int CListBox::SetCurSel(int nIndex) {
    if (nIndex < -1 || nIndex >= GetCount()) {
        return LB_ERR;
    }
    Select(nIndex, false);
    if (nIndex >= 0) {
        EnsureVisible(nIndex);
    }
    return nIndex < 0 ? LB_ERR : nIndex;
}

const lst::ItemData& CListBox::GetItemData(int nIndex) const {
    // Static, so that the reference returned when there is no store stays valid after the call.
    static const lst::ItemData kNone{};
    return m_pStore == nullptr ? kNone : m_pStore->GetItemData(nIndex);
}

int CListBox::SetItemData(int nIndex, const lst::ItemData& data) {
    return m_pStore != nullptr && m_pStore->SetItemData(nIndex, data) ? LB_OKAY : LB_ERR;
}

int CListBox::GetTopIndex() const {
    return m_nTop;
}

int CListBox::SetTopIndex(int nIndex) {
    // Index 0 is accepted even for an empty list. LB_OKAY does not promise that nIndex ends up on
    // top: ScrollTo limits it near the end of the list.
    if (nIndex < 0 || (nIndex >= GetCount() && nIndex != 0)) {
        return LB_ERR;
    }
    ScrollTo(nIndex);
    return LB_OKAY;
}

// Checks against the measured items in m_heights, not the store's count, since only those have an
// offset and a height. The width is the larger of the view and the extent, shifted by the sideways
// scroll: a 200-pixel view with extent 500 at position 120 gives -120 to 380.
int CListBox::GetItemRect(int nIndex, RECT* lpRect) const {
    if (nIndex < 0 || nIndex >= m_heights.GetCount() || lpRect == nullptr) {
        return LB_ERR;
    }
    RECT rc;
    GetClientRect(&rc);
    // Negative for items above the top one: with 20-pixel items and top 3, item 5 lies at 40 and
    // item 1 at -40. The difference is 64-bit and is clamped before narrowing, with room left to
    // add the item's height.
    const std::int64_t y = m_heights.TopOf(nIndex) - m_heights.TopOf(m_nTop);
    // Far above or below the view the rectangle is only good for telling so.
    const LONG top = static_cast<LONG>(std::clamp<std::int64_t>(y, -0x3FFFFFFF, 0x3FFFFFFF));
    *lpRect = RECT{-m_nHorzPos, top, std::max<LONG>(rc.right, m_nHorzExtent) - m_nHorzPos,
                   top + m_heights.HeightOf(nIndex)};
    return LB_OKAY;
}

int CListBox::GetItemHeight(int nIndex) const {
    // An empty list answers the fixed height whatever the index; otherwise a bad index gives
    // LB_ERR.
    if (m_heights.GetCount() == 0) {
        return m_nFixedHeight;
    }
    return nIndex >= 0 && nIndex < m_heights.GetCount() ? m_heights.HeightOf(nIndex) : LB_ERR;
}

// Only pt.y counts, so a point beside the list still hits the item at that height. A negative y is
// refused first, as it would otherwise find an item scrolled off above the view.
int CListBox::ItemFromPoint(CPoint pt) const {
    if (pt.y < 0) {
        return LB_ERR;
    }
    const int n = m_heights.IndexAt(m_heights.TopOf(m_nTop) + pt.y);
    return n < m_heights.GetCount() ? n : LB_ERR;
}

void CListBox::SetHorizontalExtent(int cxExtent) {
    // A negative extent counts as 0. Before the window exists the value is only stored.
    cxExtent = std::max(0, cxExtent);
    if (cxExtent == m_nHorzExtent) {
        return;
    }
    m_nHorzExtent = cxExtent;
    if (m_pImpl != nullptr) {
        // Items are as wide as the extent: those in sight are drawn again at their new width.
        Invalidate(TRUE);
        m_pListImpl->Layout(this);
    }
}

int CListBox::GetHorizontalExtent() const {
    return m_nHorzExtent;
}

BOOL CListBox::SetTabStops(int nTabStops, const int* rgTabStops) {
    // Only the first stop is kept, and DrawOwnText repeats it at even distances. No stops, a null
    // array or a first stop of 0 or less brings back the default of 32.
    m_nTabStop = nTabStops >= 1 && rgTabStops != nullptr && rgTabStops[0] > 0 ? rgTabStops[0] : 32;
    return TRUE;
}

// The wildcard and the other attribute bits are ignored. Without DDL_DRIVES nothing is added, and
// an empty drive table gives LB_ERR as well.
int CListBox::Dir(UINT attr, const char*) {
    // Only the drives are listed: this platform has no file listing in list boxes.
    if ((attr & DDL_DRIVES) == 0) {
        return LB_ERR;
    }
    int nLast = LB_ERR;
    for (const std::string& item : fs::TheDriveTable().ItemTexts()) {
        nLast = AddString(item);
    }
    return nLast;
}

LRESULT CListBox::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case LB_ADDSTRING:
            // A null text pointer adds an item with an empty text.
            return AddString(lParam ? reinterpret_cast<const char*>(lParam) : "");
        case LB_INSERTSTRING:
            return InsertString(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                lParam ? reinterpret_cast<const char*>(lParam) : "");
        case LB_DELETESTRING:
            return LB_ERR;  // the store keeps what it was given
        case LB_RESETCONTENT:
            if (m_pStore != nullptr) {
                // With a store given by UseStore, this empties the program's own store, not a
                // copy.
                m_pStore->Clear();
            }
            return LB_OKAY;
        case LB_GETCOUNT:
            return GetCount();
        case LB_GETTEXT: {
            const int n = static_cast<int>(wParam);
            char* buf = reinterpret_cast<char*>(lParam);
            if (n < 0 || n >= GetCount() || buf == nullptr) {
                return LB_ERR;
            }
            const std::string_view text = GetTextView(n);
            // The message carries no buffer size: the caller must provide LB_GETTEXTLEN plus one
            // bytes. A text of 5 characters writes 6 bytes and answers 5. The length is taken from
            // the view, which need not end in a null.
            std::memcpy(buf, text.data(), text.size());
            buf[text.size()] = '\0';
            return static_cast<LRESULT>(text.size());
        }
        case LB_GETTEXTLEN:
            return GetTextLen(static_cast<int>(wParam));
        case LB_GETCURSEL:
            return GetCurSel();
        case LB_SETCURSEL:
            // A WPARAM of -1 arrives as the int -1, which clears the selection.
            return SetCurSel(static_cast<int>(static_cast<std::intptr_t>(wParam)));
        case LB_GETTOPINDEX:
            return GetTopIndex();
        case LB_SETTOPINDEX:
            return SetTopIndex(static_cast<int>(wParam));
        case LB_GETITEMRECT:
            return GetItemRect(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
        case LB_GETITEMHEIGHT:
            return GetItemHeight(static_cast<int>(wParam));
        case LB_GETITEMDATA: {
            const int n = static_cast<int>(wParam);
            // The range is checked here so that a missing item answers LB_ERR and not the address
            // of some record.
            return n < 0 || n >= GetCount() ? LB_ERR : reinterpret_cast<LRESULT>(&GetItemData(n));
        }
        case LB_SETITEMDATA:
            // lParam must point to a whole lst::ItemData record, as it is read through that type;
            // 0 is refused.
            return lParam == 0 ? LB_ERR
                               : SetItemData(static_cast<int>(wParam),
                                             *reinterpret_cast<const lst::ItemData*>(lParam));
        case LB_SETTABSTOPS:
            return SetTabStops(static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
        case LB_DIR:
            return Dir(static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
        case LB_GETHORIZONTALEXTENT:
            return GetHorizontalExtent();
        case LB_SETHORIZONTALEXTENT:
            SetHorizontalExtent(static_cast<int>(wParam));
            return 0;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
