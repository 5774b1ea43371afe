// SPDX-License-Identifier: MIT
// The platform's side of a window: backing image, update region, size notices, layout.
#include "platform/ui/qt/WndImpl.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMdiArea>

#include <algorithm>

#include "platform/ui/PaintCount.h"
#include "platform/ui/qt/GdiTable.h"
#include "platform/ui/qt/Widgets.h"

// An MDI client is measured by the area inside the QMdiArea's own frame, other windows by their
// client widget. The result starts at (0, 0) in either case, and is empty when there is no client
// widget.
QRect CWndImpl::ClientRect() const {
    if (kind == WndKind::MDIClient && outer) {
        auto* area = static_cast<QMdiArea*>(outer.data());
        const QRect inner = area->contentsRect();
        return QRect(0, 0, std::max(0, inner.width()), std::max(0, inner.height()));
    }
    if (!client) {
        return {};
    }
    return QRect(0, 0, client->width(), client->height());
}

// Brings the backing image to the client size, keeping the old pixels at the top left, and marks
// what must be painted again. An unchanged size costs nothing.
void CWndImpl::FitBacking() {
    if (!bPaintsSelf) {
        return;
    }
    const QSize s = ClientRect().size();
    if (backing.size() == s) {
        return;
    }
    const QSize old = backing.size();
    QImage image(s, QImage::Format_RGB32);
    // A zero width or height gives a null image, which cannot be filled or painted on.
    if (!image.isNull()) {
        QColor ground = Qt::white;
        if (GdiRecord* r = LookupGdi(wc.hbrBackground); r != nullptr && !r->bNullBrush) {
            ground = QColor(GetRValue(r->crColor), GetGValue(r->crColor), GetBValue(r->crColor));
        }
        image.fill(ground);
        if (!backing.isNull()) {
            QPainter p(&image);
            p.drawImage(0, 0, backing);
        }
    }
    backing = image;
    const QRect all(QPoint(0, 0), s);
    // With either redraw style the whole client is invalid after a change of size. Without them
    // only the new part is: growing from 100x50 to 120x50 adds the strip from x = 100 to 119.
    if ((wc.style & (CS_HREDRAW | CS_VREDRAW)) != 0) {
        invalid = QRegion(all);
    } else {
        invalid += QRegion(all) - QRegion(QRect(QPoint(0, 0), old));
    }
    // After shrinking, the region may still hold parts that now lie outside the client.
    invalid &= QRegion(all);
    bErase = true;
}

void CWndImpl::Present(const QRect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    // While a Qt paint is running the area is only collected in pendingPresent; otherwise Qt is
    // asked for an update at once.
    if (nInQtPaint > 0) {
        pendingPresent += rect;
    } else if (client) {
        client->update(rect);
    }
}

void CWndImpl::PresentFrame(const QRect& rect) {
    if (!rect.isEmpty() && nInFramePaint == 0 && outer) {
        outer->update(rect);
    }
}

void CWndImpl::RunPaintCycle() {
    if (invalid.isEmpty()) {
        return;
    }
    if (!bPaintsSelf) {
        invalid = QRegion();
        return;
    }
    // The image must have its final size before WM_PAINT, since the handler draws on it; fitting
    // may also enlarge the region.
    FitBacking();
    // The handler may destroy the window and this object, so afterwards the handle is looked up
    // instead of touching a member.
    const HWND h = hWnd;
    ++nPaints;
    pWnd->SendMessage(WM_PAINT);
    // A handler that did not begin painting would be asked again and again; the old platform
    // did that, here the region simply counts as painted.
    if (CWndImpl* p = FromHwnd(h)) {
        p->invalid = QRegion();
    }
}

void CWndImpl::NotifySize() {
    const QSize s = ClientRect().size();
    if (s == sizeSent) {
        return;
    }
    // Recorded before the message goes out, so a handler that leads back here with the same size
    // does not cause a second WM_SIZE.
    sizeSent = s;
    FitBacking();
    UINT nType = SIZE_RESTORED;
    if (outer && outer->isMinimized()) {
        nType = SIZE_MINIMIZED;
    } else if (outer && outer->isMaximized()) {
        nType = SIZE_MAXIMIZED;
    }
    pWnd->SendMessage(WM_SIZE, nType, MAKELPARAM(s.width(), s.height()));
}

void CWndImpl::PlaceTopLevel(const QRect& rcOuter) {
    QWidget* w = outer;
    if (w == nullptr) {
        return;
    }
    // The rectangle is the outer one, decorations included, as the old platform had it. Qt
    // places a window that is not made yet by its frame; one that is made, by its frame once
    // the frame is known.
    const QSize deco = w->frameGeometry().size() - w->size();
    rcOuterWanted = rcOuter;
    bOuterPending = deco.isNull() || !w->testAttribute(Qt::WA_WState_Created);
    if (w->pos() != rcOuter.topLeft()) {
        w->move(rcOuter.topLeft());
    }
    w->resize(std::max(0, rcOuter.width() - deco.width()),
              std::max(0, rcOuter.height() - deco.height()));
}

void CWndImpl::Layout() {
    if (!outer) {
        return;
    }
    // A layout function set for the window replaces the rules by kind below.
    if (fnLayout) {
        fnLayout();
        return;
    }
    const int w = outer->width();
    const int h = outer->height();
    switch (kind) {
        case WndKind::Child:
        case WndKind::Control:
            if (client && client != outer) {
                // The border is taken off both sides: a 100x60 window with nBorder 2 gets a 96x56
                // client at (2, 2).
                client->setGeometry(nBorder, nBorder, std::max(0, w - 2 * nBorder),
                                    std::max(0, h - 2 * nBorder));
            }
            break;
        case WndKind::Frame: {
            auto* f = static_cast<CFrameWidget*>(outer.data());
            const int mh = f->MenuBarHeight();
            if (f->HasMenuBar()) {
                f->MenuBar()->setGeometry(0, 0, w, mh);
            }
            if (client) {
                // The client starts below the menu bar: height 300 with a bar of 20 leaves 280,
                // and a frame lower than its bar leaves 0.
                client->setGeometry(0, mh, w, std::max(0, h - mh));
            }
            break;
        }
        case WndKind::MDIChild:
            // Qt places the client inside its own frame; make it do so now, not at the next show.
            if (QLayout* l = outer->layout()) {
                l->setGeometry(outer->contentsRect());
            }
            break;
        default:
            break;
    }
}

QImage& CWndImpl::Overlay() {
    const QSize s = outer ? outer->size() : QSize();
    // A change of size discards what was drawn on the overlay. A new QImage has undefined pixels,
    // hence the fill.
    if (overlay.size() != s) {
        overlay = QImage(s, QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
    }
    return overlay;
}

int GetWindowPaintCount(HWND hWnd) {
    const CWndImpl* p = CWndImpl::FromHwnd(hWnd);
    return p == nullptr ? 0 : p->nPaints;
}
