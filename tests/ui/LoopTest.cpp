// SPDX-License-Identifier: MIT
// The message loop and the pump: the quit message ends the loop with its code, every pump
// after it says stop, Qt's own quit counts as the quit message, and the pump is cheap.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <cstdint>

#include "platform/ui/FrameWnd.h"
#include "platform/ui/qt/PumpClock.h"
#include "tests/ui/UiTestSupport.h"

namespace {

class CQuitterWnd : public CFrameWnd {
public:
    int m_nSeen = 0;

protected:
    LRESULT OnQuitPlease(WPARAM wParam, LPARAM) {
        ++m_nSeen;
        PostQuitMessage(static_cast<int>(wParam));
        return 0;
    }
    LRESULT OnCount(WPARAM, LPARAM) {
        ++m_nSeen;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CQuitterWnd, CFrameWnd)
ON_MESSAGE(WM_USER + 1, OnQuitPlease)
ON_MESSAGE(WM_USER + 2, OnCount)
END_MESSAGE_MAP()

CQuitterWnd* NewQuitter() {
    auto* p = new CQuitterWnd;
    EXPECT_TRUE(p->Create(nullptr, "Quitter", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 80)));
    return p;
}

TEST(MessageLoop, TheQuitMessageEndsTheLoopWithItsExitCode) {
    CQuitterWnd* p = NewQuitter();
    p->PostMessage(WM_USER + 2);
    p->PostMessage(WM_USER + 1, 7);
    EXPECT_EQ(CWinApp::RunMessageLoop(), 7);
    EXPECT_EQ(p->m_nSeen, 2);
    EXPECT_FALSE(IsQuitPosted());  // the loop took the message
    p->DestroyWindow();
}

TEST(MessageLoop, EveryPumpAfterTheQuitMessageSaysStop) {
    PostQuitMessage(0);
    EXPECT_TRUE(IsQuitPosted());
    EXPECT_FALSE(CWinApp::PumpMessages());
    EXPECT_FALSE(CWinApp::PumpMessages());
    EXPECT_EQ(CWinApp::RunMessageLoop(), 0);
    EXPECT_TRUE(CWinApp::PumpMessages());
}

TEST(MessageLoop, DestroyingTheMainWindowPostsQuitWithCodeZero) {
    CWinApp app("loop test");
    ASSERT_EQ(AfxGetApp(), &app);
    CQuitterWnd* p = NewQuitter();
    app.m_pMainWnd = p;
    p->SendMessage(WM_CLOSE);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(IsQuitPosted());
    EXPECT_EQ(app.Run(), 0);
}

TEST(MessageLoop, QtsOwnQuitStopsAPumpingLoopInsideTheMainLoop) {
    bool bPumpStopped = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(5, [] { QCoreApplication::quit(); });
        QElapsedTimer t;
        t.start();
        while (CWinApp::PumpMessages() && t.elapsed() < 60000) {  // a net only
        }
        bPumpStopped = !CWinApp::PumpMessages();
    });
    EXPECT_EQ(CWinApp::RunMessageLoop(), 0);
    EXPECT_TRUE(bPumpStopped);
}

std::int64_t g_nFakeNow = 0;

TEST(MessagePump, EntersTheWindowSystemAtMostEveryTenMilliseconds) {
    CQuitterWnd* p = NewQuitter();
    SetPumpClock([] { return g_nFakeNow; });
    g_nFakeNow = 1000;
    CWinApp::PumpMessages();  // the first pump enters Qt
    p->PostMessage(WM_USER + 2);
    for (g_nFakeNow = 1000; g_nFakeNow < 1010; ++g_nFakeNow) {
        EXPECT_TRUE(CWinApp::PumpMessages());  // within 10 ms: only reads the clock
        EXPECT_EQ(p->m_nSeen, 0) << g_nFakeNow;
    }
    EXPECT_TRUE(CWinApp::PumpMessages());  // 10 ms on: enters Qt, which delivers the message
    EXPECT_EQ(p->m_nSeen, 1);
    SetPumpClock(nullptr);
    p->DestroyWindow();
}

}  // namespace
