// SPDX-License-Identifier: MIT
// Saving a scan as it walks: a listener of the scanner that writes each entry the moment the
// walk meets it, so the memory it takes does not grow with the tree.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/savedscan/SavedScanWriter.h"
#include "engine/walk/ScanListener.h"

/// Writes the walk it listens to through writer: the root, every directory and entry in the
/// walk's order (each name of a hard-linked file, with its inode and link count), a directory
/// that could not be read marked so. The writer's Begin and End are the caller's.
class CSavedScanExport : public CScanListener {
public:
    /// root: the root directory's info, as RootEntry makes it.
    CSavedScanExport(CSavedScanWriter& writer, SavedEntry root);

    /// The info of the directory at path as a saved scan names its root: the absolute path
    /// (a relative one resolved), its sizes, device and inode. False when it cannot be measured.
    static bool RootEntry(const std::string& path, SavedEntry* pOut);

    /// The file of this device and inode is not written: the saved scan's own file, when it
    /// lies inside the tree it lists.
    void LeaveOut(std::uint64_t dev, std::uint64_t ino);

    void EnterDirectory(const fs::FindData* pEntry) override;
    void DirectoryReadFailed(int nErr) override;
    void EntryFound(const fs::FindData& entry) override;
    void MountPointFound(const fs::FindData& entry) override;
    /// Written as ncdu writes what its --exclude leaves out: the name, "excluded":"pattern".
    void ExcludedFound(const fs::FindData& entry) override;
    void LeaveDirectory() override;

private:
    // A directory's info waits until its read failure, if any, is known.
    void WritePending();

    CSavedScanWriter& m_writer;
    SavedEntry m_root;
    SavedEntry m_pending;
    bool m_bPending = false;
    SavedEntry m_entry;  // reused for every entry: its name keeps its buffer
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_aLeftOut;  // device, inode
};
