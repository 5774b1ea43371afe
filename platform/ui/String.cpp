#include "platform/ui/String.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

char CString::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetLength()) {
        return 0;
    }
    return m_str[static_cast<std::size_t>(nIndex)];
}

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

CString CString::Left(int nCount) const {
    return CString(
        std::string_view(m_str).substr(0, static_cast<std::size_t>(std::max(0, nCount))));
}

CString CString::Mid(int nFirst, int nCount) const {
    const std::size_t first = static_cast<std::size_t>(std::clamp(nFirst, 0, GetLength()));
    const std::size_t count =
        nCount < 0 ? std::string_view::npos : static_cast<std::size_t>(nCount);
    return CString(std::string_view(m_str).substr(first, count));
}

CString CString::Right(int nCount) const {
    const int n = std::clamp(nCount, 0, GetLength());
    return CString(std::string_view(m_str).substr(static_cast<std::size_t>(GetLength() - n)));
}

int CString::Find(const char* pszSub) const {
    const std::size_t pos = m_str.find(pszSub ? pszSub : "");
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void CString::MakeUpper() {
    for (char& ch : m_str) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
}

CString& CString::operator=(const char* psz) {
    m_str = psz ? psz : "";
    return *this;
}

CString& CString::operator+=(const CString& s) {
    m_str += s.m_str;
    return *this;
}

CString& CString::operator+=(char ch) {
    m_str += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
