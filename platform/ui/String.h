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
    bool IsEmpty() const { return m_str.empty(); }
    /// Makes the text empty.
    void Empty() { m_str.clear(); }
    /// The byte at nIndex, or 0 out of range.
    char GetAt(int nIndex) const;
    /// The NUL-terminated text, valid until the string changes.
    operator const char*() const { return m_str.c_str(); }
    /// The bytes as a standard string.
    const std::string& Str() const { return m_str; }

    /// printf-style; the result has no length limit.
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    /// The first, middle or last characters; counts past the end are cut.
    CString Left(int nCount) const;
    CString Mid(int nFirst, int nCount = -1) const;
    CString Right(int nCount) const;
    /// Index from 0 of the first occurrence, or -1.
    int Find(const char* pszSub) const;
    /// ASCII letters only; other bytes stay as they are.
    void MakeUpper();

    /// Assignment, appending and comparison of whole texts (nullptr counts as "").
    CString& operator=(const char* psz);
    CString& operator+=(const CString& s);
    CString& operator+=(char ch);
    friend CString operator+(const CString& a, const CString& b);
    bool operator==(const CString& o) const = default;
    bool operator==(const char* psz) const { return m_str == (psz ? psz : ""); }

private:
    std::string m_str;
};
