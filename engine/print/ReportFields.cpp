/*
 * Places one report line's fields at multiples of the digit width, with sort mode choosing the
 * alignment.
 */
#include "engine/print/ReportFields.h"

#include <string_view>

namespace {

void DrawField(CDC* pDC, int x, int y, std::string_view field) {
    pDC->TextOut(x, y, field.data(), static_cast<int>(field.size()));
}

}  // namespace

void DrawReportFields(CDC* pDC, int x, int y, int w0, const ReportLineFields& fields,
                      std::int16_t nSortMode) {
    // This branch sets no alignment, so the context must arrive left-aligned.
    if (nSortMode == SORT_SIZE) {
        DrawField(pDC, x, y, fields.figure);
        DrawField(pDC, x + 15 * w0, y, fields.count);
        DrawField(pDC, x + 24 * w0, y, fields.name);
        return;
    }
    // With x 50 and w0 8, the figure ends at 146 and the count at 218.
    pDC->SetTextAlign(TA_RIGHT);
    DrawField(pDC, x + 12 * w0, y, fields.figure);
    DrawField(pDC, x + 21 * w0, y, fields.count);
    // Reset before the name, which would otherwise end at its column.
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    DrawField(pDC, x + 24 * w0, y, fields.name);
}
