// SPDX-License-Identifier: MIT
#include "platform/ui/GdiObject.h"

#include <cstring>

#include "platform/ui/qt/FontMap.h"
#include "platform/ui/qt/GdiTable.h"

namespace {

// Makes pens, brushes, fonts and bitmaps as records in the object table and ties them to wrapper
// objects. The free functions fill a GdiRecord, pass it to NewGdi and return the handle; the
// wrapper methods give such handles to Attach. A record points back to its owning wrapper, so
// FromHandle can go from a bare handle to the object that holds it, or to a temporary wrapper when
// none does. Deleting runs through FreeGdi, which cuts those links. Stock objects are made at
// first request, and a wrapper can let go of one but not free it.
HGDIOBJ MakeStock(int nIndex) {
    GdiRecord r;
    r.bStock = true;
    switch (nIndex) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH: {
            static constexpr BYTE kGrey[] = {255, 192, 128, 64, 0};
            const BYTE g = kGrey[nIndex];
            r.kind = GdiKind::Brush;
            r.crColor = RGB(g, g, g);
            break;
        }
        case NULL_BRUSH:
            r.kind = GdiKind::Brush;
            r.bNullBrush = true;
            break;
        case WHITE_PEN:
            r.kind = GdiKind::Pen;
            r.crColor = RGB(255, 255, 255);
            break;
        case BLACK_PEN:
            r.kind = GdiKind::Pen;
            break;
        case NULL_PEN:
            r.kind = GdiKind::Pen;
            r.nPenStyle = PS_NULL;
            break;
        case ANSI_FIXED_FONT:
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case SYSTEM_FIXED_FONT:
            r.kind = GdiKind::Font;
            r.lf = StockLogFont(nIndex);
            break;
        default:
            return nullptr;
    }
    return NewGdi(std::move(r));
}

// The class made here must match the record's kind, because the typed FromHandle methods check the
// kind and then static_cast the wrapper.
CGdiObject* NewWrapper(GdiKind kind) {
    switch (kind) {
        case GdiKind::Pen:
            return new CPen;
        case GdiKind::Brush:
            return new CBrush;
        case GdiKind::Font:
            return new CFont;
        case GdiKind::Bitmap:
            return new CBitmap;
    }
    return new CGdiObject;
}

}  // namespace

HGDIOBJ GetStockObject(int nIndex) {
    // Filled at first use, so repeated calls for an index return the same handle. An index in
    // range without a stock object keeps its null entry and gives nullptr.
    static HGDIOBJ handles[SYSTEM_FIXED_FONT + 1] = {};
    if (nIndex < 0 || nIndex > SYSTEM_FIXED_FONT) {
        return nullptr;
    }
    if (handles[nIndex] == nullptr) {
        handles[nIndex] = MakeStock(nIndex);
    }
    return handles[nIndex];
}

BOOL DeleteObject(HGDIOBJ hObject) {
    return FreeGdi(hObject) ? TRUE : FALSE;
}

BOOL IsGdiObject(HGDIOBJ hObject) {
    return LookupGdi(hObject) != nullptr;
}

HBITMAP LoadBitmap(HINSTANCE, const char* lpszName) {
    QImage image = LoadResourceImage("bitmaps", lpszName);
    // A null, empty or unknown name comes back as a null image, and then no record is made.
    if (image.isNull()) {
        return nullptr;
    }
    GdiRecord r;
    r.kind = GdiKind::Bitmap;
    r.image = std::move(image);
    return static_cast<HBITMAP>(NewGdi(std::move(r)));
}

HFONT CreateFontIndirect(const LOGFONT* lpLogFont) {
    if (lpLogFont == nullptr) {
        return nullptr;
    }
    GdiRecord r;
    r.kind = GdiKind::Font;
    r.lf = *lpLogFont;
    // The caller's name may fill the whole array, so the last byte of the copy is forced to a
    // terminator.
    r.lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(NewGdi(std::move(r)));
}

HBRUSH CreateSolidBrush(COLORREF crColor) {
    GdiRecord r;
    r.kind = GdiKind::Brush;
    // Keeps the low 24 bits, the three colour bytes: 0x02FF8000 is stored as 0x00FF8000.
    r.crColor = crColor & 0x00FFFFFF;
    return static_cast<HBRUSH>(NewGdi(std::move(r)));
}

HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    GdiRecord r;
    r.kind = GdiKind::Pen;
    r.nPenStyle = nPenStyle;
    r.nPenWidth = nWidth;
    r.crColor = crColor & 0x00FFFFFF;
    return static_cast<HPEN>(NewGdi(std::move(r)));
}

CGdiObject::~CGdiObject() {
    DeleteObject();
}

// The new handle is looked up before the old one is deleted, so a null or dead handle returns
// FALSE and leaves the wrapper's present object in place. That is also what happens when a Create
// method passes on a failed result.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    GdiRecord* p = LookupGdi(hObject);
    if (p == nullptr) {
        return FALSE;
    }
    DeleteObject();
    m_hObject = hObject;
    // A stock object gets no owner, since several wrappers may hold the same stock handle at once.
    if (!p->bStock) {
        p->pOwner = this;
    }
    return TRUE;
}

// The wrapper is emptied first, whatever the result. A stock object or an already freed handle is
// merely let go of and gives FALSE.
BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) {
        return FALSE;
    }
    GdiRecord* p = LookupGdi(m_hObject);
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    if (p == nullptr || p->bStock) {
        return FALSE;
    }
    if (p->pOwner == this) {
        p->pOwner = nullptr;
    }
    // If this is the record's temporary wrapper, FreeGdi deletes this very object, so the local
    // copy of the handle is used and no member may be touched afterwards.
    return FreeGdi(h) ? TRUE : FALSE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    GdiRecord* p = LookupGdi(hObject);
    if (p == nullptr) {
        return nullptr;
    }
    if (p->pOwner != nullptr) {
        return p->pOwner;
    }
    if (p->pTempWrapper == nullptr) {
        p->pTempWrapper = NewWrapper(p->kind);
        // Set directly instead of through Attach, so the record's pOwner stays null and a wrapper
        // that attaches the handle later takes precedence in FromHandle.
        p->pTempWrapper->m_hObject = hObject;
    }
    return p->pTempWrapper;
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
    HGDIOBJ h = GetStockObject(nIndex);
    return h != nullptr && Attach(h);
}

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
    CreatePen(nPenStyle, nWidth, crColor);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    // The leading :: picks the free function; the bare name would call this method again without
    // end.
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

CBrush::CBrush(COLORREF crColor) {
    CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    return Attach(::CreateSolidBrush(crColor));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    // The kind is checked before the cast, so a pen's or font's handle gives nullptr, as does a
    // dead one.
    GdiRecord* p = LookupGdi(hBrush);
    return p != nullptr && p->kind == GdiKind::Brush
               ? static_cast<CBrush*>(CGdiObject::FromHandle(hBrush))
               : nullptr;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    return Attach(::CreateFontIndirect(lpLogFont));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       const char* lpszFacename) {
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    // Copies at most LF_FACESIZE - 1 characters. strncpy adds no terminator to a name that long,
    // but the zeroed record already holds one in the last place.
    std::strncpy(lf.lfFaceName, lpszFacename ? lpszFacename : "", LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Returns the record's size in bytes on success. On 0 the caller's record is left unwritten.
int CFont::GetLogFont(LOGFONT* pLogFont) const {
    GdiRecord* p = LookupGdi(m_hObject);
    if (p == nullptr || p->kind != GdiKind::Font || pLogFont == nullptr) {
        return 0;
    }
    *pLogFont = p->lf;
    return static_cast<int>(sizeof(LOGFONT));
}

CFont* CFont::FromHandle(HFONT hFont) {
    GdiRecord* p = LookupGdi(hFont);
    return p != nullptr && p->kind == GdiKind::Font
               ? static_cast<CFont*>(CGdiObject::FromHandle(hFont))
               : nullptr;
}

BOOL CBitmap::LoadBitmap(const char* lpszResourceName) {
    return Attach(::LoadBitmap(nullptr, lpszResourceName));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight) {
    // Returns before Attach is reached, so a bad size keeps the bitmap held so far.
    if (nWidth <= 0 || nHeight <= 0) {
        return FALSE;
    }
    GdiRecord r;
    r.kind = GdiKind::Bitmap;
    r.image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised, so the fill is what makes the bitmap blank.
    r.image.fill(Qt::white);
    return Attach(NewGdi(std::move(r)));
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    GdiRecord* p = LookupGdi(hBitmap);
    return p != nullptr && p->kind == GdiKind::Bitmap
               ? static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap))
               : nullptr;
}
