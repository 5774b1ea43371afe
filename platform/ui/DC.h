// SPDX-License-Identifier: MIT
// CDC: a drawing context with the old platform's drawing rules (integer pixels, no
// antialiasing, a line includes its first pixel and excludes its last, opaque text background
// by default), over a window's backing image, a bitmap or a printer. Qt-free.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/GdiObject.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

class CWnd;
struct CDCImpl;

/// A font's measures in pixels.
struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
};

// ExtTextOut options.
constexpr UINT ETO_CLIPPED = 0x0004;

/// A drawing context. It starts with the stock black pen, white brush, system font, black text
/// on an opaque white background, TA_LEFT | TA_TOP, and the current point at (0, 0).
class CDC : public CObject {
public:
    CDC();
    ~CDC() override;

    /// The context's handle; null before it is made and after DeleteDC.
    HDC m_hDC = nullptr;
    /// The live context of a handle (as an owner-draw record carries it), or nullptr.
    static CDC* FromHandle(HDC hDC);

    /// A memory context without a bitmap; select one into it to draw on it.
    BOOL CreateCompatibleDC(CDC* pDC);
    /// Ends the context (a printer's document with it); FALSE if there was none.
    BOOL DeleteDC();

    // Selection returns the object that was selected before (for selecting back).
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    CGdiObject* SelectStockObject(int nIndex);

    // Colours, background mode (OPAQUE, TRANSPARENT) and text alignment (TA_LEFT, TA_RIGHT,
    // TA_CENTER with TA_TOP, TA_BASELINE, TA_BOTTOM); each setter returns the value before.
    COLORREF SetTextColor(COLORREF crColor);
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    int SetBkMode(int nBkMode);
    UINT SetTextAlign(UINT nFlags);

    /// Sets the current point; returns the one before.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    /// From the current point to (x, y), that end pixel excluded; (x, y) becomes current.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    /// Outline with the pen on x1..x2-1, y1..y2-1, the inside filled with the brush.
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(const RECT* lpRect);
    /// Fills exactly the rectangle, right and bottom edges excluded.
    void FillRect(const RECT* lpRect, CBrush* pBrush);
    void FillRect(const RECT* lpRect, HBRUSH hBrush);
    /// A one-pixel frame along the rectangle's inside edge.
    void FrameRect(const RECT* lpRect, CBrush* pBrush);
    /// The pixel's colour; 0xFFFFFFFF outside the surface or on a context without pixels.
    COLORREF GetPixel(int x, int y) const;

    /// Text with the selected font at the reference point, aligned by SetTextAlign. nCount -1
    /// takes the whole NUL-terminated text. The text is read as UTF-8.
    BOOL TextOut(int x, int y, const char* lpszString, int nCount = -1);
    /// TextOut that, with ETO_CLIPPED, draws nothing outside lpRect.
    BOOL ExtTextOut(int x, int y, UINT nOptions, const RECT* lpRect, const char* lpszString,
                    int nCount = -1);
    /// The width and height (the font's cell height) of the text in the selected font.
    CSize GetTextExtent(const char* lpszString, int nCount = -1) const;
    /// The selected font's measures.
    BOOL GetTextMetrics(TEXTMETRIC* lpMetrics) const;

    /// Copies a block from pSrcDC. Source pixels outside its surface leave the target as it was.
    /// dwRop: SRCCOPY, MERGECOPY (source AND brush), SRCAND, SRCPAINT, SRCINVERT, PATCOPY,
    /// BLACKNESS, WHITENESS.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);

    /// SetDIBitsToDevice for 32-bit pixels: nWidth x nHeight pixels of 0x00RRGGBB, row by row
    /// from the top, put at (x, y) as they are (no raster operation, no scaling).
    BOOL SetPixels(int x, int y, int nWidth, int nHeight, const std::uint32_t* pPixels);

    /// HORZRES, VERTRES (device pixels), LOGPIXELSX, LOGPIXELSY.
    int GetDeviceCaps(int nIndex) const;

    /// The platform's side; null on a context not made.
    CDCImpl* Impl() const { return m_pImpl.get(); }

protected:
    std::unique_ptr<CDCImpl> m_pImpl;
};

/// BeginPaint/EndPaint: erases and validates the update region, drawing clipped to it.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    /// The area being painted, client coordinates.
    RECT m_rcPaint{};

private:
    CWnd* m_pWnd;
};

/// A context on a window's client area; for nullptr or a window that does not exist yet, a
/// context of the display that only measures.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;
};

/// A context on a window's whole rectangle, frame included; (0, 0) is the outer top-left pixel.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;
};
