#include "engine/ReportOptions.h"

#include <cstring>

CReportOptions ReportOptions;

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

std::string StoredMaskText(std::string_view typed) {
    std::string out;
    std::size_t nChars = 0;
    for (char c : typed) {
        // Count characters, not bytes: a UTF-8 continuation byte belongs to the character
        // before it and is never cut off from it.
        const bool bContinuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (!bContinuation && nChars++ == MASK_MAX_CHARS)
            break;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}
