// SPDX-License-Identifier: MIT
#include "shell/DriveSpace.h"

#include <sys/statvfs.h>

#include <cstdio>

#include "platform/fs/DriveTable.h"
#include "shell/ReportJob.h"

namespace {

// Divides by 1024 until the value is below it: 1536 gives "1.5K". The limit of 6 keeps n on the
// last letter of kUnits, and the largest 64-bit value comes out as "16.0E". Below 1024 the bytes
// are written whole, as in "1023B".
std::string Short(std::uint64_t bytes) {
    static const char kUnits[] = "BKMGTPE";
    double v = static_cast<double>(bytes);
    int n = 0;
    while (v >= 1024.0 && n < 6) {
        v /= 1024.0;
        ++n;
    }
    char buf[32];
    if (n == 0) {
        std::snprintf(buf, sizeof buf, "%lluB", static_cast<unsigned long long>(bytes));
    } else {
        std::snprintf(buf, sizeof buf, "%.1f%c", v, kUnits[n]);
    }
    return buf;
}

}  // namespace

std::string DriveSpaceText(const std::string& mountPoint, bool bKnown, std::uint64_t freeBytes,
                           std::uint64_t totalBytes) {
    if (!bKnown) {
        return mountPoint;
    }
    return mountPoint + " " + Short(freeBytes) + " free of " + Short(totalBytes);
}

std::string DriveSpaceTextOfItem(const std::string& item) {
    const std::string root = RootPathOfDriveItem(item);
    std::string native;
    if (root.empty() || !fs::NativePathOfDrivePath(root, &native)) {
        return {};
    }
    // "/mnt/data/" becomes "/mnt/data", while a lone "/" keeps its only character.
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
    }
    struct statvfs sv;
    if (statvfs(native.c_str(), &sv) != 0) {
        return DriveSpaceText(native, false, 0, 0);
    }
    // Free as an ordinary user may use it: what the file system keeps for root is not counted.
    const std::uint64_t unit = sv.f_frsize != 0 ? sv.f_frsize : sv.f_bsize;
    // Widening before the multiplication keeps the product in 64 bits even where the system's
    // block counts are narrower.
    return DriveSpaceText(native, true, static_cast<std::uint64_t>(sv.f_bavail) * unit,
                          static_cast<std::uint64_t>(sv.f_blocks) * unit);
}

std::uint64_t UsedEntriesOfDrive(const std::string& nativeRoot) {
    struct statvfs st {};
    // The last test guards the unsigned subtraction below, which would wrap to a huge count if
    // more inodes were free than exist. The 0 returned instead makes ProgressText leave out the
    // percentage.
    if (nativeRoot.empty() || statvfs(nativeRoot.c_str(), &st) != 0 || st.f_files < st.f_ffree) {
        return 0;
    }
    return static_cast<std::uint64_t>(st.f_files - st.f_ffree);
}

std::string ProgressText(const char* countText, std::uint64_t nMet, std::uint64_t nExpected) {
    std::string text = countText != nullptr ? countText : "";
    if (nExpected == 0) {
        return text;
    }
    // Hard links and entries made during the walk can take it past the count: it stops there.
    const unsigned __int128 nPercent = static_cast<unsigned __int128>(nMet) * 100 / nExpected;
    // The 128-bit product cannot overflow for any nMet, and the cap is applied before the value is
    // narrowed. For 5 of 12 the division gives 500 / 12 = 41, so "  41%" is added.
    text += "  " + std::to_string(nPercent > 100 ? 100u : static_cast<unsigned>(nPercent)) + "%";
    return text;
}
