#include "shell/ProgramRefs.h"

#include "engine/ScanSeams.h"
#include "platform/ui/WinApp.h"
#include "shell/MainApp.h"
#include "shell/MessageBar.h"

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

void SeamLeftText(const char* text) {
    if (TheMessageBar != nullptr) {
        TheMessageBar->SetLeftText(text);
    }
}

void SeamMiddleText(const char* text) {
    if (TheMessageBar != nullptr) {
        TheMessageBar->SetMiddleText(text);
    }
}

bool SeamPump() {
    return CWinApp::PumpMessages();
}

}  // namespace

void InstallProgramSeams() {
    ScanSeams seams;
    seams.pfnSetLeftText = &SeamLeftText;
    seams.pfnSetMiddleText = &SeamMiddleText;
    seams.pfnPumpMessages = &SeamPump;
    InstallScanSeams(seams);
}
