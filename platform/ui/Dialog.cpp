// SPDX-License-Identifier: MIT
// CDialog: modal dialogs from templates over QDialog, laid out in dialog units, run in a nested
// message loop.
#include "platform/ui/Dialog.h"

#include <QtCore/QEventLoop>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QDialog>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/ui/SysInfo.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/DlgItem.h"
#include "platform/ui/qt/GdiTable.h"
#include "platform/ui/qt/Widgets.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// a * b / c rounded to the nearest integer; the 64-bit product keeps a * b from overflowing int.
// MulDiv(8, 96, 72) is (768 + 36) / 72 = 11, which makes an 8 point font 11 pixels high.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

// One solid brush per system colour value, alive for the whole run like a stock object.
HBRUSH SysColourBrush(int nIndex) {
    static auto* pBrushes = new std::map<COLORREF, HBRUSH>;
    const COLORREF c = GetSysColor(nIndex);
    auto it = pBrushes->find(c);
    if (it == pBrushes->end()) {
        it = pBrushes->emplace(c, CreateSolidBrush(c)).first;
    }
    return it->second;
}

// Sends the WM_COMMAND that a click on button nID would bring, with a null handle in lParam when
// the dialog has no such button.
void SendDialogCommand(QWidget* pWidget, int nID) {
    CWndImpl* p = CWndImpl::FromWidget(pWidget);
    if (p == nullptr || p->outer != pWidget) {
        return;
    }
    CWnd* pButton = p->pWnd->GetDlgItem(nID);
    p->pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                         reinterpret_cast<LPARAM>(pButton ? pButton->m_hWnd : nullptr));
}

/// The dialog's window. Escape and Enter come as the commands IDCANCEL and IDOK (Qt clicks the
/// default button itself on Enter); the caption's close is WM_CLOSE; activation also comes as
/// WM_NCACTIVATE and every paint as WM_NCPAINT first, the frame's own messages.
class CDialogWidget : public QDialog {
public:
    explicit CDialogWidget(QWidget* pParent) : QDialog(pParent) {}
    // QDialog's own reject and accept are not called, so Qt does not finish the dialog by itself.
    // An OnOK or OnCancel override that does not call EndDialog keeps it open.
    void reject() override { SendDialogCommand(this, IDCANCEL); }
    void accept() override { SendDialogCommand(this, IDOK); }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
            if (CWndImpl* p = CWndImpl::FromWidget(this); p != nullptr && p->outer == this) {
                p->pWnd->SendMessage(WM_NCACTIVATE, e->type() == QEvent::WindowActivate, 0);
            }
        }
        return HandleOuterEvent(this, e, [this, e] { return QDialog::event(e); });
    }
    void paintEvent(QPaintEvent* e) override {
        if (CWndImpl* p = CWndImpl::FromWidget(this); p != nullptr && p->outer == this) {
            // The WM_NCPAINT handler may destroy the window, so the handle is copied first and the
            // base painting is skipped once it is no longer valid.
            const HWND h = p->hWnd;
            p->pWnd->SendMessage(WM_NCPAINT, 1, 0);
            if (!IsWindow(h)) {
                return;
            }
        }
        QDialog::paintEvent(e);
    }
};

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Passes the message on to the default processing in DefWindowProc, which sets the context's
// colours and returns the window brush. AskControlColours reads both answers.
HBRUSH CDialog::OnCtlColor(CDC*, CWnd*, UINT) {
    return reinterpret_cast<HBRUSH>(Default());
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The window is not destroyed here: the command leads to OnCancel, so a derived class
            // that refuses to cancel also refuses the caption's close.
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        case WM_CTLCOLOR: {
            // The old platform's plain colours: window text on the window colour.
            if (CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
                pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
                pDC->SetBkColor(GetSysColor(COLOR_WINDOW));
            }
            return reinterpret_cast<LRESULT>(SysColourBrush(COLOR_WINDOW));
        }
        case WM_NCACTIVATE:
            CWnd::DefWindowProc(message, wParam, lParam);
            return TRUE;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// Leaves m_nResult alone, so a window destroyed without EndDialog makes DoModal return the
// IDCANCEL it started with.
void CDialog::PostNcDestroy() {
    m_bEnded = true;
    if (m_pLoop != nullptr) {
        static_cast<QEventLoop*>(m_pLoop)->quit();
    }
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// Width and height are scaled by themselves, so controls of equal size stay equal wherever they
// stand. With a 6 by 13 base, 23, 45, 92, 12 becomes left 35, top 73, width 138, height 20.
CRect CDialog::MapDialogRect(int x, int y, int cx, int cy) const {
    const int l = MulDiv(x, m_sizeBase.cx, 4);
    const int t = MulDiv(y, m_sizeBase.cy, 8);
    return CRect(l, t, l + MulDiv(cx, m_sizeBase.cx, 4), t + MulDiv(cy, m_sizeBase.cy, 8));
}

// The order is fixed: template, font, base units measured from that font, then the window and its
// controls, which MapDialogRect places by those units. On false a window may already be attached;
// DoModal then destroys it.
bool CDialog::CreateFromTemplate() {
    if (!LoadDialogTemplate(m_nIDTemplate, m_template)) {
        return false;
    }
    // The old platform made a template's font bold. "MS Sans Serif" was a bitmap face; its
    // stand-in here is the metric twin of Arial.
    LOGFONT lf{};
    if ((m_template.dwStyle & DS_SETFONT) != 0) {
        lf.lfHeight = -MulDiv(m_template.nPointSize, 96, 72);
        lf.lfWeight = FW_BOLD;
        lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
        const std::string face =
            m_template.strFace == "MS Sans Serif" ? "Liberation Sans" : m_template.strFace;
        // lf starts zeroed and its last byte is not written, so a long face name is cut but stays
        // terminated.
        std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        m_font.CreateFontIndirect(&lf);
    } else {
        m_font.CreateStockObject(SYSTEM_FONT);
    }
    const QFont font = FontOfHandle(static_cast<HFONT>(m_font.m_hObject));
    const QFontMetrics fm(font);
    const int nLetters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average width of the 52 letters, rounded: 312 pixels give 12, then 13 / 2 = 6; 338 give
    // 13, then 14 / 2 = 7.
    m_sizeBase = CSize((nLetters / 26 + 1) / 2, fm.height());

    // The owner is the parent's top-level window; the template's position counts from the
    // owner's client area.
    CWnd* pOwner = m_pParentWnd != nullptr  ? m_pParentWnd
                   : AfxGetApp() != nullptr ? AfxGetApp()->m_pMainWnd
                                            : nullptr;
    while (pOwner != nullptr && pOwner->GetParent() != nullptr) {
        pOwner = pOwner->GetParent();
    }
    QWidget* pOwnerWidget =
        pOwner != nullptr && pOwner->m_pImpl ? pOwner->m_pImpl->outer.data() : nullptr;
    auto* w = new CDialogWidget(pOwnerWidget);
    w->setWindowModality(Qt::ApplicationModal);
    w->setWindowTitle(QString::fromUtf8(m_template.strCaption.c_str()));
    w->setFont(font);
    w->setVisible(false);
    const CRect rc = MapDialogRect(m_template.x, m_template.y, m_template.cx, m_template.cy);
    w->setFixedSize(rc.Width(), rc.Height());
    POINT origin{rc.left, rc.top};
    if (pOwner != nullptr) {
        pOwner->ClientToScreen(&origin);
    }
    w->move(origin.x, origin.y);

    auto* p = new CWndImpl;
    p->outer = w;
    p->client = w;
    CreateArgs a;
    a.lpszTitle = m_template.strCaption.c_str();
    // WS_VISIBLE is held back so that the window stays hidden until DoModal has sent WM_INITDIALOG
    // and asked for the colours.
    a.dwStyle = m_template.dwStyle & ~WS_VISIBLE;
    a.rect = RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    a.hParent = pOwner != nullptr ? pOwner->m_hWnd : nullptr;
    a.kind = WndKind::Dialog;
    if (!FinishCreate(this, p, a)) {
        return false;
    }
    for (const DlgItemTemplate& item : m_template.items) {
        const CRect r = MapDialogRect(item.x, item.y, item.cx, item.cy);
        CWnd* pItem = CreateDlgItem(this, item, QRect(r.left, r.top, r.Width(), r.Height()));
        // A control that could not be made is skipped and the dialog still opens. The others use
        // m_font, which DoModal therefore deletes after the window.
        if (pItem != nullptr) {
            pItem->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), FALSE);
        }
    }
    // Group boxes lie under the controls they frame, whatever their place in the template.
    for (CWndImpl* c : ChildWindows(m_hWnd)) {
        // The low four bits hold the button kind. Left in place, a group box listed after its
        // controls would lie above them and could take their clicks.
        if ((c->dwStyle & 0x0F) == BS_GROUPBOX && c->kind == WndKind::Control && c->outer) {
            c->outer->lower();
        }
    }
    return true;
}

// Runs once per DoModal, after WM_INITDIALOG, so the answers can depend on what OnInitDialog set
// up. The text colour is read back from the context, but the background is the returned brush's
// colour, not the context's background colour.
void CDialog::AskControlColours() {
    std::vector<CWnd*> windows{this};
    for (CWndImpl* c : ChildWindows(m_hWnd)) {
        windows.push_back(c->pWnd);
    }
    for (CWnd* pWnd : windows) {
        const HWND h = pWnd->m_hWnd;
        const UINT nKind = CtlColorKindOf(pWnd);
        CClientDC dc(pWnd);
        const LRESULT r =
            SendMessage(WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc.m_hDC),
                        MAKELPARAM(LOWORD(reinterpret_cast<std::uintptr_t>(h)), nKind));
        GdiRecord* brush = LookupGdi(reinterpret_cast<HGDIOBJ>(r));
        // The handler may have destroyed the dialog, which ends the walk, or just this control,
        // which is then passed over. An answer that is no brush, or a null brush, leaves the
        // control's colours as they are.
        if (!IsWindow(m_hWnd)) {
            return;
        }
        if (IsWindow(h) && brush != nullptr && brush->kind == GdiKind::Brush &&
            !brush->bNullBrush) {
            ApplyCtlColours(pWnd, nKind, brush->crColor, dc.GetTextColor());
        }
    }
}

void CDialog::FocusFirstTabStop() {
    for (CWndImpl* c : ChildWindows(m_hWnd)) {
        if ((c->dwStyle & WS_TABSTOP) != 0 && (c->dwStyle & WS_DISABLED) == 0 && c->outer) {
            c->outer->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

CWnd* CDialog::ChildFromLowWord(WORD wLow) const {
    for (CWndImpl* c : ChildWindows(m_hWnd)) {
        if (LOWORD(reinterpret_cast<std::uintptr_t>(c->hWnd)) == wLow) {
            return c->pWnd;
        }
    }
    return LOWORD(reinterpret_cast<std::uintptr_t>(m_hWnd)) == wLow ? const_cast<CDialog*>(this)
                                                                    : nullptr;
}

int CDialog::DoModal() {
    if (m_pImpl != nullptr || QApplication::instance() == nullptr) {
        return -1;
    }
    m_bEnded = false;
    m_nResult = IDCANCEL;
    m_lMsgResult = 0;
    if (!CreateFromTemplate()) {
        if (m_pImpl != nullptr) {
            DestroyWindow();
        }
        m_font.DeleteObject();
        return -1;
    }
    const HWND h = m_hWnd;
    const std::vector<CWndImpl*> children = ChildWindows(h);
    const WPARAM wFirst = children.empty() ? 0 : reinterpret_cast<WPARAM>(children.front()->hWnd);
    // The handler may call EndDialog or destroy the window, and the checks below then skip the
    // showing and the loop. The check is repeated after AskControlColours because its messages can
    // have the same effect.
    const BOOL bSetFocus = static_cast<BOOL>(SendMessage(WM_INITDIALOG, wFirst, 0));
    if (IsWindow(h) && !m_bEnded) {
        AskControlColours();
    }
    if (IsWindow(h) && !m_bEnded) {
        if (bSetFocus) {
            FocusFirstTabStop();
        }
        m_pImpl->outer->show();
        m_pImpl->outer->activateWindow();
        RunModalLoop();
    }
    // Taken before DestroyWindow, because PostNcDestroy sets m_bEnded. A quit without EndDialog
    // leaves the flag false and gives IDCANCEL.
    const int nResult = m_bEnded ? m_nResult : IDCANCEL;
    if (IsWindow(h)) {
        DestroyWindow();
    }
    m_font.DeleteObject();
    return nResult;
}

void CDialog::RunModalLoop() {
    QEventLoop loop;
    m_pLoop = &loop;
    // The quit flag may be set where no loop of Qt's is told (before the main loop runs).
    QTimer watch;
    // A posted quit is noticed within about 50 ms even when no other event arrives.
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
        if (IsQuitPosted()) {
            loop.quit();
        }
    });
    watch.start();
    const HWND h = m_hWnd;
    // The flags decide the end, not exec's return: if the loop stops for another reason, it is
    // entered again.
    while (!m_bEnded && IsWindow(h) && !IsQuitPosted()) {
        loop.exec(QEventLoop::DialogExec);
    }
    // EndDialog and PostNcDestroy use this pointer, so it must be cleared before the local loop
    // goes out of scope.
    m_pLoop = nullptr;
}

// Also works before the loop runs: called from OnInitDialog, it sets the flag and DoModal does not
// show the window. The window is hidden but not destroyed, since the caller may be inside one of
// its message handlers.
void CDialog::EndDialog(int nResult) {
    m_bEnded = true;
    m_nResult = nResult;
    if (m_pImpl != nullptr && m_pImpl->outer) {
        m_pImpl->outer->hide();
    }
    if (m_pLoop != nullptr) {
        static_cast<QEventLoop*>(m_pLoop)->quit();
    }
}

void CDialog::SetDlgItemText(int nID, const char* lpszString) {
    if (CWnd* p = GetDlgItem(nID)) {
        p->SetWindowText(lpszString);
    }
}

CString CDialog::GetDlgItemText(int nID) const {
    CWnd* p = GetDlgItem(nID);
    if (p == nullptr) {
        return {};
    }
    // The extra byte is room for the terminating NUL; the min below keeps it out of the result.
    const auto n = static_cast<std::size_t>(p->SendMessage(WM_GETTEXTLENGTH));
    std::string buf(n + 1, '\0');
    const auto got = static_cast<std::size_t>(
        p->SendMessage(WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data())));
    buf.resize(std::min(got, n));
    return CString(std::string_view(buf));
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    CWnd* p = GetDlgItem(nIDButton);
    return p == nullptr ? 0 : static_cast<UINT>(p->SendMessage(BM_GETCHECK));
}

LRESULT CDialog::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* p = GetDlgItem(nID);
    return p == nullptr ? 0 : p->SendMessage(message, wParam, lParam);
}

// The cast turns away a window that is no CDialog. The replaced value is returned, and DoModal
// resets it to 0 at its start.
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
    auto* p = dynamic_cast<CDialog*>(CWnd::FromHandle(hWnd));
    if (p == nullptr || nIndex != DWL_MSGRESULT) {
        return 0;
    }
    const LONG old = p->m_lMsgResult;
    p->m_lMsgResult = dwNewLong;
    return old;
}

LONG GetWindowLong(HWND hWnd, int nIndex) {
    auto* p = dynamic_cast<CDialog*>(CWnd::FromHandle(hWnd));
    return p == nullptr || nIndex != DWL_MSGRESULT ? 0 : p->m_lMsgResult;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_WM_CTLCOLOR()
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()
