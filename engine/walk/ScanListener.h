// SPDX-License-Identifier: MIT
// What a walk tells, entry by entry, to whoever listens beside the report: the directories it
// enters and leaves and every entry it meets, in the walk's own order, as it tells the report
// builder the same events. Saving a scan listens: one more consumer of the walk's events.
#pragma once

#include "platform/fs/DirSearch.h"

/// Told by ScanDirectory as it walks; every call comes on the scanner's thread. A scan that
/// stops early says nothing more, so a listener cannot take a stopped walk for a whole one.
class CScanListener {
public:
    virtual ~CScanListener() = default;
    /// A directory is entered: the root (pEntry null) or the sub-directory just delivered.
    virtual void EnterDirectory(const fs::FindData* pEntry) = 0;
    /// The directory entered last could not be read, or only in part; nErr says why.
    virtual void DirectoryReadFailed(int nErr) = 0;
    /// An entry of the current directory that the walk does not enter: a file of any kind,
    /// every name of a hard-linked file, or an entry that could not be measured (nErr set).
    virtual void EntryFound(const fs::FindData& entry) = 0;
    /// A sub-directory on another file system, which the walk leaves out.
    virtual void MountPointFound(const fs::FindData& entry) = 0;
    /// An entry of the current directory whose name an exclusion pattern matches: neither
    /// walked nor counted.
    virtual void ExcludedFound(const fs::FindData& entry) = 0;
    /// The directory entered last is done: its lines have been emitted.
    virtual void LeaveDirectory() = 0;
};
