// SPDX-License-Identifier: MIT
// CListBox: making the control over its store, measuring the items as the store reports them,
// and the window procedure, which hands each kind of message to its part: the item calls
// (ListBoxItems.cpp), the mouse, the keys and scrolling (ListBoxInput.cpp), the drawing
// (ListBoxPaint.cpp).
#include "platform/ui/ListBox.h"

#include <algorithm>

#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/WndClass.h"
#include "platform/ui/qt/ListBoxView.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Runs a list box window over a store of items that may be its own or one lent through UseStore.
// Create builds the frame, view and scroll bars, then observes the store, which reports insertions
// and resets back to the list. Each reported item is measured and its height put in m_heights,
// from which positions are worked out; the affected area is then invalidated and a new layout
// queued. DefWindowProc sends window messages on to the methods that answer them.
const char* ListBoxClass() {
    static const char* pszClass =
        AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                            static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return pszClass;
}

}  // namespace

CListBox::CListBox() : m_pListImpl(std::make_unique<Impl>()) {}

// The window goes first, while the members its messages use still exist. If WM_NCDESTROY has
// already ended the observing, the store is not touched again.
CListBox::~CListBox() {
    if (m_pImpl != nullptr) {
        DestroyWindow();
    }
    if (m_bObserving) {
        m_pStore->SetObserver(nullptr);
    }
}

// A lent store is replaced with an empty one of the list's own, so m_pStore does not point to a
// store its owner may delete. The heights are cleared to match. The list's own store is kept, but
// no longer observed.
void CListBox::LetGoOfStore() {
    if (m_bObserving) {
        m_pStore->SetObserver(nullptr);
        m_bObserving = false;
    }
    if (m_pOwnStore == nullptr) {
        m_pOwnStore = std::make_unique<lst::CListStore>();
        m_pStore = m_pOwnStore.get();
        m_heights.Clear();
    }
}

// Has an effect only before the window exists; later calls and a null store are ignored. The
// caller keeps ownership, and the store must live as long as the list observes it.
void CListBox::UseStore(lst::CListStore* pStore) {
    if (m_pImpl == nullptr && pStore != nullptr) {
        m_pOwnStore.reset();
        m_pStore = pStore;
    }
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (m_pImpl != nullptr || pParentWnd == nullptr) {
        return FALSE;
    }
    QWidget* pParent = ChildParentWidget(pParentWnd->m_hWnd);
    if (pParent == nullptr) {
        return FALSE;
    }
    // LBS_SORT decides the order of a store made here; a lent store keeps the order it has.
    if (m_pStore == nullptr) {
        m_pOwnStore = std::make_unique<lst::CListStore>(
            (dwStyle & LBS_SORT) ? lst::ListOrder::ByText : lst::ListOrder::Unsorted);
        m_pStore = m_pOwnStore.get();
    }
    Impl& v = *m_pListImpl;
    v.pFrame = new CListFrameWidget(pParent, (dwStyle & WS_BORDER) != 0);
    v.pView = new CListViewWidget(v.pFrame);
    v.pVBar = new QScrollBar(Qt::Vertical, v.pFrame);
    v.pHBar = new QScrollBar(Qt::Horizontal, v.pFrame);
    for (QScrollBar* pBar : {v.pVBar.data(), v.pHBar.data()}) {
        pBar->setVisible(false);
        // Clicking a bar must not take the keyboard focus away from the list.
        pBar->setFocusPolicy(Qt::NoFocus);
    }
    v.pFrame->setVisible(false);

    auto* p = new CWndImpl;
    p->bPaintsSelf = true;
    p->outer = v.pFrame;
    p->client = v.pView;
    p->fnLayout = [this] { m_pListImpl->Layout(this); };
    CreateArgs a;
    a.lpszClass = ListBoxClass();
    a.dwStyle = dwStyle | WS_CHILD;
    a.rect = rect;
    a.hParent = pParentWnd->m_hWnd;
    a.nID = nID;
    a.kind = WndKind::Control;
    // Cleared and observed before FinishCreate, so that items added while the window is being
    // created are measured as they come. The loop further down starts from the heights already
    // held.
    m_heights.Clear();
    m_pStore->SetObserver(this);
    m_bObserving = true;
    if (!FinishCreate(this, p, a)) {
        return FALSE;
    }
    // The bars reach the list by its handle: the object may be gone before the widgets are.
    const HWND h = m_hWnd;
    // With the frame as context object, the connection ends when the frame is destroyed.
    QObject::connect(v.pVBar, &QScrollBar::valueChanged, v.pFrame, [h](int n) {
        if (auto* pList = dynamic_cast<CListBox*>(CWnd::FromHandle(h))) {
            pList->ScrollTo(n);
        }
    });
    QObject::connect(v.pHBar, &QScrollBar::valueChanged, v.pFrame, [h](int n) {
        if (auto* pList = dynamic_cast<CListBox*>(CWnd::FromHandle(h))) {
            ListBoxAccess::ScrollHorz(pList, n);
        }
    });
    // Items the store held already are measured as if they had just come.
    for (int i = m_heights.GetCount(); i < m_pStore->GetCount(); ++i) {
        m_heights.Insert(i, MeasureNew(i));
    }
    m_pListImpl->Layout(this);
    // Measuring sends messages to the parent, whose handler may destroy the window, so success is
    // judged by whether the handle still lives.
    return IsWindow(h);
}

bool CListBox::IsOwnerDraw() const {
    return (GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

int CListBox::FontHeight() {
    // Zero means not measured yet. The result is kept at 1 or more, so a measured height is not
    // mistaken for that.
    if (m_nFontHeight == 0) {
        CClientDC dc(this);
        if (m_pImpl != nullptr && m_pImpl->hFont != nullptr) {
            dc.SelectObject(static_cast<HGDIOBJ>(m_pImpl->hFont));
        }
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        m_nFontHeight = std::max<LONG>(1, tm.tmHeight);
    }
    return m_nFontHeight;
}

int CListBox::MeasureNew(int nIndex) {
    // Unless items vary in height, the first measurement serves for the rest, and the parent is
    // asked once instead of once per item.
    if (m_nFixedHeight > 0 && (GetStyle() & LBS_OWNERDRAWVARIABLE) == 0) {
        return m_nFixedHeight;
    }
    int nHeight = FontHeight();
    if (IsOwnerDraw()) {
        MEASUREITEMSTRUCT mis;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID());
        mis.itemID = static_cast<UINT>(nIndex);
        mis.itemWidth = static_cast<UINT>(m_pImpl->ClientRect().width());
        // The font's height is the starting value, and it stands if no handler changes it.
        mis.itemHeight = static_cast<UINT>(nHeight);
        mis.itemData = &m_pStore->GetItemData(nIndex);
        const HWND h = m_hWnd;
        CWnd* pOwner = GetParent();
        // The parent is asked first; an answer of 0 means it did not handle the message, and the
        // list's own MeasureItem is called. The handle is checked in between because the parent
        // may have destroyed the window.
        if (pOwner == nullptr ||
            pOwner->SendMessage(WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis)) == 0) {
            if (IsWindow(h)) {
                MeasureItem(&mis);
            }
        }
        nHeight = static_cast<int>(mis.itemHeight);
    }
    nHeight = std::max(1, nHeight);
    if ((GetStyle() & LBS_OWNERDRAWVARIABLE) == 0) {
        m_nFixedHeight = nHeight;
    }
    return nHeight;
}

void CListBox::OnItemInserted(int nIndex) {
    // Without a window there is no font or parent to measure with; Create measures the items
    // already in the store.
    if (m_pImpl == nullptr) {
        return;
    }
    m_heights.Insert(nIndex, MeasureNew(nIndex));
    // An item inserted at or before the selection pushes it down: with item 4 selected, an insert
    // at 2 makes it 5.
    if (m_nCurSel != LB_ERR && nIndex <= m_nCurSel) {
        ++m_nCurSel;
    }
    // An item above the first one shown moves the view with it: the same items stay in sight.
    if (nIndex < m_nTop) {
        ++m_nTop;
    } else {
        ItemsChanged(nIndex);
    }
    m_pListImpl->QueueLayout(this, true);
}

// The selection, scroll position and heights refer to items that are gone, so they are reset even
// without a window. m_nFixedHeight stays valid for the items that follow.
void CListBox::OnReset() {
    m_heights.Clear();
    m_nCurSel = LB_ERR;
    m_nTop = 0;
    if (m_pImpl != nullptr) {
        Invalidate(TRUE);
        m_pListImpl->QueueLayout(this, false);
    }
}

void CListBox::ItemsChanged(int nFrom) {
    const QRect client = m_pImpl->ClientRect();
    // The distance from the top of the view: with item 10 first and heights of 16, item 13 lies at
    // 48. Both tops come from m_heights, so the new height must already be in it.
    const std::int64_t y = m_heights.TopOf(nFrom) - m_heights.TopOf(m_nTop);
    if (y >= client.height()) {
        return;
    }
    // Adds during a scan come far more often than paints: once the view is wholly invalid
    // there is nothing more to mark.
    const QRect below(0, static_cast<int>(std::max<std::int64_t>(0, y)), client.width(),
                      client.height());
    const QRegion& invalid = m_pImpl->invalid;
    if (invalid.rectCount() == 1 && invalid.boundingRect().contains(below)) {
        return;
    }
    // QRect's right and bottom are the last pixels inside, while RECT's edges lie just outside,
    // hence the + 1: a width of 200 has right() 199 and needs 200.
    const RECT r{below.left(), below.top(), below.right() + 1, below.bottom() + 1};
    InvalidateRect(&r, TRUE);
}

LRESULT CListBox::OnSetFont(WPARAM wParam, LPARAM lParam) {
    m_nFontHeight = 0;
    // Items of variable height keep the heights they were given when they were added.
    if ((GetStyle() & LBS_OWNERDRAWVARIABLE) != 0) {
        return CWnd::DefWindowProc(WM_SETFONT, wParam, lParam);
    }
    // Every item takes the new font's height; owner-drawn ones are asked again.
    m_nFixedHeight = 0;
    // Comes before the measuring, so that FontHeight finds the new font in place.
    CWnd::DefWindowProc(WM_SETFONT, wParam, lParam);
    m_heights.Clear();
    // With m_nFixedHeight reset, the first item is measured afresh and the others take its height.
    for (int i = 0; i < GetCount(); ++i) {
        m_heights.Insert(i, MeasureNew(i));
    }
    m_pListImpl->Layout(this);
    return 0;
}

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= LB_ADDSTRING && message <= LB_GETITEMHEIGHT) {
        return OnListMessage(message, wParam, lParam);
    }
    switch (message) {
        case LBM_NOTIFYDBLCLK:
            Notify(LBN_DBLCLK);
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_SIZE:
            ScrollTo(m_nTop);
            Invalidate(TRUE);
            return CWnd::DefWindowProc(message, wParam, lParam);
        case WM_SETFONT:
            return OnSetFont(wParam, lParam);
        case WM_NCDESTROY:
            // From here on the store must not report to a list without a window. Clearing the flag
            // keeps the destructor from detaching a second time.
            if (m_bObserving) {
                m_pStore->SetObserver(nullptr);
                m_bObserving = false;
            }
            return CWnd::DefWindowProc(message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            return OnMouseMessage(message, wParam, lParam);
        case WM_KEYDOWN:
            OnKey(static_cast<UINT>(wParam));
            // A key may lead to the window being destroyed, and then the default handling is
            // skipped.
            return IsWindow(m_hWnd) ? CWnd::DefWindowProc(message, wParam, lParam) : 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return OnFocusMessage(message, wParam, lParam);
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
