// SPDX-License-Identifier: MIT
// Removal of a folder that a scan saw, to the walk's own standard: the folder is reached from
// the scan's root through descriptors, one name at a time, never following a link, each step
// checked against the device and inode the scan measured; it is removed (or moved to the
// Trash) through those descriptors, never through a path resolved again. POSIX only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fs {

/// One directory on the way from a scan's root down to a folder: its own name in its parent
/// and the device and inode the scan saw.
struct PathStep {
    std::string name;
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
};

/// A folder reached and checked, with its parent's descriptor and its own; owns both.
class CCheckedFolder {
public:
    CCheckedFolder() = default;
    ~CCheckedFolder();
    CCheckedFolder(const CCheckedFolder&) = delete;
    CCheckedFolder& operator=(const CCheckedFolder&) = delete;

    /// Opens rootPath (whose device and inode the scan saw as rootDev, rootIno), then each step
    /// in turn; the last step is the folder. False, with the reason for the user in *pWhy, when
    /// anything differs from what the scan saw (a step renamed or gone, swapped for a link or
    /// another directory, mounted over) or the folder may not be removed (the root itself, a
    /// mount point); then nothing is held.
    bool Open(const std::string& rootPath, std::uint64_t rootDev, std::uint64_t rootIno,
              const std::vector<PathStep>& steps, std::string* pWhy);
    /// Whether the parent's entry still names the folder that was checked (not renamed or
    /// swapped since Open); *pWhy says what changed otherwise.
    bool StillThere(std::string* pWhy) const;

    int ParentFd() const { return m_nParentFd; }
    int Fd() const { return m_nFd; }
    /// The folder's own name in its parent.
    const std::string& Name() const { return m_strName; }
    /// The folder's native path as it was reached: the root's path and the steps' names.
    const std::string& Path() const { return m_strPath; }
    std::uint64_t Dev() const { return m_dev; }
    std::uint64_t Ino() const { return m_ino; }
    /// Gives up both descriptors.
    void Close();

private:
    int m_nParentFd = -1;
    int m_nFd = -1;
    std::string m_strName;
    std::string m_strPath;
    std::uint64_t m_dev = 0;
    std::uint64_t m_ino = 0;
};

/// What a removal did: whether the folder itself is gone, and what was left in place and why
/// (a path below the folder, then ": " and the reason), in the order met.
struct RemoveResult {
    bool bRemoved = false;
    std::vector<std::string> left;
};

/// Removes the checked folder and everything in it, depth first, through descriptors
/// (unlinkat relative to each opened directory), with at most nMaxOpen directories held open
/// (one deeper is reopened from its ancestor by name, checked by device and inode). A link is
/// removed as a link; a mount point inside is never entered and is left; what cannot be
/// removed is named and the rest goes on; a directory that changed under the removal is left
/// whole. Closes the folder.
RemoveResult RemoveCheckedTree(CCheckedFolder& folder, unsigned nMaxOpen = 64);

/// What a move to the Trash did.
struct TrashResult {
    bool bMoved = false;
    std::string strWhy;        // when not moved: why, for the user
    std::string strTrashDir;   // the Trash used: the folder holding files/ and info/
    std::string strTrashName;  // the folder's name in files/ (its info file adds .trashinfo)
};

/// Moves the checked folder into the Trash of its own file system, as freedesktop.org lays out
/// the Trash that desktops share: the home Trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash)
/// when it is on the folder's device, else $topdir/.Trash/$UID (when $topdir/.Trash is a sticky
/// directory, not a link) or $topdir/.Trash-$UID. The info file is written first, with a name
/// no other holds; then the folder is renamed from its checked parent, replacing nothing.
/// A folder whose device has no Trash is refused, never copied. Closes the folder.
TrashResult MoveCheckedToTrash(CCheckedFolder& folder);

/// A path's bytes as the Trash's info file writes them: every byte but letters, digits, "/"
/// and "-._~" as %XX.
std::string PercentEncoded(const std::string& path);

}  // namespace fs
