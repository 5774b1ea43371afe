// Message boxes over QMessageBox.
#include "platform/ui/MessageBox.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "platform/ui/WinApp.h"
#include "platform/ui/qt/WndImpl.h"

// Shows a QMessageBox built from Windows-style flags and turns the button pressed back into an ID
// value. The low four bits of uType choose the buttons and the next four the icon, each masked out
// on its own. Without a QApplication no widget can exist, so the answer is IDCANCEL at once,
// whatever the buttons.
int MessageBox(HWND hWndOwner, const char* lpszText, const char* lpszCaption, UINT uType) {
    if (QApplication::instance() == nullptr) {
        return IDCANCEL;
    }
    CWinApp* pApp = AfxGetApp();
    const char* pszCaption =
        lpszCaption ? lpszCaption : (pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "");
    QWidget* pOwner = nullptr;
    // The handle may belong to a child control; window() finds the top-level window around it to
    // own the box.
    if (CWndImpl* p = CWndImpl::FromHwnd(hWndOwner); p != nullptr && p->outer) {
        pOwner = p->outer->window();
    }
    QMessageBox box(pOwner);
    box.setWindowTitle(QString::fromUtf8(pszCaption));
    box.setText(QString::fromUtf8(lpszText ? lpszText : ""));
    switch (uType & 0xF0) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    switch (uType & 0x0F) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        // MB_OK and any set not listed above get a single OK button.
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            // Cancel has no case of its own and arrives here. A plain MB_OK box offers no cancel,
            // so it answers IDOK however it was closed.
            return (uType & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
}
