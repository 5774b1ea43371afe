// SPDX-License-Identifier: MIT
// The list box control: items in the store's order, the owner's measure and draw requests,
// drawing only what shows at any length, selection, notifications, scrolling, the drive list.
#include <gtest/gtest.h>

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/DriveTable.h"
#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SysInfo.h"
#include "platform/ui/qt/ListBoxView.h"
#include "platform/ui/qt/WndImpl.h"
#include "tests/ui/UiTestSupport.h"

namespace {

constexpr DWORD kOwnerDrawn = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                              LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS;

struct DrawCall {
    UINT nItem;
    UINT nAction;
    UINT nState;
    CRect rc;
};

/// A parent that answers the owner-draw requests itself (or leaves them to the list) and
/// records them with the list's notifications.
class CRecordingParent : public CFrameWnd {
public:
    std::vector<DrawCall> draws;
    std::vector<UINT> measured;
    std::vector<UINT> notes;
    bool bAnswer = true;
    std::function<int(UINT)> fnHeight = [](UINT) { return 20; };

protected:
    LRESULT OnDrawItem(WPARAM, LPARAM lParam) {
        if (!bAnswer) {
            return 0;
        }
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        draws.push_back({d->itemID, d->itemAction, d->itemState, CRect(d->rcItem)});
        // Fills the item, so that the test can see it drew inside its rectangle only.
        CBrush ink(RGB(0, 0, 255));
        CDC::FromHandle(d->hDC)->FillRect(&d->rcItem, &ink);
        return TRUE;
    }
    LRESULT OnMeasureItem(WPARAM, LPARAM lParam) {
        if (!bAnswer) {
            return 0;
        }
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        measured.push_back(m->itemID);
        m->itemHeight = static_cast<UINT>(fnHeight(m->itemID));
        return TRUE;
    }
    void OnDblClk() { notes.push_back(LBN_DBLCLK); }
    void OnSelChange() { notes.push_back(LBN_SELCHANGE); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingParent, CFrameWnd)
ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
ON_LBN_DBLCLK(100, OnDblClk)
ON_LBN_SELCHANGE(100, OnSelChange)
END_MESSAGE_MAP()

/// A list that draws its items itself, as the program's lists do when the owner leaves it.
class CSelfDrawnList : public CListBox {
public:
    std::vector<UINT> drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT m) override { m->itemHeight = 25; }
    void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
};

/// A list that holds the store it shows as a member, which goes before the list box base.
class CStoreHoldingList : public CListBox {
public:
    CStoreHoldingList() : m_store(lst::ListOrder::ByText) { UseStore(&m_store); }
    ~CStoreHoldingList() override { LetGoOfStore(); }
    lst::CListStore m_store;
};

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pParent = new CRecordingParent;
        ASSERT_TRUE(
            m_pParent->Create(nullptr, "Lists", WS_OVERLAPPEDWINDOW, CRect(40, 40, 440, 340)));
        m_pParent->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        if (IsWindow(m_pParent->m_hWnd)) {
            m_pParent->DestroyWindow();
        }
        delete m_pList;
        DeliverPosted();
    }
    /// A list of 200 x 200 pixels (a 198-pixel view inside its border) in the parent.
    CListBox* MakeList(DWORD dwStyle = kOwnerDrawn, CListBox* pList = new CListBox) {
        m_pList = pList;
        EXPECT_TRUE(m_pList->Create(dwStyle, CRect(10, 10, 210, 210), m_pParent, 100));
        return m_pList;
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            m_pList->AddString("item " + std::to_string(i));
        }
    }
    std::vector<UINT> DrawnItems() const {
        std::vector<UINT> items;
        for (const DrawCall& d : m_pParent->draws) {
            items.push_back(d.nItem);
        }
        return items;
    }
    /// Clicks at a point of the list's client area through the window system.
    void Click(CPoint pt, bool bDouble = false) {
        QWidget* view = m_pList->m_pImpl->client;
        QWidget* top = view->window();
        const QPoint at = view->mapTo(top, QPoint(pt.x, pt.y));
        if (bDouble) {
            QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
        }
    }

    CRecordingParent* m_pParent = nullptr;
    CListBox* m_pList = nullptr;  // the test's own object: no PostNcDestroy deletes it
};

TEST_F(ListBoxTest, ItemsTakeTheStoresOrderThroughTheMessages) {
    struct Case {
        DWORD dwExtra;
        std::vector<std::string> expected;
    };
    // Adds of "b", "A", "c", then an insert of "top" at 0 and of "mid" at 2.
    const Case cases[] = {
        {0, {"top", "b", "mid", "A", "c"}},
        {LBS_SORT, {"top", "A", "mid", "b", "c"}},
    };
    for (const Case& c : cases) {
        CListBox* p = MakeList(kOwnerDrawn | c.dwExtra);
        EXPECT_EQ(p->SendMessage(LB_GETCURSEL), LB_ERR);
        for (const char* s : {"b", "A", "c"}) {
            p->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        EXPECT_EQ(p->SendMessage(LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("top")), 0);
        EXPECT_EQ(p->SendMessage(LB_INSERTSTRING, 2, reinterpret_cast<LPARAM>("mid")), 2);
        EXPECT_EQ(p->SendMessage(LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
        ASSERT_EQ(p->SendMessage(LB_GETCOUNT), 5);
        for (int i = 0; i < 5; ++i) {
            char buf[16] = {};
            EXPECT_EQ(p->SendMessage(LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf)),
                      static_cast<LRESULT>(c.expected[i].size()));
            EXPECT_EQ(buf, c.expected[i]) << i << " sorted " << (c.dwExtra != 0);
        }
        EXPECT_EQ(p->SendMessage(LB_GETTEXT, 5, reinterpret_cast<LPARAM>(nullptr)), LB_ERR);
        EXPECT_EQ(p->SendMessage(LB_GETCURSEL), LB_ERR);
        p->DestroyWindow();
        delete p;
        m_pList = nullptr;
    }
}

TEST_F(ListBoxTest, TheOwnerMeasuresEachNewItemAndDrawsEveryShownOne) {
    m_pParent->fnHeight = [](UINT n) { return n == 1 ? 35 : 20; };
    CListBox* p = MakeList();
    Fill(3);
    EXPECT_EQ(m_pParent->measured, (std::vector<UINT>{0, 1, 2}));
    p->SetCurSel(2);
    m_pParent->draws.clear();
    p->Invalidate();
    p->UpdateWindow();
    ASSERT_EQ(m_pParent->draws.size(), 3u);
    RECT rc;
    p->GetClientRect(&rc);
    const int tops[] = {0, 20, 55};
    for (int i = 0; i < 3; ++i) {
        const DrawCall& d = m_pParent->draws[static_cast<std::size_t>(i)];
        EXPECT_EQ(d.nAction, ODA_DRAWENTIRE);
        EXPECT_EQ(d.nState, i == 2 ? ODS_SELECTED : 0u);
        EXPECT_EQ(d.rc, CRect(0, tops[i], rc.right, tops[i] + (i == 1 ? 35 : 20)));
    }
    // The owner's ink stays in its items; below the last one the list's ground shows.
    CClientDC dc(p);
    EXPECT_EQ(dc.GetPixel(5, 74), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(5, 75), RGB(255, 255, 255));
}

TEST_F(ListBoxTest, RequestsTheOwnerLeavesGoToTheListObject) {
    m_pParent->bAnswer = false;
    auto* p = static_cast<CSelfDrawnList*>(MakeList(kOwnerDrawn, new CSelfDrawnList));
    Fill(2);
    EXPECT_EQ(p->GetItemHeight(1), 25);
    p->Invalidate();
    p->UpdateWindow();
    EXPECT_EQ(p->drawn, (std::vector<UINT>{0, 1}));
}

TEST_F(ListBoxTest, APaintDrawsOnlyTheShownItemsAtAnyLength) {
    // 198 pixels of view and items of 20: ten items show, the tenth in part.
    for (int nItems : {100, 200000}) {
        CListBox* p = MakeList();
        Fill(nItems);
        m_pParent->draws.clear();
        p->Invalidate();
        p->UpdateWindow();
        std::vector<UINT> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        EXPECT_EQ(DrawnItems(), expected) << nItems;

        const int nTop = nItems - 50;
        p->SetTopIndex(nTop);
        EXPECT_EQ(p->GetTopIndex(), nTop);
        m_pParent->draws.clear();
        p->UpdateWindow();
        for (UINT& n : expected) {
            n += static_cast<UINT>(nTop);
        }
        EXPECT_EQ(DrawnItems(), expected) << nItems;

        // An item added below the view changes nothing that shows; one above it keeps the
        // same items in sight.
        p->UpdateWindow();
        p->AddString("zzz");
        EXPECT_FALSE(p->GetUpdateRect(nullptr));
        p->InsertString(0, "first");
        EXPECT_EQ(p->GetTopIndex(), nTop + 1);
        EXPECT_FALSE(p->GetUpdateRect(nullptr));
        // One that comes into the view marks the view from its place down.
        p->SetTopIndex(0);
        p->UpdateWindow();
        p->InsertString(3, "shown");
        RECT rcUpdate, rcClient;
        p->GetClientRect(&rcClient);
        ASSERT_TRUE(p->GetUpdateRect(&rcUpdate));
        EXPECT_EQ(CRect(rcUpdate), CRect(0, 60, rcClient.right, rcClient.bottom));
        p->DestroyWindow();
        delete p;
        m_pList = nullptr;
    }
}

TEST_F(ListBoxTest, TheLastItemsCanBeScrolledIntoViewAndNoFurther) {
    CListBox* p = MakeList();
    Fill(30);  // 600 pixels in a view of 198
    auto* bar = p->m_pImpl->outer->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    DeliverUntil([&] { return bar->isVisible() && bar->maximum() == 21; });
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 21);  // from item 21 on the last nine and a row of the tenth fit
    p->SetTopIndex(29);
    EXPECT_EQ(p->GetTopIndex(), 21);
    EXPECT_EQ(bar->value(), 21);
    bar->setValue(4);
    EXPECT_EQ(p->GetTopIndex(), 4);
    // The wheel moves three items a notch.
    QWidget* view = p->m_pImpl->client;
    QWheelEvent wheel(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_EQ(p->GetTopIndex(), 7);
    // A list whose items fit shows no bar.
    p->MoveWindow(10, 10, 200, 700);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(p->GetTopIndex(), 0);
}

// Items that come in bursts, as a scan adds them, refresh the bar less often than they come;
// the last burst still reaches it, and so does one item alone after the list was cleared.
TEST_F(ListBoxTest, EveryBurstOfItemsReachesTheScrollBarInTheEnd) {
    CListBox* p = MakeList();
    auto* bar = p->m_pImpl->outer->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    // Items of 20 pixels in a view of 198: from item n - 9 on the rest fits.
    for (const int nItems : {30, 40, 41, 60}) {
        Fill(nItems - p->GetCount());
        EXPECT_TRUE(DeliverUntil([&] { return bar->maximum() == nItems - 9; })) << nItems;
    }
    p->SendMessage(LB_RESETCONTENT);
    EXPECT_TRUE(DeliverUntil([&] { return !bar->isVisible(); }));
    Fill(12);
    EXPECT_TRUE(DeliverUntil([&] { return bar->isVisible() && bar->maximum() == 3; }));
}

// The horizontal extent: items as wide as it, a bar that scrolls them sideways while they are
// wider than the view, and back in place once they fit.
TEST_F(ListBoxTest, TheHorizontalExtentScrollsTheItemsSideways) {
    CListBox* p = MakeList(kOwnerDrawn | WS_HSCROLL);
    Fill(3);
    DeliverPosted();
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : p->m_pImpl->outer->findChildren<QScrollBar*>()) {
        if (b->orientation() == Qt::Horizontal) {
            bar = b;
        }
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(p->SendMessage(LB_GETHORIZONTALEXTENT), 0);
    p->SendMessage(LB_SETHORIZONTALEXTENT, 500);
    EXPECT_EQ(p->SendMessage(LB_GETHORIZONTALEXTENT), 500);
    ASSERT_TRUE(bar->isVisible());
    RECT client;
    p->GetClientRect(&client);
    EXPECT_EQ(client.right, 198);
    EXPECT_EQ(bar->maximum(), 500 - 198);
    bar->setValue(120);
    m_pParent->draws.clear();
    p->UpdateWindow();
    ASSERT_EQ(m_pParent->draws.size(), 3u);
    for (const DrawCall& d : m_pParent->draws) {
        const int y = static_cast<int>(d.nItem) * 20;
        EXPECT_EQ(d.rc, CRect(-120, y, 380, y + 20)) << d.nItem;
    }
    // Drawn where the rectangle says: the item's left edge is out of sight.
    CClientDC dc(p);
    EXPECT_EQ(dc.GetPixel(0, 5), RGB(0, 0, 255));
    // The wheel turned sideways, or with Shift held, moves them too, the bar with them, and
    // never past either end; a touchpad's fraction of a notch moves them a little.
    QWidget* view = p->m_pImpl->client;
    const int nNotch = 3 * GetSystemMetrics(SM_CXVSCROLL);
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent we(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), delta,
                       Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &we);
    };
    wheel(QPoint(-120, 0), Qt::NoModifier);
    EXPECT_EQ(bar->value(), 120 + nNotch);
    wheel(QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_EQ(bar->value(), 120);
    EXPECT_EQ(p->GetTopIndex(), 0);
    wheel(QPoint(-30, 0), Qt::NoModifier);
    EXPECT_EQ(bar->value(), 120 + nNotch / 4);
    wheel(QPoint(-120 * 50, 0), Qt::NoModifier);
    EXPECT_EQ(bar->value(), 500 - 198);
    wheel(QPoint(120 * 50, 0), Qt::NoModifier);
    EXPECT_EQ(bar->value(), 0);
    p->GetItemRect(0, &client);
    EXPECT_EQ(client.left, 0);
    bar->setValue(120);
    // Once the items fit the view, the bar goes and they are back at 0.
    p->MoveWindow(10, 10, 600, 200);
    DeliverPosted();
    EXPECT_FALSE(bar->isVisible());
    RECT rc;
    p->GetItemRect(0, &rc);
    EXPECT_EQ(CRect(rc), CRect(0, 0, 598, 20));
    p->MoveWindow(10, 10, 200, 200);
    bar->setValue(bar->maximum());
    p->SendMessage(LB_SETHORIZONTALEXTENT, 100);
    DeliverPosted();
    EXPECT_FALSE(bar->isVisible());
    p->GetItemRect(0, &rc);
    EXPECT_EQ(rc.left, 0);
}

TEST_F(ListBoxTest, TheKeysScrollTheItemsSidewaysAsTheOldListDid) {
    CListBox* p = MakeList(kOwnerDrawn | WS_HSCROLL);
    Fill(5);
    p->SendMessage(LB_SETHORIZONTALEXTENT, 1000);
    DeliverPosted();
    const int nMax = 1000 - 198;  // the 198-pixel view
    const int nStep = 8;
    struct Case {
        int nFrom;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int nTo;
        int nSel;  // -1: the selection stays where it was
    };
    // A step sideways for Left and Right, a view's width with Ctrl, never past either end;
    // Home and End go to the first and last item and to the items' left and right ends.
    const Case cases[] = {
        {100, Qt::Key_Left, Qt::NoModifier, 100 - nStep, -1},
        {100, Qt::Key_Right, Qt::NoModifier, 100 + nStep, -1},
        {300, Qt::Key_Left, Qt::ControlModifier, 300 - 198, -1},
        {300, Qt::Key_Right, Qt::ControlModifier, 300 + 198, -1},
        {4, Qt::Key_Left, Qt::NoModifier, 0, -1},
        {nMax - 3, Qt::Key_Right, Qt::NoModifier, nMax, -1},
        {100, Qt::Key_Left, Qt::ControlModifier, 0, -1},
        {nMax - 100, Qt::Key_Right, Qt::ControlModifier, nMax, -1},
        {500, Qt::Key_Home, Qt::NoModifier, 0, 0},
        {100, Qt::Key_End, Qt::NoModifier, nMax, 4},
    };
    QWidget* view = p->m_pImpl->client;
    for (const Case& c : cases) {
        p->SetCurSel(2);
        ListBoxAccess::ScrollHorz(p, c.nFrom);
        QTest::keyClick(view, c.key, c.modifiers);
        RECT rc;
        p->GetItemRect(0, &rc);
        EXPECT_EQ(rc.left, -c.nTo)
            << c.nFrom << " " << QKeySequence(c.key | c.modifiers).toString().toStdString();
        EXPECT_EQ(p->GetCurSel(), c.nSel < 0 ? 2 : c.nSel) << c.nFrom;
    }
}

TEST_F(ListBoxTest, ClicksSelectAndTheOwnersDrawingShowsIt) {
    CListBox* p = MakeList();
    Fill(5);
    p->UpdateWindow();
    Click(CPoint(30, 45));  // item 2
    EXPECT_EQ(p->GetCurSel(), 2);
    m_pParent->draws.clear();
    m_pParent->notes.clear();
    Click(CPoint(30, 5));  // item 0: the old item is drawn unselected, the new one selected
    EXPECT_EQ(p->GetCurSel(), 0);
    std::vector<DrawCall> selects;
    for (const DrawCall& d : m_pParent->draws) {
        if (d.nAction == ODA_SELECT) {
            selects.push_back(d);
        }
    }
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].nItem, 2u);
    EXPECT_EQ(selects[0].nState & ODS_SELECTED, 0u);
    EXPECT_EQ(selects[1].nItem, 0u);
    EXPECT_EQ(selects[1].nState & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(m_pParent->notes, (std::vector<UINT>{LBN_SELCHANGE}));
    // A click below the last item selects nothing new.
    Click(CPoint(30, 150));
    EXPECT_EQ(p->GetCurSel(), 0);
    // Keys move the selection.
    QTest::keyClick(p->m_pImpl->client, Qt::Key_Down);
    EXPECT_EQ(p->GetCurSel(), 1);
    QTest::keyClick(p->m_pImpl->client, Qt::Key_End);
    EXPECT_EQ(p->GetCurSel(), 4);
}

TEST_F(ListBoxTest, ADoubleClickReachesTheParentAfterTheMouseEvent) {
    CListBox* p = MakeList();
    Fill(5);
    Click(CPoint(30, 65), true);  // item 3, through the window system
    DeliverUntil([&] {
        return std::count(m_pParent->notes.begin(), m_pParent->notes.end(), LBN_DBLCLK) == 1;
    });
    EXPECT_EQ(p->GetCurSel(), 3);
    EXPECT_EQ(std::count(m_pParent->notes.begin(), m_pParent->notes.end(), LBN_DBLCLK), 1);
    // Posted: a handler that runs a long job or closes windows runs outside the mouse event.
    m_pParent->notes.clear();
    p->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(30, 25));
    EXPECT_EQ(p->GetCurSel(), 1);
    EXPECT_EQ(std::count(m_pParent->notes.begin(), m_pParent->notes.end(), LBN_DBLCLK), 0);
    DeliverPosted();
    EXPECT_EQ(std::count(m_pParent->notes.begin(), m_pParent->notes.end(), LBN_DBLCLK), 1);
    // A notice for a list that died meanwhile is dropped; without LBS_NOTIFY there is none.
    m_pParent->notes.clear();
    p->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(30, 5));
    p->DestroyWindow();
    delete p;
    p = MakeList(kOwnerDrawn & ~LBS_NOTIFY);
    Fill(2);
    p->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(30, 5));
    DeliverPosted();
    EXPECT_EQ(std::count(m_pParent->notes.begin(), m_pParent->notes.end(), LBN_DBLCLK), 0);
}

TEST_F(ListBoxTest, AnOutsideStoreIsShownAndItsDirectAddsAreMeasured) {
    lst::CListStore store(lst::ListOrder::ByText);
    store.Add("m");
    auto* p = new CListBox;
    p->UseStore(&store);
    MakeList(kOwnerDrawn, p);
    EXPECT_EQ(p->GetCount(), 1);
    lst::ItemData data;
    data.qwKey = 42;
    store.Add("a", data);
    EXPECT_EQ(m_pParent->measured, (std::vector<UINT>{0, 0}));
    CString text;
    EXPECT_EQ(p->GetText(0, text), 1);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(p->GetItemData(0).qwKey, 42u);
    // The list lets go of the store with its window.
    p->DestroyWindow();
    store.Add("z");
}

TEST_F(ListBoxTest, DrivesComeFromTheDriveTableInLetterOrder) {
    fs::InstallDriveTable(fs::CDriveTable(
        "1 1 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:2 / /data rw - ext4 /dev/sda2 rw\n", "/home/x"));
    CListBox* p = MakeList();
    EXPECT_EQ(p->SendMessage(LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*")),
              2);
    std::vector<std::string> items;
    for (int i = 0; i < p->GetCount(); ++i) {
        items.emplace_back(p->GetTextView(i));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"[-c-]", "[-d-]", "[-h-]"}));
    fs::InstallDriveTable(fs::CDriveTable());
}

TEST_F(ListBoxTest, AListWithoutOwnerDrawingDrawsItsTextsAndSelection) {
    CListBox* p = MakeList(WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_USETABSTOPS);
    p->AddString("one");
    p->AddString("two");
    p->SetCurSel(1);
    p->UpdateWindow();
    const int h = p->GetItemHeight(0);
    EXPECT_GT(h, 5);
    CClientDC dc(p);
    EXPECT_EQ(dc.GetPixel(150, h + 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(dc.GetPixel(150, 1), GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(m_pParent->draws.empty());
}

}  // namespace

// A list deleted with its window alive, whose store went first, no longer looks at that store
// (the sanitizer build would see it).
TEST_F(ListBoxTest, AStoreThatGoesBeforeTheListIsLetGoOf) {
    auto* p = new CStoreHoldingList;
    MakeList(kOwnerDrawn, p);
    Fill(3);
    EXPECT_EQ(p->m_store.GetCount(), 3);
    delete p;
    m_pList = nullptr;
    DeliverPosted();
}
