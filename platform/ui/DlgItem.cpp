// SPDX-License-Identifier: MIT
// The controls of a dialog: push and radio buttons, group boxes, statics and edits over the Qt
// widgets, with the messages the program sends them and the notices they send their dialog.
#include "platform/ui/qt/DlgItem.h"

#include <QtGui/QValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <cstring>

#include "platform/ui/Dialog.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

/// ES_UPPERCASE: letters become capitals as they are typed.
class CUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts whatever it is, so no keystroke is refused: typing
    // "aB1" leaves "AB1" in the edit.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// The low four bits hold one kind number, not separate flags, so callers compare the result with
// == and do not test single bits of it.
DWORD ButtonKind(DWORD dwStyle) {
    return dwStyle & 0x0F;
}

/// One control. Its text and check mark live in the widget; the messages read and set them there.
class CDlgItemWnd : public CWnd {
public:
    CDlgItemWnd(DlgItemClass cls, DWORD dwStyle) : m_cls(cls), m_dwStyle(dwStyle) {}

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const DlgItemClass m_cls;
    const DWORD m_dwStyle;

protected:
    // The object frees itself once its window is gone, so it must come from new and must not be
    // touched after its destruction.
    void PostNcDestroy() override { delete this; }

private:
    // May be null. qobject_cast of a null pointer gives null too, so Text() then returns an empty
    // string and SetText() does nothing, without a check of their own.
    QWidget* Widget() const { return m_pImpl ? m_pImpl->outer.data() : nullptr; }
    QString Text() const;
    void SetText(const QString& s);
};

QString CDlgItemWnd::Text() const {
    QWidget* w = Widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        return e->text();
    }
    // One cast covers push buttons, check boxes and radio buttons. A group box is no
    // QAbstractButton in Qt, although its class here is Button, so it is asked separately.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        return g->title();
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return l->text();
    }
    return {};
}

void CDlgItemWnd::SetText(const QString& s) {
    QWidget* w = Widget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Text set from outside is converted as typed text is.
        e->setText((m_dwStyle & ES_UPPERCASE) != 0 ? s.toUpper() : s);
        // setText leaves the cursor at the end, which would scroll a long text; moving it to 0
        // shows the beginning.
        e->setCursorPosition(0);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(s);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(s);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(s);
    }
}

LRESULT CDlgItemWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pImpl == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_SETTEXT: {
            const char* psz = reinterpret_cast<const char*>(lParam);
            // Keeps the text as it was sent, before any conversion to capitals. What the user
            // types later reaches the widget only, which is why WM_GETTEXT asks Text() and not
            // this copy. A null pointer counts as an empty text.
            m_pImpl->strText = psz ? psz : "";
            SetText(QString::fromUtf8(m_pImpl->strText.c_str()));
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lParam);
            // wParam is the size of the buffer with its terminator. Zero must be turned away here,
            // or wParam - 1 below would wrap to a huge count.
            if (buf == nullptr || wParam == 0) {
                return 0;
            }
            const QByteArray text = Text().toUtf8();
            // Counts are UTF-8 bytes, and one byte is kept for the terminator: "Hello" with wParam
            // 4 copies 3 bytes, stores "Hel" and returns 3.
            const std::size_t n =
                std::min<std::size_t>(wParam - 1, static_cast<std::size_t>(text.size()));
            std::memcpy(buf, text.constData(), n);
            buf[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        // Bytes without the terminator, so a caller needs a buffer one larger than this. An "é"
        // counts as 2.
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(Text().toUtf8().size());
        case BM_GETCHECK:
            if (auto* b = qobject_cast<QAbstractButton*>(Widget())) {
                return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
            }
            return 0;
        case BM_SETCHECK:
            if (auto* b = qobject_cast<QAbstractButton*>(Widget()); b && b->isCheckable()) {
                // Any value but BST_UNCHECKED sets the mark. setChecked does not emit clicked, so
                // the handler connected in CreateDlgItem is not run again when CheckInGroup sends
                // this message.
                b->setChecked(wParam != BST_UNCHECKED);
            }
            return 0;
        case EM_LIMITTEXT:
            if (auto* e = qobject_cast<QLineEdit*>(Widget())) {
                // Zero lifts the limit back to the 32767 that MakeWidget starts with. Qt counts
                // characters here, not the bytes of WM_GETTEXTLENGTH, and cuts a text that is
                // already longer.
                e->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
            }
            return 0;
        case EM_SETSEL:
            if (auto* e = qobject_cast<QLineEdit*>(Widget())) {
                // Both ends travel in lParam, the start in the low word and the end in the high
                // one. The cast to SHORT restores the sign, so 0xFFFF is read as -1.
                const int nFrom = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
                const int nTo = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
                if (nFrom < 0) {
                    e->deselect();
                } else {
                    // A negative end means the end of the text: 0 and -1 select everything. Qt
                    // wants a length and not an end, so 2 and 5 become setSelection(2, 3).
                    const int nEnd = nTo < 0 ? static_cast<int>(e->text().size()) : nTo;
                    e->setSelection(nFrom, nEnd - nFrom);
                }
            }
            return 0;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// Siblings may be windows of other classes; the cast then gives null and they do not count as
// radio buttons.
bool IsAutoRadio(const CWndImpl* p) {
    const auto* w = dynamic_cast<const CDlgItemWnd*>(p->pWnd);
    return w != nullptr && w->m_cls == DlgItemClass::Button &&
           ButtonKind(w->m_dwStyle) == BS_AUTORADIOBUTTON;
}

// An auto radio button that was clicked is set and clears the others of its group: the run of
// controls from the last one with WS_GROUP at or before it to the next one with WS_GROUP.
void CheckInGroup(HWND hButton) {
    const std::vector<CWndImpl*> siblings = ChildWindows(GetParent(hButton));
    std::size_t self = 0;
    while (self < siblings.size() && siblings[self]->hWnd != hButton) {
        ++self;
    }
    if (self == siblings.size()) {
        return;
    }
    // Walks back to the start of the group, or to the first sibling if none before has WS_GROUP.
    // With WS_GROUP on siblings 0 and 3 of five, a click on 2 gives first = 0, and the loop below
    // handles 0 to 2 and stops at 3.
    std::size_t first = self;
    while (first > 0 && (siblings[first]->dwStyle & WS_GROUP) == 0) {
        --first;
    }
    for (std::size_t i = first; i < siblings.size(); ++i) {
        // The first control usually carries WS_GROUP itself, so only a later one ends the run.
        if (i > first && (siblings[i]->dwStyle & WS_GROUP) != 0) {
            break;
        }
        // Other controls inside the run are passed over; they neither change nor end the group.
        if (IsAutoRadio(siblings[i])) {
            ::SendMessage(siblings[i]->hWnd, BM_SETCHECK, i == self ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

QWidget* MakeWidget(const DlgItemTemplate& item, QWidget* pParent) {
    const QString text = QString::fromUtf8(item.strText.c_str());
    switch (item.cls) {
        case DlgItemClass::Button:
            switch (ButtonKind(item.dwStyle)) {
                case BS_AUTORADIOBUTTON: {
                    auto* r = new QRadioButton(text, pParent);
                    // The group and its clearing are the dialog's, as on the old platform.
                    r->setAutoExclusive(false);
                    return r;
                }
                case BS_AUTOCHECKBOX:
                    // Checks and unchecks itself when clicked, as the old kind did.
                    return new QCheckBox(text, pParent);
                case BS_GROUPBOX: {
                    auto* g = new QGroupBox(text, pParent);
                    // A group box surrounds other controls. Letting the mouse through keeps it
                    // from taking clicks meant for a sibling that lies under it.
                    g->setAttribute(Qt::WA_TransparentForMouseEvents);
                    return g;
                }
                // Every kind not named above becomes a push button; only BS_DEFPUSHBUTTON starts
                // out as the default one.
                default: {
                    auto* b = new QPushButton(text, pParent);
                    b->setAutoDefault(true);
                    b->setDefault(ButtonKind(item.dwStyle) == BS_DEFPUSHBUTTON);
                    return b;
                }
            }
        case DlgItemClass::Static: {
            auto* l = new QLabel(text, pParent);
            // Without this QLabel guesses the format, and a text with tags such as "<b>" would be
            // shown as rich text and not as written.
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            l->setAlignment(
                ((item.dwStyle & 0x0F) == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
                Qt::AlignTop);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            return l;
        }
        case DlgItemClass::Edit: {
            auto* e = new QLineEdit(text, pParent);
            e->setFrame((item.dwStyle & WS_BORDER) != 0);
            e->setReadOnly((item.dwStyle & ES_READONLY) != 0);
            e->setMaxLength(32767);
            if ((item.dwStyle & ES_UPPERCASE) != 0) {
                // The edit is the validator's parent and deletes it with itself.
                e->setValidator(new CUpperCaseValidator(e));
            }
            return e;
        }
    }
    return nullptr;
}

Qt::FocusPolicy FocusPolicyOf(const DlgItemTemplate& item) {
    if (item.cls == DlgItemClass::Static ||
        (item.cls == DlgItemClass::Button && ButtonKind(item.dwStyle) == BS_GROUPBOX)) {
        return Qt::NoFocus;
    }
    // A control without WS_TABSTOP is skipped by the Tab key but still takes the focus when
    // clicked.
    return (item.dwStyle & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus;
}

}  // namespace

CWnd* CreateDlgItem(CWnd* pDialog, const DlgItemTemplate& item, const QRect& rect) {
    QWidget* pParent = ChildParentWidget(pDialog->m_hWnd);
    if (pParent == nullptr) {
        return nullptr;
    }
    QWidget* w = MakeWidget(item, pParent);
    w->setFocusPolicy(FocusPolicyOf(item));
    // An explicitly hidden child is not brought up by Qt when its parent is shown; it waits until
    // it is shown itself.
    w->setVisible(false);
    auto* pWnd = new CDlgItemWnd(item.cls, item.dwStyle);
    auto* p = new CWndImpl;
    p->outer = w;
    // A control has no separate frame widget, so the same widget is both the outer and the client
    // one.
    p->client = w;
    CreateArgs a;
    a.lpszClass = item.cls == DlgItemClass::Button   ? "BUTTON"
                  : item.cls == DlgItemClass::Static ? "STATIC"
                                                     : "EDIT";
    a.lpszTitle = item.strText.c_str();
    a.dwStyle = item.dwStyle;
    // The right and bottom edges lie one past the last pixel, so they are summed from the size:
    // left 10 and width 50 give 60, where QRect::right() would give 59.
    a.rect = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    a.hParent = pDialog->m_hWnd;
    // The id is cut to the 16 bits that WM_COMMAND has for it in its low word; an id of -1 becomes
    // 65535.
    a.nID = static_cast<UINT>(static_cast<WORD>(item.nID));
    a.kind = WndKind::Control;
    if (!FinishCreate(pWnd, p, a)) {
        delete pWnd;
        return nullptr;
    }
    // The class's arrow is for plain windows; an edit keeps its own text cursor.
    if (item.cls == DlgItemClass::Edit) {
        w->setCursor(Qt::IBeamCursor);
    } else {
        w->unsetCursor();
    }
    if ((item.dwStyle & WS_DISABLED) != 0) {
        pWnd->EnableWindow(FALSE);
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // The lambda keeps the handle and not the object, because the handlers it runs may destroy
        // the control.
        const HWND h = pWnd->m_hWnd;
        const bool bAutoRadio = ButtonKind(item.dwStyle) == BS_AUTORADIOBUTTON;
        // The button is also the context object, so the connection ends with it. clicked comes
        // from the user's action, not from BM_SETCHECK.
        QObject::connect(b, &QAbstractButton::clicked, b, [h, bAutoRadio] {
            // The group is brought up to date before the dialog is told, so a BN_CLICKED handler
            // that sends BM_GETCHECK already reads the new marks.
            if (bAutoRadio) {
                CheckInGroup(h);
            }
            // Looked up afresh after the messages above; if the handle no longer names a window,
            // no notice is sent.
            if (CWndImpl* q = CWndImpl::FromHwnd(h)) {
                ::SendMessage(q->hParent, WM_COMMAND, MAKEWPARAM(q->nID, BN_CLICKED),
                              reinterpret_cast<LPARAM>(h));
            }
        });
    }
    return pWnd;
}

// A window that is not one of these controls gets the dialog's kind. Group boxes, check boxes and
// radio buttons all count as CTLCOLOR_BTN, since the class decides and not the button kind.
UINT CtlColorKindOf(const CWnd* pControl) {
    const auto* p = dynamic_cast<const CDlgItemWnd*>(pControl);
    if (p == nullptr) {
        return CTLCOLOR_DLG;
    }
    switch (p->m_cls) {
        case DlgItemClass::Button:
            return CTLCOLOR_BTN;
        case DlgItemClass::Edit:
            return CTLCOLOR_EDIT;
        default:
            return CTLCOLOR_STATIC;
    }
}

void ApplyCtlColours(CWnd* pWnd, UINT nCtlColor, COLORREF crBrush, COLORREF crText) {
    QWidget* w = pWnd && pWnd->m_pImpl ? pWnd->m_pImpl->outer.data() : nullptr;
    if (w == nullptr) {
        return;
    }
    const QColor bg(GetRValue(crBrush), GetGValue(crBrush), GetBValue(crBrush));
    const QColor fg(GetRValue(crText), GetGValue(crText), GetBValue(crText));
    // Starts from the widget's present palette, so the roles and the disabled colours not set
    // below stay as they are.
    QPalette pal = w->palette();
    // The text colour is the enabled one: a greyed control keeps the grey text of the system
    // colours, as every other greyed text of the dialogs has it.
    const auto setText = [&pal, &fg](QPalette::ColorRole role) {
        pal.setColor(QPalette::Active, role, fg);
        pal.setColor(QPalette::Inactive, role, fg);
    };
    // Edits and lists draw with the Base and Text roles, the other controls with Window and
    // WindowText; colours put in the wrong pair would not show.
    if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_LISTBOX) {
        pal.setColor(QPalette::Base, bg);
        setText(QPalette::Text);
    } else {
        pal.setColor(QPalette::Window, bg);
        // A push button gets the background role only, and its text colour is left alone.
        if (qobject_cast<QPushButton*>(w) == nullptr) {
            setText(QPalette::WindowText);
        }
    }
    w->setPalette(pal);
    // Labels, radio buttons and check boxes do not paint a background of their own, so Qt has to
    // fill it with the Window colour. Edits, push buttons and group boxes go without this fill
    // unless the kind is CTLCOLOR_DLG.
    const bool bFill = qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QRadioButton*>(w) ||
                       qobject_cast<QCheckBox*>(w) || nCtlColor == CTLCOLOR_DLG;
    w->setAutoFillBackground(bFill);
}
