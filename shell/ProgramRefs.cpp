// SPDX-License-Identifier: MIT
#include "shell/ProgramRefs.h"

#include "engine/report/ScanHost.h"
#include "platform/ui/WinApp.h"
#include "shell/MainApp.h"
#include "shell/MessageBar.h"

CReportOptions ReportOptions;
CMainFrame* TheMainFrame = nullptr;
HWND FrameWindowHandle = nullptr;
HWND MDIClientHandle = nullptr;
CMessageBar* TheMessageBar = nullptr;
CToolBarWnd* TheToolBar = nullptr;
HWND DriveWindowHandle = nullptr;

HBITMAP DriveBitmap = nullptr;
HBITMAP SingleFolderBitmap = nullptr;
HBITMAP OpenFolderBitmap = nullptr;

// One unit for the fonts and the application object, in this order: they are constructed in
// it and destroyed the other way round, the application object first, then DriveFont, then
// ListFont.
CFont ListFont;
CFont DriveFont;
CMainApp theApp;

namespace {

// Progress goes to the message bar while there is one; the pump is the application's.
class CProgramScanHost final : public CScanHost {
public:
    void SetLeftText(const char* text) override {
        if (TheMessageBar != nullptr) {
            TheMessageBar->SetLeftText(text);
        }
    }
    void SetMiddleText(const char* text) override {
        if (TheMessageBar != nullptr) {
            TheMessageBar->SetMiddleText(text);
        }
    }
    bool PumpMessages() override { return CWinApp::PumpMessages(); }
};

CProgramScanHost g_programScanHost;

}  // namespace

CScanHost* TheScanHost = &g_programScanHost;
