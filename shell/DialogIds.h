// SPDX-License-Identifier: MIT
// The dialogs' template numbers and control ids.
#pragma once

/// Every dialog template, as X(name, id): the one statement of each id. It makes the constants
/// below and the names the templates write (shell/ResourceIds.h); a template's file is
/// dialogs/<id>.dlg, and the loader checks that the file names itself so.
#define TARNWICK_DIALOG_IDS(X) \
    X(IDD_ABOUT, 101)          \
    X(IDD_PREFERENCES, 105)    \
    X(IDD_FILE_REPORT, 106)    \
    X(IDD_UNREAD, 107)

/// Every control of the dialogs, as X(name, id), likewise. The mask fields are numbered as the
/// masks are; mask 3's field has the lower id of masks 2 and 3.
#define TARNWICK_CONTROL_IDS(X)   \
    X(IDC_SORT_FLAT, 1007)        \
    X(IDC_SORT_TREE, 1008)        \
    X(IDC_SORT_ALPHA, 1009)       \
    X(IDC_SORT_SIZE, 1010)        \
    X(IDC_MASK1, 1011)            \
    X(IDC_MASK3, 1012)            \
    X(IDC_MASK2, 1013)            \
    X(IDC_MASK4, 1014)            \
    X(IDC_MASK5, 1015)            \
    X(IDC_MASK1_BYTES, 1016)      \
    X(IDC_MASK2_BYTES, 1017)      \
    X(IDC_MASK3_BYTES, 1018)      \
    X(IDC_MASK4_BYTES, 1019)      \
    X(IDC_MASK5_BYTES, 1020)      \
    X(IDC_TOTAL_FILES, 1021)      \
    X(IDC_FONT_NAME, 1023)        \
    X(IDC_CHOOSE_FONT, 1025)      \
    X(IDC_ABOUT_VERSION, 1026)    \
    X(IDC_UNREAD_SUMMARY, 1027)   \
    X(IDC_LARGEST_FIRST, 1029)    \
    X(IDC_FIGURES_IN_UNITS, 1030) \
    X(IDC_SIZE_ON_DISK, 1031)

#define TARNWICK_DIALOG_CONSTANT(name, id) constexpr unsigned name = id;
TARNWICK_DIALOG_IDS(TARNWICK_DIALOG_CONSTANT)
#undef TARNWICK_DIALOG_CONSTANT
#define TARNWICK_CONTROL_CONSTANT(name, id) constexpr int name = id;
TARNWICK_CONTROL_IDS(TARNWICK_CONTROL_CONSTANT)
#undef TARNWICK_CONTROL_CONSTANT

/// The Unread Folders dialog's list, which the dialog makes itself: templates hold no list boxes.
constexpr int IDC_UNREAD_LIST = 1028;

/// The mask edit fields of both dialogs, by mask number 1 to 5.
constexpr int IDC_MASK[6] = {0, IDC_MASK1, IDC_MASK2, IDC_MASK3, IDC_MASK4, IDC_MASK5};
/// The File Report's figure fields, by mask number.
constexpr int IDC_MASK_BYTES[6] = {
    0, IDC_MASK1_BYTES, IDC_MASK2_BYTES, IDC_MASK3_BYTES, IDC_MASK4_BYTES, IDC_MASK5_BYTES};
