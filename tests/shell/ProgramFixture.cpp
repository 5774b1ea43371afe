// SPDX-License-Identifier: MIT
#include "tests/shell/ProgramFixture.h"

#include "engine/report/ReportData.h"
#include "engine/report/ReportOptions.h"
#include "engine/report/ScanHost.h"
#include "engine/walk/Scanner.h"
#include "platform/ui/DC.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/DriveListBox.h"
#include "shell/DriveWnd.h"
#include "shell/MainApp.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"

// Runs the whole program inside a test and records what its scans report. A forwarding scan host
// notes each text and pump in these static members, then hands the call to the host the program
// already had. SetUp clears the records, StartProgram starts the program and swaps the recorder
// in, and TearDown closes everything and puts the first host back. The remaining functions find
// windows, read list lines, simulate mouse input and run a separate scan to compare with.
std::vector<std::string> ProgramTest::s_left;
std::vector<std::string> ProgramTest::s_middle;
int ProgramTest::s_nPumps = 0;
std::function<void(int)> ProgramTest::s_onPump;

namespace {

// The program's own host, with a look on the way.
class CRecordingHost final : public CScanHost {
public:
    void SetLeftText(const char* text) override {
        ProgramTest::s_left.emplace_back(text);
        m_pProgram->SetLeftText(text);
    }
    void SetMiddleText(const char* text) override {
        ProgramTest::s_middle.emplace_back(text);
        m_pProgram->SetMiddleText(text);
    }
    // The count goes up before the hook runs, so the hook sees 1 on the first pump and s_nPumps
    // already includes the pump in progress.
    bool PumpMessages() override {
        const int n = ++ProgramTest::s_nPumps;
        if (ProgramTest::s_onPump) {
            ProgramTest::s_onPump(n);
        }
        return m_pProgram->PumpMessages();
    }
    void ReadFailed(const char* path, int err) override { m_pProgram->ReadFailed(path, err); }

    // Read once, when g_recorder is constructed and before StartProgram points TheScanHost at it,
    // so forwarding never comes back to the recorder.
    CScanHost* const m_pProgram = TheScanHost;
};

CRecordingHost g_recorder;

}  // namespace

void ProgramTest::SetUp() {
    ReportOptions.nSortMode = SORT_ALPHA;
    s_left.clear();
    s_middle.clear();
    s_nPumps = 0;
    s_onPump = nullptr;
}

void ProgramTest::TearDown() {
    // Hooks usually capture a test's locals by reference, so none may stay set for pumps during
    // shutdown.
    s_onPump = nullptr;
    // A test may have quit the program already, leaving no frame to destroy.
    if (IsWindow(FrameWindowHandle)) {
        DestroyWindow(FrameWindowHandle);
    }
    DeliverPosted();
    if (IsQuitPosted()) {
        EXPECT_EQ(CWinApp::RunMessageLoop(), 0);
    }
    theApp.ExitInstance();
    TheScanHost = g_recorder.m_pProgram;
    ReportOptions.nSortMode = SORT_ALPHA;
    ReportOptions.lfReport = CReportOptions::StartupReportFont();
    fs::InstallDriveTable(fs::CDriveTable());
}

void ProgramTest::StartProgram(const std::vector<fs::Drive>& drives) {
    fs::InstallDriveTable(fs::CDriveTable::FromDrives(drives));
    ASSERT_TRUE(theApp.InitInstance());
    // Swapped in after InitInstance, so texts sent through TheScanHost during startup are not
    // recorded.
    TheScanHost = &g_recorder;
    WaitExposed(CWnd::FromHandle(FrameWindowHandle)->m_pImpl->outer);
}

CDriveWnd* ProgramTest::DrivesWindow() {
    return dynamic_cast<CDriveWnd*>(CWnd::FromHandle(DriveWindowHandle));
}

CDriveListBox* ProgramTest::DriveList() {
    CDriveWnd* p = DrivesWindow();
    return p != nullptr ? dynamic_cast<CDriveListBox*>(p->GetDlgItem(IDC_LIST)) : nullptr;
}

std::vector<CReportWnd*> ProgramTest::ReportWindows() {
    std::vector<CReportWnd*> out;
    for (CWndImpl* p : ChildWindows(MDIClientHandle)) {
        if (auto* pReport = dynamic_cast<CReportWnd*>(p->pWnd)) {
            out.push_back(pReport);
        }
    }
    return out;
}

std::vector<std::string> ProgramTest::LinesOf(CReportWnd* pReport) {
    std::vector<std::string> lines;
    CReportListBox* pList = pReport->ReportList();
    // A report window without a list gives an empty result.
    for (int i = 0; pList != nullptr && i < pList->GetCount(); ++i) {
        lines.emplace_back(pList->GetTextView(i));
    }
    return lines;
}

void ProgramTest::DoubleClickDrive(char cLetter) {
    CDriveListBox* pList = DriveList();
    ASSERT_NE(pList, nullptr);
    // Letter case matters: 'd' gives "[-d-]", which an item "[-D-]" would not match.
    const std::string item = std::string("[-") + cLetter + "-]";
    int nItem = -1;
    for (int i = 0; i < pList->GetCount(); ++i) {
        if (pList->GetTextView(i) == item) {
            nItem = i;
        }
    }
    ASSERT_GE(nItem, 0) << item;
    RECT rc;
    pList->GetItemRect(nItem, &rc);
    const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + 10);
    pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    pList->SendMessage(WM_LBUTTONUP, 0, at);
    // The double-click message stands in for the second press, so the order is down, up,
    // double-click, up.
    pList->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    pList->SendMessage(WM_LBUTTONUP, 0, at);
}

void ProgramTest::RunJob(char cLetter) {
    DoubleClickDrive(cLetter);
    DeliverPosted();  // the double-click's notice, and with it the whole job
}

std::vector<std::string> ProgramTest::EngineLines(const std::string& root, SortMode nSortMode) {
    ReportData report;
    CReportList list(nSortMode);
    report.m_pList = &list;
    // Quiet: the engine's own walk, with no window in the way.
    CScanHost quiet;
    ScanDirectory(root, report, quiet);
    std::vector<std::string> lines;
    for (int i = 0; i < list.Store().GetCount(); ++i) {
        lines.emplace_back(list.Store().GetText(i));
    }
    return lines;
}

COLORREF PixelAt(HWND hWnd, int x, int y) {
    CClientDC dc(CWnd::FromHandle(hWnd));
    return dc.GetPixel(x, y);
}
