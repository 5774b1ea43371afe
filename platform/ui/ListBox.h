// SPDX-License-Identifier: MIT
// CListBox: the list box control. Its items live in a list store (its own, or one that the
// program gives it, such as a report's list), in the store's order; owner-drawn lists ask
// their owner for every item's height and drawing. Only the visible items are ever drawn, so
// scrolling, painting and adding items cost about the same at any number of items. Qt-free.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/ListStore.h"
#include "platform/ui/ItemHeights.h"
#include "platform/ui/Wnd.h"

// List box styles.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;

// List box messages. LB_GETTEXT copies the whole text and its terminator into the caller's
// buffer; LB_GETITEMDATA answers the address of the item's data record (valid until the list
// changes), LB_SETITEMDATA takes one. LB_DELETESTRING answers LB_ERR: a list keeps its items.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_DIR = 0x018D;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;

constexpr int LB_OKAY = 0;
constexpr int LB_ERRSPACE = -2;

// LB_DIR attributes.
constexpr UINT DDL_DRIVES = 0x4000;
constexpr UINT DDL_EXCLUSIVE = 0x8000;

// Keys, as WM_KEYDOWN carries them.
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_C = 0x43;
constexpr UINT VK_F5 = 0x74;

/// The kind of control in an owner-draw record.
constexpr UINT ODT_LISTBOX = 2;

/// WM_MEASUREITEM: the owner sets itemHeight (it arrives holding the font's height).
struct MEASUREITEMSTRUCT {
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    /// The item's data record, valid during the call.
    const lst::ItemData* itemData = nullptr;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

/// WM_DRAWITEM: what to draw (ODA_ bits), the item's state (ODS_ bits), where and with what.
struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_LISTBOX;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    /// Clipped to the item's rectangle; the list's font is selected into it.
    HDC hDC = nullptr;
    RECT rcItem{};
    const lst::ItemData* itemData = nullptr;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

/// A list box. The owner (the parent window) receives WM_MEASUREITEM and WM_DRAWITEM; when its
/// message map answers neither (the result is 0), the list object's own MeasureItem and
/// DrawItem run, as the class kit hands them on. With LBS_NOTIFY a double-click on an item
/// reaches the parent as WM_COMMAND (LBN_DBLCLK, the control id), posted so that the handler
/// may run as long as it likes and close any window; a selection change as LBN_SELCHANGE.
class CListBox : public CWnd, private lst::IListObserver {
public:
    CListBox();
    /// Lets go of the store (an external one stays with its owner).
    ~CListBox() override;

    /// Shows pStore instead of a store of its own; call before Create. The store must outlive
    /// the window, and items added to it directly (not through the list) are shown too.
    void UseStore(lst::CListStore* pStore);
    /// Creates the control with WS_ and LBS_ styles; LBS_SORT sorts its own store by text.
    /// FALSE when the window could not be made.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int AddString(std::string_view text, const lst::ItemData& data = {});
    int InsertString(int nIndex, std::string_view text, const lst::ItemData& data = {});
    int GetCount() const;
    /// The item's text into rString; its length, or LB_ERR.
    int GetText(int nIndex, CString& rString) const;
    /// The item's text as the store keeps it; empty out of range.
    std::string_view GetTextView(int nIndex) const;
    int GetTextLen(int nIndex) const;
    /// The selected index, or LB_ERR.
    int GetCurSel() const;
    /// Selects nIndex (-1: none), redrawing both items; LB_ERR for -1 or out of range.
    int SetCurSel(int nIndex);
    const lst::ItemData& GetItemData(int nIndex) const;
    int SetItemData(int nIndex, const lst::ItemData& data);
    int GetTopIndex() const;
    /// Scrolls so that nIndex is the first item shown, as far as the items reach.
    int SetTopIndex(int nIndex);
    /// The item's rectangle in client coordinates; LB_ERR out of range.
    int GetItemRect(int nIndex, RECT* lpRect) const;
    int GetItemHeight(int nIndex) const;
    /// The item under a client point, or LB_ERR below the last item.
    int ItemFromPoint(CPoint pt) const;
    /// LB_SETHORIZONTALEXTENT: how wide the items are, in pixels. With WS_HSCROLL a bar scrolls
    /// them sideways while they are wider than the view.
    void SetHorizontalExtent(int cxExtent);
    int GetHorizontalExtent() const;
    /// Tab stops in dialog units for the list's own drawing of texts.
    BOOL SetTabStops(int nTabStops, const int* rgTabStops);
    /// LB_DIR: with DDL_DRIVES, one item per drive of the drive table; the index of the last
    /// item added, or LB_ERR.
    int Dir(UINT attr, const char* lpszWildCard);
    /// The store the items live in.
    lst::CListStore& Store() { return *m_pStore; }

    /// Sets the item's height; the default leaves the font's height.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    /// Draws the item; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    /// The list box messages, mouse, keys, scrolling and painting.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// Whether Ctrl or Shift is held with the key being handled (a WM_KEYDOWN's modifiers).
    bool CtrlKeyDown() const { return m_bCtrlKey; }
    bool ShiftKeyDown() const { return m_bShiftKey; }

protected:
    /// Lets go of the store given by UseStore, for a derived class whose store goes before this
    /// base does: from then on the list shows an empty store of its own.
    void LetGoOfStore();

private:
    struct Impl;

    void OnItemInserted(int nIndex) override;
    void OnReset() override;
    bool IsOwnerDraw() const;
    /// The list font's height, measured once per font.
    int FontHeight();
    int MeasureNew(int nIndex);
    void Paint();
    /// Draws one item at once on a client context (selection changes and focus).
    void DrawNow(int nIndex, UINT nAction);
    void SendDraw(CDC& dc, int nIndex, UINT nAction, const RECT& rcItem);
    void DrawOwnText(CDC& dc, const DRAWITEMSTRUCT& dis);
    void Select(int nIndex, bool bNotify);
    void ScrollTo(int nTop);
    void EnsureVisible(int nIndex);
    int MaxTopIndex() const;
    int VisibleCount() const;
    void ItemsChanged(int nFrom);
    void Notify(UINT nCode);
    void OnMouse(UINT message, LPARAM lParam);
    void OnKey(UINT nKey);
    /// The window procedure's parts: the LB_ messages, the mouse, the focus, a new font.
    LRESULT OnListMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnFocusMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<lst::CListStore> m_pOwnStore;
    lst::CListStore* m_pStore = nullptr;
    CItemHeights m_heights;
    int m_nCurSel = LB_ERR;
    int m_nTop = 0;
    int m_nHorzPos = 0;
    int m_nHorzExtent = 0;
    int m_nTabStop = 32;  // dialog units, the old platform's default of 8 characters
    int m_nFixedHeight = 0;
    int m_nFontHeight = 0;
    bool m_bFocus = false;
    bool m_bTracking = false;
    /// Whether Ctrl is held with the key being handled; the view says so before it delivers.
    bool m_bCtrlKey = false;
    bool m_bShiftKey = false;
    /// Told of the store's changes: from Create until the window is gone.
    bool m_bObserving = false;
    std::unique_ptr<Impl> m_pListImpl;

    friend struct ListBoxAccess;
};
