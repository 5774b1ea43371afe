// SPDX-License-Identifier: MIT
// Message dispatch: message maps, default processing, SendMessage and PostMessage.
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/qt/GdiTable.h"
#include "platform/ui/qt/ShownText.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Brings a message to a window's handler or to the default processing. Sent messages, posted ones
// and Qt events passed to DeliverEvent all end in WindowProc, which lets OnWndMsg look for a
// message map entry and falls back to DefWindowProc. While a handler runs, its message lies on a
// stack shared by all windows, from which Default() takes the arguments again. DeliverEvent also
// leaves a frame on the window, through which DefWindowProc runs Qt's own handling of the event,
// once at most.
struct CurrentMessage {
    CWnd* pWnd;
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
};
// Handlers that send messages nest, so the last entry belongs to the innermost one. There is no
// lock: dispatch must stay on the windows' thread.
std::vector<CurrentMessage>& MessageStack() {
    static std::vector<CurrentMessage> stack;
    return stack;
}

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x311);

class CPostedMessage : public QEvent {
public:
    CPostedMessage(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(kPostedMessage), hWnd(h), nMessage(m), wParam(w), lParam(l) {}
    HWND hWnd;
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
};

// Posted messages go to one object that outlives every window, so a message to a window that
// died in the meantime is simply dropped.
class CPostOffice : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kPostedMessage) {
            return QObject::event(e);
        }
        auto* m = static_cast<CPostedMessage*>(e);
        ::SendMessage(m->hWnd, m->nMessage, m->wParam, m->lParam);
        return true;
    }
};

CPostOffice* PostOffice() {
    // The application owns the office and deletes it; the QPointer then turns null, and a later
    // application gets a new one. Without an application the result is null.
    static QPointer<CPostOffice> pOffice;
    if (!pOffice && QCoreApplication::instance() != nullptr) {
        pOffice = new CPostOffice;
        // The move comes before setParent, because Qt neither moves an object that has a parent
        // nor accepts a parent living in another thread.
        pOffice->moveToThread(QCoreApplication::instance()->thread());
        pOffice->setParent(QCoreApplication::instance());
    }
    return pOffice;
}

}  // namespace

// The root of the map chain: the null handler ends the scan of the entries and the null base ends
// the climb.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

namespace {

// The first entry for the message in pTop or its bases' maps.
const AFX_MSGMAP_ENTRY* SearchMessageMaps(const AFX_MSGMAP* pTop, UINT nMessage, WPARAM wParam) {
    for (const AFX_MSGMAP* pMap = pTop; pMap != nullptr;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        // A class's own entries are tried before its base's, so a derived handler hides the
        // inherited one.
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn != nullptr; ++e) {
            if (e->nMessage != nMessage) {
                continue;
            }
            if (nMessage == WM_COMMAND) {
                // The low word is the command id, the high word the notification code. An entry
                // with code 0 and ids 100 to 110 takes wParam 105 but not 111.
                const UINT nID = LOWORD(wParam);
                if (e->nCode != HIWORD(wParam) || nID < e->nID || nID > e->nLastID) {
                    continue;
                }
            }
            return e;
        }
    }
    return nullptr;
}

}  // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, WPARAM wParam) const {
    // Maps are fixed tables: what a class does with a message (other than a command, which
    // depends on its id) is looked up once. Long work sends some messages for every line it
    // adds, most of them to windows that leave them to the default.
    struct Known {
        const AFX_MSGMAP* pMap = nullptr;
        UINT nMessage = 0;
        const AFX_MSGMAP_ENTRY* pEntry = nullptr;
    };
    // One slot per hash value, per thread, so no lock is needed. A newcomer overwrites what was
    // there, which costs only another search.
    thread_local Known s_known[64];
    const AFX_MSGMAP* const pTop = GetMessageMap();
    Known* pKnown = nullptr;
    if (nMessage != WM_COMMAND) {
        // The division drops address bits that alignment keeps at zero. A quotient of 130 and
        // message 5 give 130 ^ 5 = 135, and 135 % 64 is slot 7.
        pKnown =
            &s_known[(reinterpret_cast<std::uintptr_t>(pTop) / alignof(AFX_MSGMAP) ^ nMessage) %
                     std::size(s_known)];
        // Both keys are compared since different pairs share slots. A null pEntry is a valid
        // answer too: it records that no map handles the message.
        if (pKnown->pMap == pTop && pKnown->nMessage == nMessage) {
            return pKnown->pEntry;
        }
    }
    const AFX_MSGMAP_ENTRY* pEntry = SearchMessageMaps(pTop, nMessage, wParam);
    if (pKnown != nullptr) {
        *pKnown = Known{pTop, nMessage, pEntry};
    }
    return pEntry;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult)) {
        lResult = DefWindowProc(message, wParam, lParam);
    }
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, wParam);
    if (e == nullptr) {
        return FALSE;
    }
    // Must be in place before the handler runs, or Default() would find no message of this window.
    MessageStack().push_back({this, message, wParam, lParam});
    const LRESULT r = e->pfn(this, wParam, lParam);
    // From here on only the stack and locals are used, not members, since the handler may have
    // destroyed this window.
    MessageStack().pop_back();
    if (pResult != nullptr) {
        *pResult = r;
    }
    return TRUE;
}

// Repeats the current message with its original arguments, whatever the handler did to its copies.
// Outside a handler, or when another window's message is innermost, it does nothing and returns 0.
LRESULT CWnd::Default() {
    const auto& stack = MessageStack();
    if (stack.empty() || stack.back().pWnd != this) {
        return 0;
    }
    // A copy, because default processing can send further messages, and growing the vector would
    // leave a reference dangling.
    const CurrentMessage m = stack.back();
    return DefWindowProc(m.nMessage, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pImpl == nullptr) {
        return 0;
    }
    if (!m_pImpl->frames.empty()) {
        EventFrame* f = m_pImpl->frames.back();
        // Only the innermost event counts, and only the first time. The flag is set before fnBase
        // runs, so the same message arriving again meanwhile goes to the switch below. Qt's answer
        // travels back in bBaseResult, not in the return value.
        if (f->nMessage == message && !f->bBaseDone) {
            f->bBaseDone = true;
            f->bBaseResult = f->fnBase ? f->fnBase() : false;
            return 0;
        }
    }
    switch (message) {
        // A WM_CLOSE handler that does not call Default() therefore keeps the window open.
        case WM_CLOSE:
            DestroyWindow();
            return 0;
        case WM_PAINT: {
            CPaintDC dc(this);
            return 0;
        }
        case WM_SETTEXT: {
            const char* psz = reinterpret_cast<const char*>(lParam);
            m_pImpl->strText = psz ? psz : "";
            if (m_pImpl->outer &&
                (m_pImpl->outer->isWindow() || m_pImpl->kind == WndKind::MDIChild)) {
                m_pImpl->outer->setWindowTitle(ShownText(m_pImpl->strText.c_str()));
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lParam);
            if (buf == nullptr || wParam == 0) {
                return 0;
            }
            // wParam is the buffer size with the terminator. For the text "Window" and wParam 4, n
            // is min(3, 6) = 3: the buffer gets "Win" and a zero, and 3 is returned.
            const std::size_t n = std::min<std::size_t>(wParam - 1, m_pImpl->strText.size());
            std::memcpy(buf, m_pImpl->strText.data(), n);
            buf[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(m_pImpl->strText.size());
        case WM_SETFONT:
            m_pImpl->hFont = reinterpret_cast<HFONT>(wParam);
            if (m_pImpl->client) {
                m_pImpl->client->setFont(FontOfHandle(m_pImpl->hFont));
            }
            // A nonzero lParam asks for an immediate redraw request; otherwise the new font shows
            // at the next paint.
            if (lParam != 0) {
                Invalidate(TRUE);
            }
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(m_pImpl->hFont);
        default:
            return 0;
    }
}

// These base handlers ignore their parameters because Default() takes the message from the stack.
// The result matters here: -1 makes FinishCreate give up the window.
int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnSysColorChange() {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}

// m_pImpl is null before creation and after destruction; messages then yield 0.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_pImpl == nullptr ? 0 : WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* p = CWnd::FromHandle(hWnd);
    return p == nullptr ? 0 : p->WindowProc(message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CPostOffice* pOffice = PostOffice();
    // TRUE means queued, not handled: the handle is looked up again on delivery.
    if (!IsWindow(hWnd) || pOffice == nullptr) {
        return FALSE;
    }
    // Qt owns the event from here. Only the numeric values are stored, so anything wParam or
    // lParam points to must live until delivery.
    QCoreApplication::postEvent(pOffice, new CPostedMessage(hWnd, message, wParam, lParam));
    return TRUE;
}

BOOL PostMessageFromThread(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window table belongs to the windows' thread: the handle is looked at only there.
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp == nullptr) {
        return FALSE;
    }
    // With pApp as context the call runs in the application's thread, and being queued it waits
    // for the event loop even when made from that thread.
    QMetaObject::invokeMethod(
        pApp, [=] { ::SendMessage(hWnd, message, wParam, lParam); }, Qt::QueuedConnection);
    return TRUE;
}

bool CWndImpl::DeliverEvent(UINT nMessage, WPARAM wParam, LPARAM lParam,
                            std::function<bool()> fnBase, LRESULT* pResult) {
    EventFrame frame;
    frame.nMessage = nMessage;
    frame.fnBase = std::move(fnBase);
    // Copied now, since hWnd cannot be read once the object is deleted. The check below compares
    // pointers without following them.
    const HWND h = hWnd;
    // The frame is a local, so a surviving window must drop this pointer before the method
    // returns.
    frames.push_back(&frame);
    const LRESULT r = pWnd->WindowProc(nMessage, wParam, lParam);
    // The handler may have destroyed the window, and this object with it.
    if (FromHwnd(h) == this) {
        frames.pop_back();
    }
    if (pResult != nullptr) {
        *pResult = r;
    }
    // If default processing was reached, Qt's own answer decides; otherwise the event counts as
    // handled.
    return frame.bBaseDone ? frame.bBaseResult : true;
}
