// SPDX-License-Identifier: MIT
// A temporary folder for one test, with helpers to build entries in it and a removal that
// copes with any depth and with directories the test made unreadable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Made fresh under $TMPDIR (or /tmp), or under a folder of the test's choosing; removed with
/// everything in it when destroyed. When it cannot be made the test fails, and its paths lead
/// nowhere (below /nonexistent), so that nothing is built or removed outside it.
class CTempTree {
public:
    CTempTree();
    /// The same under the folder base instead of TMPDIR's.
    explicit CTempTree(const std::string& base);
    ~CTempTree();
    CTempTree(const CTempTree&) = delete;
    CTempTree& operator=(const CTempTree&) = delete;

    /// The folder's native path, without a trailing "/".
    const std::string& Path() const { return m_strPath; }
    /// The folder's path ending in "/": the root a scan is given.
    std::string Root() const { return m_strPath + "/"; }
    /// Path() + "/" + rel.
    std::string At(const std::string& rel) const;

    /// A directory (with any missing parents), a file of the given apparent size (sparse), a
    /// file of that many bytes of data (which take room on disk), a symbolic link (to target),
    /// a second name (rel) of the file at existing. A file made again is truncated first. Each
    /// fails the running test when it fails.
    void Dir(const std::string& rel) const;
    void File(const std::string& rel, std::uint64_t size = 0) const;
    void DataFile(const std::string& rel, std::uint64_t size) const;
    void Link(const std::string& target, const std::string& rel) const;
    void HardLink(const std::string& existing, const std::string& rel) const;

private:
    std::string m_strPath;
    bool m_bMade = false;
};

/// Removes the entry at name below dirFd and everything in it, whatever its depth; directories
/// without permissions are opened up first. Links are removed, never followed.
void RemoveBelow(int dirFd, const char* name);

/// The names in a directory, "." and ".." left out, in the order the file system lists them.
std::vector<std::string> ListedNames(const std::string& dir);
