// SPDX-License-Identifier: MIT
// CPoint, CSize and CRect: the geometry records with the helpers the windows use.
// Qt-free, header-only.
#pragma once

#include "platform/ui/WinDefs.h"

/// A point in some window's coordinates.
class CPoint : public POINT {
public:
    constexpr CPoint() = default;
    constexpr CPoint(int nX, int nY) : POINT{nX, nY} {}
    constexpr CPoint(const POINT& pt) : POINT(pt) {}
    /// From a mouse message's lParam: signed x in the low word, y in the high word.
    explicit constexpr CPoint(LPARAM l) : POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)} {}
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

/// A width and height.
class CSize : public SIZE {
public:
    constexpr CSize() = default;
    constexpr CSize(int nCx, int nCy) : SIZE{nCx, nCy} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}
    constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

/// A rectangle whose right and bottom edges lie just outside it.
class CRect : public RECT {
public:
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    constexpr CRect(POINT pt, SIZE sz) : RECT{pt.x, pt.y, pt.x + sz.cx, pt.y + sz.cy} {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    /// Left and top edges inside, right and bottom edges outside.
    constexpr bool PtInRect(POINT pt) const {
        return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
    }
    constexpr void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    operator const RECT*() const { return this; }
    operator RECT*() { return this; }
};
