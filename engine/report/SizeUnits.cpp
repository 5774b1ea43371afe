// SPDX-License-Identifier: MIT
#include "engine/report/SizeUnits.h"

namespace {

constexpr char kUnits[] = "KMGTPEZYRQ";
constexpr int kUnitCount = sizeof kUnits - 1;

// The decimal digits of value, ending at pEnd; returns where they begin.
char* PutDecimal(ByteTotal value, char* pEnd) {
    do {
        *--pEnd = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    return pEnd;
}

}  // namespace

std::string_view FormatSizeUnits(ByteTotal bytes, char (&buf)[SIZE_UNITS_MAX_CHARS + 1]) {
    char* const pEnd = buf + SIZE_UNITS_MAX_CHARS;
    *pEnd = '\0';
    if (bytes < 1024) {
        char* p = PutDecimal(bytes, pEnd);
        return std::string_view(p, static_cast<std::size_t>(pEnd - p));
    }
    int nUnit = 0;  // kUnits[nUnit] is 1024^(nUnit + 1)
    ByteTotal unit = 1024;
    while (nUnit + 1 < kUnitCount && bytes / unit >= 1024) {
        unit *= 1024;
        ++nUnit;
    }
    ByteTotal whole = bytes / unit;
    const ByteTotal rest = bytes % unit;
    char* p = pEnd;
    *--p = kUnits[nUnit];
    if (whole < 10) {
        // Tenths, rounded up; rest * 10 cannot overflow, as unit is at most 2^100.
        ByteTotal tenths = (rest * 10) / unit;
        if ((rest * 10) % unit != 0) {
            ++tenths;
        }
        if (tenths == 10) {
            ++whole;
            tenths = 0;
        }
        if (whole < 10) {
            *--p = static_cast<char>('0' + static_cast<int>(tenths));
            *--p = '.';
            p = PutDecimal(whole, p);
            return std::string_view(p, static_cast<std::size_t>(pEnd - p));
        }
        // 9.95 and up rounds to 10: shown whole, as du shows it.
    } else if (rest != 0) {
        ++whole;
    }
    if (whole == 1024 && nUnit + 1 < kUnitCount) {
        p = pEnd;
        *--p = kUnits[nUnit + 1];
        *--p = '0';
        *--p = '.';
        *--p = '1';
        return std::string_view(p, static_cast<std::size_t>(pEnd - p));
    }
    p = PutDecimal(whole, p);
    return std::string_view(p, static_cast<std::size_t>(pEnd - p));
}
