#include "cli/ReportCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "cli/SavedScanCommand.h"
#include "engine/ReportData.h"
#include "engine/ReportList.h"
#include "engine/ReportOptions.h"
#include "engine/ScanSeams.h"
#include "engine/Scanner.h"
#include "engine/TextRoutines.h"
#include "platform/fs/DirSearch.h"

namespace {

const char kUsage[] =
    "usage: tarnwick-report [--sort=alpha|size|flat] [--mask=TEXT]... [--summary] DIRECTORY\n"
    "       tarnwick-report [OPTION]... --export=FILE DIRECTORY\n"
    "       tarnwick-report [OPTION]... --import=FILE\n"
    "  --sort=alpha   lines in order of path (the default)\n"
    "  --sort=size    lines in order of size, the smallest first\n"
    "  --sort=flat    each directory followed by its sub-directories, as walked\n"
    "  --mask=TEXT    total the bytes of files whose names contain TEXT (up to five masks,\n"
    "                 each of at most 8 characters)\n"
    "  --summary      then print the bytes per mask and the total number of files\n"
    "  --export=FILE  also save the scan to FILE (- for standard output, and then no report)\n"
    "                 in the JSON format of ncdu -o, which ncdu -f and gdu -f read\n"
    "  --import=FILE  the report of a scan saved by --export, ncdu -o or gdu -o (- for\n"
    "                 standard input; gzip-compressed or not) instead of a walk\n"
    "\n"
    "Names are written byte for byte, except that a control byte (below 0x20, or 0x7F: a\n"
    "newline, a tab, an escape) is written as \\xHH with two lower-case hex digits, on standard\n"
    "output and standard error alike: one report line is one output line, and no name can\n"
    "drive the terminal. A backslash is written as it is, since it separates the names of a\n"
    "drive path (C:\\home\\); so \\x41 in the output may also be a name's own four bytes.\n";

// The scan reaches us through plain function pointers, so its listeners live here.
struct CliState {
    std::FILE* err = stderr;
    bool bProgress = false;
    bool bProgressShown = false;
    std::chrono::steady_clock::time_point lastProgress{};
    std::string left;
    int nReadFailures = 0;
};
CliState g_cli;
volatile sig_atomic_t g_bInterrupted = 0;

void OnInterrupt(int) {
    g_bInterrupted = 1;
}

void ClearProgress() {
    if (g_cli.bProgressShown) {
        std::fputs("\r\033[K", g_cli.err);
        std::fflush(g_cli.err);
        g_cli.bProgressShown = false;
    }
}

int TerminalWidth() {
    winsize ws{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

// The progress line, cut to limit bytes: control bytes as in every other line, and never an
// escape cut in two.
std::string Printable(std::string_view text, std::size_t limit) {
    std::string out;
    std::string escaped;
    for (char c : text) {
        const char one[1] = {c};
        std::string_view piece(one, 1);
        if (EscapeControlBytes(piece, &escaped))
            piece = escaped;
        if (out.size() + piece.size() > limit)
            break;
        out += piece;
    }
    return out;
}

void CliSetLeftText(const char* text) {
    if (g_cli.bProgress)
        g_cli.left = text;
}

void CliSetMiddleText(const char* text) {
    if (!g_cli.bProgress)
        return;
    // The scanner writes both texts for every directory; the terminal gets ten updates a second.
    auto now = std::chrono::steady_clock::now();
    if (now - g_cli.lastProgress < std::chrono::milliseconds(100))
        return;
    g_cli.lastProgress = now;
    std::size_t width = static_cast<std::size_t>(TerminalWidth());
    std::string line = Printable(text, width - 1);
    if (line.size() + 2 < width - 1)
        line += "  " + Printable(g_cli.left, width - 1 - line.size() - 2);
    std::fprintf(g_cli.err, "\r%s\033[K", line.c_str());
    std::fflush(g_cli.err);
    g_cli.bProgressShown = true;
}

bool CliPumpMessages() {
    return g_bInterrupted == 0;
}

void CliReadFailed(const char* path, int err) {
    ClearProgress();
    WriteEscapedLine(g_cli.err, std::string("tarnwick-report: cannot read ") + path + ": " +
                                    fs::ReadFailureText(err));
    ++g_cli.nReadFailures;
}

// A saved scan tells that an entry could not be read, not why.
void CliSavedReadFailed(const std::string& path) {
    ClearProgress();
    WriteEscapedLine(
        g_cli.err, "tarnwick-report: cannot read " + path + ": unreadable when the scan was saved");
    ++g_cli.nReadFailures;
}

}  // namespace

const char* ReportUsage() {
    return kUsage;
}

void WriteEscapedLine(std::FILE* f, std::string_view text) {
    thread_local std::string escaped;
    if (EscapeControlBytes(text, &escaped))
        text = escaped;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
}

bool ParseReportArgs(int argc, const char* const* argv, ReportRequest* request,
                     std::string* error) {
    bool bOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!bOptionsEnd && arg == "--") {
            bOptionsEnd = true;
        } else if (!bOptionsEnd && arg.starts_with("--sort=")) {
            std::string_view value = arg.substr(7);
            if (value == "alpha") {
                request->nSortMode = SORT_ALPHA;
            } else if (value == "size") {
                request->nSortMode = SORT_SIZE;
            } else if (value == "flat") {
                request->nSortMode = SORT_FLAT;
            } else {
                *error = "unknown sort order '" + std::string(value) + "'";
                return false;
            }
        } else if (!bOptionsEnd && arg.starts_with("--mask=")) {
            if (request->masks.size() == MASK_COUNT) {
                *error = "at most five masks";
                return false;
            }
            const std::string_view mask = arg.substr(7);
            // A report keeps 8 characters of a mask; a longer one would total something else.
            if (MaskCharCount(mask) > MASK_MAX_CHARS) {
                *error = "mask '" + std::string(mask) + "' is longer than " +
                         std::to_string(MASK_MAX_CHARS) + " characters";
                return false;
            }
            request->masks.emplace_back(mask);
        } else if (!bOptionsEnd && (arg.starts_with("--import=") || arg.starts_with("--export="))) {
            std::string& file = arg[2] == 'i' ? request->importFile : request->exportFile;
            file = arg.substr(9);
            if (file.empty()) {
                *error = "no FILE given to " + std::string(arg);
                return false;
            }
        } else if (!bOptionsEnd && arg == "--summary") {
            request->bSummary = true;
        } else if (!bOptionsEnd && arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option '" + std::string(arg) + "'";
            return false;
        } else if (request->directory.empty() && !arg.empty()) {
            request->directory = arg;
        } else {
            *error = arg.empty() ? "empty DIRECTORY" : "only one DIRECTORY";
            return false;
        }
    }
    if (!request->importFile.empty()) {
        if (!request->directory.empty() || !request->exportFile.empty()) {
            *error = "--import reads a saved scan: no DIRECTORY, no --export";
            return false;
        }
        return true;
    }
    if (request->directory.empty()) {
        *error = "no DIRECTORY given";
        return false;
    }
    return true;
}

int RunReport(const ReportRequest& request, std::FILE* out, std::FILE* err) {
    const bool bImport = !request.importFile.empty();
    int fd = bImport ? -1 : open(request.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!bImport && fd < 0) {
        WriteEscapedLine(
            err, "tarnwick-report: cannot read " + request.directory + ": " + std::strerror(errno));
        return 2;
    }
    if (fd >= 0)
        close(fd);

    ReportOptions.nSortMode = request.nSortMode;
    for (int k = 1; k <= MASK_COUNT; ++k) {
        ReportOptions.szMask[k] =
            k <= static_cast<int>(request.masks.size()) ? StoredMaskText(request.masks[k - 1]) : "";
    }

    g_cli = CliState{};
    g_cli.err = err;
    g_cli.bProgress = isatty(fileno(err)) != 0;
    g_bInterrupted = 0;
    struct sigaction sa {};
    struct sigaction saOld {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &saOld);

    ScanSeams seams;
    seams.pfnSetLeftText = CliSetLeftText;
    seams.pfnSetMiddleText = CliSetMiddleText;
    seams.pfnPumpMessages = CliPumpMessages;
    seams.pfnReadFailed = CliReadFailed;
    InstallScanSeams(seams);

    ReportData report;
    CReportList list(request.nSortMode);
    report.m_pList = &list;
    report.m_nFileCount = 0;

    int nSavedScan = 0;
    CScanExportFile exportFile;
    if (bImport) {
        nSavedScan = ImportSavedScan(request.importFile, report, err, CliSavedReadFailed);
    } else {
        std::string root = request.directory;
        if (root.back() != '/')
            root += '/';
        if (!request.exportFile.empty() && !exportFile.Open(request.exportFile, root, out, err)) {
            InstallScanSeams(ScanSeams{});
            sigaction(SIGINT, &saOld, nullptr);
            return 2;
        }
        ScanDirectory(root, report, exportFile.Listener());
        if (!request.exportFile.empty() && !exportFile.Finish(!g_bInterrupted, err))
            nSavedScan = 2;  // the report stands, but what was asked for is not all there
    }

    InstallScanSeams(ScanSeams{});
    sigaction(SIGINT, &saOld, nullptr);
    ClearProgress();
    if (g_bInterrupted) {
        std::fputs("tarnwick-report: interrupted\n", err);
        return 130;
    }
    if (nSavedScan != 0)
        return nSavedScan;  // a file not read or written whole: no report
    if (request.exportFile == "-")
        return g_cli.nReadFailures > 0 ? 1 : 0;  // standard output holds the saved scan

    const lst::CListStore& store = list.Store();
    for (int i = 0, n = store.GetCount(); i < n; ++i)
        WriteEscapedLine(out, store.GetText(i));
    if (request.bSummary) {
        std::fputc('\n', out);
        for (int k = 1; k <= MASK_COUNT; ++k) {
            WriteEscapedLine(out, "Mask " + std::to_string(k) + ": " + report.m_szMask[k] + ": " +
                                      FormatThousands(report.m_dwMaskBytes[k]) + " bytes");
        }
        WriteEscapedLine(out,
                         std::string("Total Files: ") +
                             FormatThousands(static_cast<std::uint64_t>(report.m_lTotalFiles)));
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "tarnwick-report: cannot write the report: %s\n", std::strerror(errno));
        return 2;
    }
    return g_cli.nReadFailures > 0 ? 1 : 0;
}
