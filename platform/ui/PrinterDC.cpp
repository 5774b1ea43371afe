// SPDX-License-Identifier: MIT
// Printer contexts over QPrinter: pages begun lazily, so that a document ends with the page that
// NEWFRAME ended and no empty one after it.
#include "platform/ui/PrinterDC.h"

#include <QtGui/QFontMetrics>

#include <cstring>
#include <map>

#include "platform/ui/DC.h"
#include "platform/ui/qt/DCImpl.h"
#include "platform/ui/qt/FontMap.h"
#include "platform/ui/qt/GdiTable.h"
#include "platform/ui/qt/PrinterImpl.h"

namespace {

struct PrinterRecord {
    std::unique_ptr<QPrinter> pPrinter;
    CDC* pDC = nullptr;
    CFont font;
    bool bStarted = false;
    bool bEnded = false;
    /// The current page of the device still takes drawing (NEWFRAME has not ended it).
    bool bPageOpen = false;
};

std::map<HDC, PrinterRecord*>& Printers() {
    static auto* p = new std::map<HDC, PrinterRecord*>;
    return *p;
}

PrinterRecord* Find(HDC hDC) {
    auto it = Printers().find(hDC);
    return it == Printers().end() ? nullptr : it->second;
}

// The old printers' resident Courier: fixed pitch, at most 10 points, and small enough that
// a report line (104 columns from a margin) fits the printable width.
LOGFONT DeviceFont(const QPrinter& printer) {
    LOGFONT lf{};
    lf.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    const int dpi = printer.logicalDpiY();
    for (int nTenths = 100; nTenths >= 50; nTenths -= 5) {
        lf.lfHeight = -(nTenths * dpi + 360) / 720;
        if (QFontMetrics(QFontFromLogFont(lf)).horizontalAdvance(QLatin1Char('0')) * 106 <=
            printer.width()) {
            break;
        }
    }
    return lf;
}

void BeginPage(PrinterRecord* r) {
    if (r->bStarted && !r->bEnded && !r->bPageOpen) {
        r->pPrinter->newPage();
        r->bPageOpen = true;
    }
}

}  // namespace

HDC NewPrinterDC(std::unique_ptr<QPrinter> pPrinter) {
    if (pPrinter == nullptr || !pPrinter->isValid()) {
        return nullptr;
    }
    auto* r = new PrinterRecord;
    r->pPrinter = std::move(pPrinter);
    r->pDC = new CDC;
    r->pDC->CreateCompatibleDC(nullptr);
    CDCImpl* p = r->pDC->Impl();
    p->target = DCTarget::Device;
    p->hBitmap = nullptr;
    p->pDevice = r->pPrinter.get();
    const LOGFONT lf = DeviceFont(*r->pPrinter);
    r->font.CreateFontIndirect(&lf);
    p->hFont = static_cast<HFONT>(r->font.m_hObject);
    p->fnBeforeDraw = [r] { BeginPage(r); };
    Printers().emplace(r->pDC->m_hDC, r);
    return r->pDC->m_hDC;
}

HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const void*) {
    auto pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (lpszDriver != nullptr && std::strcmp(lpszDriver, "PDF") == 0) {
        if (lpszOutput == nullptr || *lpszOutput == '\0') {
            return nullptr;
        }
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        pPrinter->setOutputFileName(QString::fromLocal8Bit(lpszOutput));
    } else if (lpszDevice != nullptr && *lpszDevice != '\0') {
        pPrinter->setPrinterName(QString::fromLocal8Bit(lpszDevice));
    }
    return NewPrinterDC(std::move(pPrinter));
}

int Escape(HDC hDC, int nEscape, int nCount, LPCSTR lpInData, void*) {
    PrinterRecord* r = Find(hDC);
    if (r == nullptr) {
        return SP_ERROR;
    }
    CDCImpl* p = r->pDC->Impl();
    switch (nEscape) {
        case STARTDOC: {
            if (r->bStarted) {
                return SP_ERROR;
            }
            if (lpInData != nullptr) {
                const std::size_t n = nCount < 0
                                          ? std::strlen(lpInData)
                                          : strnlen(lpInData, static_cast<std::size_t>(nCount));
                r->pPrinter->setDocName(
                    QString::fromLocal8Bit(lpInData, static_cast<qsizetype>(n)));
            }
            p->pPainter = std::make_unique<QPainter>();
            if (!p->pPainter->begin(r->pPrinter.get())) {
                p->pPainter.reset();
                return SP_ERROR;
            }
            r->bStarted = true;
            r->bPageOpen = true;
            return 1;
        }
        case NEWFRAME:
            if (!r->bStarted || r->bEnded) {
                return SP_ERROR;
            }
            // A page ended with nothing drawn on it is still a page.
            if (!r->bPageOpen) {
                r->pPrinter->newPage();
            }
            r->bPageOpen = false;
            return 1;
        case ENDDOC:
            if (!r->bStarted || r->bEnded) {
                return SP_ERROR;
            }
            r->bEnded = true;
            {
                const bool bDone = p->pPainter->end();
                p->pPainter.reset();
                return bDone ? 1 : SP_ERROR;
            }
        default:
            return SP_ERROR;
    }
}

BOOL DeleteDC(HDC hDC) {
    PrinterRecord* r = Find(hDC);
    if (r == nullptr) {
        return FALSE;
    }
    Printers().erase(hDC);
    // The context (and its painter, which ends an open document) goes before its device.
    delete r->pDC;
    r->font.DeleteObject();
    delete r;
    return TRUE;
}
