// SPDX-License-Identifier: MIT
// Linked into every window test: Qt needs a platform and a private runtime folder before the
// first QApplication exists, also when a test binary is run by hand, outside CTest.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct QtTestEnvironment {
    QtTestEnvironment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            // The fixed folder only when it is a real folder of ours that no one else may
            // enter (another user could have laid it, or a link, in our way); else a fresh one.
            std::string dir = "/tmp/tarnwick-xdg-" + std::to_string(getuid());
            mkdir(dir.c_str(), 0700);
            struct stat st {};
            if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
                (st.st_mode & 077) != 0) {
                char fresh[] = "/tmp/tarnwick-xdg-XXXXXX";
                dir = mkdtemp(fresh) != nullptr ? fresh : "";
            }
            if (!dir.empty()) {
                setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            }
        }
    }
};
const QtTestEnvironment g_environment;

}  // namespace
