// SPDX-License-Identifier: MIT
#include "shell/ChildFramePaint.h"

#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"

namespace {

/// A polyline: move to the first point, then a line to each of the others.
void Polyline(CDC* pDC, std::initializer_list<CPoint> points) {
    const CPoint* p = points.begin();
    pDC->MoveTo(*p);
    for (++p; p != points.end(); ++p) {
        pDC->LineTo(*p);
    }
}

void Segment(CDC* pDC, CPoint from, CPoint to) {
    pDC->MoveTo(from);
    pDC->LineTo(to);
}

}  // namespace

void PaintChildFrame(CWnd* pWnd, BOOL bNotches) {
    const int F = GetSystemMetrics(SM_CXFRAME);
    const int S = bNotches ? GetSystemMetrics(SM_CXSIZE) : 0;
    CPen penLight(PS_SOLID, 1, RGB(192, 192, 192));
    CPen penDark(PS_SOLID, 1, RGB(128, 128, 128));
    CPen penWhite(PS_SOLID, 1, RGB(255, 255, 255));
    CDC* pDC = pWnd->GetWindowDC();
    RECT rc;
    pWnd->GetWindowRect(&rc);
    const int W = rc.right - rc.left - 1;
    const int H = rc.bottom - rc.top - 1;
    CPen* pOldPen = pDC->SelectObject(&penLight);

    // The sizing border, one outline per pixel of its width inside the outer edge.
    for (int i = 1; i < F; ++i) {
        Polyline(pDC, {{i, i}, {W - i, i}, {W - i, H - i}, {i, H - i}, {i, i}});
    }

    pDC->SelectObject(&penDark);
    Polyline(pDC, {{0, 0}, {W, 0}, {W, H}, {0, H}, {0, 0}});
    // The caption's edge: 17 and 18 are the caption's own height, not a metric.
    Polyline(pDC, {{F - 1, F + 17}, {F - 1, F - 1}, {W - F + 2, F - 1}});

    pDC->SelectObject(&penWhite);
    Polyline(pDC, {{W - 1, 1}, {1, 1}, {1, H}});
    Polyline(pDC, {{F - 1, F + 18}, {W - F + 1, F + 18}, {W - F + 1, F - 1}});

    if (bNotches) {
        pDC->SelectObject(&penDark);
        // Across the border at one border and one caption button from the corners: top and
        // left near the top-left corner, top and right near the top-right, right near the
        // bottom-right; none on the bottom.
        Segment(pDC, {F + S, 1}, {F + S, F});
        Segment(pDC, {1, F + S}, {F, F + S});
        Segment(pDC, {F + S - 1, 1}, {F + S - 1, F});
        Segment(pDC, {1, F + S - 1}, {F, F + S - 1});
        Segment(pDC, {W - F - S, 1}, {W - F - S, F});
        Segment(pDC, {W - F - S - 1, 1}, {W - F - S - 1, F});
        Segment(pDC, {W, F + S}, {W - F, F + S});
        Segment(pDC, {W, F + S - 1}, {W - F, F + S - 1});
        Segment(pDC, {W, H - F - S}, {W - F, H - F - S});
        Segment(pDC, {W, H - F - S - 1}, {W - F, H - F - S - 1});
    }

    pDC->SelectObject(pOldPen);
    pWnd->ReleaseDC(pDC);
}
