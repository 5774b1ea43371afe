// SPDX-License-Identifier: MIT
// The file and folder choosers: the platform's dialogs for picking a file to open or a folder.
// Qt-free.
#pragma once

#include <string>

#include "platform/ui/WinDefs.h"

/// Runs the chooser of an existing file modally, owned by hWndOwner, with the caption
/// pszTitle. On OK puts the chosen file's path in *pPath and returns TRUE; FALSE on Cancel.
BOOL ChooseOpenFile(HWND hWndOwner, const char* pszTitle, std::string* pPath);

/// The same for a file to write, new or existing (its overwriting asked first).
BOOL ChooseSaveFile(HWND hWndOwner, const char* pszTitle, std::string* pPath);
/// The same for an existing folder.
BOOL ChooseFolder(HWND hWndOwner, const char* pszTitle, std::string* pPath);
