// SPDX-License-Identifier: MIT
// Small text helpers shared by the readers of the resource files (menus, dialog templates).
#pragma once

#include <cctype>
#include <string_view>

namespace rsrc {

/// s without the white space at either end.
inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

/// Takes the next line off text (up to a newline or the end) and gives it trimmed.
inline std::string_view TakeLine(std::string_view& text) {
    const std::size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    return line;
}

}  // namespace rsrc
