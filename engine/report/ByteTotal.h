// SPDX-License-Identifier: MIT
// The type of every byte total that adds up many files: a directory's own and sub-tree bytes,
// the mask totals. Each file's size fits 63 bits, but a few sparse files of that size already
// pass 2^64 together; 128 bits hold the sizes of 2^64 such files, more than any file system can
// name, so no total wraps.
#pragma once

/// An unsigned 128-bit byte count. FormatThousands writes it whole (at most 51 characters).
using ByteTotal = unsigned __int128;
