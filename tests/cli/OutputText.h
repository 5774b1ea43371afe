// SPDX-License-Identifier: MIT
// What the command-line tests read back from a report's output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

/// The whole of a temporary file that a report wrote, which is then closed.
inline std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        s.append(buf, n);
    }
    std::fclose(f);
    return s;
}

/// The text's lines without their newlines; a last line without one is marked, so that a test
/// sees it.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start) + "<no newline>");
    }
    return lines;
}
