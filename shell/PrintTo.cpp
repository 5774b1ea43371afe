/*
 * Turns the command line into a ProgramRequest and, when a printout is asked for, carries that
 * request out with no window. The parser also settles what the printing relies on: with a PDF
 * named there is exactly one path, and it is not empty. The printing first tests that path and the
 * output file, then starts the platform, fills one list from a scan or a saved scan, and draws
 * that list on a PDF context. Failures that stop it give status 2.
 */
#include "shell/PrintTo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/ReportData.h"
#include "engine/ReportList.h"
#include "engine/ReportOptions.h"
#include "engine/SavedScanReport.h"
#include "engine/ScanHost.h"
#include "engine/Scanner.h"
#include "engine/print/PrintReport.h"
#include "platform/fs/DirSearch.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/WinApp.h"

namespace {

// Read failures go to standard error, as tarnwick-report tells them; a printout is still made.
class CStderrHost : public CScanHost {
public:
    void ReadFailed(const char* path, int err) override {
        std::fprintf(stderr, "tarnwick: cannot read %s: %s\n", path, fs::ReadFailureText(err));
    }
};

}  // namespace

// One pass from left to right, stopping at the first bad argument, so after false *pRequest may
// hold what came before it. A repeated --sort= or --print-to= replaces the earlier value, while
// masks and paths add up.
bool ParseProgramArgs(int argc, const char* const* argv, ProgramRequest* pRequest,
                      std::string* pError) {
    bool bOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Only the first "--" is swallowed. In "-- --sort=x" the second word becomes a path, and
        // so would a second "--".
        if (!bOptionsEnd && arg == "--") {
            bOptionsEnd = true;
        } else if (!bOptionsEnd && (arg == "-iconic" || arg == "-maximized")) {
            continue;  // the platform's
        } else if (!bOptionsEnd && arg.starts_with("--sort=")) {
            const std::string_view value = arg.substr(7);
            if (!SortModeOfCliName(value, &pRequest->nSortMode)) {
                *pError = "unknown sort order '" + std::string(value) + "'";
                return false;
            }
        } else if (!bOptionsEnd && arg.starts_with("--mask=")) {
            const std::string_view mask = arg.substr(7);
            if (pRequest->masks.size() == MASK_COUNT) {
                *pError = "at most five masks";
                return false;
            }
            if (MaskCharCount(mask) > MASK_MAX_CHARS) {
                *pError = "mask '" + std::string(mask) + "' is longer than " +
                          std::to_string(MASK_MAX_CHARS) + " characters";
                return false;
            }
            pRequest->masks.emplace_back(mask);
        } else if (!bOptionsEnd && arg.starts_with("--print-to=")) {
            pRequest->printTo = arg.substr(11);
            // An empty printTo means that no printout was asked for, so "--print-to=" must not get
            // through as that.
            if (pRequest->printTo.empty()) {
                *pError = "no FILE.pdf given to --print-to";
                return false;
            }
        } else if (!bOptionsEnd && arg.size() > 1 && arg[0] == '-') {
            *pError = "unknown option '" + std::string(arg) + "'";
            return false;
        } else if (arg.empty()) {
            *pError = "an empty DIRECTORY or FILE";
            // Refused even after "--"; RunPrintTo reads the last character of a directory's path,
            // which an empty one lacks.
            return false;
        } else {
            // A lone "-" lands here too, since an option needs more than one character.
            pRequest->paths.emplace_back(arg);
        }
    }
    if (!pRequest->printTo.empty() && pRequest->paths.size() != 1) {
        *pError = "--print-to prints one report: give one DIRECTORY or FILE";
        return false;
    }
    return true;
}

int RunPrintTo(const ProgramRequest& request, const char* argv0) {
    const std::string& path = request.paths.front();
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0) {
        std::fprintf(stderr, "tarnwick: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return 2;
    }
    // Where the printout cannot go is told now, in the system's words, not after a whole scan.
    {
        // Asked before the open, which creates a missing file and would make the answer always
        // yes.
        const bool bExisted = access(request.printTo.c_str(), F_OK) == 0;
        // Without O_TRUNC an earlier file keeps its contents, so it survives if the saved scan
        // then turns out unreadable.
        const int fd = open(request.printTo.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            std::fprintf(stderr, "tarnwick: cannot write %s: %s\n", request.printTo.c_str(),
                         std::strerror(errno));
            return 2;
        }
        close(fd);
        if (!bExisted) {
            unlink(request.printTo.c_str());  // made only to learn that it can be
        }
    }
    // The printer context is Qt's: it wants an application, which offscreen gives with no
    // display, and shows nothing.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform gets the program's name alone, with the closing null that an argv array has.
    char* args[] = {const_cast<char*>(argv0), nullptr};
    if (!AfxWinInit(1, args)) {
        return 2;
    }

    // Slot 0 stays empty and the masks start at 1: two --mask= options fill masks[1] and masks[2].
    std::string masks[MASK_COUNT + 1];
    for (std::size_t k = 0; k < request.masks.size(); ++k) {
        masks[k + 1] = StoredMaskText(request.masks[k]);
    }
    ReportData report(masks);
    CReportList list(request.nSortMode);
    report.m_pList = &list;
    CStderrHost host;
    int nStatus = 0;
    if (S_ISDIR(sb.st_mode)) {
        // The scan is given a root ending in a slash: "/home" becomes "/home/", and "/" stays as
        // it is.
        std::string root = path;
        if (root.back() != '/') {
            root += '/';
        }
        ScanDirectory(root, report, host);
    } else {
        std::string error;
        const SavedScanResult result =
            ImportSavedScanFile(path, report, host, &error, [](const std::string& p) {
                std::fprintf(stderr,
                             "tarnwick: cannot read %s: unreadable when the scan was saved\n",
                             p.c_str());
            });
        if (result != SavedScanResult::Ok) {
            std::fprintf(stderr, "tarnwick: %s is not a saved scan that can be read: %s\n",
                         path.c_str(), error.c_str());
            // No return here: once the platform has started, the way out leads through AfxWinTerm.
            nStatus = 2;
        }
    }
    if (nStatus == 0) {
        // A file left from before must not pass for this printout.
        unlink(request.printTo.c_str());
        HDC hDC = CreateDC("PDF", nullptr, request.printTo.c_str(), nullptr);
        if (hDC == nullptr) {
            std::fprintf(stderr, "tarnwick: cannot print to %s\n", request.printTo.c_str());
            nStatus = 2;
        } else {
            PrintReportOn(list, hDC);
            // The context goes before the file is looked at, so that the check sees what the
            // finished printout left on disk.
            DeleteDC(hDC);
            // Qt tells no failure to write the file: what is not there was not printed.
            struct stat pdf;
            if (stat(request.printTo.c_str(), &pdf) != 0 || pdf.st_size == 0) {
                std::fprintf(stderr, "tarnwick: cannot write %s\n", request.printTo.c_str());
                nStatus = 2;
            }
        }
    }
    AfxWinTerm();
    return nStatus;
}
