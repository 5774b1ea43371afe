// SPDX-License-Identifier: MIT
// Private: what a drawing context draws on and the state it draws with.
#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include <functional>
#include <memory>

#include "platform/ui/DC.h"

enum class DCTarget {
    Measure,      // no pixels: a context of the display that only measures
    Client,       // a window's backing image
    WindowFrame,  // a window's overlay, frame included
    Memory,       // the bitmap selected into it
    Device,       // any other paint device (a printer), with one painter for its life
};

struct CDCImpl {
    DCTarget target = DCTarget::Measure;
    HWND hWnd = nullptr;
    /// Device target: the device and the painter that stays open on it.
    QPaintDevice* pDevice = nullptr;
    std::unique_ptr<QPainter> pPainter;
    /// Device target: runs before each drawing (a printer begins its next page there).
    std::function<void()> fnBeforeDraw;

    HPEN hPen = nullptr;
    HBRUSH hBrush = nullptr;
    HFONT hFont = nullptr;
    HBITMAP hBitmap = nullptr;
    COLORREF crText = RGB(0, 0, 0);
    COLORREF crBk = RGB(255, 255, 255);
    int nBkMode = OPAQUE;
    UINT nAlign = TA_LEFT | TA_TOP;
    QPoint cur;
    /// Drawing is clipped to this region when set (a paint context: the update region).
    QRegion clip;
    bool bClip = false;
    /// Where window coordinates start on the surface (the border of a framed child).
    QPoint origin;

    /// The surface image of an image target; nullptr when there is none (window gone, no
    /// bitmap selected, device or measuring context).
    QImage* Image() const;
    /// Runs f with a painter set up for the old rules (no antialiasing, clip, origin), then
    /// shows the bounds drawn. Does nothing without a surface.
    void Paint(const QRect& bounds, const std::function<void(QPainter&)>& f);
    /// The selected font.
    QFont Font() const;
};
