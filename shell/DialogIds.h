// The dialogs' template numbers and control ids.
#pragma once

constexpr unsigned IDD_ABOUT = 101;
constexpr unsigned IDD_PREFERENCES = 105;
constexpr unsigned IDD_FILE_REPORT = 106;

// Sort-mode radio buttons of the Preferences dialog.
constexpr int IDC_SORT_FLAT = 1007;
constexpr int IDC_SORT_TREE = 1008;
constexpr int IDC_SORT_ALPHA = 1009;
constexpr int IDC_SORT_SIZE = 1010;

/// The mask edit fields of both dialogs, by mask number 1 to 5 (1013 comes before 1012).
constexpr int IDC_MASK[6] = {0, 1011, 1013, 1012, 1014, 1015};
/// The File Report's figure fields, by mask number: 1015 + k.
constexpr int IDC_MASK_BYTES[6] = {0, 1016, 1017, 1018, 1019, 1020};
constexpr int IDC_TOTAL_FILES = 1021;

constexpr int IDC_FONT_NAME = 1023;
constexpr int IDC_CHOOSE_FONT = 1025;
