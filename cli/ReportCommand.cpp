#include "cli/ReportCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "engine/ReportData.h"
#include "engine/ReportList.h"
#include "engine/ReportOptions.h"
#include "engine/ScanSeams.h"
#include "engine/Scanner.h"
#include "engine/TextRoutines.h"

namespace {

const char kUsage[] =
    "usage: tarnwick-report [--sort=alpha|size|flat] [--mask=TEXT]... [--summary] DIRECTORY\n"
    "  --sort=alpha   lines in order of path (the default)\n"
    "  --sort=size    lines in order of size, the smallest first\n"
    "  --sort=flat    each directory followed by its sub-directories, as walked\n"
    "  --mask=TEXT    total the bytes of files whose names contain TEXT (up to five)\n"
    "  --summary      then print the bytes per mask and the total number of files\n";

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

// A path can hold any byte; the progress line must stay one line on the terminal.
std::string Printable(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(text.size() < limit ? text.size() : limit);
    for (unsigned char c : text) {
        if (out.size() >= limit)
            break;
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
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
    std::fprintf(g_cli.err, "tarnwick-report: cannot read %s: %s\n", path, std::strerror(err));
    ++g_cli.nReadFailures;
}

}  // namespace

const char* ReportUsage() {
    return kUsage;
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
            request->masks.emplace_back(arg.substr(7));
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
    if (request->directory.empty()) {
        *error = "no DIRECTORY given";
        return false;
    }
    return true;
}

int RunReport(const ReportRequest& request, std::FILE* out, std::FILE* err) {
    int fd = open(request.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(err, "tarnwick-report: cannot read %s: %s\n", request.directory.c_str(),
                     std::strerror(errno));
        return 2;
    }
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

    std::string root = request.directory;
    if (root.back() != '/')
        root += '/';
    ScanDirectory(root, report);

    InstallScanSeams(ScanSeams{});
    sigaction(SIGINT, &saOld, nullptr);
    ClearProgress();
    if (g_bInterrupted) {
        std::fputs("tarnwick-report: interrupted\n", err);
        return 130;
    }

    const lst::CListStore& store = list.Store();
    for (int i = 0, n = store.GetCount(); i < n; ++i) {
        std::string_view line = store.GetText(i);
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
    }
    if (request.bSummary) {
        std::fputc('\n', out);
        for (int k = 1; k <= MASK_COUNT; ++k) {
            std::fprintf(out, "Mask %d: %s: %s bytes\n", k, report.m_szMask[k].c_str(),
                         FormatThousands(report.m_dwMaskBytes[k]));
        }
        std::fprintf(out, "Total Files: %s\n",
                     FormatThousands(static_cast<std::uint64_t>(report.m_lTotalFiles)));
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "tarnwick-report: cannot write the report: %s\n", std::strerror(errno));
        return 2;
    }
    return g_cli.nReadFailures > 0 ? 1 : 0;
}
