// The settings of the whole run that shape every report made from now on: the sort mode,
// the five file masks and the report font. In memory only; every run starts from the same values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

/// Order and layout of a report; a report takes the value when its window is made and keeps it.
enum SortMode : std::int16_t {
    SORT_ALPHA = 1,  // "Sorted Alphabetically"
    SORT_SIZE = 2,   // "Sorted By Size"
    SORT_FLAT = 3,   // "Unsorted / Flat"
    SORT_TREE = 4,   // "Unsorted / Tree": a choice shown disabled, never set
};

constexpr int MASK_COUNT = 5;
constexpr std::size_t MASK_MAX_CHARS = 8;

/// The settings a report is made from. The window program keeps one record for its whole run
/// (ReportOptions, among the program-wide references) and hands it to each report it makes.
struct CReportOptions {
    std::int16_t nSortMode = SORT_ALPHA;
    /// Slots 1 to 5; slot 0 is unused so that mask k is szMask[k]. Empty = no mask.
    std::string szMask[MASK_COUNT + 1];
    LOGFONT lfReport = StartupReportFont();

    /// The report font as start-up leaves it: Courier New, cell height 14, weight 1,
    /// pitch and family 0x12.
    static LOGFONT StartupReportFont();
};

/// A mask as the Preferences fields store what was typed: ASCII letters upper-cased, cut to
/// its first 8 characters.
std::string StoredMaskText(std::string_view typed);

/// The number of characters of a mask as StoredMaskText counts them: a UTF-8 continuation byte
/// belongs to the character before it.
std::size_t MaskCharCount(std::string_view typed);
