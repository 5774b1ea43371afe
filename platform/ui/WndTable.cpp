// SPDX-License-Identifier: MIT
// The window table: handles, the widgets' tags, creation and destruction of windows.
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <iterator>
#include <map>

#include "platform/ui/WinApp.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Ordered by handle, so children come in creation order.
std::map<std::uintptr_t, CWndImpl*>& Table() {
    // Never deleted, so lookups still work while static objects are destroyed at exit.
    static auto* pTable = new std::map<std::uintptr_t, CWndImpl*>;
    return *pTable;
}
std::uintptr_t g_nNextHandle = 0x10;

// The windows asked for most (a list and its owner while a scan adds lines, the message bar)
// are found here without a walk down the table. Handles are never used twice, so only a
// window's destruction can make an entry wrong.
struct RecentWnd {
    std::uintptr_t nHandle = 0;
    CWndImpl* p = nullptr;
};
RecentWnd g_aRecent[16];

// Handles 0x10 and 0x20 both map to slot 0, so users must compare nHandle.
RecentWnd& RecentSlot(std::uintptr_t nHandle) {
    return g_aRecent[nHandle % std::size(g_aRecent)];
}
const char* const kHandleProperty = "tarnwick.hwnd";

}  // namespace

// WM_DESTROY goes to a window before its children, WM_NCDESTROY after them. The handle and object
// are kept in locals because handlers may destroy the window themselves.
void CWndImpl::DestroyTree(CWndImpl* p) {
    const HWND h = p->hWnd;
    CWnd* pWnd = p->pWnd;
    pWnd->SendMessage(WM_DESTROY);
    for (CWndImpl* pChild : ChildWindows(h)) {
        if (CWndImpl::FromHwnd(pChild->hWnd) == pChild) {
            DestroyTree(pChild);
        }
    }
    // If a handler already destroyed the window, that inner call did the rest; p is only compared
    // here, not followed.
    if (CWndImpl::FromHwnd(h) != p) {
        return;
    }
    pWnd->SendMessage(WM_NCDESTROY);
    if (CWndImpl::FromHwnd(h) != p) {
        return;
    }
    if (GetCapture() == h) {
        ReleaseCapture();
    }
    Table().erase(reinterpret_cast<std::uintptr_t>(h));
    // FromHwnd asks the slot before the table, so a leftover entry would return a deleted object.
    // A slot now held by another window is left alone.
    if (RecentWnd& r = RecentSlot(reinterpret_cast<std::uintptr_t>(h));
        r.nHandle == reinterpret_cast<std::uintptr_t>(h)) {
        r = RecentWnd{};
    }
    if (QWidget* pOuter = p->outer) {
        // Hidden at once, because deleteLater leaves the widget alive until the event loop gets to
        // it.
        pOuter->hide();
        if (auto* pSub = qobject_cast<QMdiSubWindow*>(pOuter); pSub != nullptr && pSub->mdiArea()) {
            pSub->mdiArea()->removeSubWindow(pSub);
        }
        // The widget may be handling the very event that destroys it: let Qt delete it later.
        pOuter->deleteLater();
    }
    if (p->client && p->client != p->outer) {
        p->client->deleteLater();
    }
    // Detached before the delete, so later messages through pWnd return 0.
    pWnd->m_hWnd = nullptr;
    pWnd->m_pImpl = nullptr;
    delete p;
    if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pMainWnd == pWnd) {
        pApp->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // Comes last because an override may delete the CWnd.
    pWnd->PostNcDestroy();
}

CWndImpl* CWndImpl::FromHwnd(HWND hWnd) {
    const auto nHandle = reinterpret_cast<std::uintptr_t>(hWnd);
    RecentWnd& r = RecentSlot(nHandle);
    // An empty slot has handle 0 and would match a null hWnd; the test of p sends that case to the
    // table, which holds no 0.
    if (r.nHandle == nHandle && r.p != nullptr) {
        return r.p;
    }
    auto& t = Table();
    auto it = t.find(nHandle);
    if (it == t.end()) {
        return nullptr;
    }
    r = RecentWnd{nHandle, it->second};
    return it->second;
}

CWndImpl* CWndImpl::FromWidget(const QWidget* pWidget) {
    // Untagged inner widgets belong to the nearest tagged ancestor. The first tag found decides,
    // even if its window is gone and the result is null.
    for (const QWidget* w = pWidget; w != nullptr; w = w->parentWidget()) {
        const QVariant v = w->property(kHandleProperty);
        if (v.isValid()) {
            return FromHwnd(reinterpret_cast<HWND>(v.value<qulonglong>()));
        }
    }
    return nullptr;
}

void TagWidget(QWidget* pWidget, HWND hWnd) {
    pWidget->setProperty(
        kHandleProperty,
        QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(hWnd))));
}

std::vector<CWndImpl*> ChildWindows(HWND hWnd) {
    std::vector<CWndImpl*> out;
    for (auto& [id, p] : Table()) {
        // Direct children only. Without the null test, every top-level window would count as a
        // child of the null handle.
        if (p->hParent == hWnd && hWnd != nullptr) {
            out.push_back(p);
        }
    }
    return out;
}

std::vector<CWndImpl*> TopLevelWindows() {
    std::vector<CWndImpl*> out;
    for (auto& [id, p] : Table()) {
        if (p->hParent == nullptr) {
            out.push_back(p);
        }
    }
    return out;
}

QWidget* ChildParentWidget(HWND hParent) {
    CWndImpl* p = CWndImpl::FromHwnd(hParent);
    return p == nullptr ? nullptr : p->client.data();
}

// Expects p with its outer widget already made. Registration precedes WM_CREATE so that handlers
// can use the handle and send messages.
bool FinishCreate(CWnd* pWnd, CWndImpl* p, const CreateArgs& args) {
    p->pWnd = pWnd;
    p->hWnd = reinterpret_cast<HWND>(g_nNextHandle++);
    p->hParent = args.hParent;
    p->kind = args.kind;
    p->dwStyle = args.dwStyle;
    p->nID = args.nID;
    p->wc = ClassValues(args.lpszClass);
    p->strText = args.lpszTitle ? args.lpszTitle : "";
    Table().emplace(reinterpret_cast<std::uintptr_t>(p->hWnd), p);
    pWnd->m_hWnd = p->hWnd;
    pWnd->m_pImpl = p;
    TagWidget(p->outer, p->hWnd);
    if (p->client && p->client != p->outer) {
        TagWidget(p->client, p->hWnd);
    }
    // With no class cursor the widget keeps the one it inherits from its parent.
    if (p->client && p->wc.hCursor != nullptr) {
        p->client->setCursor(CursorShapeOf(p->wc.hCursor));
    }

    const RECT& r = args.rect;
    // Lives only for the WM_CREATE call, so a handler must copy what it wants to keep.
    CREATESTRUCT cs;
    cs.lpszName = args.lpszTitle;
    cs.lpszClass = args.lpszClass;
    cs.style = args.dwStyle;
    cs.x = r.left;
    cs.y = r.top;
    cs.cx = r.right - r.left;
    cs.cy = r.bottom - r.top;
    cs.hwndParent = args.hParent;
    const HWND h = p->hWnd;
    // -1 refuses the window, which is then destroyed unless the handler has done so already.
    if (pWnd->SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (IsWindow(h)) {
            pWnd->DestroyWindow();
        }
        return false;
    }
    if (!IsWindow(h)) {
        return false;
    }
    // A default position or width keeps the widget's present geometry; layout and the first
    // WM_SIZE are then started directly.
    if (r.left != CW_USEDEFAULT && r.right != CW_USEDEFAULT) {
        pWnd->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    } else {
        p->Layout();
        p->NotifySize();
    }
    if ((args.dwStyle & WS_VISIBLE) != 0 && IsWindow(h)) {
        pWnd->ShowWindow(SW_SHOW);
    }
    // Sizing or showing may have run a handler that destroyed the window, in which case
    // DestroyTree has deleted p.
    return IsWindow(h);
}
