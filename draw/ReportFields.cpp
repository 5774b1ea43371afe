// SPDX-License-Identifier: MIT
#include "draw/ReportFields.h"

#include <algorithm>

namespace {

void DrawField(CDC* pDC, int x, int y, std::string_view field) {
    pDC->TextOut(x, y, field.data(), static_cast<int>(field.size()));
}

int Chars(std::string_view field) {
    return static_cast<int>(field.size());
}

// The start of the UTF-8 character after position i (a continuation byte belongs to the
// character before it).
std::size_t NextCharacter(std::string_view text, std::size_t i) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        ++i;
    }
    return i;
}

int Width(CDC* pDC, std::string_view text) {
    return pDC->GetTextExtent(text.data(), static_cast<int>(text.size())).cx;
}

}  // namespace

bool ReportColumns::Take(const ReportLineFields& fields) {
    const int nOldFigure = nFigure, nOldCount = nCount;
    nFigure = std::max(nFigure, Chars(fields.figure));
    nCount = std::max(nCount, Chars(fields.count));
    return nFigure != nOldFigure || nCount != nOldCount;
}

void DrawReportFields(CDC* pDC, int x, int y, int w0, const ReportLineFields& fields,
                      SortMode nSortMode, const ReportColumns& columns) {
    const int xCount = x + columns.CountColumn() * w0;
    const int xName = x + columns.NameColumn() * w0;
    if (TraitsOf(nSortMode).bFigureFirst) {
        // A narrower field than its column starts as far in as its missing characters take.
        DrawField(pDC, x + std::max(0, columns.nFigure - Chars(fields.figure)) * w0, y,
                  fields.figure);
        DrawField(pDC, xCount + std::max(0, columns.nCount - Chars(fields.count)) * w0, y,
                  fields.count);
        DrawField(pDC, xName, y, fields.name);
        return;
    }
    pDC->SetTextAlign(TA_RIGHT);
    DrawField(pDC, x + columns.nFigure * w0, y, fields.figure);
    DrawField(pDC, xCount + columns.nCount * w0, y, fields.count);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    DrawField(pDC, xName, y, fields.name);
}

std::size_t FittingPart(CDC* pDC, std::string_view text, int cxWidth) {
    if (text.empty()) {
        return 0;
    }
    if (Width(pDC, text) <= cxWidth) {
        return text.size();
    }
    // Widths grow with the length: the longest start that fits, by halving, between the first
    // character (always taken) and the whole text (too wide).
    std::size_t fits = NextCharacter(text, 0);
    std::size_t tooWide = text.size();
    while (true) {
        std::size_t mid = fits + (tooWide - fits) / 2;
        while (mid > fits && (static_cast<unsigned char>(text[mid]) & 0xC0) == 0x80) {
            --mid;
        }
        if (mid <= fits) {
            mid = NextCharacter(text, fits);
        }
        if (mid >= tooWide) {
            return fits;
        }
        if (Width(pDC, text.substr(0, mid)) <= cxWidth) {
            fits = mid;
        } else {
            tooWide = mid;
        }
    }
}
