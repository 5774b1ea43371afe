// SPDX-License-Identifier: MIT
// The commands on a report's selected line that act on the disk: Move to Trash, Delete and
// Refresh, and Refresh of the whole report. Each asks first where it removes, and says in the
// message bar what it did.
#pragma once

#include "platform/ui/WinDefs.h"

class CReportWnd;
class CWnd;

/// Runs nCommand (IDM_MOVE_TO_TRASH, IDM_DELETE_FOLDER, IDM_REFRESH, IDM_REFRESH_ALL,
/// IDM_COPY_PATH, IDM_OPEN_FOLDER; IDM_SAVE_SCAN_AS: SaveScanAs) on the folder of pReport's
/// selected line (the report's root for IDM_REFRESH_ALL). A removal is confirmed first, Cancel the
/// default, naming the folder, its bytes and its files; a saved scan's report refuses all but the
/// last two with the reason. The walk of a refresh hands control to the window system: pReport may
/// be gone when it returns.
void RunReportLineCommand(CReportWnd* pReport, unsigned nCommand);

/// Saves pReport's scan to a file the user chooses, as the command line's --export does: a
/// walked report's tree walked again, a whole saved scan's file copied; the file is put in
/// place only when complete.
void SaveScanAs(CReportWnd* pReport);

/// Shows the line's commands as a menu at screen point (x, y) for report window pReport (the
/// ones that need the live disk greyed for a saved scan's report); the command chosen, or 0.
UINT TrackLineMenu(CWnd* pReport, int x, int y);

/// As a pop-up of frame hFrame's menu opens: the commands that need the live disk (Move to
/// Trash, Delete, Refresh, Refresh All) greyed while a saved scan's report is active, pReport,
/// and the message bar says why.
void ShowLineCommandsInMenu(HWND hFrame, const CReportWnd* pReport);
