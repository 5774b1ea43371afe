// SPDX-License-Identifier: MIT
// A built program that a test runs as another user. The build may lie where that user cannot
// go (a clone under root's 0700 home), so the test runs a private copy in a folder of its own
// that anyone may enter.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

/// A copy of the program at exe, in a fresh folder of mode 0755 under $TMPDIR (or /tmp), which
/// every user can run; the folder goes with the object. An empty exe makes no copy; Path() is
/// empty then, and when the copy failed.
class CProgramCopy {
public:
    explicit CProgramCopy(const std::string& exe) {
        if (exe.empty()) {
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string dir =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarnwick-program-XXXXXX";
        if (mkdtemp(dir.data()) == nullptr) {
            return;
        }
        m_strDir = dir;
        const std::string copy = dir + "/" + std::filesystem::path(exe).filename().string();
        std::error_code ec;
        if (chmod(dir.c_str(), 0755) == 0 && std::filesystem::copy_file(exe, copy, ec) &&
            chmod(copy.c_str(), 0755) == 0) {
            m_strPath = copy;
        }
    }
    ~CProgramCopy() {
        std::error_code ec;
        if (!m_strDir.empty()) {
            std::filesystem::remove_all(m_strDir, ec);
        }
    }
    CProgramCopy(const CProgramCopy&) = delete;
    CProgramCopy& operator=(const CProgramCopy&) = delete;

    /// The copy's path, or "" when it could not be made.
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strDir;
    std::string m_strPath;
};
