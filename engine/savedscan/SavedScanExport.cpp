// SPDX-License-Identifier: MIT
#include "engine/savedscan/SavedScanExport.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

CSavedScanExport::CSavedScanExport(CSavedScanWriter& writer, SavedEntry root)
    : m_writer(writer), m_root(std::move(root)) {}

bool CSavedScanExport::RootEntry(const std::string& path, SavedEntry* pOut) {
    struct stat sb;
    if (path.empty() || stat(path.c_str(), &sb) != 0) {
        return false;
    }
    // The format names its root by its absolute path, so the file says where it was made, and
    // as ncdu writes it: resolved, with no doubled separator, "." or ".." left from the command
    // line ("DIR//tiny" is /abs/DIR/tiny).
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (!real) {
        return false;
    }
    std::string name = real.get();
    *pOut = SavedEntry{};
    pOut->name = std::move(name);
    pOut->asize = static_cast<std::uint64_t>(sb.st_size);
    pOut->dsize = static_cast<std::uint64_t>(sb.st_blocks) * 512;
    pOut->dev = static_cast<std::uint64_t>(sb.st_dev);
    pOut->ino = static_cast<std::uint64_t>(sb.st_ino);
    return true;
}

void CSavedScanExport::WritePending() {
    if (m_bPending) {
        m_writer.Directory(m_pending);
        m_bPending = false;
    }
}

void CSavedScanExport::EnterDirectory(const fs::FindData* pEntry) {
    WritePending();
    if (pEntry == nullptr) {
        m_pending = m_root;
    } else {
        m_pending.name = pEntry->name;
        m_pending.asize = pEntry->dirSize;
        m_pending.dsize = pEntry->diskSize;
        m_pending.dev = pEntry->dev;
        m_pending.ino = pEntry->ino;
        m_pending.nlink = 0;
        m_pending.bReadError = false;
    }
    m_bPending = true;
}

void CSavedScanExport::DirectoryReadFailed(int) {
    m_pending.bReadError = true;
}

void CSavedScanExport::LeaveOut(std::uint64_t dev, std::uint64_t ino) {
    m_aLeftOut.emplace_back(dev, ino);
}

void CSavedScanExport::EntryFound(const fs::FindData& entry) {
    WritePending();
    for (const auto& [dev, ino] : m_aLeftOut) {
        if (entry.ino == ino && entry.dev == dev) {
            return;
        }
    }
    m_entry.name = entry.name;
    m_entry.asize = entry.size;
    m_entry.dsize = entry.diskSize;
    m_entry.dev = entry.dev;
    m_entry.ino = entry.ino;
    m_entry.nlink = entry.nlink;
    m_entry.bReadError = entry.nErr != 0;
    // A link, a device, a pipe or a socket: the walk counts it as a file of its own size.
    m_entry.bNotReg = (entry.attrib & fs::A_ARCH) == 0;
    m_writer.File(m_entry);
}

void CSavedScanExport::MountPointFound(const fs::FindData& entry) {
    WritePending();
    SavedEntry mount;
    mount.name = entry.name;
    mount.dev = entry.dev;
    mount.excluded = "otherfs";
    m_writer.ExcludedDirectory(mount);
}

void CSavedScanExport::ExcludedFound(const fs::FindData& entry) {
    WritePending();
    SavedEntry excluded;
    excluded.name = entry.name;
    excluded.dev = entry.dev;
    excluded.excluded = "pattern";
    m_writer.File(excluded);
}

void CSavedScanExport::LeaveDirectory() {
    WritePending();
    m_writer.EndDirectory();
}
