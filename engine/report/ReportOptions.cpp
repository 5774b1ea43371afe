// SPDX-License-Identifier: MIT
#include "engine/report/ReportOptions.h"

#include <cstring>

LOGFONT CReportOptions::StartupReportFont() {
    // What start-up leaves behind after making the list and drive fonts from this one record:
    // the Courier New face and height 14 back, weight and pitch left from the drive font.
    LOGFONT lf;
    lf.lfHeight = 14;
    lf.lfWeight = 1;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    std::strcpy(lf.lfFaceName, "Courier New");
    return lf;
}

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

bool SortModeOfCliName(std::string_view name, SortMode* pMode) {
    bool bFound = false;
    ForEachSortMode([&](SortMode mode) {
        const SortModeTraits t = TraitsOf(mode);
        if (!bFound && t.bSettable && t.pszCliName != nullptr && name == t.pszCliName) {
            *pMode = mode;
            bFound = true;
        }
    });
    return bFound;
}

std::string StoredMaskText(std::string_view typed) {
    std::string out;
    std::size_t nChars = 0;
    for (char c : typed) {
        // Count characters, not bytes: a continuation byte is never cut off from its character.
        if (!IsContinuationByte(c) && nChars++ == MASK_MAX_CHARS) {
            break;
        }
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

std::size_t MaskCharCount(std::string_view typed) {
    std::size_t nChars = 0;
    for (char c : typed) {
        nChars += IsContinuationByte(c) ? 0 : 1;
    }
    return nChars;
}
