// SPDX-License-Identifier: MIT
// Message maps: a static table per class of message -> member handler, searched from the
// class's own table to its bases'. The ON_ macros bind the kit's handler signatures.
// Qt-free.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

class CCmdTarget;
class CWnd;

/// A bound handler: casts the target to its class and calls the member.
using AFX_PMSG = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

/// One row of a message map. For WM_COMMAND, nCode is the notification code (0 for menus
/// and tool bar buttons) and [nID, nLastID] the command or control ids it answers.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AFX_PMSG pfn;
};

/// A class's table and the way to its base class's table.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

/// What can receive messages through a message map.
class CCmdTarget : public CObject {
public:
    /// The most derived class's map.
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();
    /// The first entry for the message, searching the class's map then its bases'; null if none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, WPARAM wParam) const;
};

/// The create record that WM_CREATE carries.
struct CREATESTRUCT {
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    HWND hwndParent = nullptr;
};
using LPCREATESTRUCT = CREATESTRUCT*;

#define afx_msg

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
                                                      \
public:                                               \
    const AFX_MSGMAP* GetMessageMap() const override; \
                                                      \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        using ThisClass = theClass;                     \
        using TheBaseClass = baseClass;                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                     \
    { 0, 0, 0, 0, nullptr }                                                                   \
    }                                                                                         \
    ;                                                                                         \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, _messageEntries}; \
    return &messageMap;                                                                       \
    }

#define AFX_ENTRY(msg, code, id, last, body)                                            \
    {msg, code, id, last, [](CCmdTarget* _p, WPARAM wParam, LPARAM lParam) -> LRESULT { \
         [[maybe_unused]] ThisClass* _t = static_cast<ThisClass*>(_p);                  \
         (void)wParam;                                                                  \
         (void)lParam;                                                                  \
         body                                                                           \
     }},

// Any message to `LRESULT Fn(WPARAM, LPARAM)`.
#define ON_MESSAGE(msg, fn) AFX_ENTRY(msg, 0, 0, 0, return _t->fn(wParam, lParam);)
// WM_COMMAND from a menu item or a tool bar button to `void Fn()`.
#define ON_COMMAND(id, fn) AFX_ENTRY(WM_COMMAND, 0, id, id, _t->fn(); return 0;)
// WM_COMMAND from any of the ids first..last to `void Fn(UINT nID)`.
#define ON_COMMAND_RANGE(id, idLast, fn) \
    AFX_ENTRY(WM_COMMAND, 0, id, idLast, _t->fn(static_cast<UINT>(LOWORD(wParam))); return 0;)
// WM_COMMAND with a control's notification code to `void Fn()`.
#define ON_CONTROL(code, id, fn) AFX_ENTRY(WM_COMMAND, code, id, id, _t->fn(); return 0;)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)

#define ON_WM_CREATE() \
    AFX_ENTRY(WM_CREATE, 0, 0, 0, return _t->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, 0, _t->OnDestroy(); return 0;)
#define ON_WM_SIZE()                                                                    \
    AFX_ENTRY(WM_SIZE, 0, 0, 0,                                                         \
              _t->OnSize(static_cast<UINT>(wParam), static_cast<SHORT>(LOWORD(lParam)), \
                         static_cast<SHORT>(HIWORD(lParam)));                           \
              return 0;)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, 0, _t->OnPaint(); return 0;)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, 0, 0, _t->OnClose(); return 0;)
#define ON_WM_SYSCOLORCHANGE() \
    AFX_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, _t->OnSysColorChange(); return 0;)
#define ON_WM_MOUSE_(msg, fn) \
    AFX_ENTRY(msg, 0, 0, 0, _t->fn(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)
#define ON_WM_MOUSEMOVE() ON_WM_MOUSE_(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() ON_WM_MOUSE_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() ON_WM_MOUSE_(WM_LBUTTONUP, OnLButtonUp)
