// SPDX-License-Identifier: MIT
// The drive table: letters for the machine's mounted file systems, as the Drives window lists
// them and as a drive path ("C:\home\ann\") names a native directory. POSIX only.
//
// C: is "/"; D: onward are the other mounted file systems that hold files, in mount-point
// order, each device once; the user's home folder is H:, or the next free letter after it when
// a file system took H:. What holds files: file systems on a block device (the source is a
// /dev/ path, or the type is one of the disk file systems) and network file systems. Pseudo
// file systems get no letter (proc, sysfs, cgroup, devtmpfs, devpts, tmpfs, ramfs, overlay,
// squashfs, autofs and the like): they hold no user files, or, as overlay and squashfs, they
// are container layers and package images that would bury the real drives.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fs {

/// One drive: its letter (upper case) and its native root, which ends in "/".
struct Drive {
    char cLetter = 0;
    std::string strRoot;
};

/// The letters of one machine. Built once from the mount table and the home folder.
class CDriveTable {
public:
    /// An empty table: no drive at all.
    CDriveTable() = default;
    /// The table for a mount table in the /proc/self/mountinfo format and a home folder (may be
    /// empty: no H:). Lines that cannot be read are passed over.
    CDriveTable(const std::string& mountinfo, const std::string& home);
    /// The table of this machine: /proc/self/mountinfo and $HOME.
    static CDriveTable FromMachine();
    /// A table of the given letters and folders (tests and the benchmark give the program
    /// drives of their own). Letters are made upper case, roots end in "/"; a letter outside
    /// A-Z or given twice, or an empty root, is left out.
    static CDriveTable FromDrives(std::vector<Drive> drives);

    /// The drives in ascending letter order.
    const std::vector<Drive>& Drives() const { return m_aDrives; }
    /// The drive item texts, "[-c-]" with the lower-case letter at index 2, in ascending letter
    /// order: what the drive listing puts into a list.
    std::vector<std::string> ItemTexts() const;
    /// The native root of a drive letter (either case), ending in "/"; none for an unknown one.
    std::optional<std::string> RootOf(char cLetter) const;
    /// The native path of a drive path: "C:\home\ann\" -> "/home/ann/", "H:\" -> "$HOME/".
    /// Every "\" after the drive becomes "/". None when the letter has no drive or the text
    /// is not a drive path.
    std::optional<std::string> NativePath(const std::string& drivePath) const;

private:
    std::vector<Drive> m_aDrives;
};

/// The program-wide table: the machine's, made at first use, unless one was installed.
const CDriveTable& TheDriveTable();
/// Replaces the program-wide table (tests give the program drives of their own). Not to be
/// called while another thread reads the table.
void InstallDriveTable(CDriveTable table);
/// NativePath through the program-wide table; false (and *pNative untouched) when unknown.
bool NativePathOfDrivePath(const std::string& drivePath, std::string* pNative);

}  // namespace fs
