// CListBox: items, selection, the owner-draw requests, painting only what shows, scrolling.
#include "platform/ui/ListBox.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fs/DriveTable.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/WndClass.h"
#include "platform/ui/qt/DCImpl.h"
#include "platform/ui/qt/ListBoxView.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Posted to the list itself: the double-click notification runs after the mouse event that
// caused it has been handled, so the parent's handler may run a long job and close windows.
constexpr UINT LBM_NOTIFYDBLCLK = WM_USER + 0x2F0;

const char* ListBoxClass() {
    static const char* pszClass =
        AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                            static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return pszClass;
}

QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

CListBox::CListBox() : m_pListImpl(std::make_unique<Impl>()) {}

CListBox::~CListBox() {
    if (m_pImpl != nullptr) {
        DestroyWindow();
    }
    if (m_bObserving) {
        m_pStore->SetObserver(nullptr);
    }
}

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
    m_heights.Clear();
    m_pStore->SetObserver(this);
    m_bObserving = true;
    if (!FinishCreate(this, p, a)) {
        return FALSE;
    }
    // The bars reach the list by its handle: the object may be gone before the widgets are.
    const HWND h = m_hWnd;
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
    return IsWindow(h);
}

bool CListBox::IsOwnerDraw() const {
    return (GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

int CListBox::FontHeight() {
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
    if (m_nFixedHeight > 0 && (GetStyle() & LBS_OWNERDRAWVARIABLE) == 0) {
        return m_nFixedHeight;
    }
    int nHeight = FontHeight();
    if (IsOwnerDraw()) {
        MEASUREITEMSTRUCT mis;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID());
        mis.itemID = static_cast<UINT>(nIndex);
        mis.itemWidth = static_cast<UINT>(m_pImpl->ClientRect().width());
        mis.itemHeight = static_cast<UINT>(nHeight);
        mis.itemData = &m_pStore->GetItemData(nIndex);
        const HWND h = m_hWnd;
        CWnd* pOwner = GetParent();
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
    if (m_pImpl == nullptr) {
        return;
    }
    m_heights.Insert(nIndex, MeasureNew(nIndex));
    if (m_nCurSel != LB_ERR && nIndex <= m_nCurSel) {
        ++m_nCurSel;
    }
    // An item above the first one shown moves the view with it: the same items stay in sight.
    if (nIndex < m_nTop) {
        ++m_nTop;
    } else {
        ItemsChanged(nIndex);
    }
    m_pListImpl->QueueLayout(this);
}

void CListBox::OnReset() {
    m_heights.Clear();
    m_nCurSel = LB_ERR;
    m_nTop = 0;
    if (m_pImpl != nullptr) {
        Invalidate(TRUE);
        m_pListImpl->QueueLayout(this);
    }
}

void CListBox::ItemsChanged(int nFrom) {
    const QRect client = m_pImpl->ClientRect();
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
    const RECT r{below.left(), below.top(), below.right() + 1, below.bottom() + 1};
    InvalidateRect(&r, TRUE);
}

int CListBox::AddString(std::string_view text, const lst::ItemData& data) {
    return m_pStore == nullptr ? LB_ERR : m_pStore->Add(text, data);
}

int CListBox::InsertString(int nIndex, std::string_view text, const lst::ItemData& data) {
    if (m_pStore == nullptr) {
        return LB_ERR;
    }
    const int n = m_pStore->Insert(nIndex, text, data);
    return n < 0 ? LB_ERR : n;
}

int CListBox::GetCount() const {
    return m_pStore == nullptr ? 0 : m_pStore->GetCount();
}

std::string_view CListBox::GetTextView(int nIndex) const {
    return m_pStore == nullptr ? std::string_view() : m_pStore->GetText(nIndex);
}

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
    if (nIndex < 0 || (nIndex >= GetCount() && nIndex != 0)) {
        return LB_ERR;
    }
    ScrollTo(nIndex);
    return LB_OKAY;
}

int CListBox::GetItemRect(int nIndex, RECT* lpRect) const {
    if (nIndex < 0 || nIndex >= m_heights.GetCount() || lpRect == nullptr) {
        return LB_ERR;
    }
    RECT rc;
    GetClientRect(&rc);
    const std::int64_t y = m_heights.TopOf(nIndex) - m_heights.TopOf(m_nTop);
    // Far above or below the view the rectangle is only good for telling so.
    const LONG top = static_cast<LONG>(std::clamp<std::int64_t>(y, -0x3FFFFFFF, 0x3FFFFFFF));
    *lpRect = RECT{-m_nHorzPos, top, std::max<LONG>(rc.right, m_nHorzExtent) - m_nHorzPos,
                   top + m_heights.HeightOf(nIndex)};
    return LB_OKAY;
}

int CListBox::GetItemHeight(int nIndex) const {
    if (m_heights.GetCount() == 0) {
        return m_nFixedHeight;
    }
    return nIndex >= 0 && nIndex < m_heights.GetCount() ? m_heights.HeightOf(nIndex) : LB_ERR;
}

int CListBox::ItemFromPoint(CPoint pt) const {
    if (pt.y < 0) {
        return LB_ERR;
    }
    const int n = m_heights.IndexAt(m_heights.TopOf(m_nTop) + pt.y);
    return n < m_heights.GetCount() ? n : LB_ERR;
}

void CListBox::SetHorizontalExtent(int cxExtent) {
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
    m_nTabStop = nTabStops >= 1 && rgTabStops != nullptr && rgTabStops[0] > 0 ? rgTabStops[0] : 32;
    return TRUE;
}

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

void CListBox::EnsureVisible(int nIndex) {
    if (m_pImpl == nullptr || nIndex < 0) {
        return;
    }
    if (nIndex < m_nTop) {
        ScrollTo(nIndex);
        return;
    }
    const int viewH = m_pImpl->ClientRect().height();
    const std::int64_t bottom = m_heights.TopOf(nIndex + 1);
    if (bottom - m_heights.TopOf(m_nTop) <= viewH) {
        return;
    }
    // The first top from which the item's bottom lies inside the view.
    const std::int64_t y0 = bottom - viewH;
    int nTop = m_heights.IndexAt(y0);
    if (m_heights.TopOf(nTop) < y0) {
        ++nTop;
    }
    ScrollTo(std::min(nIndex, nTop));
}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::Notify(UINT nCode) {
    if ((GetStyle() & LBS_NOTIFY) == 0) {
        return;
    }
    if (CWnd* pParent = GetParent()) {
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), nCode),
                             reinterpret_cast<LPARAM>(m_hWnd));
    }
}

void CListBox::Select(int nIndex, bool bNotify) {
    if (nIndex == m_nCurSel) {
        return;
    }
    const int nOld = m_nCurSel;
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
    const int nCount = GetCount();
    if (nCount == 0) {
        return;
    }
    const int nFrom = m_nCurSel < 0 ? m_nTop : m_nCurSel;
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
    if (IsWindow(h)) {
        EnsureVisible(n);
    }
}

void CListBox::SendDraw(CDC& dc, int nIndex, UINT nAction, const RECT& rcItem) {
    DRAWITEMSTRUCT dis;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    dis.itemID = static_cast<UINT>(nIndex);
    dis.itemAction = nAction;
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
    const int nStop = std::max(1, m_nTabStop * std::max<LONG>(1, tm.tmAveCharWidth) / 4);
    const bool bTabs = (GetStyle() & LBS_USETABSTOPS) != 0;
    int x = dis.rcItem.left + 2;
    std::size_t from = 0;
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
        x = dis.rcItem.left + 2 + ((x - dis.rcItem.left - 2) / nStop + 1) * nStop;
        from = tab + 1;
    }
}

void CListBox::Paint() {
    CPaintDC dc(this);
    if (m_pImpl->hFont != nullptr) {
        dc.SelectObject(static_cast<HGDIOBJ>(m_pImpl->hFont));
    }
    const QRegion painted = dc.Impl()->clip;
    const QRect client = m_pImpl->ClientRect();
    const int nCount = m_heights.GetCount();
    const int right = std::max(client.width(), m_nHorzExtent) - m_nHorzPos;
    const HWND h = m_hWnd;
    int y = 0;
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
    dc.Impl()->clip = QRegion(item);
    dc.Impl()->bClip = true;
    SendDraw(dc, nIndex, nAction, rcItem);
}

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case LB_ADDSTRING:
            return AddString(lParam ? reinterpret_cast<const char*>(lParam) : "");
        case LB_INSERTSTRING:
            return InsertString(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                lParam ? reinterpret_cast<const char*>(lParam) : "");
        case LB_DELETESTRING:
            return LB_ERR;  // the store keeps what it was given
        case LB_RESETCONTENT:
            if (m_pStore != nullptr) {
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
            std::memcpy(buf, text.data(), text.size());
            buf[text.size()] = '\0';
            return static_cast<LRESULT>(text.size());
        }
        case LB_GETTEXTLEN:
            return GetTextLen(static_cast<int>(wParam));
        case LB_GETCURSEL:
            return GetCurSel();
        case LB_SETCURSEL:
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
            return n < 0 || n >= GetCount() ? LB_ERR : reinterpret_cast<LRESULT>(&GetItemData(n));
        }
        case LB_SETITEMDATA:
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
            m_nFontHeight = 0;
            if ((GetStyle() & LBS_OWNERDRAWVARIABLE) == 0) {
                // Every item takes the new font's height; owner-drawn ones are asked again.
                m_nFixedHeight = 0;
                CWnd::DefWindowProc(message, wParam, lParam);
                m_heights.Clear();
                for (int i = 0; i < GetCount(); ++i) {
                    m_heights.Insert(i, MeasureNew(i));
                }
                m_pListImpl->Layout(this);
                return 0;
            }
            return CWnd::DefWindowProc(message, wParam, lParam);
        case WM_NCDESTROY:
            if (m_bObserving) {
                m_pStore->SetObserver(nullptr);
                m_bObserving = false;
            }
            return CWnd::DefWindowProc(message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            const HWND h = m_hWnd;
            if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) == 0) {
                m_bTracking = false;
            }
            OnMouse(message, lParam);
            return IsWindow(h) ? CWnd::DefWindowProc(message, wParam, lParam) : 0;
        }
        case WM_KEYDOWN:
            OnKey(static_cast<UINT>(wParam));
            return IsWindow(m_hWnd) ? CWnd::DefWindowProc(message, wParam, lParam) : 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            m_bFocus = message == WM_SETFOCUS;
            const HWND h = m_hWnd;
            if (m_nCurSel >= 0) {
                DrawNow(m_nCurSel, ODA_FOCUS);
            }
            return IsWindow(h) ? CWnd::DefWindowProc(message, wParam, lParam) : 0;
        }
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
