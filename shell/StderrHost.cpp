// SPDX-License-Identifier: MIT
#include "shell/StderrHost.h"

#include <cstdio>

#include "engine/TextRoutines.h"
#include "platform/fs/DirSearch.h"

void TellOnStandardError(std::string_view text) {
    std::string escaped;
    if (EscapeControlBytes(text, &escaped)) {
        text = escaped;
    }
    std::string line = "tarnwick: ";
    line += text;
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void CStderrHost::ReadFailed(const char* path, int err) {
    Unread(path, fs::ReadFailureText(err));
}

void CStderrHost::Unread(const std::string& path, const char* pszReason) {
    TellOnStandardError("cannot read " + path + ": " + pszReason);
    m_unread.push_back(ReadFailure{path, pszReason});
}
