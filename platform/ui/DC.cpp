// SPDX-License-Identifier: MIT
// Drawing contexts: their targets, selection of objects, colours and modes, and the window
// contexts (paint, client, window).
#include "platform/ui/DC.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <unordered_map>

#include "platform/ui/Wnd.h"
#include "platform/ui/qt/DCImpl.h"
#include "platform/ui/qt/GdiTable.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Creates drawing contexts, hands out their handles and carries drawing to the surface behind
// them. A constructor or CreateCompatibleDC builds a CDCImpl for its target and enters the context
// in this map, which FromHandle reads; DeleteDC, which the destructor also runs, takes it out.
// Drawing reaches CDCImpl::Paint as a function; Paint finds the surface, applies the clip and then
// tells the window what changed. The map is never destroyed, so a context that dies at program
// exit can still unregister.
std::unordered_map<std::uintptr_t, CDC*>& Contexts() {
    static auto* p = new std::unordered_map<std::uintptr_t, CDC*>;
    return *p;
}
// Counts up without reuse, so the handle of a deleted context finds nothing later; starting above
// 0 keeps null free for "no context".
std::uintptr_t g_nNextDC = 0x10;

// What a memory context holds before a bitmap is selected into it, as on the old platform.
HBITMAP StockBitmap() {
    // Built on the first call and shared by the memory contexts. A fresh one is therefore a single
    // black pixel, and GetDeviceCaps gives 1 for its HORZRES.
    static HBITMAP h = [] {
        GdiRecord r;
        r.kind = GdiKind::Bitmap;
        r.bStock = true;
        r.image = QImage(1, 1, QImage::Format_RGB32);
        r.image.fill(Qt::black);
        return static_cast<HBITMAP>(NewGdi(std::move(r)));
    }();
    return h;
}

std::unique_ptr<CDCImpl> NewImpl(DCTarget target, HWND hWnd) {
    auto p = std::make_unique<CDCImpl>();
    p->target = target;
    p->hWnd = hWnd;
    p->hPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    p->hBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    p->hFont = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return p;
}

HDC Register(CDC* pDC) {
    const std::uintptr_t id = g_nNextDC++;
    Contexts().emplace(id, pDC);
    return reinterpret_cast<HDC>(id);
}

}  // namespace

// Finds the surface anew on each call instead of keeping a pointer, because the window or the
// bitmap behind the handle may have changed since. Measure and Device targets have no image and
// give nullptr, which makes Paint skip a measuring context.
QImage* CDCImpl::Image() const {
    switch (target) {
        case DCTarget::Client: {
            CWndImpl* w = CWndImpl::FromHwnd(hWnd);
            if (w == nullptr || !w->bPaintsSelf) {
                return nullptr;
            }
            w->FitBacking();
            return &w->backing;
        }
        case DCTarget::WindowFrame: {
            CWndImpl* w = CWndImpl::FromHwnd(hWnd);
            return w == nullptr ? nullptr : &w->Overlay();
        }
        case DCTarget::Memory: {
            GdiRecord* r = LookupGdi(hBitmap);
            return r == nullptr || r->kind != GdiKind::Bitmap ? nullptr : &r->image;
        }
        default:
            return nullptr;
    }
}

// Runs f on a painter for the target. f works in the context's coordinates; bounds does not clip
// it and serves only to tell the window which part to show afterwards.
void CDCImpl::Paint(const QRect& bounds, const std::function<void(QPainter&)>& f) {
    if (target == DCTarget::Device) {
        // Must come before the painter is tested, since the hook may be what makes it active.
        if (fnBeforeDraw) {
            fnBeforeDraw();
        }
        if (pPainter == nullptr || !pPainter->isActive()) {
            return;
        }
        // The device's painter outlives this call, so its clip, pen and modes are saved here and
        // restored after f; the image branch makes a new painter each time.
        pPainter->save();
        pPainter->setRenderHint(QPainter::Antialiasing, false);
        pPainter->setRenderHint(QPainter::TextAntialiasing, false);
        if (bClip) {
            pPainter->setClipRegion(clip);
        }
        f(*pPainter);
        pPainter->restore();
        return;
    }
    QImage* img = Image();
    if (img == nullptr || img->isNull()) {
        return;
    }
    {
        // The inner block ends this painter before the window is told to present the image. The
        // clip is set after the translation, so it is in the context's coordinates, as f is.
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.translate(origin);
        if (bClip) {
            p.setClipRegion(clip);
        }
        f(p);
    }
    if (CWndImpl* w = CWndImpl::FromHwnd(hWnd)) {
        const QRect shown = bounds.translated(origin) & img->rect();
        if (target == DCTarget::Client) {
            // Only what the clip let through is presented: bounds of 100 x 20 at (0, 0) with a
            // clip starting at x = 50 present 50 x 20 pixels.
            w->Present(bClip ? (clip.boundingRect() & shown) : shown);
        } else if (target == DCTarget::WindowFrame) {
            w->PresentFrame(shown);
        }
    }
}

QFont CDCImpl::Font() const {
    return FontOfHandle(hFont);
}

CDC::CDC() = default;

CDC::~CDC() {
    DeleteDC();
}

CDC* CDC::FromHandle(HDC hDC) {
    auto it = Contexts().find(reinterpret_cast<std::uintptr_t>(hDC));
    return it == Contexts().end() ? nullptr : it->second;
}

// Ends any context this object already held, so one CDC can be made again; the argument is not
// used, as bitmaps here need no matching format.
BOOL CDC::CreateCompatibleDC(CDC*) {
    DeleteDC();
    m_pImpl = NewImpl(DCTarget::Memory, nullptr);
    m_pImpl->hBitmap = StockBitmap();
    m_hDC = Register(this);
    return TRUE;
}

// Unregisters before the state goes, so FromHandle cannot return a half-ended context. A second
// call finds both members null and returns FALSE, which lets the destructor follow an explicit
// DeleteDC.
BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr && m_pImpl == nullptr) {
        return FALSE;
    }
    Contexts().erase(reinterpret_cast<std::uintptr_t>(m_hDC));
    m_hDC = nullptr;
    if (m_pImpl != nullptr && m_pImpl->pPainter != nullptr) {
        m_pImpl->pPainter->end();
    }
    m_pImpl.reset();
    return TRUE;
}

// The kind in the object's record picks the slot to replace. Only the handle is stored: the
// context does not own the object, and drawing looks it up again each time. nullptr means that
// nothing was selected.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
    GdiRecord* r = LookupGdi(hObject);
    if (r == nullptr || m_pImpl == nullptr) {
        return nullptr;
    }
    HGDIOBJ hOld = nullptr;
    switch (r->kind) {
        case GdiKind::Pen:
            hOld = m_pImpl->hPen;
            m_pImpl->hPen = static_cast<HPEN>(hObject);
            break;
        case GdiKind::Brush:
            hOld = m_pImpl->hBrush;
            m_pImpl->hBrush = static_cast<HBRUSH>(hObject);
            break;
        case GdiKind::Font:
            hOld = m_pImpl->hFont;
            m_pImpl->hFont = static_cast<HFONT>(hObject);
            break;
        case GdiKind::Bitmap:
            // Only a memory context takes a bitmap.
            if (m_pImpl->target != DCTarget::Memory) {
                return nullptr;
            }
            hOld = m_pImpl->hBitmap;
            m_pImpl->hBitmap = static_cast<HBITMAP>(hObject);
            break;
    }
    return hOld;
}

// The old handle is turned back into its wrapper. The downcast relies on the slot: selecting a pen
// gives back the pen that was there, and the three overloads below follow the same rule.
CPen* CDC::SelectObject(CPen* pPen) {
    return static_cast<CPen*>(
        CGdiObject::FromHandle(SelectObject(pPen ? pPen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return static_cast<CBrush*>(
        CGdiObject::FromHandle(SelectObject(pBrush ? pBrush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* pFont) {
    return static_cast<CFont*>(
        CGdiObject::FromHandle(SelectObject(pFont ? pFont->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return static_cast<CBitmap*>(
        CGdiObject::FromHandle(SelectObject(pBitmap ? pBitmap->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return CGdiObject::FromHandle(SelectObject(GetStockObject(nIndex)));
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
    if (m_pImpl == nullptr) {
        return 0;
    }
    const COLORREF old = m_pImpl->crText;
    // Keeps the three colour bytes and drops the top one, so 0x020000FF is stored as 0x000000FF.
    m_pImpl->crText = crColor & 0x00FFFFFF;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
    if (m_pImpl == nullptr) {
        return 0;
    }
    const COLORREF old = m_pImpl->crBk;
    m_pImpl->crBk = crColor & 0x00FFFFFF;
    return old;
}

COLORREF CDC::GetTextColor() const {
    return m_pImpl ? m_pImpl->crText : 0;
}

int CDC::SetBkMode(int nBkMode) {
    if (m_pImpl == nullptr) {
        return 0;
    }
    const int old = m_pImpl->nBkMode;
    m_pImpl->nBkMode = nBkMode;
    return old;
}

UINT CDC::SetTextAlign(UINT nFlags) {
    if (m_pImpl == nullptr) {
        return 0;
    }
    const UINT old = m_pImpl->nAlign;
    // Replaces the flags as a whole: to change only the vertical alignment, a caller must pass the
    // horizontal one again.
    m_pImpl->nAlign = nFlags;
    return old;
}

CPoint CDC::MoveTo(int x, int y) {
    if (m_pImpl == nullptr) {
        return {};
    }
    const CPoint old(m_pImpl->cur.x(), m_pImpl->cur.y());
    m_pImpl->cur = QPoint(x, y);
    return old;
}

// Takes the size from the printer device, else from the context's image, else from the primary
// screen, so a client context reports its window's surface. Only a device gives its own
// resolution; the others report 96.
int CDC::GetDeviceCaps(int nIndex) const {
    QSize size;
    int dpiX = 96;
    int dpiY = 96;
    if (m_pImpl != nullptr && m_pImpl->target == DCTarget::Device && m_pImpl->pDevice) {
        size = QSize(m_pImpl->pDevice->width(), m_pImpl->pDevice->height());
        dpiX = m_pImpl->pDevice->logicalDpiX();
        dpiY = m_pImpl->pDevice->logicalDpiY();
    } else if (QImage* img = m_pImpl ? m_pImpl->Image() : nullptr) {
        size = img->size();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        size = s->geometry().size();
    }
    switch (nIndex) {
        case HORZRES:
            return size.width();
        case VERTRES:
            return size.height();
        case LOGPIXELSX:
            return dpiX;
        case LOGPIXELSY:
            return dpiY;
        default:
            return 0;
    }
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    CWndImpl* w = pWnd ? pWnd->m_pImpl : nullptr;
    // Such a window has no pixels here to draw on, so the context only measures. Its update region
    // is still cleared, as painting is what validates it.
    if (w == nullptr || !w->bPaintsSelf) {
        m_pImpl = NewImpl(DCTarget::Measure, nullptr);
        if (w != nullptr) {
            w->invalid = QRegion();
        }
        m_hDC = Register(this);
        return;
    }
    m_pImpl = NewImpl(DCTarget::Client, w->hWnd);
    m_hDC = Register(this);
    w->FitBacking();
    // The region is taken and emptied before any drawing, so an invalidation made while painting
    // is kept for the next paint.
    const QRegion rgn = w->invalid;
    w->invalid = QRegion();
    const QRect b = rgn.boundingRect();
    // QRect's right() and bottom() name the last pixel inside, while a RECT excludes its edge:
    // left 10 and width 20 must give right 30, not 29.
    m_rcPaint = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    m_pImpl->clip = rgn;
    m_pImpl->bClip = true;
    // The flag is cleared even when there is no brush to erase with. The fill goes through Paint
    // after the clip is set, so it touches only the update region.
    if (w->bErase) {
        w->bErase = false;
        GdiRecord* r = LookupGdi(w->wc.hbrBackground);
        if (r != nullptr && !r->bNullBrush) {
            const QColor c(GetRValue(r->crColor), GetGValue(r->crColor), GetBValue(r->crColor));
            m_pImpl->Paint(b, [&](QPainter& p) { p.fillRect(b, c); });
        }
    }
}

CPaintDC::~CPaintDC() {
    (void)m_pWnd;
}

CClientDC::CClientDC(CWnd* pWnd) {
    CWndImpl* w = pWnd ? pWnd->m_pImpl : nullptr;
    const bool bPixels = w != nullptr && w->bPaintsSelf;
    m_pImpl = NewImpl(bPixels ? DCTarget::Client : DCTarget::Measure, bPixels ? w->hWnd : nullptr);
    m_hDC = Register(this);
}

CClientDC::~CClientDC() = default;

// A window whose outer and client widgets are the same has no separate frame, so its client
// surface serves as the whole rectangle.
CWindowDC::CWindowDC(CWnd* pWnd) {
    CWndImpl* w = pWnd ? pWnd->m_pImpl : nullptr;
    if (w == nullptr) {
        m_pImpl = NewImpl(DCTarget::Measure, nullptr);
    } else if (w->outer == w->client) {
        m_pImpl = NewImpl(w->bPaintsSelf ? DCTarget::Client : DCTarget::Measure, w->hWnd);
    } else {
        m_pImpl = NewImpl(DCTarget::WindowFrame, w->hWnd);
    }
    m_hDC = Register(this);
}

CWindowDC::~CWindowDC() = default;
