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

/// The one application object (in the program-wide references' unit, after the fonts).
extern CMainApp theApp;
