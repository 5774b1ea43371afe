// SPDX-License-Identifier: MIT
// Pens, brushes, fonts and bitmaps: handles in the platform's object table, and the kit's
// wrapper objects that own one handle each. Qt-free.
#pragma once

#include "platform/ui/Object.h"
#include "platform/ui/WinDefs.h"

/// Owns at most one object handle and deletes it when destroyed.
class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    /// The handle held, or null.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }

    /// Takes a handle, deleting the one held before; FALSE for a null handle.
    BOOL Attach(HGDIOBJ hObject);
    /// Deletes the handle held (not a stock object); FALSE if there was none.
    BOOL DeleteObject();
    /// A wrapper for any live handle: its owning object, or a wrapper the platform keeps until
    /// the handle is deleted. nullptr for a dead handle.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    /// A stock object (BLACK_PEN, LTGRAY_BRUSH, ...) into this wrapper; never deleted.
    BOOL CreateStockObject(int nIndex);
};

/// A pen: its style (PS_SOLID, PS_DASH, PS_DOT, PS_NULL), width and colour.
class CPen : public CGdiObject {
public:
    CPen() = default;
    /// Made at once; a width of 0 or 1 draws one pixel wide.
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

/// A solid brush.
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor);
    BOOL CreateSolidBrush(COLORREF crColor);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    /// As CGdiObject::FromHandle, for brushes only (nullptr for any other handle).
    static CBrush* FromHandle(HBRUSH hBrush);
};

/// A font made from a LOGFONT record, which it keeps.
class CFont : public CGdiObject {
public:
    /// Copies the record; the Qt font is resolved when first drawn or measured.
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    /// The same with the record's fields one by one.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                    const char* lpszFacename);
    /// The record the font was made from; 0 when there is no font.
    int GetLogFont(LOGFONT* pLogFont) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    /// For fonts only.
    static CFont* FromHandle(HFONT hFont);
};

/// A bitmap: an opaque image of its own size.
class CBitmap : public CGdiObject {
public:
    /// A bitmap resource by name (DRIVE is the program's bitmaps/DRIVE image).
    BOOL LoadBitmap(const char* lpszResourceName);
    /// A blank bitmap (white) of that size.
    BOOL CreateBitmap(int nWidth, int nHeight);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    /// For bitmaps only.
    static CBitmap* FromHandle(HBITMAP hBitmap);
};

/// A stock object; stock objects live for the whole run.
HGDIOBJ GetStockObject(int nIndex);
/// FALSE for a dead handle, a stock object or an object selected into a drawing context.
BOOL DeleteObject(HGDIOBJ hObject);
/// True while the handle names a live object.
BOOL IsGdiObject(HGDIOBJ hObject);
/// A bitmap resource by name from the program's own resources; nullptr if there is none.
HBITMAP LoadBitmap(HINSTANCE hInstance, const char* lpszName);
/// New handles, owned by whoever deletes them (DeleteObject or an attached wrapper).
HFONT CreateFontIndirect(const LOGFONT* lpLogFont);
HBRUSH CreateSolidBrush(COLORREF crColor);
HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
