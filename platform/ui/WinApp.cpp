// SPDX-License-Identifier: MIT
// The application object, start-up and shut-down of the window system, the message loop with
// its quit flag, and the message pump.
#include "platform/ui/WinApp.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/ui/Help.h"
#include "platform/ui/qt/GdiTable.h"
#include "platform/ui/qt/Look.h"
#include "platform/ui/qt/PumpClock.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

CWinApp* g_pApp = nullptr;
QApplication* g_pQApp = nullptr;
bool g_bQuit = false;
int g_nQuitCode = 0;
bool g_bInLoop = false;
const char* g_pszProgram = "tarnwick";
QtMessageHandler g_pfnPreviousHandler = nullptr;

// Qt ends a program that finds no display with a fatal message and abort(): say so plainly
// and leave with an error code instead.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: the window system could not be started: %s\n", g_pszProgram,
                     msg.toLocal8Bit().constData());
        std::fflush(stderr);
        ::_exit(1);
    }
    if (g_pfnPreviousHandler != nullptr) {
        g_pfnPreviousHandler(type, ctx, msg);
    }
}

bool DisplayNamed() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0) {
        return true;  // offscreen, vnc, ...: no display needed
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

/// Qt's own quit (the session ending, the last window closed) is the quit message too.
class CQuitWatcher : public QObject {
public:
    bool eventFilter(QObject* pObject, QEvent* e) override {
        if (e->type() == QEvent::Quit && pObject == QCoreApplication::instance() && !g_bQuit) {
            g_bQuit = true;
            g_nQuitCode = 0;
        }
        return false;
    }
};

// A look at the program for whoever asked for one: grab the screen, save it, close the frame.
void ArmScreenshot() {
    const char* path = std::getenv("TARNWICK_SCREENSHOT");
    if (path == nullptr || *path == '\0') {
        return;
    }
    const char* delay = std::getenv("TARNWICK_SCREENSHOT_DELAY_MS");
    const int ms = delay != nullptr ? std::atoi(delay) : 1000;
    const QString file = QString::fromLocal8Bit(path);
    QTimer::singleShot(ms, [file] {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            s->grabWindow(0).save(file, "PNG");
        }
        if (g_pApp != nullptr && g_pApp->m_pMainWnd != nullptr) {
            g_pApp->m_pMainWnd->PostMessage(WM_CLOSE);
        } else {
            PostQuitMessage(0);
        }
    });
}

}  // namespace

CWinApp::CWinApp(const char* lpszAppName) : m_pszAppName(lpszAppName) {
    if (g_pApp == nullptr) {
        g_pApp = this;
    }
}

CWinApp::~CWinApp() {
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    RunMessageLoop();
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return m_nExitCode;
}

int CWinApp::RunMessageLoop() {
    if (!g_bQuit && QApplication::instance() != nullptr) {
        ArmScreenshot();
        g_bInLoop = true;
        QApplication::exec();
        g_bInLoop = false;
    }
    const int code = g_bQuit ? g_nQuitCode : 0;
    g_bQuit = false;
    g_nQuitCode = 0;
    if (g_pApp != nullptr) {
        g_pApp->m_nExitCode = code;
    }
    return code;
}

namespace {

// The coarse clock (a few milliseconds fine) is read in a few nanoseconds; a scan asks once per
// directory entry.
std::int64_t CoarseMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

constexpr std::int64_t kNeverPumped = std::numeric_limits<std::int64_t>::min() / 2;
PumpClockFn g_pfnPumpClock = &CoarseMilliseconds;
std::int64_t g_nLastPump = kNeverPumped;

}  // namespace

void SetPumpClock(PumpClockFn pfn) {
    g_pfnPumpClock = pfn != nullptr ? pfn : &CoarseMilliseconds;
    g_nLastPump = kNeverPumped;
}

bool CWinApp::PumpMessages() {
    if (g_bQuit) {
        return false;
    }
    // Entering Qt costs far more than reading the clock: look for messages every 10 ms only,
    // so long work runs at full speed and the windows still answer.
    const std::int64_t now = g_pfnPumpClock();
    if (now - g_nLastPump >= 10 && QCoreApplication::instance() != nullptr) {
        g_nLastPump = now;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return !g_bQuit;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

HINSTANCE AfxGetInstanceHandle() {
    return reinterpret_cast<HINSTANCE>(std::uintptr_t{1});
}

int AfxWinInit(int argc, char** argv) {
    if (g_pQApp != nullptr) {
        return TRUE;
    }
    if (argc > 0 && argv != nullptr && argv[0] != nullptr) {
        const char* base = std::strrchr(argv[0], '/');
        g_pszProgram = base ? base + 1 : argv[0];
    }
    int nCmdShow = SW_SHOWNORMAL;
    for (int i = 1; i < argc; ++i) {
        // The X toolkit's way of starting a program iconic; maximised likewise.
        if (std::strcmp(argv[i], "-iconic") == 0) {
            nCmdShow = SW_SHOWMINIMIZED;
        } else if (std::strcmp(argv[i], "-maximized") == 0) {
            nCmdShow = SW_SHOWMAXIMIZED;
        }
    }
    if (!DisplayNamed()) {
        std::fprintf(stderr,
                     "%s: no display to show the windows on (DISPLAY is not set). Start it in a "
                     "graphical session.\n",
                     g_pszProgram);
        return FALSE;
    }
    g_pfnPreviousHandler = qInstallMessageHandler(StartupMessageHandler);
    static int s_argc;
    s_argc = argc;
    g_pQApp = new QApplication(s_argc, argv);
    qInstallMessageHandler(g_pfnPreviousHandler);
    QApplication::setQuitOnLastWindowClosed(false);
    g_pQApp->installEventFilter(new CQuitWatcher);
    ApplyClassicLook(g_pQApp);
    if (g_pApp != nullptr) {
        g_pApp->m_nCmdShow = nCmdShow;
        if (g_pApp->m_pszAppName == nullptr) {
            std::snprintf(g_pApp->m_szNameFromExe, sizeof g_pApp->m_szNameFromExe, "%s",
                          g_pszProgram);
            if (char* dot = std::strrchr(g_pApp->m_szNameFromExe, '.')) {
                *dot = '\0';
            }
            g_pApp->m_pszAppName = g_pApp->m_szNameFromExe;
        }
        g_pApp->m_hInstance = AfxGetInstanceHandle();
    }
    return TRUE;
}

void AfxWinTerm() {
    if (g_pQApp == nullptr) {
        return;
    }
    WinHelp(nullptr, nullptr, HELP_QUIT, 0);
    for (CWndImpl* p : TopLevelWindows()) {
        if (CWndImpl::FromHwnd(p->hWnd) == p) {
            p->pWnd->DestroyWindow();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DropGdiQtCaches();
    delete g_pQApp;
    g_pQApp = nullptr;
}

int AfxWinMain(int argc, char** argv) {
    if (!AfxWinInit(argc, argv)) {
        return 1;
    }
    CWinApp* pApp = AfxGetApp();
    int nCode = 0;
    if (pApp != nullptr) {
        nCode = pApp->InitInstance() ? pApp->Run() : pApp->ExitInstance();
    }
    AfxWinTerm();
    return nCode;
}

void PostQuitMessage(int nExitCode) {
    g_bQuit = true;
    g_nQuitCode = nExitCode;
    if (g_bInLoop) {
        QCoreApplication::exit(nExitCode);
    }
}

bool IsQuitPosted() {
    return g_bQuit;
}

void AfxAbort() {
    std::fprintf(stderr, "%s: abnormal program termination\n", g_pszProgram);
    std::fflush(stderr);
    std::_Exit(3);
}
