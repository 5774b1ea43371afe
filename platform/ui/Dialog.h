// SPDX-License-Identifier: MIT
// CDialog: a modal dialog built from a dialog template resource, with the calls the program
// makes on its controls (texts, check marks, fonts) and the dialog's message result. Qt-free.
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Wnd.h"

// Messages and notifications of the dialog controls.
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT EM_SETSEL = WM_USER + 1001;
constexpr UINT EM_LIMITTEXT = WM_USER + 1021;
constexpr UINT BN_CLICKED = 0;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

// WM_CTLCOLOR: the kind of control asking, in the high word of lParam.
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

/// SetWindowLong index of a dialog's message result.
constexpr int DWL_MSGRESULT = 0;

/// WM_CTLCOLOR (wParam: the control's drawing context; lParam: the low word of the control's
/// handle and the CTLCOLOR_ kind) to `HBRUSH OnCtlColor(CDC*, CWnd*, UINT nCtlColor)`.
#define ON_WM_CTLCOLOR()                                                             \
    AFX_ENTRY(WM_CTLCOLOR, 0, 0, 0,                                                  \
              return reinterpret_cast<LRESULT>(_t->OnCtlColor(                       \
                  CDC::FromHandle(reinterpret_cast<HDC>(wParam)),                    \
                  _t->ChildFromLowWord(LOWORD(static_cast<std::uintptr_t>(lParam))), \
                  HIWORD(static_cast<std::uintptr_t>(lParam))));)

/// A modal dialog. Construct it with the template's id and its parent, then DoModal; the object
/// is the caller's and the window lives only while DoModal runs.
class CDialog : public CWnd {
public:
    CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    /// Makes the dialog and its controls from the template, sends WM_INITDIALOG, shows it and
    /// runs a nested message loop until EndDialog (or the program's quit). Returns the value
    /// given to EndDialog, IDCANCEL when the program quits meanwhile, -1 when the template or
    /// the window could not be made.
    virtual int DoModal();
    /// Ends the modal loop with nResult; the window goes when DoModal returns.
    void EndDialog(int nResult);
    /// Called by WM_INITDIALOG. TRUE lets the platform give the focus to the first control
    /// with WS_TABSTOP. The base does nothing else.
    virtual BOOL OnInitDialog();

    void SetDlgItemText(int nID, const char* lpszString);
    /// The control's whole text.
    CString GetDlgItemText(int nID) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    /// 0 when there is no such control.
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    /// The child control whose handle has this low word (as WM_CTLCOLOR carries it), or nullptr.
    CWnd* ChildFromLowWord(WORD wLow) const;

    /// The base-unit size of the dialog font in pixels, and a rectangle in dialog units in
    /// pixels, as the dialog lays itself out. Valid once the template is loaded.
    CSize GetBaseUnits() const { return m_sizeBase; }
    CRect MapDialogRect(int x, int y, int cx, int cy) const;

    /// The dialog's message result, as SetWindowLong(DWL_MSGRESULT) stores it.
    LONG m_lMsgResult = 0;

    /// IDOK and IDCANCEL (command 1 and 2) end the dialog with that result.
    virtual void OnOK();
    virtual void OnCancel();

protected:
    /// WM_CLOSE becomes the IDCANCEL command, as the system menu's Close is on a dialog.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    /// The default processing (the control's colours as the platform paints them) and its brush.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    /// A dialog whose window goes while DoModal runs (its owner destroyed) ends its loop.
    void PostNcDestroy() override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    bool CreateFromTemplate();
    /// WM_CTLCOLOR for the dialog and each control, and their colours from the answers.
    void AskControlColours();
    void FocusFirstTabStop();
    void RunModalLoop();

    DlgTemplate m_template;
    CSize m_sizeBase;
    CFont m_font;
    bool m_bEnded = false;
    int m_nResult = 0;
    void* m_pLoop = nullptr;  // the nested loop while DoModal runs
};

/// A dialog's message result (DWL_MSGRESULT); other indexes and windows give and keep 0.
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);
LONG GetWindowLong(HWND hWnd, int nIndex);
