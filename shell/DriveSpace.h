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
