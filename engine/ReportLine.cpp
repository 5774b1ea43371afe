/*
 * Lays out one report line as text and cuts such a text back into its fields. FormatReportLine
 * pads the fields into the mode's layout and notes in the item data where each one landed.
 * ReadReportLine relies on those notes, so text, data and mode must be the ones that were written
 * together. When the notes are absent or do not fit the text, it falls back to the fixed columns.
 * No state is kept between calls.
 */
#include "engine/ReportLine.h"

#include <algorithm>

#include "engine/ReportOptions.h"
#include "engine/TextRoutines.h"

namespace {

// Picks between the two layouts: true puts the figure before the name, false puts the name first
// and repeats it at the end.
bool IsFigureFirst(SortMode nSortMode) {
    return TraitsOf(nSortMode).bFigureFirst;
}

// Pads but never cuts: a field longer than width goes in whole and pushes what follows to the
// right. The size test also keeps the unsigned subtraction from wrapping.
void AppendLeftAligned(std::string* pOut, std::string_view field, std::size_t width) {
    pOut->append(field);
    if (field.size() < width)
        pOut->append(width - field.size(), ' ');
}

void AppendRightAligned(std::string* pOut, std::string_view field, std::size_t width) {
    if (field.size() < width)
        pOut->append(width - field.size(), ' ');
    pOut->append(field);
}

// Signed decimal into buf; returns the text.
std::string_view SignedDecimal(std::int64_t value, char (&buf)[24]) {
    // Negating in unsigned arithmetic also works for the lowest value: -2^63 becomes 2^63, which a
    // signed negation could not hold. That gives 19 digits and a sign, 20 characters in all, so 24
    // are enough.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Digits are written from the end of buf backwards, so the returned view usually starts inside
    // buf and is good only as long as the caller's buf is.
    char* end = buf + sizeof buf;
    char* p = end;
    // The body runs before the test so that 0 gives "0" and not an empty text.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    return std::string_view(p, static_cast<std::size_t>(end - p));
}

// The number of characters after the name field. It must agree with what FormatReportLine appends
// for the same mode and kind, since ReadReportLine subtracts it to find where the name ends.
std::size_t TrailerLength(SortMode nSortMode, LineKind kind) {
    if (kind == LineKind::SubTree)
        return 2;
    return IsFigureFirst(nSortMode) && kind == LineKind::Own ? 2 : 0;
}

// substr throws when it starts beyond the end, hence the test; it shortens n by itself. In a text
// of 20 characters, a cut of 6 at 17 gives 3 characters and a cut at 25 gives none.
std::string_view Cut(std::string_view text, std::size_t at, std::size_t n) {
    return at < text.size() ? text.substr(at, n) : std::string_view();
}

ReportLineFields ReadAtFixedColumns(std::string_view text, SortMode nSortMode) {
    ReportLineFields f;
    if (IsFigureFirst(nSortMode)) {
        // The columns follow from the layout: the figure comes after "(" at 1, the count at 1 + 12
        // + 4 = 17, and the name field at 17 + 6 + 2 = 25.
        f.figure = Cut(text, 1, FIGURE_FIELD_WIDTH);
        f.count = Cut(text, 17, COUNT_FIELD_WIDTH);
        f.name = Cut(text, 25, NAME_FIELD_WIDTH);
    } else {
        // Here 80 characters of name and "(" come first, so the figure is at 81, the count at 81 +
        // 12 + 4 = 97 and the second name at 97 + 6 + 1 = 104.
        f.figure = Cut(text, 81, FIGURE_FIELD_WIDTH);
        f.count = Cut(text, 97, COUNT_FIELD_WIDTH);
        f.name = Cut(text, 104, NAME_FIELD_WIDTH);
    }
    return f;
}

}  // namespace

void FormatReportLine(SortMode nSortMode, LineKind kind, std::string_view name, ByteTotal figure,
                      std::int64_t count, std::string* pText, lst::ItemData* pData) {
    const std::string_view figureText = FormatThousands(figure);
    char countBuf[24];
    const std::string_view countText = SignedDecimal(count, countBuf);
    // The widths the fields really take, which the item data records. A figure of 15 characters
    // widens its field and moves the count from column 17 to 20 in the figure-first layout.
    const std::size_t figureWidth = std::max<std::size_t>(figureText.size(), FIGURE_FIELD_WIDTH);
    const std::size_t countWidth = std::max<std::size_t>(countText.size(), COUNT_FIELD_WIDTH);

    std::string& out = *pText;
    // Since the text is emptied before name is copied, name must not be a view into *pText.
    out.clear();
    std::size_t figureAt, countAt, nameAt;
    if (IsFigureFirst(nSortMode)) {
        // "(%12s)  [%6d]  %-80s" then "**", "  " or nothing
        out.reserve(2 * 4 + figureWidth + countWidth + name.size() + NAME_FIELD_WIDTH);
        out += '(';
        figureAt = out.size();
        AppendRightAligned(&out, figureText, FIGURE_FIELD_WIDTH);
        out += ")  [";
        countAt = out.size();
        AppendRightAligned(&out, countText, COUNT_FIELD_WIDTH);
        out += "] ";
        nameAt = out.size();  // the readers' name field begins with the blank before the name
        out += ' ';
        AppendLeftAligned(&out, name, NAME_FIELD_WIDTH);
        if (kind == LineKind::SubTree)
            out += "**";
        else if (kind == LineKind::Own)
            out += "  ";
    } else {
        // "%-80s(%12s)  [%6d]%-80s" then "**" on the sub-tree line
        out.reserve(8 + figureWidth + countWidth + 2 * std::max<std::size_t>(name.size(), 80));
        AppendLeftAligned(&out, name, NAME_FIELD_WIDTH);
        out += '(';
        figureAt = out.size();
        AppendRightAligned(&out, figureText, FIGURE_FIELD_WIDTH);
        out += ")  [";
        countAt = out.size();
        AppendRightAligned(&out, countText, COUNT_FIELD_WIDTH);
        out += ']';
        nameAt = out.size();
        AppendLeftAligned(&out, name, NAME_FIELD_WIDTH);
        if (kind == LineKind::SubTree)
            out += "**";
    }

    lst::ItemData& d = *pData;
    d.qwKey = static_cast<std::uint64_t>(figure);
    d.qwKeyHigh = static_cast<std::uint64_t>(figure >> 64);
    // With the usual widths of 12 and 6, a Single line gives 0x060C01. Each width has one byte
    // here, as ReadReportLine masks it.
    d.dw[0] = static_cast<std::uint32_t>(kind) | static_cast<std::uint32_t>(figureWidth) << 8 |
              static_cast<std::uint32_t>(countWidth) << 16;
    d.dw[1] = static_cast<std::uint32_t>(figureAt);
    d.dw[2] = static_cast<std::uint32_t>(countAt);
    d.dw[3] = static_cast<std::uint32_t>(nameAt);
}

LinePlace PlaceOfLine(SortMode nSortMode, LineKind kind) {
    // A main line at the top ends each directory above the lines of its sub-directories.
    return TraitsOf(nSortMode).bMainLineOnTop && kind != LineKind::SubTree ? LinePlace::Top
                                                                           : LinePlace::Add;
}

LineKind KindOfLine(const lst::ItemData& data) {
    // Only the low byte is the kind, as the field widths sit above it. A value past SubTree
    // becomes None, so callers get no undeclared enumerator.
    const std::uint32_t kind = data.dw[0] & 0xFF;
    return kind <= static_cast<std::uint32_t>(LineKind::SubTree) ? static_cast<LineKind>(kind)
                                                                 : LineKind::None;
}

ReportLineFields ReadReportLine(std::string_view text, const lst::ItemData& data,
                                SortMode nSortMode) {
    const LineKind kind = KindOfLine(data);
    const std::size_t figureWidth = (data.dw[0] >> 8) & 0xFF;
    const std::size_t countWidth = (data.dw[0] >> 16) & 0xFF;
    const std::size_t figureAt = data.dw[1], countAt = data.dw[2], nameAt = data.dw[3];
    const std::size_t trailer = TrailerLength(nSortMode, kind);
    // Each field must end before the next begins and the trailer must fit behind the name, so this
    // one chain keeps the substr calls below inside text and the name width from going negative.
    // For a usual figure-first line it checks 1 + 12 <= 17 and 17 + 6 <= 25.
    const bool bFits = kind != LineKind::None && figureAt + figureWidth <= countAt &&
                       countAt + countWidth <= nameAt && nameAt + trailer <= text.size();
    if (!bFits)
        return ReadAtFixedColumns(text, nSortMode);

    ReportLineFields f;
    f.figure = text.substr(figureAt, figureWidth);
    f.count = text.substr(countAt, countWidth);
    // A figure-first Own line with a short name has 25 + 81 + 2 = 108 characters, so this gives
    // 81, which is then reduced to 80.
    std::size_t nameWidth = text.size() - trailer - nameAt;
    // Size order: the field is the blank and the name filled to 80, of which the fixed columns
    // show 80 characters; a longer name shows whole.
    if (IsFigureFirst(nSortMode) && nameWidth == NAME_FIELD_WIDTH + 1)
        nameWidth = NAME_FIELD_WIDTH;
    f.name = text.substr(nameAt, nameWidth);
    f.bSubTree = kind == LineKind::SubTree;
    return f;
}
