// SPDX-License-Identifier: MIT
// The children's system menu and title-bar buttons, driven with the mouse as a user does: the
// old items only, Escape closes the menu and the next click goes where it is aimed; a
// maximised child always has a way back.
#include <QtGui/QAction>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionTitleBar>

#include <string>
#include <vector>

#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/DriveListBox.h"
#include "shell/DriveWnd.h"
#include "shell/MainFrame.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"
#include "tests/shell/ProgramFixture.h"

namespace {

QMdiSubWindow* SubOf(CWnd* p) {
    return static_cast<QMdiSubWindow*>(p->m_pImpl->outer.data());
}

/// The frame's window, which takes the mouse as the window system gives it.
QWindow* FrameWindow() {
    return CWnd::FromHandle(FrameWindowHandle)->m_pImpl->outer->windowHandle();
}

/// A point of a widget in the frame window's coordinates.
QPoint InFrame(QWidget* w, QPoint pt) {
    return w->mapTo(w->window(), pt);
}

/// Where the style puts a part of the child's title bar, in the child's coordinates.
QRect TitlePart(QMdiSubWindow* sub, QStyle::SubControl part) {
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    const int f = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int h = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    opt.rect = QRect(f, f, sub->width() - 2 * f, h - f);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = static_cast<int>(sub->windowState());
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, part, sub);
}

/// The items of a menu as "text" or "text (grey)", without separators and hidden items.
std::vector<std::string> ItemsOf(QMenu* pMenu) {
    std::vector<std::string> out;
    for (QAction* a : pMenu->actions()) {
        if (a->isSeparator() || !a->isVisible()) {
            continue;
        }
        std::string s = a->text().toStdString();
        out.push_back(s + (a->isEnabled() ? "" : " (grey)"));
    }
    return out;
}

class SystemMenuTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram({{'C', m_c.Root()}, {'E', m_e.Root()}});
        WaitExposed(TheMainFrame->m_pImpl->outer);
    }
    CTempTree m_c, m_e;
};

TEST_F(SystemMenuTest, TheDrivesMenuHoldsTheOldItemsAndTheNextClickGoesToTheDrive) {
    QMdiSubWindow* sub = SubOf(DrivesWindow());
    QWindow* win = FrameWindow();
    const QPoint icon = InFrame(sub, TitlePart(sub, QStyle::SC_TitleBarSysMenu).center());
    QTest::mouseMove(win, icon);
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, icon);
    ASSERT_TRUE(DeliverUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pMenu, nullptr);
    // No minimise or maximise box, one child: those and Next are grey.
    const std::vector<std::string> want = {"&Restore (grey)",
                                           "&Move",
                                           "&Size",
                                           "Mi&nimize (grey)",
                                           "Ma&ximize (grey)",
                                           "&Close\tCtrl+F4",
                                           "Nex&t\tCtrl+F6 (grey)"};
    EXPECT_EQ(ItemsOf(pMenu), want);
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, icon);
    QTest::keyClick(pMenu, Qt::Key_Escape);
    ASSERT_TRUE(DeliverUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    CDriveListBox* pList = DriveList();
    QWidget* view = pList->m_pImpl->client;
    const QPoint drive = InFrame(view, QPoint(40, DRIVE_ITEM_HEIGHT + 10));
    QTest::mouseMove(win, drive);
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, drive);
    DeliverPosted();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu opened again";
    EXPECT_EQ(pList->GetCurSel(), 1);
    // A double click there starts the drive's report, and the Drives window stays.
    const HWND hDrives = DriveWindowHandle;
    QTest::mouseDClick(win, Qt::LeftButton, Qt::NoModifier, drive);
    ASSERT_TRUE(
        DeliverUntil([pList] { return ReportWindows().size() == 1 && pList->IsWindowVisible(); }));
    DeliverPosted();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(IsWindow(hDrives));
    EXPECT_EQ(ReportWindows().size(), 1u);
}

TEST_F(SystemMenuTest, AMaximisedDrivesWindowHasARestoreButtonThatRestoresIt) {
    // A report is maximised; activating the Drives window maximises it in its place.
    auto* pReport = new CMDIChildWnd;
    ASSERT_TRUE(
        pReport->Create(nullptr, "Report", 0x50CF0000, CRect(20, 20, 200, 150), TheMainFrame));
    pReport->ShowWindow(SW_SHOWMAXIMIZED);
    CDriveWnd* pDrives = DrivesWindow();
    pDrives->MDIActivate();
    ASSERT_TRUE(DeliverUntil([pDrives] { return pDrives->IsZoomed() != FALSE; }));
    QMdiSubWindow* sub = SubOf(pDrives);
    const QRect restore = TitlePart(sub, QStyle::SC_TitleBarNormalButton);
    ASSERT_TRUE(restore.isValid() && !restore.isEmpty()) << "no restore button";
    QMenu* pMenu = sub->systemMenu();
    ASSERT_NE(pMenu, nullptr);
    emit pMenu->aboutToShow();
    EXPECT_EQ(ItemsOf(pMenu)[0], "&Restore");

    QWindow* win = FrameWindow();
    const QPoint at = InFrame(sub, restore.center());
    QTest::mouseMove(win, at);
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(DeliverUntil([pDrives] { return pDrives->IsZoomed() == FALSE; }));
    // Restored, it is the window without buttons of its own again.
    EXPECT_FALSE(TitlePart(sub, QStyle::SC_TitleBarMaxButton).isValid());
    EXPECT_FALSE(TitlePart(sub, QStyle::SC_TitleBarNormalButton).isValid());
}

TEST_F(SystemMenuTest, CtrlF6GoesToTheNextChildAndCtrlF4ClosesTheActiveOne) {
    auto* pReport = new CMDIChildWnd;
    ASSERT_TRUE(
        pReport->Create(nullptr, "Report", 0x50CF0000, CRect(120, 20, 300, 150), TheMainFrame));
    const HWND hReport = pReport->m_hWnd;
    CDriveWnd* pDrives = DrivesWindow();
    pDrives->MDIActivate();
    QWidget* view = DriveList()->m_pImpl->client;
    view->setFocus();
    ASSERT_TRUE(DeliverUntil([view] { return view->hasFocus(); }));
    QTest::keyClick(view, Qt::Key_F6, Qt::ControlModifier);
    ASSERT_TRUE(DeliverUntil([hReport] {
        CMDIChildWnd* p = TheMainFrame->MDIGetActive();
        return p != nullptr && p->m_hWnd == hReport;
    }));
    EXPECT_TRUE(IsWindow(DriveWindowHandle));
    // The keys go to wherever the focus went with the activation: inside the report.
    QWidget* focus = QApplication::focusWidget();
    QMdiSubWindow* sub = SubOf(CWnd::FromHandle(hReport));
    ASSERT_TRUE(focus != nullptr && (focus == sub || sub->isAncestorOf(focus)));
    QTest::keyClick(focus, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(DeliverUntil([hReport] { return !IsWindow(hReport); }));
    EXPECT_TRUE(IsWindow(DriveWindowHandle));
}

TEST_F(SystemMenuTest, AltMinusOpensTheActiveReportsMenuFromItsList) {
    RunJob('c');
    ASSERT_EQ(ReportWindows().size(), 1u);
    CReportWnd* pReport = ReportWindows()[0];
    ASSERT_EQ(TheMainFrame->MDIGetActive(), pReport);
    QWidget* view = pReport->ReportList()->m_pImpl->client;
    view->setFocus();
    ASSERT_TRUE(DeliverUntil([view] { return view->hasFocus(); }));
    QTest::keyClick(view, Qt::Key_Minus, Qt::AltModifier);
    QMenu* pMenu = SubOf(pReport)->systemMenu();
    ASSERT_TRUE(DeliverUntil([pMenu] { return QApplication::activePopupWidget() == pMenu; }));
    EXPECT_EQ(ItemsOf(pMenu).front(), "&Restore (grey)");
    QTest::keyClick(pMenu, Qt::Key_Escape);
    ASSERT_TRUE(DeliverUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(IsWindow(pReport->m_hWnd));
}

TEST_F(SystemMenuTest, AClickInAnInactiveChildsListActivatesItAndSelects) {
    auto* pReport = new CMDIChildWnd;
    ASSERT_TRUE(
        pReport->Create(nullptr, "Report", 0x50CF0000, CRect(120, 20, 300, 150), TheMainFrame));
    ASSERT_EQ(TheMainFrame->MDIGetActive(), pReport);
    QWidget* view = DriveList()->m_pImpl->client;
    QWindow* win = FrameWindow();
    const QPoint drive = InFrame(view, QPoint(40, 10));
    QTest::mouseMove(win, drive);
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, drive);
    ASSERT_TRUE(DeliverUntil([] { return TheMainFrame->MDIGetActive() == DrivesWindow(); }));
    EXPECT_EQ(DriveList()->GetCurSel(), 0);
}

}  // namespace
