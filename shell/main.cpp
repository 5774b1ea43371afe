// SPDX-License-Identifier: MIT
// The program's entry: --help and --version are answered before the window system is touched,
// so they need no display; then the platform runs the application object, which the shell's
// library holds (linked whole into the program, so the static object is kept).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ui/WinApp.h"
#include "shell/MapTo.h"
#include "shell/PathReport.h"
#include "shell/PrintTo.h"

#ifndef TARNWICK_VERSION
#error "TARNWICK_VERSION comes from the project's version in CMake"
#endif

namespace {

constexpr char kUsage[] =
    "usage: tarnwick [-iconic | -maximized] [--sort=alpha|size|flat] [--mask=TEXT]...\n"
    "                [--exclude=PATTERN]... [DIRECTORY | FILE]...\n"
    "       tarnwick [--sort=alpha|size|flat] [--mask=TEXT]... --print-to=FILE.pdf\n"
    "                DIRECTORY | FILE\n"
    "       tarnwick --compare=OLD [--print-to=FILE.pdf] DIRECTORY | FILE\n"
    "       tarnwick --map-to=FILE.png [--map-size=WIDTHxHEIGHT] DIRECTORY | FILE\n"
    "       tarnwick --help | --version\n"
    "Shows where the space on a disk goes: double-click a drive in the Drives window for a\n"
    "report of it (C: is the root file system, H: the home folder, the others are the mounted\n"
    "file systems).\n"
    "  -iconic        start with the main window minimised\n"
    "  -maximized     start with the main window maximised\n"
    "  --sort=...     the order of the reports made from now on, as Preferences sets it\n"
    "  --mask=TEXT    a file mask of those reports (up to five, of at most 8 characters)\n"
    "  --exclude=PATTERN  leave out of every walk the entries whose names match the shell\n"
    "                 pattern (a pattern with a / matches the path), as du --exclude does\n"
    "  DIRECTORY      open a report of the directory, beside the Drives window\n"
    "  FILE           open the report of a saved scan (tarnwick-report --export, ncdu -o,\n"
    "                 gdu -o; compressed with gzip or zstd, or not)\n"
    "  --print-to=FILE.pdf  print the report of DIRECTORY or FILE to a PDF file (- for\n"
    "                 standard output) as the Print command prints it, with no window and\n"
    "                 no display needed\n"
    "  --compare=OLD  open the Changes window: what changed in each folder since the saved\n"
    "                 scan OLD, in DIRECTORY walked now or in the saved scan FILE; with\n"
    "                 --print-to, print it instead\n"
    "  --map-to=FILE.png  write the map of DIRECTORY or FILE (each folder a tile whose area\n"
    "                 is its bytes, its largest files tiles of their own) as a PNG picture\n"
    "                 (- for standard output), with no window and no display needed\n"
    "  --map-size=WIDTHxHEIGHT  the map's size in pixels (1280x800 when not given)\n"
    "  --help         print this text and exit\n"
    "  --version      print the program's name and version and exit\n";

// True when DIR is a real directory (not a link) of ours that no one else may enter.
bool IsPrivateFolder(const std::string& dir) {
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

constexpr std::string_view kRuntimePrefix = "tarnwick-runtime-";

// A folder that mkdtemp made for an earlier run, where the fixed name was not ours either, and
// that is still ours and private; empty when there is none. Runs that end without a word (a
// kill, a display that is not there) leave nothing to clear up, and runs do not leave a folder
// each behind.
std::string EarlierPrivateFolder(const std::string& base) {
    std::string found;
    DIR* pDir = opendir(base.c_str());
    if (pDir == nullptr) {
        return found;
    }
    while (const dirent* e = readdir(pDir)) {
        const std::string_view name = e->d_name;
        if (name.size() == kRuntimePrefix.size() + 6 && name.starts_with(kRuntimePrefix) &&
            IsPrivateFolder(base + "/" + std::string(name))) {
            found = base + "/" + std::string(name);
            break;
        }
    }
    closedir(pDir);
    return found;
}

// Qt keeps its runtime files in XDG_RUNTIME_DIR and complains on every start where the session
// did not set it (a root shell, su, a container). Give it a private folder of our own instead:
// the fixed one when it is ours and private, else one made for an earlier run, else a fresh
// one, so that no other user can lay a folder or a link in our way.
void EnsureRuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set != nullptr && *set != '\0') {
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    std::string dir = base + "/" + std::string(kRuntimePrefix) + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && !IsPrivateFolder(dir)) {
        dir = EarlierPrivateFolder(base);
        if (dir.empty()) {
            std::string tmpl = base + "/" + std::string(kRuntimePrefix) + "XXXXXX";
            if (mkdtemp(tmpl.data()) == nullptr) {
                return;  // Qt falls back to its own folder and says so
            }
            dir = tmpl;
        }
    }
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tarnwick %s\n", TARNWICK_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    ProgramRequest request;
    std::string error;
    if (!ParseProgramArgs(argc, argv, &request, &error)) {
        std::fprintf(stderr, "tarnwick: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (!request.mapTo.empty()) {
        return RunMapTo(request);  // no window system at all
    }
    EnsureRuntimeFolder();
    if (!request.printTo.empty()) {
        return RunPrintTo(request, argv[0]);
    }
    SetStartupRequest(request);
    return AfxWinMain(argc, argv);
}
