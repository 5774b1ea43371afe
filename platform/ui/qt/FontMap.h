// SPDX-License-Identifier: MIT
// Private: a LOGFONT as the Qt font that draws it.
#pragma once

#include <QtGui/QFont>

#include "platform/base/WinTypes.h"

/// A positive lfHeight is the cell height: the largest pixel size whose font height does not
/// exceed it; a negative one the character height. Weights 0 and 1 are Normal. No antialiasing.
QFont QFontFromLogFont(const LOGFONT& lf);
/// The record of the stock fonts (SYSTEM_FONT and the rest).
LOGFONT StockLogFont(int nIndex);
