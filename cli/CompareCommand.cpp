#include "cli/CompareCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "cli/ReportCommand.h"
#include "cli/SavedScanCommand.h"
#include "engine/ReportCompare.h"
#include "engine/ReportData.h"
#include "engine/Scanner.h"
#include "engine/TextRoutines.h"
#include "platform/fs/DirSearch.h"

namespace {

// One side's host: read failures named on the error stream, as a report names them, and
// counted. No progress line: the comparison's output comes only at its end.
class CCompareHost final : public CScanHost {
public:
    explicit CCompareHost(std::FILE* err) : m_err(err) {}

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
    int ReadFailures() const { return m_nReadFailures; }

private:
    std::FILE* const m_err;
    int m_nReadFailures = 0;
};

// Reads one side into report: a saved scan, or the directory walked now when bWalk. The exit
// status of a side that cannot be read whole, else 0.
int ReadSide(const std::string& source, bool bWalk, ReportData& report, CCompareHost& host,
             std::FILE* err) {
    if (!bWalk) {
        const std::string shown = source == "-" ? std::string("standard input") : source;
        return ImportSavedScan(source, report, host, err,
                               [&](const std::string& path) { host.SavedReadFailed(shown, path); });
    }
    const int fd = open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        WriteEscapedLine(err,
                         "tarnwick-report: cannot read " + source + ": " + std::strerror(errno));
        return 2;
    }
    close(fd);
    std::string root = source;
    if (root.back() != '/') {
        root += '/';
    }
    ScanDirectory(root, report, host);
    return report.m_pScanToken->bStopped ? 130 : 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return path != "-" && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool CheckCompareArgs(ReportRequest* request, std::string* error) {
    if (request->compareFile.empty()) {
        *error = "--sort=change orders a comparison: give --compare=OLD";
        return false;
    }
    if (!request->sortName.empty() && request->sortName != "change" &&
        request->sortName != "alpha") {
        *error = "a comparison sorts by change or alpha, not '" + request->sortName + "'";
        return false;
    }
    if (!request->masks.empty() || request->bSummary || !request->exportFile.empty() ||
        !request->importFile.empty() || request->nMaxDepth >= 0 || !request->excludes.empty()) {
        *error = "--compare takes no --mask, --summary, --export, --import, -d or --exclude";
        return false;
    }
    if (request->directory.empty()) {
        request->directory = ".";  // as a report's DIRECTORY
    }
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
    const bool bWalk = IsDirectory(request.directory);
    CCompareHost host(err);
    ReportData then;
    ReportData now;
    // Unsorted: the comparison orders its own lines, and reads these only by directory.
    CReportList thenList(SORT_FLAT);
    CReportList nowList(SORT_FLAT);
    then.m_pList = &thenList;
    now.m_pList = &nowList;
    // The lines show what is compared, as the report's --on-disk has them.
    then.m_bOnDisk = now.m_bOnDisk = request.bOnDisk;
    int nStatus = ReadSide(request.compareFile, false, then, host, err);
    if (nStatus == 0) {
        nStatus = ReadSide(request.directory, bWalk, now, host, err);
    }
    if (nStatus != 0) {
        return nStatus;
    }
    CReportCompare compare(
        thenList, nowList,
        request.bOnDisk ? CReportCompare::Sizes::OnDisk : CReportCompare::Sizes::Apparent);
    compare.Order(request.sortName == "alpha" ? ChangeOrder::Alpha : ChangeOrder::Change,
                  request.bReverse);

    const std::vector<DirChange>& changes = compare.Changes();
    const std::size_t nWidth = ChangeFigureWidth(changes, request.bHumanReadable);
    for (const DirChange& change : changes) {
        WriteEscapedLine(out, FormatChangeLine(change, nWidth, request.bHumanReadable));
    }
    std::fputc('\n', out);
    std::fprintf(out, "Then: %s bytes in ", FormatThousands(compare.ThenBytes()));
    std::fprintf(out, "%s files\n",
                 FormatThousands(static_cast<std::uint64_t>(compare.ThenFiles())));
    std::fprintf(out, "Now: %s bytes in ", FormatThousands(compare.NowBytes()));
    std::fprintf(out, "%s files\n",
                 FormatThousands(static_cast<std::uint64_t>(compare.NowFiles())));
    const std::string bytes =
        FormatSignedBytes(SignedBytes::Between(compare.ThenBytes(), compare.NowBytes()), false);
    const std::int64_t nFiles = compare.NowFiles() - compare.ThenFiles();
    const std::uint64_t nFileMagnitude =
        nFiles < 0 ? 0 - static_cast<std::uint64_t>(nFiles) : static_cast<std::uint64_t>(nFiles);
    std::fprintf(out, "Change: %s bytes, %c%s files\n", bytes.c_str(), nFiles < 0 ? '-' : '+',
                 FormatThousands(nFileMagnitude));
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "tarnwick-report: cannot write the comparison: %s\n",
                     std::strerror(errno));
        return 2;
    }
    return host.ReadFailures() > 0 || compare.AnyUnread() ? 1 : 0;
}
