// SPDX-License-Identifier: MIT
// The Qt widgets behind windows: events become messages, the default is Qt's own handling.
#include "platform/ui/qt/Widgets.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Turns Qt events on the widgets behind a window into window messages, handing Qt's own handling
// along as the default a message can fall back on. Each widget finds its CWndImpl and checks its
// role: client widgets deal with mouse, focus and painting, while outer widgets share
// HandleOuterEvent for closing, activation, moving and sizing. Handlers may destroy the window, so
// code that goes on afterwards keeps the HWND and looks the CWndImpl up again instead of trusting
// the old pointer. Painting copies a backing image to the client, and draws an overlay image last
// on frames and borders.
UINT MouseFlags(const QMouseEvent* me) {
    UINT f = 0;
    if (me->buttons() & Qt::LeftButton) {
        f |= MK_LBUTTON;
    }
    if (me->buttons() & Qt::RightButton) {
        f |= MK_RBUTTON;
    }
    if (me->modifiers() & Qt::ShiftModifier) {
        f |= MK_SHIFT;
    }
    if (me->modifiers() & Qt::ControlModifier) {
        f |= MK_CONTROL;
    }
    return f;
}

bool HandleMouse(CWndImpl* p, QEvent* e, const std::function<bool()>& fnBase) {
    auto* me = static_cast<QMouseEvent*>(e);
    UINT nMessage = WM_MOUSEMOVE;
    // A move has no button of its own, so the button test applies to presses, releases and double
    // clicks; buttons other than left and right go straight to Qt.
    if (e->type() != QEvent::MouseMove) {
        const bool bLeft = me->button() == Qt::LeftButton;
        if (!bLeft && me->button() != Qt::RightButton) {
            return fnBase();
        }
        switch (e->type()) {
            case QEvent::MouseButtonPress:
                nMessage = bLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
                break;
            case QEvent::MouseButtonRelease:
                nMessage = bLeft ? WM_LBUTTONUP : WM_RBUTTONUP;
                break;
            default:  // the second press of a double click
                // Without CS_DBLCLKS a left double click arrives as a second WM_LBUTTONDOWN. The
                // right button sends WM_RBUTTONDOWN whatever the class style says.
                nMessage = bLeft ? ((p->wc.style & CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                                 : WM_RBUTTONDOWN;
                break;
        }
    }
    const QPoint pt = me->position().toPoint();
    // Qt's handling goes along as the default, and the event counts as handled whatever the
    // message did.
    p->DeliverEvent(nMessage, MouseFlags(me), MAKELPARAM(pt.x(), pt.y()), fnBase);
    return true;
}

QColor SysQColor(int nIndex) {
    const COLORREF c = GetSysColor(nIndex);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void DrawOverlay(QWidget* w, CWndImpl* p) {
    if (p != nullptr && !p->overlay.isNull()) {
        QPainter painter(w);
        painter.drawImage(0, 0, p->overlay);
    }
}

// A window manager frames a window after it is shown and then tells its frame: from then on
// the window's outer rectangle, title bar included, is the one the program asked for.
void KeepWantedOuter(CWndImpl* p) {
    QWidget* w = p->outer;
    // Equal frame and widget sizes mean no title bar or border has been reported yet, so the
    // request stays pending for a later event.
    if (!p->bOuterPending || w == nullptr || !w->isWindow() ||
        !w->testAttribute(Qt::WA_WState_Created) || w->frameGeometry().size() == w->size()) {
        return;
    }
    // Cleared before placing the window, since the move and resize events this causes can come
    // back here.
    p->bOuterPending = false;
    if (w->windowState() != Qt::WindowNoState) {
        return;  // maximised or minimised: the window system's size, not the asked one
    }
    p->PlaceTopLevel(p->rcOuterWanted);
}

}  // namespace

bool HandleOuterEvent(QWidget* pWidget, QEvent* e, const std::function<bool()>& fnBase) {
    CWndImpl* p = CWndImpl::FromWidget(pWidget);
    // Covers events that arrive while the widget isn't, or is no longer, the outer widget of a
    // window.
    if (p == nullptr || p->outer != pWidget) {
        return fnBase();
    }
    const HWND h = p->hWnd;
    switch (e->type()) {
        case QEvent::Close:
            // Qt must not close the widget by itself; what happens is left to whoever handles
            // WM_CLOSE.
            e->ignore();
            p->DeliverEvent(WM_CLOSE, 0, 0, nullptr);
            return true;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            const bool r = fnBase();
            // Looked up again because Qt's handling may have ended the window. WM_ACTIVATE goes to
            // real top-level windows, not to widgets embedded in another.
            if (CWndImpl* q = CWndImpl::FromHwnd(h); q != nullptr && pWidget->isWindow()) {
                const bool bActive = e->type() == QEvent::WindowActivate;
                q->pWnd->SendMessage(WM_ACTIVATE, bActive ? WA_ACTIVE : WA_INACTIVE, 0);
            }
            return r;
        }
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::LayoutRequest: {
            const bool r = fnBase();
            if (CWndImpl* q = CWndImpl::FromHwnd(h)) {
                // The wanted outer size is settled first, then the parts are laid out, and the
                // size is notified last, so that handlers see the final arrangement.
                KeepWantedOuter(q);
                q->Layout();
                q->NotifySize();
            }
            return r;
        }
        case QEvent::Move:
        case QEvent::Show: {
            const bool r = fnBase();
            if (CWndImpl* q = CWndImpl::FromHwnd(h)) {
                KeepWantedOuter(q);
            }
            return r;
        }
        default:
            return fnBase();
    }
}

CClientWidget::CClientWidget(QWidget* pParent) : QWidget(pParent) {
    // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would be
    // missing for plain hovering.
    setMouseTracking(true);
    // Promises Qt that paintEvent covers the exposed area, so Qt doesn't erase it first, which
    // would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

bool CClientWidget::event(QEvent* e) {
    CWndImpl* p = CWndImpl::FromWidget(this);
    if (p == nullptr || p->client != this) {
        return QWidget::event(e);
    }
    auto fnBase = [this, e] { return QWidget::event(e); };
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return HandleMouse(p, e, fnBase);
        case QEvent::Leave:
            p->DeliverEvent(WM_MOUSELEAVE, 0, 0, fnBase);
            return true;
        case QEvent::FocusIn:
            p->DeliverEvent(WM_SETFOCUS, 0, 0, fnBase);
            return true;
        case QEvent::FocusOut:
            p->DeliverEvent(WM_KILLFOCUS, 0, 0, fnBase);
            return true;
        case QEvent::Resize: {
            // Qt's part runs first; then the backing image is fitted before handlers hear of the
            // new size. This case also applies when the client is the outer widget, so a resize
            // doesn't reach HandleOuterEvent from here.
            const bool r = QWidget::event(e);
            if (CWndImpl* q = CWndImpl::FromWidget(this)) {
                q->FitBacking();
                q->NotifySize();
            }
            return r;
        }
        default:
            // A window can have one widget as both outer and client; it then needs the closing,
            // activation and moving treatment too.
            if (p->outer == this) {
                return HandleOuterEvent(this, e, fnBase);
            }
            return QWidget::event(e);
    }
}

void CClientWidget::paintEvent(QPaintEvent* e) {
    CWndImpl* p = CWndImpl::FromWidget(this);
    if (p == nullptr || !p->bPaintsSelf) {
        return;
    }
    const HWND h = p->hWnd;
    p->FitBacking();
    // Marks the paint cycle as running inside Qt's paint event. If the cycle destroys the window,
    // the counter goes with it, so the early return below has nothing to undo.
    ++p->nInQtPaint;
    p->RunPaintCycle();
    p = CWndImpl::FromHwnd(h);
    if (p == nullptr) {
        return;
    }
    --p->nInQtPaint;
    {
        QPainter painter(this);
        painter.drawImage(e->rect().topLeft(), p->backing, e->rect());
    }
    // What the cycle drew outside the exposed region can't be shown in this event and is queued
    // for another. With 0 to 20 pending and 0 to 10 exposed across, 10 to 20 is left for update.
    const QRegion rest = p->pendingPresent - e->region();
    p->pendingPresent = QRegion();
    if (!rest.isEmpty()) {
        update(rest);
    }
}

CBorderWidget::CBorderWidget(QWidget* pParent) : QWidget(pParent) {}

bool CBorderWidget::event(QEvent* e) {
    return HandleOuterEvent(this, e, [this, e] { return QWidget::event(e); });
}

void CBorderWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(SysQColor(COLOR_WINDOWFRAME));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the given size, so a width of 100 needs 99 to end
    // on column 99.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    // Ended by hand because DrawOverlay opens its own painter, and a widget takes one at a time.
    painter.end();
    DrawOverlay(this, CWndImpl::FromWidget(this));
}

CFrameWidget::CFrameWidget() : QWidget(nullptr) {}

QMenuBar* CFrameWidget::MenuBar() {
    // Made on first use and owned by the frame as its child, so a frame without a menu has no bar.
    if (m_pMenuBar == nullptr) {
        m_pMenuBar = new QMenuBar(this);
        m_pMenuBar->setNativeMenuBar(false);
        // The old menu bar is one white strip across the frame, not just under its items.
        m_pMenuBar->setAutoFillBackground(true);
    }
    return m_pMenuBar;
}

int CFrameWidget::MenuBarHeight() const {
    if (m_pMenuBar == nullptr) {
        return 0;
    }
    // The bar may wrap its items, so its height depends on the frame's width; the minimum of 1
    // keeps the question valid for an empty frame. A bar that gives no such height falls back to
    // its size hint.
    const int w = std::max(1, width());
    const int h = m_pMenuBar->heightForWidth(w);
    return h > 0 ? h : m_pMenuBar->sizeHint().height();
}

bool CFrameWidget::event(QEvent* e) {
    return HandleOuterEvent(this, e, [this, e] { return QWidget::event(e); });
}

void CFrameWidget::paintEvent(QPaintEvent*) {
    DrawOverlay(this, CWndImpl::FromWidget(this));
}

CMdiAreaWidget::CMdiAreaWidget(QWidget* pParent) : QMdiArea(pParent) {
    setBackground(SysQColor(COLOR_APPWORKSPACE));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Stepping to the next child follows the order of creation, not of last use.
    setActivationOrder(QMdiArea::CreationOrder);
}

bool CMdiAreaWidget::event(QEvent* e) {
    return HandleOuterEvent(this, e, [this, e] { return QMdiArea::event(e); });
}

CSubWindowWidget::CSubWindowWidget() : QMdiSubWindow(nullptr) {
    // Closing must not delete the widget while a CWndImpl still refers to it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool CSubWindowWidget::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu: {
            // A click in the client that the client left alone comes up here; it is never the
            // frame's. Qt would take it for a click on whatever title-bar part the mouse last
            // hovered: after the system menu closed, the menu again, and on a double click
            // its close.
            QPoint pt;
            if (e->type() == QEvent::ContextMenu) {
                pt = static_cast<QContextMenuEvent*>(e)->pos();
            } else {
                pt = static_cast<QMouseEvent*>(e)->position().toPoint();
            }
            // Both the point and the client's geometry are in this widget's coordinates. Clicks
            // outside the client go on to the frame handling below.
            if (widget() != nullptr && widget()->isVisible() && widget()->geometry().contains(pt)) {
                e->accept();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return HandleOuterEvent(this, e, [this, e] { return QMdiSubWindow::event(e); });
}

void CSubWindowWidget::paintEvent(QPaintEvent* e) {
    CWndImpl* p = CWndImpl::FromWidget(this);
    if (p == nullptr || p->outer != this) {
        QMdiSubWindow::paintEvent(e);
        return;
    }
    const HWND h = p->hWnd;
    bool bBaseRan = false;
    ++p->nInFramePaint;
    // The 1 stands for the whole frame, as in the Windows message. The callback notes whether the
    // default ran.
    p->DeliverEvent(WM_NCPAINT, 1, 0, [this, e, &bBaseRan] {
        QMdiSubWindow::paintEvent(e);
        bBaseRan = true;
        return true;
    });
    // A handler that never passed the message on still gets Qt's frame, drawn here beneath the
    // overlay.
    if (!bBaseRan) {
        QMdiSubWindow::paintEvent(e);
    }
    p = CWndImpl::FromHwnd(h);
    if (p == nullptr) {
        return;
    }
    --p->nInFramePaint;
    DrawOverlay(this, p);
}

void CSubWindowWidget::changeEvent(QEvent* e) {
    QMdiSubWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        // A child without a maximise box is still maximised with the others; Qt would then
        // draw no button that restores it.
        const bool bMax = isMaximized();
        if (bMax && !windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
            // Remembers that the button was added here, so that restoring removes a lent button
            // and leaves a child's own one alone.
            m_bLentMaximizeButton = true;
            setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        } else if (!bMax && m_bLentMaximizeButton) {
            m_bLentMaximizeButton = false;
            setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        }
    }
    // The frame looks different when active or in another state, so it is redrawn.
    if (e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowStateChange) {
        update();
    }
}
