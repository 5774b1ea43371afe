// SPDX-License-Identifier: MIT
// Private: a printer context on a QPrinter that the print dialog has set up.
#pragma once

#include <QtPrintSupport/QPrinter>

#include <memory>

#include "platform/ui/WinDefs.h"

/// A printer context that owns pPrinter; the context handle, freed with DeleteDC.
HDC NewPrinterDC(std::unique_ptr<QPrinter> pPrinter);
