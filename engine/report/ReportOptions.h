// SPDX-License-Identifier: MIT
// The settings of the whole run that shape every report made from now on: the sort mode,
// the five file masks and the report font. In memory only; every run starts from the same values.
// Here too is the one table of what each sort mode means; nothing else compares modes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ListStore.h"
#include "platform/base/WinTypes.h"

/// Order and layout of a report; a report takes the value when its window is made and keeps it.
/// What each value means is TraitsOf's table below.
enum class SortMode : std::int16_t {
    SORT_ALPHA = 1,
    SORT_SIZE = 2,
    SORT_FLAT = 3,
    SORT_TREE = 4,  // reserved: a choice shown disabled, never set
};
using enum SortMode;

/// Which of a directory's two counts its sub-tree line shows.
enum class SubTreeCount : std::uint8_t { SubTree, Own };

/// What a list ordered by key then text (ListOrder::ByKeyThenText) orders its lines by first.
enum class LineKey : std::uint8_t { Figure, Files };

/// What one sort mode means, everywhere a report is made, shown, printed or named.
struct SortModeTraits {
    /// How the report list places an added line: by text, by figure then text, or last.
    lst::ListOrder order = lst::ListOrder::Unsorted;
    /// The line starts with its figure ("(%12s)  [%6d]  %-80s") rather than its name.
    bool bFigureFirst = false;
    /// A directory's main line (single or own) goes to the top of the list, not to its place.
    bool bMainLineOnTop = false;
    SubTreeCount subTreeCount = SubTreeCount::SubTree;
    LineKey key = LineKey::Figure;
    /// The value of tarnwick-report's --sort; null: not offered there.
    const char* pszCliName = nullptr;
    /// The radio button's text in Preferences; null for a value that is no sort mode.
    const char* pszLabel = nullptr;
    /// The user can choose it (Preferences, the command line); false: shown disabled only.
    bool bSettable = false;
};

/// The table. Every sort mode has its case (the build turns a missing case into an error);
/// a field a case leaves out has the default above. A value that is no mode gets a record with
/// no label.
constexpr SortModeTraits TraitsOf(SortMode mode) {
    using lst::ListOrder;
    switch (mode) {
        case SORT_ALPHA:
            return {.order = ListOrder::ByText,
                    .pszCliName = "alpha",
                    .pszLabel = "Sorted Alphabetically",
                    .bSettable = true};
        case SORT_SIZE:
            return {.order = ListOrder::ByKeyThenText,
                    .bFigureFirst = true,
                    .subTreeCount = SubTreeCount::Own,
                    .key = LineKey::Figure,
                    .pszCliName = "size",
                    .pszLabel = "Sorted By Size",
                    .bSettable = true};
        case SORT_FLAT:
            return {.order = ListOrder::Unsorted,
                    .bMainLineOnTop = true,
                    .pszCliName = "flat",
                    .pszLabel = "Unsorted / Flat",
                    .bSettable = true};
        case SORT_TREE:
            // Reserved for a choice that is never offered; were it set, it would read as flat.
            return {.order = ListOrder::Unsorted,
                    .bMainLineOnTop = true,
                    .pszLabel = "Unsorted / Tree",
                    .bSettable = false};
    }
    return {};
}

/// True for the values the table knows (1 to the last mode).
constexpr bool IsSortMode(SortMode mode) {
    return TraitsOf(mode).pszLabel != nullptr;
}

/// Every mode of the table, in order of value, to fn.
template <class Fn>
constexpr void ForEachSortMode(Fn fn) {
    for (std::int16_t v = 1; IsSortMode(static_cast<SortMode>(v)); ++v) {
        fn(static_cast<SortMode>(v));
    }
}

/// The settable mode whose command-line name is name; false when there is none.
bool SortModeOfCliName(std::string_view name, SortMode* pMode);

constexpr int MASK_COUNT = 5;
constexpr std::size_t MASK_MAX_CHARS = 8;

/// The settings a report is made from. The window program keeps one record for its whole run
/// (ReportOptions, among the program-wide references) and hands it to each report it makes.
struct CReportOptions {
    SortMode nSortMode = SORT_ALPHA;
    /// By size, the largest first; figures in units (as du -h writes them); figures of the
    /// bytes on disk rather than the apparent size. What the window's report starts with.
    bool bLargestFirst = false;
    bool bUnits = false;
    bool bOnDisk = false;
    /// Slots 1 to 5; slot 0 is unused so that mask k is szMask[k]. Empty = no mask.
    std::string szMask[MASK_COUNT + 1];
    LOGFONT lfReport = StartupReportFont();
    /// Shell patterns of names every report of the run leaves out (--exclude); none by default.
    std::vector<std::string> excludes;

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
