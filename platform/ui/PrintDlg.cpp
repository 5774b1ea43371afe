// SPDX-License-Identifier: MIT
// The print dialog over Qt's.
#include "platform/ui/PrintDlg.h"

#include <QtPrintSupport/QPrintDialog>

#include "platform/ui/qt/PrinterImpl.h"
#include "platform/ui/qt/WndImpl.h"

// PrintDlg sets hDevMode and hDevNames to nullptr, so there is no block to release, and nullptr
// reports success.
HGLOBAL GlobalFree(HGLOBAL) {
    return nullptr;
}

BOOL PrintDlg(PRINTDLG* lppd) {
    if (lppd == nullptr || QApplication::instance() == nullptr) {
        return FALSE;
    }
    // Cleared before the dialog runs, so a cancelled call leaves no old handle in the record.
    lppd->hDC = nullptr;
    lppd->hDevMode = nullptr;
    lppd->hDevNames = nullptr;
    QWidget* pOwner = nullptr;
    if (CWndImpl* p = CWndImpl::FromHwnd(lppd->hwndOwner); p != nullptr && p->outer) {
        pOwner = p->outer->window();
    }
    // The dialog works on this printer through a raw pointer; the inner scope destroys the dialog
    // before the printer is moved or freed.
    auto pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    {
        QPrintDialog dlg(pPrinter.get(), pOwner);
        if ((lppd->Flags & PD_NOSELECTION) != 0) {
            dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
        }
        if ((lppd->Flags & PD_NOPAGENUMS) != 0) {
            dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
        }
        // An nMaxPage of 0 leaves the dialog's page limits unset, whatever nMinPage holds.
        if (lppd->nMaxPage != 0) {
            dlg.setMinMax(lppd->nMinPage, lppd->nMaxPage);
        }
        if (dlg.exec() != QDialog::Accepted) {
            return FALSE;
        }
    }
    lppd->nCopies = static_cast<WORD>(pPrinter->copyCount());
    // Drops what the caller passed in, so these bits report only the user's choice. For example,
    // Flags 0x122 becomes 0x100: PD_RETURNDC survives for the test below.
    lppd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE | PD_COLLATE);
    if (pPrinter->printRange() == QPrinter::PageRange) {
        lppd->Flags |= PD_PAGENUMS;
        lppd->nFromPage = static_cast<WORD>(pPrinter->fromPage());
        lppd->nToPage = static_cast<WORD>(pPrinter->toPage());
    } else if (pPrinter->printRange() == QPrinter::Selection) {
        lppd->Flags |= PD_SELECTION;
    }
    if (!pPrinter->outputFileName().isEmpty()) {
        lppd->Flags |= PD_PRINTTOFILE;
    }
    if (pPrinter->collateCopies()) {
        lppd->Flags |= PD_COLLATE;
    }
    // What the program draws prints once, whole: copies and ranges are the program's to honour.
    pPrinter->setCopyCount(1);
    pPrinter->setPrintRange(QPrinter::AllPages);
    pPrinter->setFromTo(0, 0);
    if ((lppd->Flags & PD_RETURNDC) != 0) {
        // The printer's ownership passes to the new context, which DeleteDC later frees. Without
        // PD_RETURNDC the printer dies on return and only the record's values remain.
        lppd->hDC = NewPrinterDC(std::move(pPrinter));
        if (lppd->hDC == nullptr) {
            return FALSE;
        }
    }
    return TRUE;
}
