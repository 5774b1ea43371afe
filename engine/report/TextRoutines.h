// SPDX-License-Identifier: MIT
// The text routines of the report engine and of the windows that read report lines: cutting a
// piece out of a text, finding a piece of text, writing a count with thousands separators.
// Positions passed in count from 0; positions returned count from 1, 0 meaning "not found".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/report/ByteTotal.h"

/// The characters of text from position nStart, at most nCount of them (fewer when the text
/// ends first); empty when nCount <= 0 or nStart is negative or at or past the end. The result
/// is zero-terminated and lives in this routine's own buffer until its next call.
const char* SubString(std::string_view text, int nStart, int nCount);

/// The first n characters of text, all of it when shorter; empty when n <= 0. The result is
/// zero-terminated and lives in this routine's own buffer until its next call.
const char* LeftString(std::string_view text, int n);

/// The position, counted from 1 within the whole text, of the first occurrence of needle that
/// begins at or after nFrom (a negative nFrom counts as 0); 0 when there is none, when nFrom
/// is past the end, or when needle is empty. Bytes compare exactly, letter case included.
int FindFrom(std::string_view text, std::string_view needle, int nFrom);

/// The value in decimal with "," between groups of three digits from the right ("1,234,567";
/// at most 26 characters for a 64-bit value, 51 for the largest total). The result lives in this
/// routine's own buffer until its next call.
const char* FormatThousands(ByteTotal value);

/// Maximum length of a FormatThousands result: 2^128 - 1 has 39 digits and 12 commas.
constexpr int THOUSANDS_MAX_CHARS = 51;

/// The position of text's first control byte (below 0x20, or 0x7F); text.size() when it holds
/// none.
std::size_t FirstControlByte(std::string_view text);

/// text with every control byte (below 0x20, and 0x7F) written as "\xHH" with two lower-case
/// hex digits; every other byte, valid UTF-8 or not, stays as it is. *pOut is replaced. Returns
/// false, leaving *pOut empty, when text holds no control byte, so a caller can write text as it
/// is without a copy.
bool EscapeControlBytes(std::string_view text, std::string* pOut);
