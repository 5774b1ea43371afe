// SPDX-License-Identifier: MIT
#include "engine/report/TextRoutines.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

// Each routine has one result buffer, overwritten by its next call. One per thread, so that a
// reader on another thread cannot overwrite the scanner's text in the middle of its use.
namespace {
thread_local std::string g_subString;
thread_local std::string g_leftString;
thread_local char g_thousands[THOUSANDS_MAX_CHARS + 1];

// "000" to "999" side by side: a group of three digits is one copy.
constexpr std::array<char, 3000> kDigitGroups = [] {
    std::array<char, 3000> t{};
    for (int i = 0; i < 1000; ++i) {
        t[3 * i] = static_cast<char>('0' + i / 100);
        t[3 * i + 1] = static_cast<char>('0' + i / 10 % 10);
        t[3 * i + 2] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

bool IsControlByte(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}
}  // namespace

const char* SubString(std::string_view text, int nStart, int nCount) {
    if (nCount <= 0 || nStart < 0 || static_cast<std::size_t>(nStart) >= text.size()) {
        g_subString.clear();
    } else {
        g_subString.assign(
            text.substr(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nCount)));
    }
    return g_subString.c_str();
}

const char* LeftString(std::string_view text, int n) {
    if (n <= 0) {
        g_leftString.clear();
    } else {
        g_leftString.assign(text.substr(0, static_cast<std::size_t>(n)));
    }
    return g_leftString.c_str();
}

int FindFrom(std::string_view text, std::string_view needle, int nFrom) {
    if (needle.empty()) {
        return 0;
    }
    const std::size_t from = nFrom < 0 ? 0 : static_cast<std::size_t>(nFrom);
    if (from >= text.size()) {
        return 0;
    }
    const std::size_t at = text.find(needle, from);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

const char* FormatThousands(ByteTotal value) {
    // Written from the right three digits at a time, a "," before every group but the first: a
    // line's figure is formatted for every line of a report.
    char* const end = g_thousands + THOUSANDS_MAX_CHARS;
    char* p = end;
    *p = '\0';
    auto group = [&p](unsigned g) {
        p -= 3;
        std::memcpy(p, &kDigitGroups[3 * g], 3);
        *--p = ',';
    };
    // Division of the 128-bit total is a library call; nearly every figure fits in 64 bits,
    // where it is a multiplication.
    while (value >> 64 != 0) {
        group(static_cast<unsigned>(value % 1000));
        value /= 1000;
    }
    auto small = static_cast<std::uint64_t>(value);
    for (; small >= 1000; small /= 1000) {
        group(static_cast<unsigned>(small % 1000));
    }
    // The first group without its leading zeros.
    const std::size_t nDigits = small >= 100 ? 3 : small >= 10 ? 2 : 1;
    p -= nDigits;
    std::memcpy(p, &kDigitGroups[3 * small + 3 - nDigits], nDigits);
    return p;
}

std::size_t FirstControlByte(std::string_view text) {
    // Eight bytes at a time: a line is mostly a long path with no control byte in it. A word
    // holds a byte below 0x20 when subtracting 0x20 from every byte borrows into a byte whose
    // top bit was clear, and a 0x7F when its bytes xor 0x7F hold a zero; either test can name a
    // wrong byte of the word, never a wrong word, so the word is then searched byte by byte.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kTops = 0x8080808080808080ull;
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        const std::uint64_t del = w ^ (kOnes * 0x7F);
        if ((((w - kOnes * 0x20) & ~w) | ((del - kOnes) & ~del)) & kTops) {
            break;
        }
    }
    for (; i < n; ++i) {
        if (IsControlByte(text[i])) {
            return i;
        }
    }
    return n;
}

bool EscapeControlBytes(std::string_view text, std::string* pOut) {
    pOut->clear();
    const std::size_t from = FirstControlByte(text);
    if (from == text.size()) {
        return false;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    pOut->reserve(text.size() + 8);
    pOut->append(text.substr(0, from));
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (IsControlByte(c)) {
            const unsigned char b = static_cast<unsigned char>(c);
            pOut->append("\\x");
            *pOut += kHex[b >> 4];
            *pOut += kHex[b & 0xF];
        } else {
            *pOut += c;
        }
    }
    return true;
}
