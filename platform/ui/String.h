// SPDX-License-Identifier: MIT
// CString: the kit's 8-bit text with the few operations the program uses. Bytes, any length,
// always NUL-terminated for callers that want a plain C text. Qt-free.
#pragma once

#include <string>
#include <string_view>

/// A text of 8-bit characters (UTF-8 where it is shown).
class CString {
public:
    CString() = default;
    CString(const char* psz) : m_str(psz ? psz : "") {}
    CString(std::string_view sv) : m_str(sv) {}
    CString(const char* pch, int nLength) : m_str(pch ? pch : "", pch ? nLength : 0) {}

    /// Length in bytes.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    /// Makes the text empty.
    void Empty() { m_str.clear(); }
    /// The NUL-terminated text, valid until the string changes.
    operator const char*() const { return m_str.c_str(); }
    /// The bytes as a standard string.
    const std::string& Str() const { return m_str; }

    /// printf-style; the result has no length limit.
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

    /// Comparison of whole texts (nullptr counts as "").
    bool operator==(const CString& o) const = default;
    bool operator==(const char* psz) const { return m_str == (psz ? psz : ""); }

private:
    std::string m_str;
};
