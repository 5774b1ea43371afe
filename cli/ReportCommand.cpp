// SPDX-License-Identifier: MIT
#include "cli/ReportCommand.h"

#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "cli/CompareCommand.h"
#include "cli/LargestLines.h"
#include "cli/LineWriter.h"
#include "cli/SavedScanCommand.h"
#include "cli/ShapedLines.h"
#include "engine/report/ReportData.h"
#include "engine/report/ReportList.h"
#include "engine/report/ReportOptions.h"
#include "engine/report/SizeUnits.h"
#include "engine/report/TextRoutines.h"
#include "engine/walk/Scanner.h"
#include "platform/base/InterruptExit.h"
#include "platform/fs/DirSearch.h"

namespace {

// Parses the command line and runs one report, from the walk or the loading of a saved scan to the
// exit status. ParseReportArgs fills a ReportRequest; RunReport then feeds a ReportData and its
// list through ScanDirectory or ImportSavedScan, settles the list and prints it. A CCliHost stands
// between the scan and the error stream: it draws the progress line, counts the read failures that
// decide the exit status, and passes Ctrl-C on as the stop. Reports on several threads share the
// interrupt count and the bookkeeping of the signal handler, while parsing is serialised by a
// lock.
const char kUsage[] =
    "usage: tarnwick-report [OPTION]... [DIRECTORY]\n"
    "       tarnwick-report [OPTION]... --export=FILE [DIRECTORY]\n"
    "       tarnwick-report [OPTION]... --import=FILE\n"
    "  --sort=alpha           lines in order of path (the default)\n"
    "  --sort=size            lines in order of size, the smallest first\n"
    "  --sort=flat            each directory followed by its sub-directories, as walked\n"
    "  -r, --reverse          the order turned around: by size the largest first (lines of\n"
    "                         one size keep their order), by path from Z to A; not with\n"
    "                         --sort=flat\n"
    "  -h, --human-readable   figures in units, as du -h writes them (1.5K, 11M, 2.0T)\n"
    "      --on-disk          count the space each file takes on disk (its blocks) instead\n"
    "                         of its apparent size\n"
    "  -d, --max-depth=N      lines only for directories at most N levels below DIRECTORY\n"
    "                         (0: DIRECTORY alone); the figures stay those of the whole tree\n"
    "      --exclude=PATTERN  leave out the entries whose names match the shell pattern\n"
    "                         (with a /: whose paths end in a match, as du matches):\n"
    "                         neither walked nor counted (may be given more than once)\n"
    "  -x, --one-file-system  taken as du takes it; the walk never leaves DIRECTORY's file\n"
    "                         system anyway\n"
    "  --mask=TEXT            total the bytes of files whose names contain TEXT (up to five\n"
    "                         masks, each of at most 8 characters)\n"
    "  --summary              then print the bytes per mask and the total number of files\n"
    "  --largest=N            then print the N largest files, largest first, each figure\n"
    "                         in the figure column and then the file's path\n"
    "  --export=FILE          also save the scan to FILE (- for standard output, and then no\n"
    "                         report) in the JSON format of ncdu -o, which ncdu -f and gdu -f\n"
    "                         read\n"
    "  --import=FILE          the report of a scan saved by --export, ncdu -o or gdu -o (- for\n"
    "                         standard input; compressed with gzip or zstd, or not) instead\n"
    "                         of a walk\n"
    "\n"
    "DIRECTORY is . when none is given. A value follows its option after = or as the next\n"
    "argument; an option may be shortened to any beginning that names it alone.\n"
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
// Guards g_nHandlerUsers and g_saBefore. The signal handler itself must never take it, since the
// interrupted thread may be the one holding it.
std::mutex g_handlerMutex;
// Watches alive now: the step from 0 to 1 installs the handler, the step back to 0 restores the
// old one, so overlapping reports do not undo each other's.
int g_nHandlerUsers = 0;
struct sigaction g_saBefore {};

// Runs in signal context, where locks, allocation and stdio are not allowed, so it touches nothing
// but a lock-free atomic. Relaxed order is enough because no other data is published along with
// the count.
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
            // Zeroed, so sa_flags lacks SA_RESTART: a blocking system call that the signal
            // interrupts may come back with EINTR instead of carrying on.
            struct sigaction sa {};
            sa.sa_handler = OnInterrupt;
            sigemptyset(&sa.sa_mask);
            sigaction(SIGINT, &sa, &g_saBefore);
        }
        // Read after the handler is in place. With the count at 3 here, the watch reports an
        // interrupt once it reaches 4; every other watch running then sees the same step, while a
        // report started afterwards begins from 4 and is not stopped by the old Ctrl-C.
        m_nAtStart = g_nInterrupts.load(std::memory_order_relaxed);
    }
    ~CInterruptWatch() {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        // Mirrors the constructor's test, so that g_saBefore is put back just where it was filled.
        // This relies on ExitsAtOnceOnInterrupt() giving the same answer at both ends of a watch's
        // life.
        if (--g_nHandlerUsers == 0 && !ExitsAtOnceOnInterrupt()) {
            sigaction(SIGINT, &g_saBefore, nullptr);
        }
    }
    // A copy would lower g_nHandlerUsers a second time without having raised it, and so remove the
    // handler under a running report.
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

    // Only remembers the text; it reaches the terminal with the next SetMiddleText that draws.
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
        // The limit applies only while a line is showing: after ClearProgress the next text is
        // drawn at once, so a failure message does not leave the terminal without progress.
        if (m_bProgressShown && now - m_lastProgress < std::chrono::milliseconds(100)) {
            return;
        }
        m_lastProgress = now;
        const std::size_t width = TerminalWidth();
        // One column stays free so that the cursor does not wrap to the next line, where \r could
        // no longer reach the start of this one.
        std::string line = Printable(text, width - 1);
        // The test also keeps the unsigned subtraction below from wrapping. At width 80 the limit
        // is 79: a middle text of 60 bytes leaves 79 - 60 - 2 = 17 for the left text, and one of
        // 77 or more leaves no room for it.
        if (line.size() + 2 < width - 1) {
            line += "  " + Printable(m_left, width - 1 - line.size() - 2);
        }
        // \r goes back to the first column and \033[K erases what a longer previous line left
        // behind. No newline is written, so the next draw overwrites this one.
        std::fprintf(m_err, "\r%s\033[K", line.c_str());
        std::fflush(m_err);
        m_bProgressShown = true;
    }

    // Once false it stays false for this host, as the count it started from is fixed.
    bool PumpMessages() override { return !m_interrupt.Interrupted(); }

    void ReadFailed(const char* path, int err) override {
        // Takes the progress line away first; otherwise the message would be appended to it on the
        // same terminal line.
        ClearProgress();
        WriteEscapedLine(m_err, std::string("tarnwick-report: cannot read ") + path + ": " +
                                    fs::ReadFailureText(err));
        // Counted even though the scan goes on: a count above zero turns the exit status from 0
        // into 1.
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
    // Asked anew for each draw, so a resized window is followed. Never returns 0, which
    // SetMiddleText needs for its width - 1; a terminal that does not tell its width counts as 80
    // columns.
    std::size_t TerminalWidth() const {
        winsize ws{};
        if (ioctl(fileno(m_err), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
            return ws.ws_col;
        }
        return 80;
    }

    // Borrowed from the caller and not closed here.
    std::FILE* const m_err;
    const bool m_bProgress;
    bool m_bProgressShown = false;
    std::chrono::steady_clock::time_point m_lastProgress{};
    // A copy, because the scanner's text is used later than the call that brought it.
    std::string m_left;
    int m_nReadFailures = 0;
    // Lives as long as the host, so a Ctrl-C counts for this report from the host's construction
    // on.
    CInterruptWatch m_interrupt;
};

// getopt_long's complaint about the argument arg (optopt as it set it), in its own words.
std::string UnknownOptionText(std::string_view arg, int nOptopt, const option* options) {
    if (!arg.starts_with("--")) {
        return "invalid option -- '" + std::string(1, static_cast<char>(nOptopt)) + "'";
    }
    const std::string_view name = arg.substr(2, arg.find('=') - 2);
    // For a long option, getopt_long leaves optopt at 0 when the name is unknown or ambiguous, and
    // sets it to the option's value when an argument was given to one that takes none, as in
    // --summary=x.
    if (nOptopt != 0) {
        return "option '--" + std::string(name) + "' doesn't allow an argument";
    }
    // getopt_long does not tell unknown from ambiguous, so the table is searched again by prefix:
    // --ex fits both export and exclude and is ambiguous, while --foo fits nothing and is
    // unrecognized.
    std::string possible;
    int nMatches = 0;
    for (const option* o = options; o->name != nullptr; ++o) {
        if (std::string_view(o->name).starts_with(name)) {
            possible += std::string(" '--") + o->name + "'";
            ++nMatches;
        }
    }
    if (nMatches > 1) {
        return "option '" + std::string(arg) + "' is ambiguous; possibilities:" + possible;
    }
    return "unrecognized option '" + std::string(arg) + "'";
}

}  // namespace

const char* ReportUsage() {
    return kUsage;
}

void WriteEscapedLine(std::FILE* f, std::string_view text) {
    // Keeps its capacity from line to line, and is one per thread because several reports may
    // write at once. After an escape, text views this buffer, so it must be written before the
    // next call on the thread.
    thread_local std::string escaped;
    if (EscapeControlBytes(text, &escaped)) {
        text = escaped;
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
}

// Fills request option by option, then checks the combinations once everything is known. Expects a
// fresh request: masks and excludes are appended, and a directory already set counts as a second
// one. After false, request may be partly filled and must not be run.
bool ParseReportArgs(int argc, const char* const* argv, ReportRequest* request,
                     std::string* error) {
    enum : int {
        // Starts above any char value, so an option with only a long form cannot be mistaken for a
        // short letter; the ':' case relies on this to tell the two kinds apart.
        kSort = 256,
        kMask,
        kSummary,
        kExport,
        kImport,
        kOnDisk,
        kExclude,
        kLargest,
        kHelp,
        kVersion,
        kCompare,
    };
    // An option with a short form carries its letter as the value, so both spellings arrive at the
    // same case: -d 2 and --max-depth=2 alike. The all-null entry ends the table for getopt_long
    // and for UnknownOptionText.
    static const option kOptions[] = {
        {"sort", required_argument, nullptr, kSort},
        {"mask", required_argument, nullptr, kMask},
        {"summary", no_argument, nullptr, kSummary},
        {"export", required_argument, nullptr, kExport},
        {"import", required_argument, nullptr, kImport},
        {"human-readable", no_argument, nullptr, 'h'},
        {"on-disk", no_argument, nullptr, kOnDisk},
        {"reverse", no_argument, nullptr, 'r'},
        {"max-depth", required_argument, nullptr, 'd'},
        {"exclude", required_argument, nullptr, kExclude},
        {"largest", required_argument, nullptr, kLargest},
        {"one-file-system", no_argument, nullptr, 'x'},
        {"compare", required_argument, nullptr, kCompare},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long permutes what it is given and keeps its place in globals: it gets a copy,
    // and starts afresh (optind 0) for every command line.
    std::vector<std::string> args(argv, argv + argc);
    std::vector<char*> pointers;
    for (std::string& arg : args) {
        // Points into the strings of args, which therefore must not grow or change until parsing
        // is over.
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    static std::mutex parseMutex;
    // Held to the end of the function, since optind, optarg and optopt are read long after
    // getopt_long has returned.
    std::lock_guard<std::mutex> lock(parseMutex);
    optind = 0;
    // Silences getopt_long's own messages on stderr; the reason goes into *error instead.
    opterr = 0;
    std::string_view offending;
    for (;;) {
        // The leading colon makes a missing argument come back as ':' rather than '?', which gives
        // it a message of its own below.
        const int c = getopt_long(argc, pointers.data(), ":hrd:x", kOptions, nullptr);
        if (c == -1) {
            break;
        }
        // The argument the option came in: getopt_long has moved past it (and past a separate
        // value), unless it is a bundle of short options still being read.
        offending = optind > 0 && optind <= argc ? pointers[optind - 1] : "";
        const std::string_view value = optarg != nullptr ? optarg : "";
        switch (c) {
            case kSort:
                request->sortName = value;
                // A comparison's own order; CheckCompareArgs refuses it elsewhere.
                if (value != "change" && !SortModeOfCliName(value, &request->nSortMode)) {
                    *error = "unknown sort order '" + std::string(value) + "'";
                    return false;
                }
                break;
            case kMask:
                if (request->masks.size() == MASK_COUNT) {
                    *error = "at most five masks";
                    return false;
                }
                // A report keeps 8 characters of a mask; a longer one would total something
                // else.
                if (MaskCharCount(value) > MASK_MAX_CHARS) {
                    *error = "mask '" + std::string(value) + "' is longer than " +
                             std::to_string(MASK_MAX_CHARS) + " characters";
                    return false;
                }
                request->masks.emplace_back(value);
                break;
            case kSummary:
                request->bSummary = true;
                break;
            case kExport:
            case kImport:
                // An empty name has to be refused here: everywhere else an empty importFile or
                // exportFile means that the option was not given, and it would be ignored without
                // a word.
                if (value.empty()) {
                    *error =
                        std::string("no FILE given to --") + (c == kImport ? "import" : "export");
                    return false;
                }
                (c == kImport ? request->importFile : request->exportFile) = value;
                break;
            case 'h':
                request->bHumanReadable = true;
                break;
            case kOnDisk:
                request->bOnDisk = true;
                break;
            case 'r':
                request->bReverse = true;
                break;
            case 'd': {
                // Signed, so that "-3" parses and is then refused as negative. "3x" is refused
                // because pEnd stops before the end, and a number too large for 64 bits through
                // ec. The request keeps -1, meaning no limit, unless a valid depth is given.
                std::int64_t nDepth = -1;
                const auto [pEnd, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), nDepth);
                if (value.empty() || ec != std::errc() || pEnd != value.data() + value.size() ||
                    nDepth < 0) {
                    *error = "invalid maximum depth '" + std::string(value) + "'";
                    return false;
                }
                request->nMaxDepth = nDepth;
                break;
            }
            case kExclude:
                request->excludes.emplace_back(value);
                break;
            case kLargest: {
                // The target is unsigned, for which from_chars takes no minus sign, so "-1" is an
                // error and not a huge count. 0 is accepted and prints no section.
                const auto [pEnd, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), request->nLargest);
                if (value.empty() || ec != std::errc() || pEnd != value.data() + value.size()) {
                    *error = "invalid number of largest files '" + std::string(value) + "'";
                    return false;
                }
                break;
            }
            case 'x':
                break;  // the walk never leaves the file system of its root
            case kCompare:
                request->compareFile = value;
                break;
            case kHelp:
                request->bHelp = true;
                // Ends parsing at once: later arguments are not looked at, and the checks of
                // combinations do not run. An error earlier on the command line has already been
                // returned by then.
                return true;
            case kVersion:
                request->bVersion = true;
                return true;
            case ':':
                *error = optopt != 0 && optopt < 256
                             ? "option requires an argument -- '" +
                                   std::string(1, static_cast<char>(optopt)) + "'"
                             : "option '" + std::string(offending) + "' requires an argument";
                return false;
            default:
                *error = UnknownOptionText(offending, optopt, kOptions);
                return false;
        }
    }
    // getopt_long has moved the arguments that are not options behind the others, so they start at
    // optind wherever they were typed.
    for (int i = optind; i < argc; ++i) {
        const std::string_view arg = pointers[i];
        if (!request->directory.empty() || arg.empty()) {
            *error = arg.empty() ? "empty DIRECTORY" : "only one DIRECTORY";
            return false;
        }
        request->directory = arg;
    }
    // A comparison has its own rules, so none of the checks below, nor the default directory,
    // applies to it here.
    if (!request->compareFile.empty() || request->sortName == "change") {
        return CheckCompareArgs(request, error);
    }
    if (request->bReverse && TraitsOf(request->nSortMode).order == lst::ListOrder::Unsorted) {
        *error = "--reverse turns the order of path or size around, not the walk's";
        return false;
    }
    if (!request->importFile.empty()) {
        // Must come before "." is filled in, or the default would look like a DIRECTORY that was
        // typed. After --import the directory stays empty.
        if (!request->directory.empty() || !request->exportFile.empty() ||
            !request->excludes.empty()) {
            *error = "--import reads a saved scan: no DIRECTORY, no --export, no --exclude";
            return false;
        }
        return true;
    }
    if (request->directory.empty()) {
        request->directory = ".";  // as du, ncdu and gdu
    }
    return true;
}

int RunReport(const ReportRequest& request, std::FILE* out, std::FILE* err) {
    const bool bImport = !request.importFile.empty();
    // Opened only to find out whether it can be read as a directory, and closed again: the scan is
    // given the path, not this descriptor. A missing directory, or a plain file, ends here with
    // status 2 before anything is set up.
    int fd = bImport ? -1 : open(request.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!bImport && fd < 0) {
        WriteEscapedLine(
            err, "tarnwick-report: cannot read " + request.directory + ": " + std::strerror(errno));
        return 2;
    }
    if (fd >= 0) {
        close(fd);
    }

    // Masks count from 1 and slot 0 stays empty: the first --mask goes to masks[1], and the
    // summary loop below reads the same numbering.
    std::string masks[MASK_COUNT + 1];
    for (std::size_t k = 0; k < request.masks.size() && k < MASK_COUNT; ++k) {
        masks[k + 1] = StoredMaskText(request.masks[k]);
    }
    ReportData report(masks);
    report.m_bOnDisk = request.bOnDisk;
    report.m_largest.SetCapacity(request.nLargest);
    CReportList list(request.nSortMode);
    // Nothing looks at the lines before the end: the walk need not wait for sorted adds.
    list.DeferOrder();
    // Printed once, never changed in place: the list need not keep what a change would need.
    list.KeepNoFigures();
    report.m_nFileCount = 0;

    // Ctrl-C is watched from here on; one that came before does not stop this report.
    CCliHost host(err);
    int nSavedScan = 0;
    CScanExportFile exportFile;
    std::string root = request.directory;
    // back() needs a non-empty string. A walk has one, since open() fails on an empty path above;
    // an import has none, which is why bImport is tested first.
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
        // Without --export the listener is null.
        ScanDirectory(root, report, host, exportFile.Listener(), &request.excludes);
        if (!request.exportFile.empty() && !exportFile.Finish(!host.Interrupted(), err)) {
            nSavedScan = 2;  // the report stands, but what was asked for is not all there
        }
    }

    // Makes up for DeferOrder, so it must come after the last line is added and before any line is
    // printed.
    list.Settle();
    host.ClearProgress();
    // Tested before nSavedScan, so Ctrl-C gives 130 even when the import or export has also
    // failed.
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

    const LineShape shape{request.bHumanReadable, request.bReverse, request.nMaxDepth};
    // WriteReportLines has no parameter for units, reversal or depth, so it serves only a shape
    // that asks for none of them.
    if (shape.IsPlain()) {
        WriteReportLines(out, list);
    } else {
        WriteShapedLines(out, list, shape);
    }
    if (request.bSummary) {
        std::fputc('\n', out);
        // Goes through all the mask slots, not just those asked for, so the summary has the same
        // number of lines on every run.
        for (int k = 1; k <= MASK_COUNT; ++k) {
            char units[SIZE_UNITS_MAX_CHARS + 1];
            // In units the figure carries its own: "1.5K", not "1.5K bytes".
            const std::string figure =
                request.bHumanReadable
                    ? std::string(FormatSizeUnits(report.m_dwMaskBytes[k], units))
                    : std::string(FormatThousands(report.m_dwMaskBytes[k])) + " bytes";
            WriteEscapedLine(
                out, "Mask " + std::to_string(k) + ": " + report.m_szMask[k] + ": " + figure);
        }
        WriteEscapedLine(out,
                         std::string("Total Files: ") +
                             FormatThousands(static_cast<std::uint64_t>(report.m_lTotalFiles)));
    }
    if (request.nLargest > 0) {
        WriteLargestFiles(out, report, list, request.bHumanReadable);
    }
    // Output is buffered, so a full disk may show only at this flush; ferror also catches a write
    // that failed earlier. Without both tests a truncated report could end with status 0.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "tarnwick-report: cannot write the report: %s\n", std::strerror(errno));
        return 2;
    }
    // The report has been printed in either case; 1 tells that its figures lack what could not be
    // read.
    return host.ReadFailures() > 0 ? 1 : 0;
}
