// SPDX-License-Identifier: MIT
// The program's command ids: menu items and tool bar buttons send the same WM_COMMAND ids.
#pragma once

/// Every command, as X(name, id): the one statement of each id. It makes the constants below
/// and the names the menu resource writes (shell/ResourceIds.h).
#define TARNWICK_COMMAND_IDS(X)     \
    X(IDM_HELP_CONTENTS, 102)       \
    X(IDM_ABOUT, 103)               \
    X(IDM_PREFERENCES, 104)         \
    X(IDM_FILE_TYPE_REPORT, 105)    \
    X(IDM_PRINT, 1001)              \
    X(IDM_EXIT, 1002)               \
    X(IDM_OPEN_SAVED_SCAN, 1003)    \
    X(IDM_REPORT_ON_FOLDER, 1004)   \
    X(IDM_UNREAD_FOLDERS, 1005)     \
    X(IDM_MOVE_TO_TRASH, 1006)      \
    X(IDM_DELETE_FOLDER, 1007)      \
    X(IDM_REFRESH, 1008)            \
    X(IDM_REFRESH_ALL, 1009)        \
    X(IDM_COPY_PATH, 1010)          \
    X(IDM_OPEN_FOLDER, 1011)        \
    X(IDM_SAVE_SCAN_AS, 1012)       \
    X(IDM_COMPARE_SCAN, 1030)       \
    X(IDM_SHOW_DRIVE_WINDOW, 2002)  \
    X(IDM_VIEW_BY_PATH, 3001)       \
    X(IDM_VIEW_BY_SIZE, 3002)       \
    X(IDM_VIEW_AS_WALKED, 3003)     \
    X(IDM_VIEW_LARGEST_FIRST, 3004) \
    X(IDM_VIEW_BYTES, 3005)         \
    X(IDM_VIEW_UNITS, 3006)         \
    X(IDM_VIEW_APPARENT, 3007)      \
    X(IDM_VIEW_ON_DISK, 3008)       \
    X(IDM_VIEW_LARGEST_FILES, 3009) \
    X(IDM_VIEW_MAP, 3010)           \
    X(IDM_TILE, 8001)               \
    X(IDM_CASCADE, 8002)            \
    X(IDM_ARRANGE_ICONS, 8003)

#define TARNWICK_COMMAND_CONSTANT(name, id) constexpr unsigned name = id;
TARNWICK_COMMAND_IDS(TARNWICK_COMMAND_CONSTANT)
#undef TARNWICK_COMMAND_CONSTANT

/// Heights of the frame's top and bottom bands, in pixels.
constexpr int TOOLBAR_HEIGHT = 34;
constexpr int MESSAGEBAR_HEIGHT = 27;
