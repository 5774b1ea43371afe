// The report line: its layouts for every SortMode, the item data that goes with each line, and
// the one reader that everybody who reads lines back (drawing, printing) uses.
//
// Item data of a line: qwKeyHigh:qwKey = the line's figure value, all 128 bits of it (a
// size-sorted list orders by it first);
// dw[0] = kind | figure width << 8 | count width << 16; dw[1], dw[2], dw[3] = the offsets of the
// figure, count and name fields as readers take them. For names of at most 80 bytes and figures
// of at most 12 characters these are the fixed columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ByteTotal.h"
#include "engine/ReportOptions.h"
#include "platform/base/ListStore.h"

/// What a line stands for. None: a line without report item data.
enum class LineKind : std::uint8_t {
    None = 0,
    Single = 1,   // own bytes equal sub-tree bytes: the directory's only line
    Own = 2,      // the bytes of the directory's own files
    SubTree = 3,  // the bytes of the whole sub-tree; the text ends in the marker "**"
};

/// Where the list takes a line: LB_ADDSTRING (sorted place, or last) or the top.
enum class LinePlace : std::uint8_t { Add, Top };

constexpr int NAME_FIELD_WIDTH = 80;
constexpr int FIGURE_FIELD_WIDTH = 12;
constexpr int COUNT_FIELD_WIDTH = 6;

/// Composes one line of a directory in the layout of nSortMode (figure first or name first, as
/// its table says) into *pText, replacing its content, and its item data into *pData.
/// figure is the bytes the line shows; count the file count it shows.
void FormatReportLine(SortMode nSortMode, LineKind kind, std::string_view name, ByteTotal figure,
                      std::int64_t count, std::string* pText, lst::ItemData* pData);

/// How the report list of nSortMode takes a line of this kind.
LinePlace PlaceOfLine(SortMode nSortMode, LineKind kind);

/// The kind recorded in a line's item data.
LineKind KindOfLine(const lst::ItemData& data);

/// The fields of one line as the report's drawing and printing show them: views into the
/// line's text.
struct ReportLineFields {
    std::string_view figure;  // right-aligned, 12 characters or the wider figure
    std::string_view count;   // right-aligned, 6 characters or the wider count
    std::string_view name;    // 80 characters (SortMode 2: the blank before the name first),
                              // or the whole name when it is longer
    bool bSubTree = false;    // the line carries the sub-tree figure
};

/// Cuts the fields out of a line of a report of nSortMode, at the offsets of its item data.
/// A line without report item data (or with offsets that do not fit its text) is cut at the
/// fixed columns and is not a sub-tree line. Never reads outside text.
ReportLineFields ReadReportLine(std::string_view text, const lst::ItemData& data,
                                SortMode nSortMode);
