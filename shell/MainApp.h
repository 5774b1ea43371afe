// SPDX-License-Identifier: MIT
// CMainApp: the application object. Start-up builds the shared fonts and bitmaps, the report
// options, the frame, the tool bar and the banner; shut-down releases the bitmaps.
#pragma once

#include "platform/ui/WinApp.h"

class CMainApp : public CWinApp {
public:
    /// No name: the executable's file name becomes the application's name. Registers the
    /// names the program's resources write for their ids.
    CMainApp();
    ~CMainApp() override;

    /// The start-up steps in order; FALSE only when the frame window could not be made.
    BOOL InitInstance() override;
    /// Deletes the three bitmaps, unregisters the 3-D look, then the base's result.
    int ExitInstance() override;
};

/// The start-up banner in the message bar's left pane.
extern const char* const kStartupBanner;

/// One of the program's tool bar buttons: its command, its x on the bar and its bitmap, the same
/// for the button up and down.
struct ToolBarButton {
    unsigned nID;
    int x;
    const char* pszBitmap;
};
constexpr int TOOLBAR_BUTTON_COUNT = 5;
/// The buttons in the order start-up adds them, which is the order of painting and hit tests.
extern const ToolBarButton kToolBarButtons[TOOLBAR_BUTTON_COUNT];
/// Every button's top, width and height on the bar.
constexpr int TOOLBUTTON_Y = 3;
constexpr int TOOLBUTTON_WIDTH = 34;
constexpr int TOOLBUTTON_HEIGHT = 28;

/// The one application object (in the program-wide references' unit, after the fonts).
extern CMainApp theApp;
