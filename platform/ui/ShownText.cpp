// SPDX-License-Identifier: MIT
#include "platform/ui/qt/ShownText.h"

#include <cstring>
#include <string>

namespace {

bool IsControlByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

}  // namespace

QString ShownText(const char* pch, std::size_t n) {
    if (pch == nullptr || n == 0) {
        return {};
    }
    std::size_t i = 0;
    while (i < n && !IsControlByte(pch[i])) {
        ++i;
    }
    if (i == n) {
        return QString::fromUtf8(pch, static_cast<qsizetype>(n));
    }
    // A control byte is ASCII, never part of a longer UTF-8 character: writing it out before
    // decoding leaves every other character as it was.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(pch, i);
    out.reserve(n + 8);
    for (; i < n; ++i) {
        const char c = pch[i];
        if (IsControlByte(c)) {
            const auto b = static_cast<unsigned char>(c);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

QString ShownText(const char* psz) {
    return psz == nullptr ? QString() : ShownText(psz, std::strlen(psz));
}
