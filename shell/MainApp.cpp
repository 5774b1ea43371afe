// SPDX-License-Identifier: MIT
#include "shell/MainApp.h"
#include "shell/PathReport.h"

#include <cstring>

#include "engine/report/ReportOptions.h"
#include "platform/ui/Ctl3d.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/PathReport.h"
#include "shell/ProgramRefs.h"
#include "shell/ResourceIds.h"
#include "shell/ToolBarWnd.h"

// Starts the program up and shuts it down. InitInstance loads the shared bitmaps and makes the
// shared fonts before it creates the frame, because the frame's constructor already opens a child
// window. The tool bar, the banner and the start-up reports follow, as they build on the frame;
// ExitInstance releases the bitmaps and the 3-D registration.
const char* const kStartupBanner = "Tarnwick - where the space on a disk goes";

const ToolBarButton kToolBarButtons[TOOLBAR_BUTTON_COUNT] = {{IDM_PRINT, 86, "PRINTICON"},
                                                             {IDM_HELP_CONTENTS, 124, "HELPICON"},
                                                             {IDM_EXIT, 162, "EXITICON"},
                                                             {IDM_PREFERENCES, 10, "OPTICON"},
                                                             {IDM_FILE_TYPE_REPORT, 48, "EYEICON"}};

namespace {

// At most 31 characters go into the cleared 32, so the name always ends in a zero and nothing of a
// longer earlier name remains.
void SetFace(LOGFONT& lf, const char* face) {
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
}

}  // namespace

// The resource names are known before anything can load a menu or a dialog.
CMainApp::CMainApp() : CWinApp(nullptr) {
    SetResourceSymbols(kResourceIds);
}

CMainApp::~CMainApp() = default;

BOOL CMainApp::InitInstance() {
    Ctl3dRegister(m_hInstance);
    Ctl3dAutoSubclass(m_hInstance);

    DriveBitmap = LoadBitmap(m_hInstance, "DRIVE");
    SingleFolderBitmap = LoadBitmap(m_hInstance, "SINGLEFOLDER");
    OpenFolderBitmap = LoadBitmap(m_hInstance, "OPENFOLDER");

    // One record, filled three times: each font keeps what the step before it left, and the
    // record ends as the report font.
    LOGFONT& lf = ReportOptions.lfReport;
    lf = LOGFONT{};
    lf.lfHeight = 16;
    lf.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
    SetFace(lf, "Courier New");
    ListFont.Attach(CreateFontIndirect(&lf));

    lf.lfHeight = 24;
    lf.lfWeight = 1;
    SetFace(lf, "Times New Roman");
    lf.lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
    DriveFont.Attach(CreateFontIndirect(&lf));

    // Only face and height change here: the weight of 1 and the roman, variable-pitch family stay
    // as the drive font left them.
    SetFace(lf, "Courier New");
    lf.lfHeight = 14;

    // Masks are numbered from 1 to MASK_COUNT; slot 0 is not touched.
    for (int k = 1; k <= MASK_COUNT; ++k) {
        ReportOptions.szMask[k].clear();
    }

    auto* pFrame = new CMainFrame;
    if (!IsWindow(pFrame->m_hWnd)) {
        // The frame told the user already; a program without its window ends here.
        delete pFrame;
        m_nExitCode = 1;
        return FALSE;
    }
    m_pMainWnd = pFrame;
    pFrame->ShowWindow(m_nCmdShow);
    pFrame->UpdateWindow();

    TheToolBar = new CToolBarWnd(pFrame, TOOLBAR_HEIGHT);
    // The tool bar is optional: if its window could not be made, the program runs on without
    // buttons.
    if (IsWindow(TheToolBar->m_hWnd)) {
        for (const ToolBarButton& b : kToolBarButtons) {
            TheToolBar->AddButton("Button", b.nID, b.x, TOOLBUTTON_Y, TOOLBUTTON_WIDTH,
                                  TOOLBUTTON_HEIGHT, b.pszBitmap, b.pszBitmap, "Y", "Y");
        }
    }

    // The message bar is made in the frame's constructor, so it can take the banner by now.
    if (TheMessageBar != nullptr) {
        TheMessageBar->SetLeftText(kStartupBanner);
    }
    OpenStartupReports();
    return TRUE;
}

int CMainApp::ExitInstance() {
    DeleteObject(DriveBitmap);
    DeleteObject(OpenFolderBitmap);
    DeleteObject(SingleFolderBitmap);
    Ctl3dUnregister(m_hInstance);
    return CWinApp::ExitInstance();
}
