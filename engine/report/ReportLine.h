// SPDX-License-Identifier: MIT
// The report line: the typed record a report keeps of each line, the layouts that make its
// text for every SortMode, and the fields that the drawing, the printout and every other
// reader take from the record. The text is made when asked for, never kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/report/ByteTotal.h"
#include "engine/report/DirPaths.h"
#include "engine/report/ReportOptions.h"

/// What a line stands for. None: no report line.
enum class LineKind : std::uint8_t {
    None = 0,
    Single = 1,   // own bytes equal sub-tree bytes: the directory's only line
    Own = 2,      // the bytes of the directory's own files
    SubTree = 3,  // the bytes of the whole sub-tree; the text ends in the marker "**"
};

/// One line of a report.
struct ReportLine {
    LineKind kind = LineKind::None;
    /// The directory's path, ending in its separator (the name the line shows).
    std::string_view path;
    /// The figure: the bytes the line shows (own or sub-tree).
    ByteTotal bytes = 0;
    /// The file count the line shows.
    std::int64_t files = 0;
    /// When set, the path is directory nDir of these paths instead (path is then unused).
    const CDirPaths* pPaths = nullptr;
    CDirPaths::Id nDir = CDirPaths::kNone;
    /// The figure is written in units (FormatSizeUnits, "1.5K") rather than whole.
    bool bUnits = false;
};

/// Where the list takes a line: LB_ADDSTRING (sorted place, or last) or the top.
enum class LinePlace : std::uint8_t { Add, Top };

constexpr int NAME_FIELD_WIDTH = 80;
constexpr int FIGURE_FIELD_WIDTH = 12;
constexpr int COUNT_FIELD_WIDTH = 6;

/// The line's text in the layout of nSortMode (figure first or name first, as its table says)
/// into *pText, replacing its content; returns it.
std::string_view FormatReportLine(SortMode nSortMode, const ReportLine& line, std::string* pText);
/// The same appended to what *pText holds.
void AppendReportLine(SortMode nSortMode, const ReportLine& line, std::string* pText);

/// <0, 0 or >0 as text sorts before, with or after the text of line in the layout of
/// nSortMode, by the list's collation (CompareListText): the same answer as formatting line and
/// comparing the two texts, without formatting more of line than the answer needs. pTextLine
/// (when given) is the line that text is the text of, which lets equal fields be passed over;
/// pTextChain (when given with it) the chain of pTextLine's directory in its paths (as a
/// CDirPaths::Cursor holds it), which lets the part of the paths they share be passed over.
int CompareWithLineText(SortMode nSortMode, std::string_view text, const ReportLine& line,
                        const ReportLine* pTextLine = nullptr,
                        const std::vector<CDirPaths::Id>* pTextChain = nullptr);

/// How the report list of nSortMode takes a line of this kind.
LinePlace PlaceOfLine(SortMode nSortMode, LineKind kind);

/// The fields of one line as the report's drawing and printing show them, blank-filled to
/// their fixed widths as the line's text holds them.
struct ReportLineFields {
    std::string figure;     // right-aligned, 12 characters or the wider figure
    std::string count;      // right-aligned, 6 characters or the wider count
    std::string name;       // 80 characters (figure first: the blank before the name first),
                            // or the whole name when it is longer
    bool bSubTree = false;  // the line carries the sub-tree figure
};

/// The fields of line in a report of nSortMode into *pFields (its buffers reused).
void ReadReportLine(SortMode nSortMode, const ReportLine& line, ReportLineFields* pFields);
