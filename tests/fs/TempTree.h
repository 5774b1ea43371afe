// SPDX-License-Identifier: MIT
// A temporary folder for one test, with helpers to build entries in it and a removal that
// copes with any depth and with directories the test made unreadable.
#pragma once

#include <cstdint>
#include <string>

/// Made fresh under $TMPDIR (or /tmp); removed with everything in it when destroyed.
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
    /// Path() + "/" + rel.
    std::string At(const std::string& rel) const;

    /// A directory, a file of the given apparent size (sparse), a symbolic link (to target).
    /// Each fails the running test when the call fails.
    void Dir(const std::string& rel) const;
    void File(const std::string& rel, std::uint64_t size = 0) const;
    void Link(const std::string& target, const std::string& rel) const;

private:
    std::string m_strPath;
};

/// Removes the entry at name below dirFd and everything in it, whatever its depth; directories
/// without permissions are opened up first.
void RemoveBelow(int dirFd, const char* name);
