// SPDX-License-Identifier: MIT
// The program's string table: the lines of resources/strings/TARNWICK.str by id, as the old
// platform's LoadString read a STRINGTABLE resource. Qt-free.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ResourceSymbols.h"
#include "platform/ui/WinDefs.h"

/// One string of a table.
struct StringResource {
    UINT nID = 0;
    std::string strText;
};

/// Parses a string table text:
///     STRINGTABLE
///     BEGIN
///         IDM_PRINT, "Prints the active report"
///     END
/// An id is a number or a name of symbols; "" in a text is one quote. Lines starting with //
/// are comments. False, with a message naming the line, on anything else.
bool ParseStringTable(std::string_view text, std::vector<StringResource>& table, std::string& error,
                      std::span<const ResourceSymbol> symbols = {});

/// String nID of the program's table into lpBuffer (at most nBufferMax - 1 bytes and a NUL);
/// its length, 0 when the table has none (the buffer then holds "").
int LoadString(HINSTANCE hInstance, UINT nID, char* lpBuffer, int nBufferMax);
