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
            std::string dir = "/tmp/tarnwick-xdg-" + std::to_string(getuid());
            mkdir(dir.c_str(), 0700);
            chmod(dir.c_str(), 0700);
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        }
    }
};
const QtTestEnvironment g_environment;

}  // namespace
