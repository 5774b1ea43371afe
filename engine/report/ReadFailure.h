// SPDX-License-Identifier: MIT
// What a report could not read, kept beside its lines: the window lists it and says how much
// there was, and the printout puts it after the lines.
#pragma once

#include <cstddef>
#include <span>
#include <string>

/// One directory or entry that a walk or a saved scan could not read (wholly or in part): its
/// path as the report names it, a directory's ending in its separator, and why, in words.
struct ReadFailure {
    std::string path;
    std::string reason;

    /// Whether the path names a directory (it ends in "/" or "\").
    bool IsFolder() const { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }
};

/// How many folders and other entries could not be read, in words: "3 folders could not be
/// read", "1 folder and 2 files could not be read"; empty when there were none.
inline std::string UnreadCountText(std::span<const ReadFailure> unread) {
    std::size_t nFolders = 0;
    for (const ReadFailure& f : unread) {
        nFolders += f.IsFolder() ? 1 : 0;
    }
    const std::size_t nFiles = unread.size() - nFolders;
    auto counted = [](std::size_t n, const char* pszOne, const char* pszMany) {
        return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
    };
    std::string text;
    if (nFolders > 0) {
        text = counted(nFolders, "folder", "folders");
    }
    if (nFiles > 0) {
        text += (text.empty() ? "" : " and ") + counted(nFiles, "file", "files");
    }
    return text.empty() ? text : text + " could not be read";
}
