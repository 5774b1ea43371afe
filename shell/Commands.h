// The program's command ids: menu items and tool bar buttons send the same WM_COMMAND ids.
#pragma once

constexpr unsigned IDM_HELP_CONTENTS = 102;
constexpr unsigned IDM_ABOUT = 103;
constexpr unsigned IDM_PREFERENCES = 104;
constexpr unsigned IDM_FILE_TYPE_REPORT = 105;
constexpr unsigned IDM_PRINT = 1001;
constexpr unsigned IDM_EXIT = 1002;
constexpr unsigned IDM_SHOW_DRIVE_WINDOW = 2002;
constexpr unsigned IDM_TILE = 8001;
constexpr unsigned IDM_CASCADE = 8002;
constexpr unsigned IDM_ARRANGE_ICONS = 8003;

/// Heights of the frame's top and bottom bands, in pixels.
constexpr int TOOLBAR_HEIGHT = 34;
constexpr int MESSAGEBAR_HEIGHT = 27;
