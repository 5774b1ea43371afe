// SPDX-License-Identifier: MIT
// Dialog templates: the resource text that describes a dialog and its controls, read into a
// record that the dialog code lays out in dialog units. Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ResourceSymbols.h"
#include "platform/ui/WinDefs.h"

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;

// Button styles (the low four bits are the kind).
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;

// Static styles.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

/// The window class of a control.
enum class DlgItemClass { Button, Static, Edit };

/// One control: class, text, id (-1: none), rectangle in dialog units and the whole style,
/// WS_CHILD and WS_VISIBLE included.
struct DlgItemTemplate {
    DlgItemClass cls = DlgItemClass::Static;
    std::string strText;
    int nID = -1;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD dwStyle = 0;
};

/// A whole dialog: its rectangle in dialog units, style, caption, font and controls in template
/// order (which is also the tab and group order).
struct DlgTemplate {
    UINT nID = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD dwStyle = 0;
    std::string strCaption;
    int nPointSize = 8;
    std::string strFace = "MS Sans Serif";
    std::vector<DlgItemTemplate> items;
};

/// Parses a dialog resource text:
///     DIALOG IDD_PREFERENCES 0, 0, 266, 177
///     STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
///     CAPTION "Preferences"
///     FONT 8, "MS Sans Serif"
///     BEGIN
///         AUTORADIOBUTTON "Unsorted / Flat", IDC_SORT_FLAT, 23, 45, 92, 12
///         EDITTEXT IDC_MASK1, 197, 23, 50, 12, WS_BORDER | WS_TABSTOP | ES_UPPERCASE
///     END
/// Controls: DEFPUSHBUTTON, PUSHBUTTON, AUTORADIOBUTTON, GROUPBOX, LTEXT, CTEXT with a quoted
/// text, EDITTEXT without one; then id, x, y, width, height and optional styles (names or
/// numbers joined by "|"). Every control gets WS_CHILD and WS_VISIBLE and nothing else unasked.
/// The template's and the controls' ids are numbers or names of symbols (-1: no id). Lines
/// starting with // are comments. Returns false, with a message naming the line, on anything
/// else, a name symbols lack included.
bool ParseDialogResource(std::string_view text, DlgTemplate& dlg, std::string& error,
                         std::span<const ResourceSymbol> symbols = {});

/// The dialog template resource nID (dialogs/<nID>.dlg of the program's resources), its names
/// resolved through the registered symbols; false when it is missing, malformed or names itself
/// otherwise.
bool LoadDialogTemplate(UINT nID, DlgTemplate& dlg);
