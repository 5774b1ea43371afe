// SPDX-License-Identifier: MIT
// What the message bar's right pane says of the drive selected in the Drives window: where it
// is mounted and how much of it is free.
#pragma once

#include <cstdint>
#include <string>

/// "MOUNT FREE free of TOTAL", the sizes in binary units with one decimal ("12.3G"); the mount
/// point alone when its space cannot be read.
std::string DriveSpaceText(const std::string& mountPoint, bool bKnown, std::uint64_t freeBytes,
                           std::uint64_t totalBytes);

/// The text for the drive item of the Drives list ("[-c-]"); empty when the item names no drive
/// of the table.
std::string DriveSpaceTextOfItem(const std::string& item);

/// The entries a walk of the whole file system mounted at nativeRoot will meet: its used
/// inodes (statvfs f_files - f_ffree); 0 when they cannot be read or it tells no inodes.
std::uint64_t UsedEntriesOfDrive(const std::string& nativeRoot);

/// The message bar's count during a walk, with how far it is when the entries to meet are
/// known: "File Count : 12  42%" for nMet of nExpected (rounded down, never above 100%);
/// countText alone when nExpected is 0.
std::string ProgressText(const char* countText, std::uint64_t nMet, std::uint64_t nExpected);
