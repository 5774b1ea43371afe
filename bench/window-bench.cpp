// SPDX-License-Identifier: MIT
// The window benchmark: the program itself (the shell's library, its application object and
// all), started with a drive table of one drive, C:, which is the bench tree; once started it
// double-clicks C: in the Drives window, times the report job to "Finished.", counts the paints
// meanwhile, prints what it measured on stdout and closes. With --lines N it instead fills a
// report window with N lines and times adding them, scrolling through them and repainting
// them. bench/run-window-bench.sh runs it; bench/README.md says what the figures mean.
//
//   tarnwick-window-bench TREE
//   tarnwick-window-bench --lines N
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/walk/Scanner.h"
#include "platform/fs/DriveTable.h"
#include "platform/ui/PaintCount.h"
#include "platform/ui/WinApp.h"
#include "shell/Commands.h"
#include "shell/DriveListBox.h"
#include "shell/DriveWnd.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportView.h"
#include "shell/ReportWnd.h"

namespace {

constexpr UINT WM_BENCH_GO = WM_USER + 0x301;
constexpr UINT WM_BENCH_LOOK = WM_USER + 0x302;
constexpr UINT WM_BENCH_LINES = WM_USER + 0x303;

using Clock = std::chrono::steady_clock;

// Set when the bench found nothing to measure: the run then fails, whatever the program says.
bool g_bFailed = false;

double MillisecondsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

/// A hidden window that gets the bench's messages. Its look is posted again and again while
/// the job runs: the scan's message handling delivers it once per turn of the event loop, so
/// it sees every paint pass and every wait between two turns (how long the windows could not
/// answer), and the first look after the job has ended times it.
class CBenchWnd : public CWnd {
public:
    LRESULT OnGo(WPARAM, LPARAM) {
        CDriveWnd* pDrives = dynamic_cast<CDriveWnd*>(CWnd::FromHandle(DriveWindowHandle));
        CDriveListBox* pList = pDrives != nullptr ? pDrives->m_pList : nullptr;
        if (pList == nullptr || pList->GetCount() == 0) {
            std::fprintf(stderr, "tarnwick-window-bench: no drive to report on\n");
            g_bFailed = true;
            Close();
            return 0;
        }
        RECT rc;
        pList->GetItemRect(0, &rc);
        const LPARAM at = MAKELPARAM(rc.left + 40, rc.top + 10);
        m_t0 = Clock::now();
        m_tLastPaint = m_t0;
        m_tLastLook = m_t0;
        PostMessage(WM_BENCH_LOOK);
        pList->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        pList->SendMessage(WM_LBUTTONUP, 0, at);
        pList->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        pList->SendMessage(WM_LBUTTONUP, 0, at);
        return 0;
    }

    LRESULT OnLook(WPARAM, LPARAM) {
        if (m_hReportList == nullptr && TheMainFrame != nullptr) {
            if (auto* pReport = dynamic_cast<CReportWnd*>(TheMainFrame->MDIGetActive())) {
                if (pReport->ReportList() != nullptr) {
                    m_hReportList = pReport->ReportList()->m_hWnd;
                    m_nListPaints0 = GetWindowPaintCount(m_hReportList);
                }
            }
        }
        const auto now = Clock::now();
        m_longestWait = std::max(
            m_longestWait, std::chrono::duration<double, std::milli>(now - m_tLastLook).count());
        m_tLastLook = now;
        const HWND hBar = TheMessageBar != nullptr ? TheMessageBar->m_hWnd : nullptr;
        const int nBar = GetWindowPaintCount(hBar);
        const int nList = GetWindowPaintCount(m_hReportList);
        if (m_nBarPaints0 < 0) {
            m_nBarPaints0 = nBar;
        }
        if (nBar != m_nBarSeen || nList != m_nListSeen) {
            m_nBarSeen = nBar;
            m_nListSeen = nList;
            ++m_nPaintPasses;
            NoteGap();
            m_tLastPaint = Clock::now();
        }
        CDriveWnd* pDrives = dynamic_cast<CDriveWnd*>(CWnd::FromHandle(DriveWindowHandle));
        const bool bDone = TheMessageBar != nullptr &&
                           std::strcmp(TheMessageBar->m_szLeft, "Finished.") == 0 &&
                           pDrives != nullptr && pDrives->m_pList != nullptr &&
                           pDrives->m_pList->IsWindowVisible();
        if (!bDone) {
            PostMessage(WM_BENCH_LOOK);
            return 0;
        }
        const double ms = MillisecondsSince(m_t0);
        NoteGap();
        auto* pList = dynamic_cast<CListBox*>(CWnd::FromHandle(m_hReportList));
        std::printf(
            "bench: seconds %.3f lines %d paint-passes %d (%.1f a second) bar-paints %d "
            "list-paints %d longest-gap-ms %.1f gap-from-ms %.1f longest-wait-ms %.1f\n",
            ms / 1000.0, pList != nullptr ? pList->GetCount() : 0, m_nPaintPasses,
            ms > 0 ? m_nPaintPasses * 1000.0 / ms : 0.0, nBar - m_nBarPaints0,
            nList - m_nListPaints0, m_longestGap, m_gapFrom, m_longestWait);
        // The View menu on the finished report: each step re-sorts or redraws it in place,
        // with no new walk; against the walk's time above.
        if (pList != nullptr && std::getenv("TARNWICK_BENCH_VIEW") != nullptr) {
            auto* pReport = dynamic_cast<CReportWnd*>(pList->GetParent());
            const UINT steps[] = {IDM_VIEW_BY_SIZE, IDM_VIEW_LARGEST_FIRST, IDM_VIEW_AS_WALKED,
                                  IDM_VIEW_BY_PATH, IDM_VIEW_UNITS,         IDM_VIEW_ON_DISK};
            const char* names[] = {"by-size", "largest-first", "as-walked",
                                   "by-path", "units",         "on-disk"};
            std::printf("bench-view: walk-ms %.1f", ms);
            for (std::size_t i = 0; pReport != nullptr && i < std::size(steps); ++i) {
                const Clock::time_point t = Clock::now();
                RunViewCommand(pReport, steps[i]);
                pReport->UpdateWindow();
                pList->UpdateWindow();
                std::printf(" %s-ms %.1f", names[i], MillisecondsSince(t));
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        Close();
        return 0;
    }

    /// The list's costs at one length: adding lines as a scan adds them (sorted, with the
    /// pump between), then scrolling through it and repainting it, each step painted at once.
    LRESULT OnLines(WPARAM wParam, LPARAM) {
        const int nLines = static_cast<int>(wParam);
        auto* pReport = new CReportWnd;
        CReportListBox* pList = pReport->ReportList();
        if (!IsWindow(pReport->m_hWnd) || pList == nullptr) {
            std::fprintf(stderr, "tarnwick-window-bench: no report window\n");
            g_bFailed = true;
            Close();
            return 0;
        }
        pReport->ShowWindow(SW_SHOWMAXIMIZED);
        char path[64];
        const auto t0 = Clock::now();
        for (int i = 0; i < nLines; ++i) {
            // Names in no order, so that each line lands anywhere in the sorted list.
            const unsigned h = static_cast<unsigned>(i) * 2654435761u;
            std::snprintf(path, sizeof path, "C:\\D%08X\\%06d\\", h, i);
            EmitDirectoryLines(pReport->m_report, path, h % 100000, 3, h % 100000, 3);
            if (i % 64 == 0) {
                CWinApp::PumpMessages();
            }
        }
        const double addUs = MillisecondsSince(t0) * 1000.0 / nLines;
        constexpr int kSteps = 200;
        const int nStep = std::max(1, pList->GetCount() / kSteps);
        const auto t1 = Clock::now();
        for (int k = 0; k < kSteps; ++k) {
            pList->SetTopIndex(std::min(pList->GetCount() - 1, k * nStep));
            pList->UpdateWindow();
        }
        const double scrollUs = MillisecondsSince(t1) * 1000.0 / kSteps;
        const auto t2 = Clock::now();
        for (int k = 0; k < kSteps; ++k) {
            pList->Invalidate(TRUE);
            pList->UpdateWindow();
        }
        const double repaintUs = MillisecondsSince(t2) * 1000.0 / kSteps;
        std::printf("bench-lines: lines %d add-us %.2f scroll-us %.1f repaint-us %.1f\n",
                    pList->GetCount(), addUs, scrollUs, repaintUs);
        std::fflush(stdout);
        Close();
        return 0;
    }

protected:
    void PostNcDestroy() override { delete this; }

    DECLARE_MESSAGE_MAP()

private:
    // The stretch since the last paint pass, kept when it is the longest so far, with where it
    // began: a gap at the start, inside the scan or at its end has different causes.
    void NoteGap() {
        const double gap = MillisecondsSince(m_tLastPaint);
        if (gap > m_longestGap) {
            m_longestGap = gap;
            m_gapFrom = std::chrono::duration<double, std::milli>(m_tLastPaint - m_t0).count();
        }
    }

    void Close() {
        // A run that is to be photographed stays for the photograph, which closes it.
        const char* shot = std::getenv("TARNWICK_SCREENSHOT");
        if (TheMainFrame != nullptr && (shot == nullptr || *shot == '\0')) {
            TheMainFrame->PostMessage(WM_CLOSE);
        }
    }

    Clock::time_point m_t0;
    Clock::time_point m_tLastPaint;
    Clock::time_point m_tLastLook;
    HWND m_hReportList = nullptr;
    int m_nBarPaints0 = -1;
    int m_nListPaints0 = 0;
    int m_nBarSeen = -1;
    int m_nListSeen = -1;
    int m_nPaintPasses = 0;
    double m_longestGap = 0;
    double m_gapFrom = 0;
    double m_longestWait = 0;
};

BEGIN_MESSAGE_MAP(CBenchWnd, CWnd)
ON_MESSAGE(WM_BENCH_GO, OnGo)
ON_MESSAGE(WM_BENCH_LOOK, OnLook)
ON_MESSAGE(WM_BENCH_LINES, OnLines)
END_MESSAGE_MAP()

constexpr char kUsage[] =
    "usage: tarnwick-window-bench TREE\n"
    "       tarnwick-window-bench --lines N\n"
    "TREE: report on the folder as drive C:, double-clicked in the Drives window, and print the\n"
    "time to \"Finished.\" and the paints meanwhile. --lines N: fill a report window with N\n"
    "lines and print what adding, scrolling and repainting cost.\n";

// Queues the double-click on C: (or the lines) and the measuring, once start-up is done.
bool StartBench(int nLines) {
    if (TheMainFrame == nullptr) {
        return false;
    }
    auto* pBench = new CBenchWnd;
    if (!pBench->Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), TheMainFrame, 0)) {
        delete pBench;
        return false;
    }
    if (nLines > 0) {
        pBench->PostMessage(WM_BENCH_LINES, static_cast<WPARAM>(nLines));
    } else {
        pBench->PostMessage(WM_BENCH_GO);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int nLines = 0;
    const char* tree = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--lines") == 0) {
        nLines = std::atoi(argv[2]);
    } else if (argc == 2 && argv[1][0] != '-') {
        tree = argv[1];
    }
    struct stat st {};
    if (nLines <= 0 && (tree == nullptr || stat(tree, &st) != 0 || !S_ISDIR(st.st_mode))) {
        if (tree != nullptr) {
            std::fprintf(stderr, "tarnwick-window-bench: %s is no folder\n", tree);
        }
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (tree != nullptr) {
        fs::InstallDriveTable(fs::CDriveTable::FromDrives({{'C', tree}}));
    }
    // The program's own name, so that its windows and messages look as they do in the program;
    // none of the bench's arguments is taken for one of the program's.
    static char name[] = "tarnwick";
    static char* args[] = {name, nullptr};
    if (!AfxWinInit(1, args)) {
        return 1;
    }
    CWinApp* pApp = AfxGetApp();
    int nCode = 1;
    if (pApp != nullptr) {
        if (!pApp->InitInstance()) {
            nCode = pApp->ExitInstance();
        } else if (StartBench(nLines)) {
            nCode = pApp->Run();
        } else {
            std::fputs("tarnwick-window-bench: the program's frame did not start\n", stderr);
            pApp->ExitInstance();
        }
    }
    AfxWinTerm();
    return g_bFailed && nCode == 0 ? 1 : nCode;
}
