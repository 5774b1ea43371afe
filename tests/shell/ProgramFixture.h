// SPDX-License-Identifier: MIT
// What the report window tests share: fixture trees in a temporary folder (CTempTree), the
// program started as it starts with drives of the test's own, the scan's texts and pumps
// recorded on their way to the message bar, and the engine's own lines for a tree to compare
// with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/report/ReportOptions.h"
#include "platform/fs/DriveTable.h"
#include "platform/ui/Geometry.h"
#include "tests/support/TempTree.h"
#include "tests/ui/UiTestSupport.h"

class CDriveWnd;
class CDriveListBox;
class CReportWnd;

/// The program as InitInstance starts it, with the given drives in place of the machine's, and
/// its seams wrapped so that the test sees every text and pump on its way.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Installs the drives, then starts the program: frame, Drives window, tool bar, banner.
    void StartProgram(const std::vector<fs::Drive>& drives);

    /// The live Drives window and its list, or nullptr.
    static CDriveWnd* DrivesWindow();
    static CDriveListBox* DriveList();
    /// The live report windows, oldest first.
    static std::vector<CReportWnd*> ReportWindows();
    /// The lines of a report window's list, in list order.
    static std::vector<std::string> LinesOf(CReportWnd* pReport);

    /// Selects the drive's item and double-clicks it; the job runs when the notice arrives.
    void DoubleClickDrive(char cLetter);
    /// DoubleClickDrive, then lets the job run to its end.
    void RunJob(char cLetter);

    /// What the engine gives for the drive path in that SortMode, line for line.
    static std::vector<std::string> EngineLines(const std::string& root, SortMode nSortMode);

public:
    /// Texts the scan gave the message bar, in order; pumps so far. onPump runs before each
    /// pump, with the pump's number from 1 (the test's hook into the middle of a scan).
    static std::vector<std::string> s_left, s_middle;
    static int s_nPumps;
    static std::function<void(int)> s_onPump;
};

/// A point's colour in a window's client area, as its backing image holds it.
COLORREF PixelAt(HWND hWnd, int x, int y);
