#include "cli/ReportCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>

#include "cli/LineWriter.h"
#include "cli/SavedScanCommand.h"
#include "engine/ReportData.h"
#include "engine/ReportList.h"
#include "engine/ReportOptions.h"
#include "engine/Scanner.h"
#include "engine/TextRoutines.h"
#include "platform/base/InterruptExit.h"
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
    "                 standard input; compressed with gzip or zstd, or not) instead of a walk\n"
    "\n"
    "Names are written byte for byte, except that a control byte (below 0x20, or 0x7F: a\n"
    "newline, a tab, an escape) is written as \\xHH with two lower-case hex digits, on standard\n"
    "output and standard error alike: one report line is one output line, and no name can\n"
    "drive the terminal. A backslash is written as it is, since it separates the names of a\n"
    "drive path (C:\\home\\); so \\x41 in the output may also be a name's own four bytes.\n";

// A Ctrl-C stops every report of the process. The handler only counts; each report compares the
// count with the one it started from. The handler is in place while any report runs.
std::atomic<unsigned> g_nInterrupts{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the signal handler writes it");
std::mutex g_handlerMutex;
int g_nHandlerUsers = 0;
struct sigaction g_saBefore {};

void OnInterrupt(int) {
    g_nInterrupts.fetch_add(1, std::memory_order_relaxed);
}

// Holds the Ctrl-C handler in place for its lifetime.
class CInterruptWatch {
public:
    CInterruptWatch() {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        // The program's own handler ends the process at once; this one is for a report run
        // inside another program (the tests), which it stops and returns from.
        if (g_nHandlerUsers++ == 0 && !ExitsAtOnceOnInterrupt()) {
            struct sigaction sa {};
            sa.sa_handler = OnInterrupt;
            sigemptyset(&sa.sa_mask);
            sigaction(SIGINT, &sa, &g_saBefore);
        }
        m_nAtStart = g_nInterrupts.load(std::memory_order_relaxed);
    }
    ~CInterruptWatch() {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        if (--g_nHandlerUsers == 0 && !ExitsAtOnceOnInterrupt()) {
            sigaction(SIGINT, &g_saBefore, nullptr);
        }
    }
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;

    bool Interrupted() const { return g_nInterrupts.load(std::memory_order_relaxed) != m_nAtStart; }

private:
    unsigned m_nAtStart = 0;
};

// The progress line, cut to limit bytes: control bytes as in every other line, and never an
// escape cut in two.
std::string Printable(std::string_view text, std::size_t limit) {
    std::string out;
    std::string escaped;
    for (char c : text) {
        const char one[1] = {c};
        std::string_view piece(one, 1);
        if (EscapeControlBytes(piece, &escaped)) {
            piece = escaped;
        }
        if (out.size() + piece.size() > limit) {
            break;
        }
        out += piece;
    }
    return out;
}

// One report's host: progress on its error stream when that is a terminal, read failures
// named there, Ctrl-C as the stop.
class CCliHost final : public CScanHost {
public:
    explicit CCliHost(std::FILE* err) : m_err(err), m_bProgress(isatty(fileno(err)) != 0) {}

    void SetLeftText(const char* text) override {
        if (m_bProgress) {
            m_left = text;
        }
    }

    void SetMiddleText(const char* text) override {
        if (!m_bProgress) {
            return;
        }
        // The scanner writes both texts for every directory; the terminal gets ten a second.
        const auto now = std::chrono::steady_clock::now();
        if (m_bProgressShown && now - m_lastProgress < std::chrono::milliseconds(100)) {
            return;
        }
        m_lastProgress = now;
        const std::size_t width = TerminalWidth();
        std::string line = Printable(text, width - 1);
        if (line.size() + 2 < width - 1) {
            line += "  " + Printable(m_left, width - 1 - line.size() - 2);
        }
        std::fprintf(m_err, "\r%s\033[K", line.c_str());
        std::fflush(m_err);
        m_bProgressShown = true;
    }

    bool PumpMessages() override { return !m_interrupt.Interrupted(); }

    void ReadFailed(const char* path, int err) override {
        ClearProgress();
        WriteEscapedLine(m_err, std::string("tarnwick-report: cannot read ") + path + ": " +
                                    fs::ReadFailureText(err));
        ++m_nReadFailures;
    }

    /// A saved scan tells that an entry could not be read, not why.
    void SavedReadFailed(const std::string& path) {
        ClearProgress();
        WriteEscapedLine(
            m_err, "tarnwick-report: cannot read " + path + ": unreadable when the scan was saved");
        ++m_nReadFailures;
    }

    /// Takes the progress line off the terminal, if it shows one.
    void ClearProgress() {
        if (m_bProgressShown) {
            std::fputs("\r\033[K", m_err);
            std::fflush(m_err);
            m_bProgressShown = false;
        }
    }

    bool Interrupted() const { return m_interrupt.Interrupted(); }
    int ReadFailures() const { return m_nReadFailures; }

private:
    std::size_t TerminalWidth() const {
        winsize ws{};
        if (ioctl(fileno(m_err), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
            return ws.ws_col;
        }
        return 80;
    }

    std::FILE* const m_err;
    const bool m_bProgress;
    bool m_bProgressShown = false;
    std::chrono::steady_clock::time_point m_lastProgress{};
    std::string m_left;
    int m_nReadFailures = 0;
    CInterruptWatch m_interrupt;
};

}  // namespace

const char* ReportUsage() {
    return kUsage;
}

void WriteEscapedLine(std::FILE* f, std::string_view text) {
    thread_local std::string escaped;
    if (EscapeControlBytes(text, &escaped)) {
        text = escaped;
    }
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
            if (!SortModeOfCliName(value, &request->nSortMode)) {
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
    if (fd >= 0) {
        close(fd);
    }

    std::string masks[MASK_COUNT + 1];
    for (std::size_t k = 0; k < request.masks.size() && k < MASK_COUNT; ++k) {
        masks[k + 1] = StoredMaskText(request.masks[k]);
    }
    ReportData report(masks);
    CReportList list(request.nSortMode);
    // Nothing looks at the lines before the end: the walk need not wait for sorted adds.
    list.DeferOrder();
    // Printed once, never changed in place: the list need not keep what a change would need.
    list.KeepNoFigures();
    report.m_nFileCount = 0;

    CCliHost host(err);
    int nSavedScan = 0;
    CScanExportFile exportFile;
    std::string root = request.directory;
    if (!bImport && root.back() != '/') {
        root += '/';
    }
    // Where the scan cannot go is told before the walk, and then nothing is walked.
    if (!request.exportFile.empty() && !exportFile.Open(request.exportFile, root, out, err)) {
        return 2;
    }
    // A scan saved to standard output prints no report: its lines need not be kept, and the
    // memory of the walk then does not grow with the tree.
    const bool bExportToStdout = exportFile.IsStandardOutput();
    report.m_pList = bExportToStdout ? nullptr : &list;
    if (bImport) {
        nSavedScan =
            ImportSavedScan(request.importFile, report, host, err,
                            [&host](const std::string& path) { host.SavedReadFailed(path); });
    } else {
        ScanDirectory(root, report, host, exportFile.Listener());
        if (!request.exportFile.empty() && !exportFile.Finish(!host.Interrupted(), err)) {
            nSavedScan = 2;  // the report stands, but what was asked for is not all there
        }
    }

    list.Settle();
    host.ClearProgress();
    if (host.Interrupted()) {
        std::fputs("tarnwick-report: interrupted\n", err);
        return 130;
    }
    if (nSavedScan != 0) {
        return nSavedScan;  // a file not read or written whole: no report
    }
    if (bExportToStdout) {
        return host.ReadFailures() > 0 ? 1 : 0;  // standard output holds the saved scan
    }

    WriteReportLines(out, list);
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
    return host.ReadFailures() > 0 ? 1 : 0;
}
