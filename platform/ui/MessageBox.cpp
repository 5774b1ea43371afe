// SPDX-License-Identifier: MIT
// Message boxes over QMessageBox.
#include "platform/ui/MessageBox.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include "platform/ui/WinApp.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// The room the text keeps from the box's edges on either side, beside the layout's margin.
constexpr int kTextSide = 8;

// Qt's box keeps a column for an icon left of the text even when it has none, so the text sat
// far from the left edge and close to the right one: the old boxes centred it. Its layout is
// Qt's own (QMessageBox's grid: the spacer and label of the text's row, the buttons below).
void CentreText(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (label == nullptr) {
        return;
    }
    if (box.icon() == QMessageBox::NoIcon && grid != nullptr) {
        // The text takes the whole width the buttons have, the icon's column with it.
        for (int i = grid->count() - 1; i >= 0; --i) {
            if (grid->itemAt(i)->spacerItem() != nullptr) {
                delete grid->takeAt(i);
            }
        }
        grid->removeWidget(label);
        grid->addWidget(label, 0, 0, 1, grid->columnCount());
        label->setAlignment(Qt::AlignCenter);
    }
    label->setContentsMargins(kTextSide, 0, kTextSide, 0);
}

}  // namespace

int MessageBox(HWND hWndOwner, const char* lpszText, const char* lpszCaption, UINT uType) {
    if (QApplication::instance() == nullptr) {
        return IDCANCEL;
    }
    CWinApp* pApp = AfxGetApp();
    const char* pszCaption =
        lpszCaption ? lpszCaption : (pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "");
    QWidget* pOwner = nullptr;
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
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    if ((uType & 0xF00) == MB_DEFBUTTON2 && box.buttons().size() >= 2) {
        const QMessageBox::StandardButton second =
            (uType & 0x0F) == MB_OKCANCEL ? QMessageBox::Cancel : QMessageBox::No;
        box.setDefaultButton(second);
    }
    CentreText(box);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return (uType & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
}
