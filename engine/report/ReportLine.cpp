// SPDX-License-Identifier: MIT
#include "engine/report/ReportLine.h"

#include <algorithm>
#include <cstring>

#include "engine/report/SizeUnits.h"
#include "engine/report/TextRoutines.h"
#include "platform/base/ListStore.h"

namespace {

constexpr std::string_view kBlanks =
    "                                                                ";  // 64

// The line's figure: whole, or in units when the line asks for them.
std::string_view FigureText(const ReportLine& line, char (&units)[SIZE_UNITS_MAX_CHARS + 1]) {
    return line.bUnits ? FormatSizeUnits(line.bytes, units) : FormatThousands(line.bytes);
}

// Signed decimal into buf; returns the text.
std::string_view SignedDecimal(std::int64_t value, char (&buf)[24]) {
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *--p = '-';
    }
    return std::string_view(p, static_cast<std::size_t>(end - p));
}

// The one definition of a line's text: its pieces in order, each handed to sink, which may
// stop the line (a comparison that has its answer) by returning false. The figure and count are
// written only when the line gets that far. bFromName: only the pieces from the name field on,
// in the figure-first layout (what follows the count's "]  ").
//   name first:  "%-80s(%12s)  [%6d]%-80s" then "**" on the sub-tree line
//   figure first: "(%12s)  [%6d]  %-80s" then "**" (sub-tree), "  " (own) or nothing
template <class Sink>
void WriteLine(SortMode nSortMode, const ReportLine& line, Sink& sink, bool bFromName = false) {
    auto padded = [&](std::string_view field, std::size_t width, bool bRight) {
        const std::size_t fill = field.size() < width ? width - field.size() : 0;
        if (bRight) {
            return sink.Blanks(fill) && sink.Text(field);
        }
        return sink.Text(field) && sink.Blanks(fill);
    };
    // The name field: the path, from the line or from its directory's record, then blanks.
    auto name = [&] {
        const std::uint64_t nLen = line.pPaths ? line.pPaths->Length(line.nDir) : line.path.size();
        const bool bGoOn = line.pPaths ? sink.Path(*line.pPaths, line.nDir) : sink.Text(line.path);
        return bGoOn && sink.Blanks(nLen < NAME_FIELD_WIDTH ? NAME_FIELD_WIDTH - nLen : 0);
    };
    const bool bFigureFirst = TraitsOf(nSortMode).bFigureFirst;
    if (!bFigureFirst && !name()) {
        return;
    }
    if (!(bFigureFirst && bFromName)) {
        char units[SIZE_UNITS_MAX_CHARS + 1];
        if (!sink.Text("(") || !padded(FigureText(line, units), FIGURE_FIELD_WIDTH, true) ||
            !sink.Text(")  [")) {
            return;
        }
        char countBuf[24];
        if (!padded(SignedDecimal(line.files, countBuf), COUNT_FIELD_WIDTH, true) ||
            !sink.Text(bFigureFirst ? "]  " : "]")) {
            return;
        }
    }
    if (!name()) {
        return;
    }
    if (line.kind == LineKind::SubTree) {
        sink.Text("**");
    } else if (bFigureFirst && line.kind == LineKind::Own) {
        sink.Text("  ");
    }
}

struct CTextSink {
    std::string* pOut;
    bool Text(std::string_view s) {
        pOut->append(s);
        return true;
    }
    bool Blanks(std::size_t n) {
        pOut->append(n, ' ');
        return true;
    }
    bool Path(const CDirPaths& paths, CDirPaths::Id nDir) {
        paths.AppendPath(nDir, pOut);
        return true;
    }
};

// Writes into room made beforehand for the longest the line can be: the pieces are short, and
// appending each to a string, its room checked every time, was most of a line's cost.
struct CRoomSink {
    char* p;
    bool Text(std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
        return true;
    }
    bool Blanks(std::size_t n) {
        std::memset(p, ' ', n);
        p += n;
        return true;
    }
    // Lines with a path of their own only are written here; this is for completeness.
    bool Path(const CDirPaths& paths, CDirPaths::Id nDir) {
        std::string path;
        paths.AppendPath(nDir, &path);
        return Text(path);
    }
};

// Room for everything of a line but its name field: the widest figure and count with their
// brackets and blanks, and the sub-tree's mark.
constexpr std::size_t kRoomBesideName = 1 + THOUSANDS_MAX_CHARS + 4 + 20 + 3 + 2;

// Compares a text with the pieces of a line as they come, as CompareListText compares two
// whole texts: the first byte that differs decides, else the shorter comes first.
struct CCompareSink {
    std::string_view text;
    std::size_t nAt = 0;
    int nResult = 0;
    // The text's own line's directory, when the text is a line of the same paths.
    const CDirPaths* pTextPaths = nullptr;
    const std::vector<CDirPaths::Id>* pTextChain = nullptr;
    std::string scratch;

    bool Piece(std::string_view piece) {
        const std::size_t n = std::min(piece.size(), text.size() - nAt);
        nResult = lst::CompareListText(text.substr(nAt, n), piece.substr(0, n));
        nAt += n;
        if (nResult == 0 && n < piece.size()) {
            nResult = -1;  // text ends inside the line: it is the beginning of a longer one
        }
        return nResult == 0;
    }
    bool Text(std::string_view s) { return Piece(s); }
    bool Blanks(std::size_t n) {
        for (; n > kBlanks.size(); n -= kBlanks.size()) {
            if (!Piece(kBlanks)) {
                return false;
            }
        }
        return Piece(kBlanks.substr(0, n));
    }
    // A path of the text's own paths: the text holds the text line's path here, so the part the
    // two paths share (their common ancestor's path) is equal and passed over; then the first
    // name apart decides, almost always, and only otherwise is the rest of the path made.
    bool Path(const CDirPaths& paths, CDirPaths::Id nDir) {
        if (pTextChain != nullptr && pTextPaths == &paths) {
            const CDirPaths::Id apart = paths.FirstApart(nDir, *pTextChain);
            const CDirPaths::Id shared = apart == CDirPaths::kNone ? nDir : paths.Parent(apart);
            const std::uint64_t nShared = shared == CDirPaths::kNone ? 0 : paths.Length(shared);
            if (nShared <= text.size() - nAt) {
                nAt += static_cast<std::size_t>(nShared);
                if (apart == CDirPaths::kNone) {
                    return true;
                }
                if (!Piece(paths.Name(apart))) {
                    return false;
                }
                scratch.clear();
                paths.AppendBelow(nDir, apart, &scratch);
                return Piece(scratch);
            }
        }
        scratch.clear();
        paths.AppendPath(nDir, &scratch);
        return Piece(scratch);
    }
};

}  // namespace

std::string_view FormatReportLine(SortMode nSortMode, const ReportLine& line, std::string* pText) {
    pText->clear();
    AppendReportLine(nSortMode, line, pText);
    return *pText;
}

void AppendReportLine(SortMode nSortMode, const ReportLine& line, std::string* pText) {
    if (line.pPaths != nullptr) {
        CTextSink sink{pText};
        WriteLine(nSortMode, line, sink);
        return;
    }
    const std::size_t nBefore = pText->size();
    // The name-first layout shows the name field twice.
    pText->resize(nBefore + kRoomBesideName +
                  2 * std::max<std::size_t>(line.path.size(), NAME_FIELD_WIDTH));
    CRoomSink sink{pText->data() + nBefore};
    WriteLine(nSortMode, line, sink);
    pText->resize(static_cast<std::size_t>(sink.p - pText->data()));
}

int CompareWithLineText(SortMode nSortMode, std::string_view text, const ReportLine& line,
                        const ReportLine* pTextLine, const std::vector<CDirPaths::Id>* pTextChain) {
    CCompareSink sink;
    sink.text = text;
    if (pTextLine != nullptr && pTextChain != nullptr && pTextLine->pPaths != nullptr) {
        sink.pTextPaths = pTextLine->pPaths;
        sink.pTextChain = pTextChain;
    }
    bool bFromName = false;
    if (pTextLine != nullptr && TraitsOf(nSortMode).bFigureFirst &&
        pTextLine->bytes == line.bytes && pTextLine->files == line.files) {
        // Both texts begin with the same figure and count: compare from the name field on,
        // which starts after the first "]" and its two blanks (no figure or count holds one).
        const std::size_t nName = text.find(']');
        if (nName != std::string_view::npos && nName + 3 <= text.size()) {
            sink.text = text.substr(nName + 3);
            bFromName = true;
        }
    }
    WriteLine(nSortMode, line, sink, bFromName);
    if (sink.nResult != 0) {
        return sink.nResult;
    }
    return sink.nAt < sink.text.size() ? 1 : 0;
}

LinePlace PlaceOfLine(SortMode nSortMode, LineKind kind) {
    // A main line at the top ends each directory above the lines of its sub-directories.
    return TraitsOf(nSortMode).bMainLineOnTop && kind != LineKind::SubTree ? LinePlace::Top
                                                                           : LinePlace::Add;
}

void ReadReportLine(SortMode nSortMode, const ReportLine& line, ReportLineFields* pFields) {
    ReportLineFields& f = *pFields;
    auto rightAligned = [](std::string* pOut, std::string_view field, std::size_t width) {
        pOut->assign(field.size() < width ? width - field.size() : 0, ' ');
        pOut->append(field);
    };
    char units[SIZE_UNITS_MAX_CHARS + 1];
    rightAligned(&f.figure, FigureText(line, units), FIGURE_FIELD_WIDTH);
    char countBuf[24];
    rightAligned(&f.count, SignedDecimal(line.files, countBuf), COUNT_FIELD_WIDTH);
    // The name field as the fixed columns take it: filled to 80; by size it begins with the
    // blank before the name and shows 80 characters of the 81, unless the name is longer.
    f.name.clear();
    if (TraitsOf(nSortMode).bFigureFirst) {
        f.name += ' ';
    }
    const std::size_t nBefore = f.name.size();
    if (line.pPaths != nullptr) {
        line.pPaths->AppendPath(line.nDir, &f.name);
    } else {
        f.name.append(line.path);
    }
    const std::size_t width = nBefore + NAME_FIELD_WIDTH;
    if (f.name.size() < width) {
        f.name.append(width - f.name.size(), ' ');
    }
    if (f.name.size() == NAME_FIELD_WIDTH + 1) {
        f.name.resize(NAME_FIELD_WIDTH);
    }
    f.bSubTree = line.kind == LineKind::SubTree;
}
