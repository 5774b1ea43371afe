// SPDX-License-Identifier: MIT
// The program-wide references, each set once: the report options of the run, the main frame and
// its handles, the message bar, the tool bar, the shared bitmaps and fonts, the Drives window's
// handle, the host of the report job's scans.
#pragma once

#include "engine/report/ReportOptions.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/WinDefs.h"

class CMainFrame;
class CMessageBar;
class CToolBarWnd;
class CScanHost;

/// The settings of the whole run: Preferences changes them, and each report window made from
/// now on takes them when it is made.
extern CReportOptions ReportOptions;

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

/// What the report job's scans tell and ask: the message bar's left and middle panes, the
/// application's message pump. Never null; a test may put a host of its own in its place.
extern CScanHost* TheScanHost;
