// SPDX-License-Identifier: MIT
#include "platform/ui/String.h"

#include <cstdarg>
#include <cstdio>

// Measures the result on a copied va_list, then writes it into a separate string, so an argument
// may point into this text itself; a formatting error empties the text.
void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
    } else {
        std::string out(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(out.data(), out.size(), pszFormat, args);
        out.resize(static_cast<std::size_t>(n));
        m_str = std::move(out);
    }
    va_end(args);
}
