// SPDX-License-Identifier: MIT
// Private: the classic look: Qt's "Windows" style, the classic colours, the dialog font.
#pragma once

class QApplication;

/// Pins the style and applies the colours and fonts; called once at start-up.
void ApplyClassicLook(QApplication* pApp);
/// Gives the widgets the current system colours.
void ApplySystemColours();
