// The program-wide references, each set once: the main frame and its handles, the message bar,
// the tool bar, the shared bitmaps and fonts, the Drives window's handle.
#pragma once

#include "platform/ui/GdiObject.h"
#include "platform/ui/WinDefs.h"

class CMainFrame;
class CMessageBar;
class CToolBarWnd;

/// Set while the frame is built; a pointer is cleared when its object is deleted, so nothing
/// reaches a window object that is gone. Handles simply stop naming live windows.
extern CMainFrame* TheMainFrame;
extern HWND FrameWindowHandle;
extern HWND MDIClientHandle;
extern CMessageBar* TheMessageBar;
extern CToolBarWnd* TheToolBar;
/// The most recently created Drives window.
extern HWND DriveWindowHandle;

/// Loaded at start-up, deleted at shut-down.
extern HBITMAP DriveBitmap;
extern HBITMAP SingleFolderBitmap;
extern HBITMAP OpenFolderBitmap;

/// Courier New, cell height 16, fixed pitch: the report lists and the File Report figures.
extern CFont ListFont;
/// Times New Roman, cell height 24: the drive list.
extern CFont DriveFont;

/// Points the scanner's seams at the message bar and the message pump.
void InstallProgramSeams();
