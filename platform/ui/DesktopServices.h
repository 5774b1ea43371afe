// SPDX-License-Identifier: MIT
// What the desktop does for the program: the clipboard's text and a folder opened in the file
// manager (the freedesktop way, through the desktop's URL handlers). Qt-free.
#pragma once

#include <string>

/// Puts text (UTF-8 bytes; an invalid byte goes as U+FFFD) on the clipboard; false without
/// an application.
bool CopyTextToClipboard(const std::string& text);

/// Opens the folder at nativePath in the desktop's file manager; false when no handler took it.
bool OpenFolderOnDesktop(const std::string& nativePath);
