// SPDX-License-Identifier: MIT
#include "cli/CompareCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "cli/ReportCommand.h"
#include "cli/SavedScanCommand.h"
#include "engine/report/ReportCompare.h"
#include "engine/report/ReportData.h"
#include "engine/report/TextRoutines.h"
#include "engine/walk/Scanner.h"
#include "platform/fs/DirSearch.h"

namespace {

// One side's host: read failures named on the error stream, as a report names them, and
// counted. No progress line: the comparison's output comes only at its end.
class CCompareHost final : public CScanHost {
public:
    // The stream is borrowed: each host writes into the memory stream of its own SideRun, which
    // opens and closes it.
    explicit CCompareHost(std::FILE* err) : m_err(err) {}

    // A failure here does not end the walk's side with an error status. It is named and counted,
    // and RunCompare turns a count above zero into exit status 1 once both sides are read.
    void ReadFailed(const char* path, int nErr) override {
        WriteEscapedLine(m_err, std::string("tarnwick-report: cannot read ") + path + ": " +
                                    fs::ReadFailureText(nErr));
        ++m_nReadFailures;
    }
    /// A saved scan tells that an entry could not be read, not why; scan names the file.
    void SavedReadFailed(const std::string& scan, const std::string& path) {
        WriteEscapedLine(m_err, "tarnwick-report: " + scan + ": cannot read " + path +
                                    ": unreadable when the scan was saved");
        ++m_nReadFailures;
    }
    // A plain int with no lock: RunCompare asks for it only after joining the thread that may
    // still be counting.
    int ReadFailures() const { return m_nReadFailures; }

private:
    std::FILE* const m_err;
    int m_nReadFailures = 0;
};

// Reads one side into report: a saved scan, or the directory walked now when bWalk. The exit
// status of a side that cannot be read whole, else 0.
int ReadSide(const std::string& source, bool bWalk, ReportData& report, CCompareHost& host,
             std::FILE* err) {
    // For a saved scan the callback passes on only the entry's path, so the scan's display name is
    // bound here; "-" is shown as standard input in those messages.
    if (!bWalk) {
        const std::string shown = source == "-" ? std::string("standard input") : source;
        return ImportSavedScan(source, report, host, err,
                               [&](const std::string& path) { host.SavedReadFailed(shown, path); });
    }
    // Opened only to learn whether the root can be read at all: a failure gives status 2 here,
    // before any walk. The descriptor is closed at once, since ScanDirectory is given the path and
    // not the descriptor.
    const int fd = open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        WriteEscapedLine(err,
                         "tarnwick-report: cannot read " + source + ": " + std::strerror(errno));
        return 2;
    }
    close(fd);
    // The walk gets its root with a closing slash: "src" becomes "src/", while "/" stays as it is.
    // back() needs a non-empty string, and open has already refused an empty path.
    std::string root = source;
    if (root.back() != '/') {
        root += '/';
    }
    ScanDirectory(root, report, host);
    // 130 is the shell's convention for a program ended by an interrupt, 128 + 2. Read failures do
    // not show in this status; they stay in the host's count.
    return report.m_pScanToken->bStopped ? 130 : 0;
}

// stat follows links, so a link to a directory is walked. "-" means standard input even when a
// directory has that name; "./-" reaches such a directory. Whatever gives false here, a missing
// path included, is handed to ImportSavedScan.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return path != "-" && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool CheckCompareArgs(ReportRequest* request, std::string* error) {
    // Reached when --sort=change was given without --compare.
    if (request->compareFile.empty()) {
        *error = "--sort=change orders a comparison: give --compare=OLD";
        return false;
    }
    if (!request->sortName.empty() && request->sortName != "change" &&
        request->sortName != "alpha") {
        *error = "a comparison sorts by change or alpha, not '" + request->sortName + "'";
        return false;
    }
    // Refused, not ignored, so that nobody takes the output for a filtered one. A negative
    // nMaxDepth means that no depth was given, so a depth of 0 is refused too.
    if (!request->masks.empty() || request->bSummary || !request->exportFile.empty() ||
        !request->importFile.empty() || request->nMaxDepth >= 0 || !request->excludes.empty() ||
        request->nLargest > 0) {
        *error =
            "--compare takes no --mask, --summary, --export, --import, -d, --exclude or --largest";
        return false;
    }
    if (request->directory.empty()) {
        request->directory.assign(1, '.');  // as a report's DIRECTORY
    }
    // Tested after the default is filled in: --compare=- alone compares standard input with ".",
    // and passes.
    if (request->compareFile == "-" && request->directory == "-") {
        *error = "standard input can be only one side of a comparison";
        return false;
    }
    return true;
}

const char* CompareSynopsis() {
    return "       tarnwick-report --compare=OLD [--sort=change|alpha] [-r] [--on-disk] [-h] "
           "[NEW]\n";
}

const char* CompareOptions() {
    return "  --compare=OLD          what changed since the saved scan OLD (ours, ncdu's or "
           "gdu's):\n"
           "                         NEW is a directory walked now (. when none is given) or\n"
           "                         another saved scan; one line per directory whose sub-tree\n"
           "                         bytes or files differ, marked (new), (gone) or (unread),\n"
           "                         then the totals of then and now; -r, -h and --on-disk\n"
           "                         apply\n"
           "  --sort=change          with --compare: the largest growth first, the largest shrink\n"
           "                         last (the default); --sort=alpha: in order of path\n";
}

int RunCompare(const ReportRequest& request, std::FILE* out, std::FILE* err) {
    // Only NEW is looked at: OLD is read as a saved scan whatever it names.
    const bool bWalk = IsDirectory(request.directory);
    // The two sides are read at once, the older on a thread of its own: each is a report of
    // its own, and what each tells is kept apart, then written older first.
    struct SideRun {
        ReportData report;
        // Unsorted: the comparison orders its own lines, and reads these only by directory.
        CReportList list{SORT_FLAT};
        char* pText = nullptr;
        std::size_t nText = 0;
        // The members' order matters: open_memstream stores into pText and nText, and host takes
        // this err, the member and not the function's parameter, so each must be initialized
        // before the next. The text and its length may be read only after a flush or close.
        std::FILE* err = open_memstream(&pText, &nText);
        CCompareHost host{err};
        int nStatus = 2;
        // Closes the stream only if the function returned before doing so, then frees the buffer,
        // which open_memstream leaves to its caller. The order counts, because closing may still
        // write to the buffer.
        ~SideRun() {
            if (err != nullptr) {
                std::fclose(err);
            }
            std::free(pText);
        }
    };
    SideRun then, now;
    if (then.err == nullptr || now.err == nullptr) {
        std::fprintf(err, "tarnwick-report: cannot compare: %s\n", std::strerror(errno));
        return 2;
    }
    // Set before either side is read, as the lines go into the list while reading.
    for (SideRun* pSide : {&then, &now}) {
        pSide->report.m_pList = &pSide->list;
        // The lines show what is compared, as the report's --on-disk has them.
        pSide->report.m_bOnDisk = request.bOnDisk;
    }
    // The thread holds references to this function's locals, so nothing may return between here
    // and the join. It writes only to then, the calling thread only to now, and both just read
    // request.
    std::thread older([&] {
        then.nStatus = ReadSide(request.compareFile, false, then.report, then.host, then.err);
    });
    now.nStatus = ReadSide(request.directory, bWalk, now.report, now.host, now.err);
    older.join();
    // Closing completes pText and nText, and the null keeps the destructor from closing twice.
    // This comes before the status check, so that a failed side's messages are still written.
    for (SideRun* pSide : {&then, &now}) {
        std::fclose(pSide->err);
        pSide->err = nullptr;
        std::fwrite(pSide->pText, 1, pSide->nText, err);
    }
    // The older side's status wins: 2 from then and 130 from now gives 2.
    if (then.nStatus != 0 || now.nStatus != 0) {
        return then.nStatus != 0 ? then.nStatus : now.nStatus;
    }
    const int nReadFailures = then.host.ReadFailures() + now.host.ReadFailures();
    const CReportList& thenList = then.list;
    const CReportList& nowList = now.list;
    CReportCompare compare(
        thenList, nowList,
        request.bOnDisk ? CReportCompare::Sizes::OnDisk : CReportCompare::Sizes::Apparent);
    // An empty sort name, as when no --sort was given, falls to Change.
    compare.Order(request.sortName == "alpha" ? ChangeOrder::Alpha : ChangeOrder::Change,
                  request.bReverse);

    const std::vector<DirChange>& changes = compare.Changes();
    // The width is taken over all the changes before the first is written, so that the figures
    // line up.
    const std::size_t nWidth = ChangeFigureWidth(changes, request.bHumanReadable);
    for (const DirChange& change : changes) {
        WriteEscapedLine(out, FormatChangeLine(change, nWidth, request.bHumanReadable));
    }
    std::fputc('\n', out);
    // Each fprintf takes a single FormatThousands result, so the output does not depend on one
    // result outliving the next call.
    std::fprintf(out, "Then: %s bytes in ", FormatThousands(compare.ThenBytes()));
    std::fprintf(out, "%s files\n",
                 FormatThousands(static_cast<std::uint64_t>(compare.ThenFiles())));
    std::fprintf(out, "Now: %s bytes in ", FormatThousands(compare.NowBytes()));
    std::fprintf(out, "%s files\n",
                 FormatThousands(static_cast<std::uint64_t>(compare.NowFiles())));
    const std::string bytes =
        FormatSignedBytes(SignedBytes::Between(compare.ThenBytes(), compare.NowBytes()), false);
    const std::int64_t nFiles = compare.NowFiles() - compare.ThenFiles();
    // Negated as unsigned, which is defined for every value, even the lowest, where negating the
    // signed one would overflow. From 10 files to 7, nFiles is -3 and the magnitude 3, printed as
    // "-3"; no change prints "+0".
    const std::uint64_t nFileMagnitude =
        nFiles < 0 ? 0 - static_cast<std::uint64_t>(nFiles) : static_cast<std::uint64_t>(nFiles);
    std::fprintf(out, "Change: %s bytes, %c%s files\n", bytes.c_str(), nFiles < 0 ? '-' : '+',
                 FormatThousands(nFileMagnitude));
    // The flush brings out errors that buffering would hide, such as a full disk; ferror also
    // catches a write that failed earlier. This status 2 takes precedence over the 1 below.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "tarnwick-report: cannot write the comparison: %s\n",
                     std::strerror(errno));
        return 2;
    }
    // Groups as (failures or unread) ? 1 : 0. The comparison has been printed in either case.
    return nReadFailures > 0 || compare.AnyUnread() ? 1 : 0;
}
