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

}  // namespace rsrc
