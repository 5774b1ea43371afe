// SPDX-License-Identifier: MIT
// Private: the one way the windows show the program's bytes (names, paths, lines) on screen
// and on paper.
#pragma once

#include <QtCore/QString>

#include <cstddef>

/// The bytes decoded as UTF-8 (invalid bytes as U+FFFD), a byte below 0x20 or 0x7F written as
/// "\xHH" with two lower-case hex digits, as the command line writes it: a name that holds a
/// newline or a tab reads the same in a list line, a caption and the message bar, and no byte
/// is dropped or turned into a blank.
QString ShownText(const char* pch, std::size_t n);
/// The same for a NUL-terminated text; nullptr is "".
QString ShownText(const char* psz);
