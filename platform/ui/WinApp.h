// SPDX-License-Identifier: MIT
// CWinApp: the application object, the platform's start-up and shut-down around it, the
// message loop with its quit flag, and the message pump for long work. Qt-free.
#pragma once

#include "platform/ui/Wnd.h"

/// The one application object of the program, constructed statically before the entry point.
class CWinApp : public CCmdTarget {
public:
    /// nullptr takes the executable's file name as the application's name.
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    /// The program's start-up; FALSE ends the program (after ExitInstance).
    virtual BOOL InitInstance();
    /// The message loop, then ExitInstance; returns the exit code.
    virtual int Run();
    /// Returns the exit code that the quit message carried.
    virtual int ExitInstance();

    /// Runs the message loop until the quit message; returns its exit code and consumes it.
    static int RunMessageLoop();
    /// Handles the waiting window messages, entering the window system at most about every
    /// 10 ms (a clock read otherwise); false once the quit message has been posted.
    static bool PumpMessages();

    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    /// The show state the program was started with (SW_SHOWNORMAL unless started iconic or
    /// maximised).
    int m_nCmdShow = SW_SHOWNORMAL;
    /// The main window; its destruction posts the quit message.
    CWnd* m_pMainWnd = nullptr;
    /// The exit code of the last quit message.
    int m_nExitCode = 0;

private:
    char m_szNameFromExe[64] = {};
    friend int AfxWinInit(int argc, char** argv);
};

/// The application object, or nullptr.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

/// Starts the window system: false (after a clear message on stderr) when there is no display.
/// Sets the application's name and show state from the command line. Called once.
int AfxWinInit(int argc, char** argv);
/// Closes what is left and shuts the window system down.
void AfxWinTerm();
/// The whole life: AfxWinInit, InitInstance, Run (or ExitInstance when start-up failed),
/// AfxWinTerm. Returns the exit code; 1 without a display.
int AfxWinMain(int argc, char** argv);

/// Sets the quit flag: the message loop ends with this code and every pump returns false.
void PostQuitMessage(int nExitCode);
/// True from the quit message until the message loop has ended.
bool IsQuitPosted();
/// Ends the program at once after a fatal start-up failure (the kit's abort).
[[noreturn]] void AfxAbort();
