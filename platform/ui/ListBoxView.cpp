// SPDX-License-Identifier: MIT
// The list box's widgets: frame, view and scroll bars, and their layout.
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>

#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/ListBoxView.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

CListBox* ListOf(const QWidget* w) {
    CWndImpl* p = CWndImpl::FromWidget(w);
    return p == nullptr ? nullptr : dynamic_cast<CListBox*>(p->pWnd);
}

UINT VirtualKeyOf(int nQtKey) {
    switch (nQtKey) {
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_F5:
            return VK_F5;
        case Qt::Key_C:
            return VK_C;
        default:
            return 0;
    }
}

}  // namespace

CListFrameWidget::CListFrameWidget(QWidget* pParent, bool bBorder)
    : QWidget(pParent), m_bBorder(bBorder) {}

bool CListFrameWidget::event(QEvent* e) {
    return HandleOuterEvent(this, e, [this, e] { return QWidget::event(e); });
}

void CListFrameWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const COLORREF c = GetSysColor(m_bBorder ? COLOR_WINDOWFRAME : COLOR_WINDOW);
    painter.setPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width() - 1, height() - 1);
    // The corner between two scroll bars.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    painter.fillRect(rect().adjusted(Border(), Border(), -Border(), -Border()),
                     QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
}

CListViewWidget::CListViewWidget(QWidget* pParent) : CClientWidget(pParent) {
    setFocusPolicy(Qt::StrongFocus);
}

bool CListViewWidget::event(QEvent* e) {
    CListBox* pList = ListOf(this);
    if (pList == nullptr) {
        return CClientWidget::event(e);
    }
    switch (e->type()) {
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(e);
            QPoint delta = we->angleDelta();
            // Shift turns a plain wheel sideways, as it does in most programs here.
            if (delta.x() == 0 && (we->modifiers() & Qt::ShiftModifier) != 0) {
                delta = QPoint(delta.y(), 0);
            }
            // One notch of the wheel is three items, as on the old platform.
            const int notches = delta.y() / 120;
            if (notches != 0) {
                ListBoxAccess::ScrollTo(pList, ListBoxAccess::Top(pList) - 3 * notches);
            }
            // Sideways the items move by pixels, so that a touchpad's small steps move them
            // too; a notch moves them three scroll bars' widths.
            if (delta.x() != 0) {
                const int nNotch = 3 * GetSystemMetrics(SM_CXVSCROLL);
                ListBoxAccess::ScrollHorz(pList,
                                          ListBoxAccess::HorzPos(pList) - delta.x() * nNotch / 120);
            }
            we->accept();
            return true;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            const UINT vk = VirtualKeyOf(ke->key());
            if (vk == 0) {
                return CClientWidget::event(e);
            }
            ListBoxAccess::SetCtrlKey(pList, (ke->modifiers() & Qt::ControlModifier) != 0);
            ListBoxAccess::SetShiftKey(pList, (ke->modifiers() & Qt::ShiftModifier) != 0);
            if (CWndImpl* p = CWndImpl::FromWidget(this)) {
                p->DeliverEvent(WM_KEYDOWN, vk, 1, [this, e] { return QWidget::event(e); });
            }
            return true;
        }
        default:
            return CClientWidget::event(e);
    }
}

void ListBoxAccess::ScrollHorz(CListBox* p, int nPos) {
    const int nMax = std::max(0, p->m_nHorzExtent - p->m_pImpl->ClientRect().width());
    nPos = std::clamp(nPos, 0, nMax);
    if (nPos != p->m_nHorzPos) {
        p->m_nHorzPos = nPos;
        p->m_pListImpl->SyncBarValues(p);
        p->Invalidate(TRUE);
    }
}

int ListBoxAccess::MaxTopFor(const CListBox* p, int nViewHeight) {
    const CItemHeights& h = p->m_heights;
    const std::int64_t y0 = h.Total() - std::max(0, nViewHeight);
    if (y0 <= 0) {
        return 0;
    }
    // The first item from which the rest fits the view.
    const int i = h.IndexAt(y0);
    return h.TopOf(i) == y0 ? i : std::min(i + 1, h.GetCount() - 1);
}

void CListBox::Impl::Layout(CListBox* pList) {
    CWndImpl* w = pList->m_pImpl;
    if (w == nullptr || !pFrame || !pView || bInLayout) {
        return;
    }
    bInLayout = true;
    bBarsQueued = false;
    const DWORD dwStyle = w->dwStyle;
    const int b = pFrame->Border();
    const int sbw = GetSystemMetrics(SM_CXVSCROLL);
    const int sbh = GetSystemMetrics(SM_CYHSCROLL);
    const int w0 = std::max(0, pFrame->width() - 2 * b);
    const int h0 = std::max(0, pFrame->height() - 2 * b);
    const bool bKeepBars = (dwStyle & LBS_DISABLENOSCROLL) != 0;
    // A bar shows when the items need it; the other bar takes room from the view in turn.
    bool bV = false;
    bool bH = false;
    for (int pass = 0; pass < 2; ++pass) {
        const int viewH = h0 - (bH ? sbh : 0);
        const int viewW = w0 - (bV ? sbw : 0);
        bV = (dwStyle & WS_VSCROLL) != 0 &&
             (bKeepBars || ListBoxAccess::MaxTopFor(pList, viewH) > 0);
        bH = (dwStyle & WS_HSCROLL) != 0 && (bKeepBars || ListBoxAccess::HorzExtent(pList) > viewW);
    }
    const int viewW = std::max(0, w0 - (bV ? sbw : 0));
    const int viewH = std::max(0, h0 - (bH ? sbh : 0));
    // Items that now fit (a wider view, a smaller extent) come back into place.
    const int nHorzPos =
        std::clamp(pList->m_nHorzPos, 0, std::max(0, pList->m_nHorzExtent - viewW));
    if (nHorzPos != pList->m_nHorzPos) {
        pList->m_nHorzPos = nHorzPos;
        pList->Invalidate(TRUE);
    }
    pView->setGeometry(b, b, viewW, viewH);
    if (pVBar) {
        pVBar->setGeometry(b + viewW, b, sbw, viewH);
        pVBar->setVisible(bV);
    }
    if (pHBar) {
        pHBar->setGeometry(b, b + viewH, viewW, sbh);
        pHBar->setVisible(bH);
    }
    w->FitBacking();
    w->NotifySize();
    // The window may have gone in its size handler.
    if (pList->m_pImpl == w) {
        if (pVBar) {
            const QSignalBlocker block(pVBar.data());
            const int nMax = ListBoxAccess::MaxTopFor(pList, viewH);
            pVBar->setRange(0, nMax);
            pVBar->setPageStep(std::max(1, ListBoxAccess::VisibleCount(pList)));
            pVBar->setEnabled(nMax > 0);
        }
        if (pHBar) {
            const QSignalBlocker block(pHBar.data());
            pHBar->setRange(0, std::max(0, ListBoxAccess::HorzExtent(pList) - viewW));
            pHBar->setPageStep(std::max(1, viewW));
            pHBar->setSingleStep(kHorzLineStep);
        }
        SyncBarValues(pList);
    }
    bInLayout = false;
}

void CListBox::Impl::QueueLayout(CListBox* pList, bool bItemsAdded) {
    if (bBarsQueued || !pFrame) {
        return;
    }
    bBarsQueued = true;
    const HWND h = pList->m_hWnd;
    auto run = [h, bItemsAdded] {
        if (auto* p = dynamic_cast<CListBox*>(CWnd::FromHandle(h))) {
            if (p->m_pListImpl->bBarsQueued) {
                p->m_pListImpl->Layout(p);
                if (bItemsAdded) {
                    p->m_pListImpl->sinceItemsLayout.start();
                }
            }
        }
    };
    // Lines that stream in during a long job would have the bars repainted at every turn of
    // the event loop, and a tall bar's patterned groove is filled by Qt's worker threads while
    // this thread waits for them behind the job's own: it cost a scan more than all its other
    // painting. Ten refreshes a second look the same.
    const qint64 nWait =
        bItemsAdded && sinceItemsLayout.isValid() ? kItemsLayoutMs - sinceItemsLayout.elapsed() : 0;
    if (nWait > 0) {
        QTimer::singleShot(static_cast<int>(nWait), pFrame.data(), run);
    } else {
        QMetaObject::invokeMethod(pFrame.data(), run, Qt::QueuedConnection);
    }
}

void CListBox::Impl::SyncBarValues(CListBox* pList) {
    if (pVBar) {
        const QSignalBlocker block(pVBar.data());
        pVBar->setValue(ListBoxAccess::Top(pList));
    }
    if (pHBar) {
        const QSignalBlocker block(pHBar.data());
        pHBar->setValue(ListBoxAccess::HorzPos(pList));
    }
}
