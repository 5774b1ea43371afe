// SPDX-License-Identifier: MIT
// Private: the widgets of a list box: its frame with the border, the view that shows the
// window's backing image, and the scroll bars, with the layout that places them.
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include "platform/ui/ListBox.h"
#include "platform/ui/qt/Widgets.h"

/// Posted to the list itself: the double-click notification runs after the mouse event that
/// caused it has been handled, so the parent's handler may run a long job and close windows.
constexpr UINT LBM_NOTIFYDBLCLK = WM_USER + 0x2F0;

/// The list box's window: a one-pixel border (WS_BORDER) around the view and its scroll bars.
class CListFrameWidget : public QWidget {
public:
    CListFrameWidget(QWidget* pParent, bool bBorder);
    int Border() const { return m_bBorder ? 1 : 0; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_bBorder;
};

/// The list box's client area: the backing image, the mouse as messages (CClientWidget), and
/// the wheel and the keys.
class CListViewWidget : public CClientWidget {
public:
    explicit CListViewWidget(QWidget* pParent);

protected:
    bool event(QEvent* e) override;
};

/// The Qt side of one list box.
struct CListBox::Impl {
    QPointer<CListFrameWidget> pFrame;
    QPointer<CListViewWidget> pView;
    QPointer<QScrollBar> pVBar;
    QPointer<QScrollBar> pHBar;
    /// A scroll bar refresh is queued (items come faster than anyone can look).
    bool bBarsQueued = false;
    bool bInLayout = false;
    /// When the last queued refresh for added items ran; invalid before the first.
    QElapsedTimer sinceItemsLayout;

    /// Places the view and the scroll bars that the items need, then tells the window its
    /// client size and sets the bars' ranges.
    void Layout(CListBox* pList);
    /// Queues Layout (once however often it is asked): for the next turn of the event loop,
    /// or, when bItemsAdded and such a refresh ran less than kItemsLayoutMs ago, for then.
    void QueueLayout(CListBox* pList, bool bItemsAdded);
    static constexpr int kItemsLayoutMs = 100;
    /// Brings the bars' positions in line with the list's top index and horizontal position.
    void SyncBarValues(CListBox* pList);
};

/// How far the items move sideways for one step of the horizontal bar or one Left or Right.
constexpr int kHorzLineStep = 8;

/// What the widgets may call on the list.
struct ListBoxAccess {
    static void ScrollTo(CListBox* p, int nTop) { p->ScrollTo(nTop); }
    static void ScrollHorz(CListBox* p, int nPos);
    static int MaxTopFor(const CListBox* p, int nViewHeight);
    static int Top(const CListBox* p) { return p->m_nTop; }
    static int HorzPos(const CListBox* p) { return p->m_nHorzPos; }
    static int HorzExtent(const CListBox* p) { return p->m_nHorzExtent; }
    static int VisibleCount(const CListBox* p) { return p->VisibleCount(); }
    static void SetCtrlKey(CListBox* p, bool bDown) { p->m_bCtrlKey = bDown; }
    static void SetShiftKey(CListBox* p, bool bDown) { p->m_bShiftKey = bDown; }
};
