// SPDX-License-Identifier: MIT
// The registered resource names and the resolution of an id field.
#include "platform/ui/ResourceSymbols.h"

#include <cctype>
#include <charconv>

#include "platform/ui/WinDefs.h"

namespace {

// Constant-initialised, so a registration from another static object's constructor holds.
std::span<const ResourceSymbol> g_symbols;

// Searched after the caller's table, so a program entry with the same name wins.
constexpr ResourceSymbol kPlatformIds[] = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}};

// A letter or underscore first, then letters, digits or underscores. "-1" and "0x10" fail here and
// are read as numbers. The casts matter because the character tests are undefined for negative
// char values.
bool IsName(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s.front())) || s.front() == '_')) {
        return false;
    }
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

}  // namespace

void SetResourceSymbols(std::span<const ResourceSymbol> symbols) {
    g_symbols = symbols;
}

std::span<const ResourceSymbol> GetResourceSymbols() {
    return g_symbols;
}

bool ResolveResourceId(std::string_view field, std::span<const ResourceSymbol> symbols,
                       long& nValue) {
    if (IsName(field)) {
        for (std::span<const ResourceSymbol> table :
             {symbols, std::span<const ResourceSymbol>(kPlatformIds)}) {
            for (const ResourceSymbol& s : table) {
                if (s.name == field) {
                    nValue = s.nValue;
                    return true;
                }
            }
        }
        return false;
    }
    // A number: decimal, or hex after 0x; a leading minus for the "no id" of -1.
    const bool bNegative = !field.empty() && field.front() == '-';
    std::string_view digits = bNegative ? field.substr(1) : field;
    int nBase = 10;
    // "0x1F" leaves "1F" in base 16, giving 31. A bare "0x" stays decimal, stops at the x and is
    // refused below.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        nBase = 16;
    }
    long v = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, nBase);
    // from_chars takes a minus itself, so without the second test "--5" would pass as 5. The end
    // test refuses "12a", and ec reports an overflow. nValue is written only on success.
    if (digits.empty() || digits.front() == '-' || ec != std::errc() ||
        ptr != digits.data() + digits.size()) {
        return false;
    }
    nValue = bNegative ? -v : v;
    return true;
}
