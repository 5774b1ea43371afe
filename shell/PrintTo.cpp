// SPDX-License-Identifier: MIT
#include "shell/PrintTo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "draw/PrintReport.h"
#include "engine/report/ReadFailure.h"
#include "engine/report/ReportData.h"
#include "engine/report/ReportList.h"
#include "engine/report/ReportOptions.h"
#include "engine/report/ScanHost.h"
#include "engine/report/TextRoutines.h"
#include "engine/savedscan/SavedScanReport.h"
#include "engine/walk/Scanner.h"
#include "platform/base/InterruptExit.h"
#include "platform/base/SafeOutput.h"
#include "platform/fs/DirSearch.h"
#include "platform/ui/PrinterDC.h"
#include "platform/ui/WinApp.h"
#include "shell/Comparison.h"
#include "shell/ProgramRefs.h"
#include "shell/StderrHost.h"

namespace {

// Qt tells no failure to write its file: a PDF cut short by a full disk still "succeeds". A
// whole one ends with its cross-reference offset, which points at its cross-reference table.
bool IsWholePdf(int fd) {
    struct stat sb;
    if (fstat(fd, &sb) != 0 || sb.st_size < 32) {
        return false;
    }
    char tail[256];
    // At most the last 256 bytes are read: a file of 1000 bytes is read from 744, one of 200 bytes
    // from 0.
    const off_t start = sb.st_size > static_cast<off_t>(sizeof tail)
                            ? sb.st_size - static_cast<off_t>(sizeof tail)
                            : 0;
    // Reading goes through the descriptor, since the file may have no name yet, and pread leaves
    // the descriptor's position where it was.
    const ssize_t n = pread(fd, tail, sizeof tail, start);
    if (n <= 0) {
        return false;
    }
    const std::string_view end(tail, static_cast<std::size_t>(n));
    // The last occurrence counts, because a PDF that was updated in place can hold several.
    const std::size_t key = end.rfind("startxref");
    if (key == std::string_view::npos || end.find("%%EOF", key) == std::string_view::npos) {
        return false;
    }
    // Skips the nine letters of the key; strtoll then passes over the line break and stops after
    // the digits. With no digits it gives 0, which the next test refuses. The copy into a string
    // supplies the terminator that a view lacks.
    const off_t xref = std::strtoll(std::string(end.substr(key + 9)).c_str(), nullptr, 10);
    char at[4];
    // The offset is checked against the file's size before it is read from, and fewer than four
    // bytes read there counts as a failure.
    return xref > 0 && xref < sb.st_size && pread(fd, at, sizeof at, xref) == sizeof at &&
           std::string_view(at, sizeof at) == "xref";
}

// Why a printout came out short: Qt keeps the error to itself, so one more write to the
// discarded file asks the file system again (a full disk answers ENOSPC).
std::string WhyNotWhole(int fd) {
    struct stat sb;
    const char zeros[4096] = {};
    // This adds up to 4096 zero bytes after the file's end, so it may be called only for a file
    // that will not be committed. RunPrintTo calls it on that path alone.
    if (fstat(fd, &sb) == 0 && pwrite(fd, zeros, sizeof zeros, sb.st_size) < 0) {
        return std::strerror(errno);
    }
    return "the printout was not written whole";
}

// --map-to=FILE or --map-size=WIDTHxHEIGHT (each side 1 to 16384 pixels).
bool ParseMapOption(std::string_view arg, ProgramRequest* pRequest, std::string* pError) {
    // Whatever does not start with --map-to= is taken for --map-size= below, so the caller must
    // have tested for both prefixes.
    if (arg.starts_with("--map-to=")) {
        pRequest->mapTo = arg.substr(9);
        if (pRequest->mapTo.empty()) {
            *pError = "no FILE.png given to --map-to";
            return false;
        }
        return true;
    }
    const std::string_view value = arg.substr(11);
    // For "800x600" x is 3 and the parts are "800" and "600". Without an x the first part is the
    // whole value and the second is empty, which the loop refuses.
    const std::size_t x = value.find('x');
    int sides[2] = {0, 0};
    const std::string_view parts[2] = {value.substr(0, x),
                                       x == std::string_view::npos ? "" : value.substr(x + 1)};
    for (int k = 0; k < 2; ++k) {
        const auto [pEnd, ec] =
            std::from_chars(parts[k].data(), parts[k].data() + parts[k].size(), sides[k]);
        // The number must fill its whole part: "800x600x2" gives the second part "600x2", where
        // from_chars stops before the second x, so it is refused. A number too big for an int
        // comes back as an error in ec.
        if (parts[k].empty() || ec != std::errc() || pEnd != parts[k].data() + parts[k].size() ||
            sides[k] < 1 || sides[k] > 16384) {
            *pError = "invalid map size '" + std::string(value) +
                      "': WIDTHxHEIGHT, each of 1 to 16384 pixels";
            return false;
        }
    }
    // Stored only after both sides have passed, so a refused size leaves the request's width and
    // height as they were.
    pRequest->nMapWidth = sides[0];
    pRequest->nMapHeight = sides[1];
    return true;
}

}  // namespace

// Takes the arguments in one pass, then checks the options against each other. The first fault
// ends it with false and a message in pError; by then pRequest may already hold the arguments
// before it, so a caller should not use it after a failure.
bool ParseProgramArgs(int argc, const char* const* argv, ProgramRequest* pRequest,
                      std::string* pError) {
    bool bOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!bOptionsEnd && arg == "--") {
            // From here on each argument is a path, even one that starts with a dash or is a
            // second "--".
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
            // Tested before adding, so the list never holds more than MASK_COUNT masks. RunPrintTo
            // relies on this when it copies them into an array of fixed size.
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
        } else if (!bOptionsEnd && arg.starts_with("--exclude=")) {
            // The prefix is 10 characters long, so an argument of just that length has no pattern.
            if (arg.size() == 10) {
                *pError = "no PATTERN given to --exclude";
                return false;
            }
            pRequest->excludes.emplace_back(arg.substr(10));
        } else if (!bOptionsEnd && arg.starts_with("--print-to=")) {
            pRequest->printTo = arg.substr(11);
            if (pRequest->printTo.empty()) {
                *pError = "no FILE.pdf given to --print-to";
                return false;
            }
        } else if (!bOptionsEnd && arg.starts_with("--compare=")) {
            pRequest->compareFile = arg.substr(10);
            if (pRequest->compareFile.empty()) {
                *pError = "no saved scan OLD given to --compare";
                return false;
            }
        } else if (!bOptionsEnd &&
                   (arg.starts_with("--map-to=") || arg.starts_with("--map-size="))) {
            if (!ParseMapOption(arg, pRequest, pError)) {
                return false;
            }
        } else if (!bOptionsEnd && arg.size() > 1 && arg[0] == '-') {
            *pError = "unknown option '" + std::string(arg) + "'";
            return false;
        } else if (arg.empty()) {
            *pError = "an empty DIRECTORY or FILE";
            return false;
        } else {
            // A lone "-" also ends up here, as the test for unknown options wants more than one
            // character.
            pRequest->paths.emplace_back(arg);
        }
    }
    // These checks wait until the loop is over because options and paths may come in any order.
    if (!pRequest->mapTo.empty() && (!pRequest->printTo.empty() || pRequest->paths.size() != 1)) {
        *pError = "--map-to draws one report: give one DIRECTORY or FILE, and no --print-to";
        return false;
    }
    // Together with --print-to this is allowed: RunPrintTo then prints the comparison instead of a
    // report.
    if (!pRequest->compareFile.empty() &&
        (!pRequest->mapTo.empty() || pRequest->paths.size() != 1)) {
        *pError =
            "--compare=OLD compares with one NEW: give one DIRECTORY or FILE, and no --map-to";
        return false;
    }
    // RunPrintTo takes the first path without looking whether there is one, so exactly one must be
    // ensured here.
    if (!pRequest->printTo.empty() && pRequest->paths.size() != 1) {
        *pError = "--print-to prints one report: give one DIRECTORY or FILE";
        return false;
    }
    return true;
}

// Prints one report, or one comparison, to a PDF without opening a window, and returns 0 or 2. The
// inputs and the output are tried before the scan, and the finished file is checked before it is
// committed. The request must hold one path, as ParseProgramArgs sees to.
int RunPrintTo(const ProgramRequest& request, const char* argv0) {
    const std::string& path = request.paths.front();
    struct stat sb, older{};
    if (stat(path.c_str(), &sb) != 0) {
        TellOnStandardError("cannot read " + path + ": " + std::strerror(errno));
        return 2;
    }
    const bool bCompare = !request.compareFile.empty();
    ReportOptions.excludes = request.excludes;  // the comparison's walks leave them out too
    if (bCompare && stat(request.compareFile.c_str(), &older) != 0) {
        TellOnStandardError("cannot read " + request.compareFile + ": " + std::strerror(errno));
        return 2;
    }
    // Ctrl-C ends the printout at once, also when a measuring thread waits on a hung mount.
    ExitAtOnceOnInterrupt("tarnwick: interrupted\n");
    // Where the printout cannot go is told now, not after a whole scan. It is made unnamed and
    // put in place only once Qt has written it whole; a pipe or standard output gets it then.
    CSafeOutput output;
    CSafeOutput::Options options;
    // Device and inode identify the input whichever path or link names it.
    options.inputs.push_back(FileIdentity{sb.st_dev, sb.st_ino});
    if (bCompare) {
        options.inputs.push_back(FileIdentity{older.st_dev, older.st_ino});
    }
    options.bWholeFirst = true;
    std::string why;
    if (!output.Open(request.printTo, options, &why)) {
        TellOnStandardError("cannot write " + request.printTo + ": " + why);
        return 2;
    }
    // The printer context is Qt's: it wants an application, which offscreen gives with no
    // display, and shows nothing.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Only the program's name is passed on, so the window system does not see this program's own
    // options.
    char* args[] = {const_cast<char*>(argv0), nullptr};
    if (!AfxWinInit(1, args)) {
        return 2;
    }

    std::string masks[MASK_COUNT + 1];
    for (std::size_t k = 0; k < request.masks.size(); ++k) {
        // The request counts masks from 0 and a report from 1, so the first goes to masks[1] and
        // masks[0] stays empty. Unused slots stay empty too.
        masks[k + 1] = StoredMaskText(request.masks[k]);
    }
    ReportData report(masks);
    report.m_excludes = request.excludes;
    CReportList list(request.nSortMode);
    // The report only points at the list, so the list must live for as long as the report is being
    // filled.
    report.m_pList = &list;
    CStderrHost host;
    // From here a failure sets nStatus instead of returning, so that Discard and AfxWinTerm at the
    // end are reached.
    int nStatus = 0;
    ComparisonSide then, now;
    if (bCompare) {
        std::string error;
        // When the older side cannot be read the newer one is not tried, and error holds the
        // reason for the side that failed.
        if (!ReadComparisonSide(request.compareFile, &then, host, &error) ||
            !ReadComparisonSide(path, &now, host, &error)) {
            TellOnStandardError(error);
            nStatus = 2;
        }
        // A walk's failures were told as they came; a saved scan's are told now.
        for (const ComparisonSide* pSide : {&then, &now}) {
            // An empty savedScan marks a side that was walked; it gets an empty list here, so its
            // failures are not told twice.
            for (const ReadFailure& f :
                 pSide->savedScan.empty() ? std::vector<ReadFailure>() : pSide->unread) {
                TellOnStandardError(pSide->savedScan + ": cannot read " + f.path + ": " + f.reason);
            }
        }
    } else if (!ReadReportOf(path, S_ISDIR(sb.st_mode), report, host)) {
        nStatus = 2;
    }
    if (nStatus == 0) {
        // Qt wants a file name: it gets the unnamed file's, and writes nothing else.
        HDC hDC = CreateDC("PDF", nullptr, output.FdPath().c_str(), nullptr);
        if (hDC == nullptr) {
            TellOnStandardError("cannot print to " + request.printTo);
            nStatus = 2;
        } else {
            if (bCompare) {
                // The older side goes first, as the comparison runs from then to now.
                const Comparison comparison = CompareReports(then.list, now.list, false);
                // As tarnwick-report --compare writes it: bytes, apparent sizes, by change.
                PrintComparisonOn(comparison.Sized(false), false, hDC);
            } else {
                PrintReportOn(list, hDC, host.m_unread);
            }
            // The printer context is released before the check, which looks for the file's very
            // end and would fail on output still to be written.
            DeleteDC(hDC);
            if (!IsWholePdf(output.Fd())) {
                TellOnStandardError("cannot write " + request.printTo + ": " +
                                    WhyNotWhole(output.Fd()));
                // Commit is skipped on this path, so a printout cut short is not put in place
                // under the requested name.
                nStatus = 2;
            } else if (!output.Commit(&why)) {
                TellOnStandardError("cannot write " + request.printTo + ": " + why);
                nStatus = 2;
            }
        }
    }
    // Reached after a commit as well as after a failure; AfxWinTerm comes last because the printer
    // context needs the application.
    output.Discard();
    AfxWinTerm();
    return nStatus;
}
