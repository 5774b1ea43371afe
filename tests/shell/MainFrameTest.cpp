// SPDX-License-Identifier: MIT
// The main frame: where it starts, its three bands at any size, its menu and its commands.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/Probes.h"
#include "platform/ui/qt/WndImpl.h"
#include "shell/Commands.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/TaggedChildWnd.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Builds a real main frame for each test, without the application's InitInstance, and drives it
// with messages, menu actions and size changes. Results are read from the globals that go with the
// frame, from the menu resource and from the Qt widgets underneath. SendMessage runs a command's
// handler before it returns, while a triggered menu action is only posted, so such tests must
// deliver the queue before they look. TearDown destroys a frame that the test left open and uses
// up a pending quit, so that nothing carries over into the next test.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The constructor makes the window itself: the handle is checked at once, with no Create
        // call between.
        m_pFrame = new CMainFrame;
        ASSERT_TRUE(IsWindow(m_pFrame->m_hWnd));
        m_pFrame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // A test may have closed the frame already. The global handle is asked because m_pFrame is
        // not cleared when that happens.
        if (IsWindow(FrameWindowHandle)) {
            DestroyWindow(FrameWindowHandle);
        }
        DeliverPosted();
        // The end of the frame can leave a quit in the queue. Running the loop takes it out; left
        // there, it would end the next test's loop at once.
        if (IsQuitPosted()) {
            CWinApp::RunMessageLoop();
        }
    }
    /// A child window's rectangle in the frame's client coordinates.
    static CRect InFrameClient(HWND hWnd) {
        RECT r;
        ::GetWindowRect(hWnd, &r);
        // The client area's corner in screen coordinates is subtracted from the child's: a child
        // at (110, 150) under a corner at (100, 120) comes out at (10, 30).
        POINT origin{0, 0};
        CWnd::FromHandle(FrameWindowHandle)->ClientToScreen(&origin);
        CRect c(r);
        c.OffsetRect(-origin.x, -origin.y);
        return c;
    }
    CMainFrame* m_pFrame = nullptr;
};

TEST_F(MainFrameTest, StartsAt10_10With590x390TitledTarnwick) {
    RECT r;
    m_pFrame->GetWindowRect(&r);
    // CRect takes edges, not a size: 10 + 590 = 600 and 10 + 390 = 400.
    EXPECT_EQ(CRect(r), CRect(10, 10, 600, 400));
    EXPECT_EQ(m_pFrame->GetWindowText(), "Tarnwick");
    EXPECT_EQ(TheMainFrame, m_pFrame);
    EXPECT_EQ(FrameWindowHandle, m_pFrame->m_hWnd);
    EXPECT_EQ(MDIClientHandle, m_pFrame->m_hWndMDIClient);
    ASSERT_NE(TheMessageBar, nullptr);
    EXPECT_TRUE(IsWindow(TheMessageBar->m_hWnd));
    // The scroll bars went to the MDI client.
    EXPECT_TRUE(CWnd::FromHandle(MDIClientHandle)->GetStyle() & WS_VSCROLL);
    EXPECT_EQ(CWnd::FromHandle(MDIClientHandle)->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
}

TEST_F(MainFrameTest, LaysOutItsBandsAfterEveryResize) {
    const CSize sizes[] = {{590, 390}, {400, 300}, {800, 600}, {300, 140}, {591, 77}};
    for (const CSize& s : sizes) {
        // This sets the outer size. The client size is read back afterwards, since the caption,
        // the menu and the borders take their share.
        m_pFrame->MoveWindow(10, 10, s.cx, s.cy);
        RECT rc;
        m_pFrame->GetClientRect(&rc);
        const int w = rc.right;
        const int h = rc.bottom;
        // The message bar's last row lies one below the client area. The MDI client's height
        // is never negative: below the two bars' rows it is none.
        const int barTop = h - (MESSAGEBAR_HEIGHT - 1);
        // When the message bar's top is above the tool bar's lower edge the difference is
        // negative, and max makes it 0. The expected rectangle then has its top and bottom both at
        // TOOLBAR_HEIGHT.
        const int mdiHeight = std::max(0, barTop - TOOLBAR_HEIGHT);
        EXPECT_EQ(InFrameClient(MDIClientHandle),
                  CRect(0, TOOLBAR_HEIGHT, w, TOOLBAR_HEIGHT + mdiHeight))
            << s.cx << "x" << s.cy;
        EXPECT_EQ(InFrameClient(TheMessageBar->m_hWnd), CRect(0, barTop, w, h + 1))
            << s.cx << "x" << s.cy;
    }
}

TEST_F(MainFrameTest, AClientLowerThanSixtyPixelsLeavesTheMDIClientNoHeight) {
    RECT rc;
    m_pFrame->GetClientRect(&rc);
    RECT outer;
    m_pFrame->GetWindowRect(&outer);
    // The height taken by the caption, the menu and the borders. Added to 50 it gives the outer
    // height for a client area of exactly 50, which the ASSERT below confirms before the bands are
    // judged.
    const int nonClient = (outer.bottom - outer.top) - rc.bottom;
    m_pFrame->MoveWindow(10, 10, 590, nonClient + 50);
    m_pFrame->GetClientRect(&rc);
    ASSERT_EQ(rc.bottom, 50);
    EXPECT_EQ(InFrameClient(MDIClientHandle).Height(), 0);
    // 50 - (MESSAGEBAR_HEIGHT - 1) = 24, so the bar is 27 high and ends at 51, one row past the
    // client area.
    EXPECT_EQ(InFrameClient(TheMessageBar->m_hWnd).top, 24);
}

TEST_F(MainFrameTest, TheMenuIsTheFivePopupsOfTheMenuResource) {
    // The resource is checked first and the Qt menu bar made from it afterwards, so a failure
    // tells which of the two is wrong.
    const auto& items = GetMenuItems(LoadMenu(nullptr, "TARNWICK_MENU"));
    ASSERT_EQ(items.size(), 5u);
    const char* titles[] = {"&File", "&Options", "&View", "&Window", "&Help"};
    // 0 is a separator. The File menu: the added commands first, Print, and Exit last, each
    // apart, so that a slip beside another command does not end the program.
    const std::vector<std::vector<unsigned>> ids = {
        {IDM_OPEN_SAVED_SCAN, IDM_SAVE_SCAN_AS, IDM_REPORT_ON_FOLDER, IDM_UNREAD_FOLDERS,
         IDM_COMPARE_SCAN, 0, IDM_OPEN_FOLDER, IDM_COPY_PATH, IDM_MOVE_TO_TRASH, IDM_DELETE_FOLDER,
         IDM_REFRESH, IDM_REFRESH_ALL, 0, IDM_PRINT, 0, IDM_EXIT},
        {IDM_SHOW_DRIVE_WINDOW, IDM_PREFERENCES, IDM_FILE_TYPE_REPORT},
        {IDM_VIEW_BY_PATH, IDM_VIEW_BY_SIZE, IDM_VIEW_AS_WALKED, 0, IDM_VIEW_LARGEST_FIRST, 0,
         IDM_VIEW_BYTES, IDM_VIEW_UNITS, 0, IDM_VIEW_APPARENT, IDM_VIEW_ON_DISK, 0,
         IDM_VIEW_LARGEST_FILES, IDM_VIEW_MAP},
        {IDM_TILE, IDM_CASCADE, IDM_ARRANGE_ICONS},
        {IDM_HELP_CONTENTS, IDM_ABOUT}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].strText, titles[i]);
        // The sizes must agree before the inner loop, which uses positions in the expected list to
        // index the resource's items.
        ASSERT_EQ(items[i].items.size(), ids[i].size());
        for (std::size_t k = 0; k < ids[i].size(); ++k) {
            const MenuItem& item = items[i].items[k];
            EXPECT_EQ(item.nID, ids[i][k]) << item.strText;
            EXPECT_EQ(item.bSeparator, ids[i][k] == 0) << item.strText;
            // An item whose command nothing handles would be chosen to no effect.
            if (!item.bSeparator) {
                EXPECT_NE(m_pFrame->FindMessageEntry(WM_COMMAND, item.nID), nullptr)
                    << item.strText;
            }
        }
    }
    EXPECT_EQ(items[1].items[0].strText, "Show &Drive Window");
    auto* bar = m_pFrame->m_pImpl->outer->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 5);
    EXPECT_EQ(bar->actions()[3]->text().toStdString(), "&Window");
    // The menu bar shows the File menu as the resource has it, its separators too, and the
    // keys named after a tab choose their items.
    std::vector<std::string> shown;
    std::vector<std::string> keys;
    for (QAction* a : bar->actions()[0]->menu()->actions()) {
        // A dash stands for a separator, so the comparison also fixes where the separators are.
        shown.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        // The shortcut has left the text and become the action's own. An item without one gives an
        // empty string, which keeps this list in step with the texts.
        keys.push_back(a->shortcut().toString().toStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "&Open Saved Scan...", "Save Scan &As...", "&Report on Folder...",
                         "&Unread Folders...", "Co&mpare with Saved Scan...", "-", "Open &Folder",
                         "&Copy Path", "Move to &Trash", "&Delete", "Refre&sh", "Refresh A&ll", "-",
                         "&Print", "-", "E&xit"}));
    // The line's own keys are the report list's, not the frame's: a dialog's field keeps them.
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+O", "", "", "", "", "", "", "", "", "", "", "",
                                              "", "Ctrl+P", "", ""}));
    EXPECT_EQ(bar->actions()[4]->menu()->actions()[0]->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(MainFrameTest, ExitClosesTheProgramWithoutAQuestion) {
    // Made before the command, so that a box the command opened would be recorded.
    ModalWatcher watcher;
    // Kept from before the close, because the old handle is the one that must be dead afterwards.
    const HWND hClient = MDIClientHandle;
    m_pFrame->SendMessage(WM_COMMAND, IDM_EXIT, 0);
    DeliverUntil([] { return !IsWindow(FrameWindowHandle); });
    EXPECT_FALSE(IsWindow(FrameWindowHandle));
    EXPECT_FALSE(IsWindow(hClient));
    EXPECT_EQ(TheMessageBar, nullptr);
    EXPECT_EQ(TheMainFrame, nullptr);
    EXPECT_TRUE(watcher.Boxes().empty());
}

TEST_F(MainFrameTest, AMenuChoiceArrivesAsACommandThroughTheQueue) {
    auto* bar = m_pFrame->m_pImpl->outer->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* exit = bar->actions()[0]->menu()->actions().back();
    // The item was picked by its position. Its text is confirmed before it is triggered, so that a
    // changed menu fails here and does not run some other command.
    ASSERT_EQ(exit->text().toStdString(), "E&xit");
    exit->trigger();
    EXPECT_TRUE(IsWindow(FrameWindowHandle));  // not yet: the command was posted
    DeliverUntil([] { return !IsWindow(FrameWindowHandle); });
    EXPECT_FALSE(IsWindow(FrameWindowHandle));
}

TEST_F(MainFrameTest, ClosingThroughTheWindowSystemDestroysTheFrameWithoutAQuestion) {
    ModalWatcher watcher;
    // Closing the outer Qt widget takes the way of the title bar's close button, with no command
    // and no WM_CLOSE sent by the test.
    m_pFrame->m_pImpl->outer->close();
    DeliverUntil([] { return !IsWindow(FrameWindowHandle); });
    EXPECT_FALSE(IsWindow(FrameWindowHandle));
    EXPECT_TRUE(watcher.Boxes().empty());
}

TEST_F(MainFrameTest, TheWindowMenuListsTheOpenChildrenAndMarksTheActiveOne) {
    // The frame made its Drives window itself; one more child beside it.
    ASSERT_TRUE(IsWindow(DriveWindowHandle));
    auto* pB = new CMDIChildWnd;
    ASSERT_TRUE(pB->Create(nullptr, "Report for : C:\\",
                           WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                           m_pFrame));
    auto* bar = m_pFrame->m_pImpl->outer->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* pWindow = bar->actions()[3]->menu();
    // The children are listed when the menu is about to open. Emitting the signal brings the list
    // up to date without putting the popup on the screen.
    emit pWindow->aboutToShow();
    std::vector<std::string> texts;
    std::vector<bool> checked;
    for (QAction* a : pWindow->actions()) {
        if (!a->isSeparator()) {
            texts.push_back(a->text().toStdString());
            checked.push_back(a->isChecked());
        }
    }
    const std::vector<std::string> expected = {"Tile Windows", "Cascade Windows", "Arrange Icons",
                                               "&1 Drives", "&2 Report for : C:\\"};
    EXPECT_EQ(texts, expected);
    // In step with the texts: the three commands and Drives are unmarked, and the report, created
    // last and therefore active, is marked.
    EXPECT_EQ(checked, (std::vector<bool>{false, false, false, false, true}));
    emit pWindow->aboutToShow();  // opening it again lists them once
    // Three commands, one separator and two children. If the second opening added to the first
    // list without removing it, there would be more.
    EXPECT_EQ(pWindow->actions().size(), 6);
}

TEST_F(MainFrameTest, TheWindowMenuShortensLongCaptionsAndShowsEveryCharacter) {
    // 16 characters in front, 210 in the middle and 10 at the end make 236.
    const std::string longPath = "Report for : C:\\" + std::string(210, 'p') + "\\deep\\end\\";
    ASSERT_GE(longPath.size(), 230u);
    struct Case {
        std::string caption;
        std::string title;  // the caption as the window shows it
    };
    // One case for each difficulty: a great length, an ampersand that a menu would take for a
    // shortcut mark, and a newline, which the title shows as the four characters \x0a.
    const Case cases[] = {
        {longPath, longPath},
        {"Report for : C:\\A&B\\", "Report for : C:\\A&B\\"},
        {"Report for : C:\\Weird\nNewline\\", "Report for : C:\\Weird\\x0aNewline\\"},
    };
    std::vector<CMDIChildWnd*> children;
    // Taken by reference, because the last case is recognised by its address in the array; the
    // address of a copy would never match.
    for (const Case& c : cases) {
        auto* p = new CMDIChildWnd;
        // The last caption comes as the report windows' do, after the window is made.
        const bool bSetLater = &c == &cases[std::size(cases) - 1];
        ASSERT_TRUE(p->Create(nullptr, bSetLater ? "" : c.caption.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                              m_pFrame));
        if (bSetLater) {
            p->SetWindowText(c.caption.c_str());
        }
        children.push_back(p);
    }
    auto* bar = m_pFrame->m_pImpl->outer->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* pWindow = bar->actions()[3]->menu();
    emit pWindow->aboutToShow();
    std::vector<QAction*> items;
    for (QAction* a : pWindow->actions()) {
        // Only the children's items begin with an ampersand, as in "&1 Drives"; the three commands
        // have none and are left out.
        if (!a->isSeparator() && a->text().startsWith(QLatin1Char('&'))) {
            items.push_back(a);
        }
    }
    ASSERT_EQ(items.size(), 4u);  // the Drives window, then the three
    const QFontMetrics fm(pWindow->font());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString title = children[i]->m_pImpl->outer->windowTitle();
        EXPECT_EQ(title.toStdString(), cases[i].title);
        // The caption keeps the whole path; its item reads as the caption does, its "&" shown.
        const QString item = items[i + 1]->text();
        // Drives has number 1 and index 0, so case i has number i + 2 and index i + 1: the second
        // case is items[2] and begins with "&3 ".
        const QString prefix = QStringLiteral("&%1 ").arg(i + 2);
        ASSERT_TRUE(item.startsWith(prefix)) << item.toStdString();
        QString shown = item.mid(prefix.size());
        // A menu shows a doubled ampersand as a single one, so the pairs are folded to get the
        // words as they are read. The prefix with its lone ampersand has been cut off before.
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (i == 0) {
            // Width is measured in the menu's font, not in characters. Both ends of the path must
            // survive, so the shortening has to fall in the middle.
            EXPECT_LT(fm.horizontalAdvance(shown), fm.horizontalAdvance(title) / 2);
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Report for : C:\\ppp")));
            EXPECT_TRUE(shown.endsWith(QStringLiteral("\\deep\\end\\")));
        } else {
            EXPECT_EQ(shown, title);
        }
    }
    EXPECT_EQ(items[2]->text().toStdString(), "&3 Report for : C:\\A&&B\\");
    // The menu is narrower than the window it belongs to.
    EXPECT_LT(pWindow->sizeHint().width(), m_pFrame->m_pImpl->outer->width());
}

TEST_F(MainFrameTest, ReportCommandsWithoutAnActiveReportWindowSaySo) {
    // An active child that is not a report must count as no report at all.
    auto* pPlain = new CMDIChildWnd;
    ASSERT_TRUE(pPlain->Create(nullptr, "Other",
                               WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                               CRect(0, 0, 100, 100), m_pFrame));
    for (unsigned id : {IDM_PRINT, IDM_FILE_TYPE_REPORT}) {
        // A new watcher for each command, so each one must open exactly one box of its own.
        ModalWatcher watcher;
        m_pFrame->SendMessage(WM_COMMAND, id, 0);
        ASSERT_EQ(watcher.Boxes().size(), 1u) << id;
        EXPECT_EQ(watcher.Boxes()[0].strText, "You must activate a report window first.");
        EXPECT_EQ(watcher.Boxes()[0].strCaption, "Tarnwick");
    }
    auto* pReport = new CTaggedChildWnd;
    // The kind, not the class, makes this a report window for ActiveReportWindow: the object is a
    // plain CTaggedChildWnd.
    pReport->WindowKind = WINDOWKIND_REPORT;
    ASSERT_TRUE(pReport->Create(nullptr, "Report", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                CRect(20, 20, 200, 150), m_pFrame));
    EXPECT_EQ(m_pFrame->ActiveReportWindow(), pReport);
    ModalWatcher watcher;
    m_pFrame->SendMessage(WM_COMMAND, IDM_PRINT, 0);
    m_pFrame->SendMessage(WM_COMMAND, IDM_FILE_TYPE_REPORT, 0);
    EXPECT_TRUE(watcher.Boxes().empty());
}

TEST_F(MainFrameTest, TileAndCascadeCommandsArrangeTheChildren) {
    auto* pA = new CMDIChildWnd;
    auto* pB = new CMDIChildWnd;
    ASSERT_TRUE(pA->Create(nullptr, "A", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                           CRect(0, 0, 150, 120), m_pFrame));
    ASSERT_TRUE(pB->Create(nullptr, "B", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                           CRect(0, 0, 150, 120), m_pFrame));
    // Both children start in the same rectangle, so a Tile that did nothing would fail the check
    // below.
    m_pFrame->SendMessage(WM_COMMAND, IDM_TILE, 0);
    const CRect a = InFrameClient(pA->m_hWnd);
    const CRect b = InFrameClient(pB->m_hWnd);
    // Either child may be the left one; what counts is that they do not overlap sideways.
    EXPECT_TRUE(a.right <= b.left || b.right <= a.left);
    m_pFrame->SendMessage(WM_COMMAND, IDM_CASCADE, 0);
    EXPECT_NE(InFrameClient(pA->m_hWnd).TopLeft(), InFrameClient(pB->m_hWnd).TopLeft());
}

TEST_F(MainFrameTest, CascadeKeepsTheChildrenUsableWithEveryTitleVisible) {
    // The Drives window the frame made, and two reports above it.
    for (const char* title : {"Report for : C:\\", "Report for : H:\\"}) {
        auto* p = new CMDIChildWnd;
        ASSERT_TRUE(p->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CRect(40, 40, 200, 150), m_pFrame));
    }
    m_pFrame->SendMessage(WM_COMMAND, IDM_CASCADE, 0);
    // In the MDI client's coordinates; creation order is the stacking order here.
    std::vector<CRect> placed;
    // Measured from the MDI client's corner, not from the frame's as in InFrameClient, because the
    // cascade begins in that corner.
    POINT origin{0, 0};
    CWnd::FromHandle(MDIClientHandle)->ClientToScreen(&origin);
    for (CWndImpl* p : ChildWindows(MDIClientHandle)) {
        RECT r;
        ::GetWindowRect(p->hWnd, &r);
        CRect c(r);
        c.OffsetRect(-origin.x, -origin.y);
        placed.push_back(c);
    }
    ASSERT_EQ(placed.size(), 3u);
    RECT client;
    CWnd::FromHandle(MDIClientHandle)->GetClientRect(&client);
    const int f = GetSystemMetrics(SM_CYFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The comparisons are strict because right and bottom lie one past the last pixel: rectangles
    // that only touch, one ending at 24 and the next starting there, do not overlap.
    const auto overlap = [](const CRect& a, const CRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (size_t i = 0; i < placed.size(); ++i) {
        const CRect& r = placed[i];
        // Each window goes right and down by one caption and one frame border. With a caption of
        // 20 and a border of 4 the corners would be at 0, 24 and 48.
        const int step = static_cast<int>(i) * (caption + f);
        EXPECT_EQ(r.TopLeft(), CPoint(step, step)) << i;
        EXPECT_GE(r.Width(), client.right / 2) << i;
        EXPECT_GE(r.Height(), client.bottom / 2) << i;
        EXPECT_LE(r.right, client.right) << i;
        EXPECT_LE(r.bottom, client.bottom) << i;
        // The caption strip inside the borders. With the same numbers the first one covers rows 4
        // to 23, and the second window starts at row 24, just below it.
        const CRect title(r.left + f, r.top + f, r.right - f, r.top + f + caption);
        // The list runs from the bottom of the stack upwards, so only later windows can cover this
        // title.
        for (size_t j = i + 1; j < placed.size(); ++j) {
            EXPECT_FALSE(overlap(title, placed[j])) << "title " << i << " under " << j;
        }
    }
}

TEST_F(MainFrameTest, EachSystemColourChangeReachesTheThreeDLookOnce) {
    // The counter may already stand above 0 from earlier changes, so only its growth is compared.
    const int before = Ctl3dColorChangeCount();
    m_pFrame->SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(Ctl3dColorChangeCount(), before + 1);
    const int index = COLOR_BTNSHADOW;
    // Setting the colour to the value it already has announces a change and yet leaves the colours
    // as they were for other tests.
    const COLORREF colour = GetSysColor(index);
    SetSysColors(1, &index, &colour);
    EXPECT_EQ(Ctl3dColorChangeCount(), before + 2);
}

// The help tells of every command of the menu, by the words the menu shows, and each of its
// links leads to a section of its own.
TEST_F(MainFrameTest, TheHelpTellsOfEveryMenuCommandAndItsLinksLead) {
    // The leading colon names a Qt resource built into the program, so the test needs no help file
    // on disk.
    QFile file(QStringLiteral(":/help/tarnwick-help.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());
    for (const MenuItem& popup : GetMenuItems(LoadMenu(nullptr, "TARNWICK_MENU"))) {
        for (const MenuItem& item : popup.items) {
            if (item.bSeparator) {
                continue;
            }
            // What follows a tab is the shortcut and is cut off. Without a tab, find returns npos
            // and substr keeps the whole text.
            const std::string text = item.strText.substr(0, item.strText.find('\t'));
            // "Save Scan &As..." is looked for as "Save Scan As", since neither the ampersand nor
            // the dots are expected in the help's wording.
            QString words = QString::fromStdString(text).remove(QLatin1Char('&'));
            words.remove(QStringLiteral("..."));
            EXPECT_TRUE(help.contains(words)) << words.toStdString();
        }
    }
    // Only links to names in lower-case letters match, so a section's name must keep to these for
    // its link to be checked.
    const QRegularExpression link(QStringLiteral("href=\"#([a-z]+)\""));
    for (auto it = link.globalMatch(help); it.hasNext();) {
        const QString name = it.next().captured(1);
        EXPECT_TRUE(help.contains(QStringLiteral("<a name=\"%1\">").arg(name)))
            << name.toStdString();
    }
}

TEST_F(MainFrameTest, HelpOpensAtItsContentsAndGoesWithTheMainFrame) {
    // InitInstance does not run in this fixture, so the application is told its main window here.
    AfxGetApp()->m_pMainWnd = m_pFrame;
    ModalWatcher watcher;  // a missing help file would be reported in a box
    m_pFrame->SendMessage(WM_COMMAND, IDM_HELP_CONTENTS, 0);
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_TRUE(IsHelpOpen());
    // Sent, not posted, so the frame and the help must already be gone when the call returns, with
    // only the quit left in the queue.
    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsHelpOpen());
    EXPECT_TRUE(IsQuitPosted());
    // Takes the quit and returns its exit code, so TearDown finds neither a frame nor a quit.
    EXPECT_EQ(CWinApp::RunMessageLoop(), 0);
}

}  // namespace
