// SPDX-License-Identifier: MIT
// The drawing operations of CDC, by the old platform's pixel rules.
#include <QtGui/QFontMetrics>

#include <algorithm>
#include <cstring>

#include "platform/ui/DC.h"
#include "platform/ui/qt/DCImpl.h"
#include "platform/ui/qt/GdiTable.h"
#include "platform/ui/qt/ShownText.h"

namespace {

// Turns the drawing calls into integer pixel geometry, mostly plain fills, and hands it to
// CDCImpl::Paint, which supplies the painter and the clip. Pens, brushes and fonts are looked up
// from the selected handles at each call. On a context that was never made the calls do nothing;
// on one without pixels text can still be measured, while Paint drops the drawing. BitBlt and
// GetPixel also read an image directly.
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A pen reduced to what drawing needs; bNull starts true, so a failed lookup draws no outline.
struct PenInfo {
    bool bNull = true;
    int nWidth = 1;
    int nStyle = PS_SOLID;
    QColor color;
};

PenInfo PenOf(HPEN hPen) {
    PenInfo info;
    GdiRecord* r = LookupGdi(hPen);
    if (r == nullptr || r->kind != GdiKind::Pen || r->nPenStyle == PS_NULL) {
        return info;
    }
    info.bNull = false;
    // Width 0 is taken as one pixel, so later code can rely on a width of at least 1.
    info.nWidth = std::max(1, r->nPenWidth);
    info.nStyle = r->nPenStyle;
    info.color = ToQColor(r->crColor);
    return info;
}

// The brush's colour; false for the null brush.
bool BrushColour(HBRUSH hBrush, QColor* pColor) {
    GdiRecord* r = LookupGdi(hBrush);
    // On false *pColor is left as it was; BitBlt relies on this for its black default in
    // MERGECOPY.
    if (r == nullptr || r->kind != GdiKind::Brush || r->bNullBrush) {
        return false;
    }
    *pColor = ToQColor(r->crColor);
    return true;
}

QString TextOf(const char* psz, int nCount) {
    if (psz == nullptr) {
        return {};
    }
    // A count is in bytes, not characters: a two-byte UTF-8 letter needs 2. With a count of 0 or
    // more no terminator is looked for, so that many bytes must be readable.
    const std::size_t n = nCount < 0 ? std::strlen(psz) : static_cast<std::size_t>(nCount);
    return ShownText(psz, n);
}

// The RECT's excluded edge becomes a size: left 10 and right 30 give width 20, whose
// QRect::right() is 29. A reversed RECT gives an empty QRect, which callers test for.
QRect FromRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

BOOL CDC::LineTo(int x, int y) {
    if (m_pImpl == nullptr) {
        return FALSE;
    }
    const QPoint a = m_pImpl->cur;
    const QPoint b(x, y);
    // The point moves even if nothing is drawn, with a null pen or a line clipped away, so that
    // the next LineTo starts in the right place.
    m_pImpl->cur = b;
    const PenInfo pen = PenOf(m_pImpl->hPen);
    if (pen.bNull || a == b) {
        return TRUE;
    }
    // Grown by the pen's width on each side, since a wide line and its round caps reach past the
    // end points. The clip test below and the presenting in Paint both use it.
    const QRect bounds =
        QRect(a, b).normalized().adjusted(-pen.nWidth, -pen.nWidth, pen.nWidth, pen.nWidth);
    // A window's frame lines lie outside most of what its paints redraw (a pane, a line of a
    // list): a line wholly clipped away makes no painter.
    if (m_pImpl->target != DCTarget::Device && m_pImpl->bClip &&
        !m_pImpl->clip.intersects(bounds)) {
        return TRUE;
    }
    m_pImpl->Paint(bounds, [&](QPainter& p) {
        if (pen.nWidth == 1 && pen.nStyle == PS_SOLID && (a.x() == b.x() || a.y() == b.y())) {
            // Straight lines: the pixels from the first up to, not including, the last.
            QRect r;
            if (a.y() == b.y()) {
                // From (2, 5) to (6, 5) this fills x 2 to 5; from (6, 5) to (2, 5) it starts one
                // further right and fills 3 to 6. Both are 4 pixels, without the end point.
                r = b.x() > a.x() ? QRect(a.x(), a.y(), b.x() - a.x(), 1)
                                  : QRect(b.x() + 1, a.y(), a.x() - b.x(), 1);
            } else {
                r = b.y() > a.y() ? QRect(a.x(), a.y(), 1, b.y() - a.y())
                                  : QRect(a.x(), b.y() + 1, 1, a.y() - b.y());
            }
            p.fillRect(r, pen.color);
            return;
        }
        // Qt draws both end points: clip the last one away.
        QRegion keep(bounds.adjusted(-1, -1, 1, 1));
        keep -= QRegion(b.x(), b.y(), 1, 1);
        // Intersecting keeps the clip Paint has set; replacing it would let the line draw outside
        // the update region.
        p.setClipRegion(keep, Qt::IntersectClip);
        QPen qpen(pen.color);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transformation.
        qpen.setWidth(pen.nWidth == 1 ? 0 : pen.nWidth);
        qpen.setCapStyle(pen.nWidth == 1 ? Qt::SquareCap : Qt::RoundCap);
        qpen.setStyle(pen.nStyle == PS_DASH  ? Qt::DashLine
                      : pen.nStyle == PS_DOT ? Qt::DotLine
                                             : Qt::SolidLine);
        p.setPen(qpen);
        p.drawLine(a, b);
    });
    return TRUE;
}

// Takes the corners in any order. The outline lies wholly inside the bounds, and an empty
// rectangle counts as success.
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    if (m_pImpl == nullptr) {
        return FALSE;
    }
    const int l = std::min(x1, x2);
    const int r = std::max(x1, x2);
    const int t = std::min(y1, y2);
    const int b = std::max(y1, y2);
    if (r - l < 1 || b - t < 1) {
        return TRUE;
    }
    const PenInfo pen = PenOf(m_pImpl->hPen);
    QColor fill;
    const bool bFill = BrushColour(m_pImpl->hBrush, &fill);
    m_pImpl->Paint(QRect(l, t, r - l, b - t), [&](QPainter& p) {
        if (pen.bNull) {
            // Without an outline the old platform filled one pixel less each way.
            if (bFill) {
                p.fillRect(QRect(l, t, r - l - 1, b - t - 1), fill);
            }
            return;
        }
        // The inside exists only when both sides exceed 2: a 10 x 6 rectangle fills 8 x 4 at (1,
        // 1). It is drawn first, so a wider outline covers its edge.
        if (bFill && r - l > 2 && b - t > 2) {
            p.fillRect(QRect(l + 1, t + 1, r - l - 2, b - t - 2), fill);
        }
        // A wide pen grows inwards and is held to the shorter side: width 20 on 10 x 6 becomes 6,
        // and the strips fill the rectangle without leaving it.
        const int w = std::min(pen.nWidth, std::min(r - l, b - t));
        p.fillRect(QRect(l, t, r - l, w), pen.color);
        p.fillRect(QRect(l, b - w, r - l, w), pen.color);
        p.fillRect(QRect(l, t, w, b - t), pen.color);
        p.fillRect(QRect(r - w, t, w, b - t), pen.color);
    });
    return TRUE;
}

BOOL CDC::Rectangle(const RECT* lpRect) {
    return lpRect ? Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

// Uses the given brush, not the selected one, and draws no outline; a null brush leaves the pixels
// alone.
void CDC::FillRect(const RECT* lpRect, HBRUSH hBrush) {
    QColor c;
    if (m_pImpl == nullptr || lpRect == nullptr || !BrushColour(hBrush, &c)) {
        return;
    }
    const QRect r = FromRect(*lpRect);
    if (r.isEmpty()) {
        return;
    }
    m_pImpl->Paint(r, [&](QPainter& p) { p.fillRect(r, c); });
}

void CDC::FillRect(const RECT* lpRect, CBrush* pBrush) {
    FillRect(lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

void CDC::FrameRect(const RECT* lpRect, CBrush* pBrush) {
    QColor c;
    if (m_pImpl == nullptr || lpRect == nullptr || pBrush == nullptr ||
        !BrushColour(static_cast<HBRUSH>(pBrush->m_hObject), &c)) {
        return;
    }
    const QRect r = FromRect(*lpRect);
    if (r.isEmpty()) {
        return;
    }
    m_pImpl->Paint(r, [&](QPainter& p) {
        // QRect's bottom() and right() are already the last pixels inside, so nothing is
        // subtracted: {0, 0, 10, 5} draws rows 0 and 4 and columns 0 and 9.
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
    });
}

COLORREF CDC::GetPixel(int x, int y) const {
    const QImage* img = m_pImpl ? m_pImpl->Image() : nullptr;
    // Adds the origin by hand, because the image is read without the painter that translates
    // drawing.
    const QPoint pt = QPoint(x, y) + (m_pImpl ? m_pImpl->origin : QPoint());
    if (img == nullptr || !img->rect().contains(pt)) {
        return 0xFFFFFFFF;
    }
    const QRgb c = img->pixel(pt);
    // A fully transparent pixel has no colour to report, so it is answered like one outside the
    // surface.
    if (img->hasAlphaChannel() && qAlpha(c) == 0) {
        return 0xFFFFFFFF;
    }
    return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)),
               static_cast<BYTE>(qBlue(c)));
}

// Works out the text's cell from the alignment flags, fills it if the background is opaque, then
// draws the text over it. The current point is neither used nor moved.
BOOL CDC::TextOut(int x, int y, const char* lpszString, int nCount) {
    if (m_pImpl == nullptr) {
        return FALSE;
    }
    const QString s = TextOf(lpszString, nCount);
    const QFont font = m_pImpl->Font();
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(s);
    const int h = fm.height();
    const UINT align = m_pImpl->nAlign;
    int left = x;
    // TA_CENTER includes TA_RIGHT's bit, so it is compared whole and tested first. With x = 100
    // and a width of 41, centred text starts at 80 and right-aligned text at 59.
    if ((align & TA_CENTER) == TA_CENTER) {
        left = x - w / 2;
    } else if ((align & TA_RIGHT) != 0) {
        left = x - w;
    }
    int top = y;
    // TA_BASELINE shares a bit with TA_BOTTOM in the same way, so the order of the tests matters
    // here too.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = y - fm.ascent();
    } else if ((align & TA_BOTTOM) != 0) {
        top = y - h;
    }
    const QRect box(left, top, w, h);
    const bool bOpaque = m_pImpl->nBkMode != TRANSPARENT;
    const QColor bk = ToQColor(m_pImpl->crBk);
    const QColor fg = ToQColor(m_pImpl->crText);
    m_pImpl->Paint(box, [&](QPainter& p) {
        if (bOpaque && w > 0) {
            p.fillRect(box, bk);
        }
        p.setFont(font);
        p.setPen(fg);
        // drawText takes the baseline, not the top, so the ascent is added; with TA_BASELINE this
        // comes back to y.
        p.drawText(QPoint(left, top + fm.ascent()), s);
    });
    return TRUE;
}

// Narrows the context's own clip for the length of one TextOut and then puts it back; without
// that, later drawing would stay cut to lpRect.
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, const RECT* lpRect, const char* lpszString,
                     int nCount) {
    if (m_pImpl == nullptr) {
        return FALSE;
    }
    const QRegion clipBefore = m_pImpl->clip;
    const bool bClipBefore = m_pImpl->bClip;
    if (lpRect != nullptr && (nOptions & ETO_CLIPPED) != 0) {
        const QRegion r(FromRect(*lpRect));
        // Intersected, so the caller's rectangle can't widen a paint's clip: x 0 to 49 with a
        // rectangle of 40 to 79 leaves 40 to 49.
        m_pImpl->clip = bClipBefore ? clipBefore.intersected(r) : r;
        m_pImpl->bClip = true;
    }
    const BOOL bDone = TextOut(x, y, lpszString, nCount);
    m_pImpl->clip = clipBefore;
    m_pImpl->bClip = bClipBefore;
    return bDone;
}

// Measures with the same font and text conversion as TextOut, so the result matches the cell drawn
// there. Empty text has width 0 but the full height.
CSize CDC::GetTextExtent(const char* lpszString, int nCount) const {
    if (m_pImpl == nullptr) {
        return {};
    }
    const QFontMetrics fm(m_pImpl->Font());
    return CSize(fm.horizontalAdvance(TextOf(lpszString, nCount)), fm.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* lpMetrics) const {
    if (m_pImpl == nullptr || lpMetrics == nullptr) {
        return FALSE;
    }
    const QFontMetrics fm(m_pImpl->Font());
    lpMetrics->tmHeight = fm.height();
    lpMetrics->tmAscent = fm.ascent();
    lpMetrics->tmDescent = fm.descent();
    // What the cell has beyond the font's pixel size: height 16 at size 13 gives 3; never
    // negative.
    lpMetrics->tmInternalLeading = std::max(0, fm.height() - m_pImpl->Font().pixelSize());
    lpMetrics->tmExternalLeading = std::max(0, fm.leading());
    lpMetrics->tmAveCharWidth = fm.averageCharWidth();
    lpMetrics->tmMaxCharWidth = fm.maxWidth();
    return TRUE;
}

// The rows must be packed without padding: a width of 10 means 40 bytes a row, and the buffer must
// hold nHeight such rows.
BOOL CDC::SetPixels(int x, int y, int nWidth, int nHeight, const std::uint32_t* pPixels) {
    if (m_pImpl == nullptr || nWidth <= 0 || nHeight <= 0 || pPixels == nullptr) {
        return FALSE;
    }
    // RGB32 ignores the top byte: the caller's buffer is shown without a copy.
    const QImage image(reinterpret_cast<const uchar*>(pPixels), nWidth, nHeight,
                       static_cast<qsizetype>(nWidth) * 4, QImage::Format_RGB32);
    const QRect dest(x, y, nWidth, nHeight);
    m_pImpl->Paint(dest, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(dest.topLeft(), image);
    });
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    if (m_pImpl == nullptr || nWidth <= 0 || nHeight <= 0) {
        return FALSE;
    }
    const QRect dest(x, y, nWidth, nHeight);
    // These three need no source, so they are handled before pSrcDC is looked at, and it may be
    // null for them.
    if (dwRop == PATCOPY || dwRop == BLACKNESS || dwRop == WHITENESS) {
        QColor c = dwRop == BLACKNESS ? QColor(Qt::black) : QColor(Qt::white);
        if (dwRop == PATCOPY && !BrushColour(m_pImpl->hBrush, &c)) {
            return TRUE;
        }
        m_pImpl->Paint(dest, [&](QPainter& p) { p.fillRect(dest, c); });
        return TRUE;
    }
    const QImage* src = pSrcDC && pSrcDC->Impl() ? pSrcDC->Impl()->Image() : nullptr;
    if (src == nullptr || src->isNull()) {
        return FALSE;
    }
    // Source pixels outside the source surface leave their target pixels as they were.
    const QRect want(xSrc, ySrc, nWidth, nHeight);
    // Cuts the block to the source's surface: 20 x 10 wanted at (-5, 0) of a 16 x 16 bitmap leaves
    // 15 x 10 at (0, 0), and the target then starts 5 pixels further right.
    const QRect have = want & src->rect();
    if (have.isEmpty()) {
        return TRUE;
    }
    // A separate copy lets a context be copied onto itself with overlapping blocks, and lets
    // MERGECOPY change pixels without altering the source. RGB32 gives that loop its 32-bit
    // pixels.
    QImage part = src->copy(have).convertToFormat(QImage::Format_RGB32);
    const QPoint at(x + (have.left() - xSrc), y + (have.top() - ySrc));
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    switch (dwRop) {
        case MERGECOPY: {
            QColor b(Qt::black);
            BrushColour(m_pImpl->hBrush, &b);
            // The top byte stays 0xFF, as RGB32 pixels carry it. With a red brush the mask is
            // 0xFFFF0000 and turns 0xFF80C040 into 0xFF800000; without a usable brush b stays
            // black and so does the block.
            const QRgb mask = b.rgb() | 0xFF000000u;
            for (int row = 0; row < part.height(); ++row) {
                auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
                for (int col = 0; col < part.width(); ++col) {
                    line[col] &= mask;
                }
            }
            break;
        }
        case SRCAND:
            mode = QPainter::RasterOp_SourceAndDestination;
            break;
        case SRCPAINT:
            mode = QPainter::RasterOp_SourceOrDestination;
            break;
        case SRCINVERT:
            mode = QPainter::RasterOp_SourceXorDestination;
            break;
        default:  // SRCCOPY
            break;
    }
    // Only the part found in the source is painted, so the rest of the requested block keeps its
    // pixels.
    m_pImpl->Paint(QRect(at, part.size()), [&](QPainter& p) {
        p.setCompositionMode(mode);
        p.drawImage(at, part);
    });
    return TRUE;
}
