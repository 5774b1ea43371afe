// SPDX-License-Identifier: MIT
#include "shell/Comparison.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "draw/PrintReport.h"
#include "engine/report/ScanHost.h"
#include "engine/report/TextRoutines.h"
#include "engine/savedscan/SavedScanReport.h"
#include "engine/walk/Scanner.h"
#include "platform/fs/DirSearch.h"
#include "shell/ProgramRefs.h"

namespace {

// Keeps what a side could not read, and passes everything on to the caller's host (the
// message bar and the pump in the window, nothing without one).
class CSideHost final : public CScanHost {
public:
    CSideHost(CScanHost& host, std::vector<ReadFailure>& unread) : m_host(host), m_unread(unread) {}
    void SetLeftText(const char* text) override { m_host.SetLeftText(text); }
    void SetMiddleText(const char* text) override { m_host.SetMiddleText(text); }
    bool PumpMessages() override { return m_host.PumpMessages(); }
    // The failure goes to the caller's host first and is then kept with its error number turned
    // into text, so the side's list can be shown after the read is over.
    void ReadFailed(const char* path, int err) override {
        m_host.ReadFailed(path, err);
        m_unread.push_back(ReadFailure{path, fs::ReadFailureText(err)});
    }
    // Goes into the side's list alone, not to the host. The callback brings a path without an
    // error number, so the reason is a fixed text.
    void SavedReadFailed(const std::string& path) {
        m_unread.push_back(ReadFailure{path, "unreadable when the scan was saved"});
    }

private:
    CScanHost& m_host;
    std::vector<ReadFailure>& m_unread;
};

// Negating in unsigned arithmetic gives the right magnitude even for the lowest 64-bit value,
// where -n would overflow. For -5 the cast gives 2^64 - 5, and 0 minus that wraps round to 5,
// written "-5". Zero counts as positive and comes out as "+0".
std::string SignedFiles(std::int64_t n) {
    const std::uint64_t magnitude =
        n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return std::string(1, n < 0 ? '-' : '+') + FormatThousands(magnitude);
}

}  // namespace

bool ReadComparisonSide(const std::string& path, ComparisonSide* pSide, CScanHost& host,
                        std::string* pError) {
    // The report points at the list inside the same ComparisonSide, so a side must not be copied
    // or moved while its report is in use: the pointer would still lead to the old object's list.
    pSide->report.m_pList = &pSide->list;
    pSide->report.m_excludes = ReportOptions.excludes;
    CSideHost sideHost(host, pSide->unread);
    struct stat sb;
    // stat follows symbolic links, so a link to a directory is walked like the directory itself.
    // An empty path fails here too, which is why root.back() below has a character to look at.
    if (stat(path.c_str(), &sb) != 0) {
        *pError = "Cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(sb.st_mode)) {
        std::string root = path;
        if (root.back() != '/') {
            root += '/';
        }
        // Read failures that the walk reports through sideHost end up in pSide->unread and do not
        // fail the side: once the path is known to be a directory, the result is true.
        ScanDirectory(root, pSide->report, sideHost);
        return true;
    }
    // The file that stat found, also when it is called "-" (which alone means standard input).
    pSide->savedScan = path == "-" ? "./-" : path;
    std::string error;
    // The lambda holds sideHost by reference, so it is good only during this call. It collects the
    // paths that were already unreadable when the scan was saved.
    if (ImportSavedScanFile(pSide->savedScan, pSide->report, sideHost, &error,
                            [&sideHost](const std::string& p) { sideHost.SavedReadFailed(p); }) !=
        SavedScanResult::Ok) {
        *pError = path + " is not a saved scan that can be read: " + error;
        return false;
    }
    return true;
}

// Both comparisons are built at once from the same two lists, so Sized can switch between them
// without comparing again. bLinesOnDisk is only recorded and changes neither of them.
Comparison CompareReports(const CReportList& older, const CReportList& newer, bool bLinesOnDisk) {
    Comparison out;
    out.bLinesOnDisk = bLinesOnDisk;
    out.pLines = std::make_unique<CReportCompare>(older, newer, CReportCompare::Sizes::Apparent);
    out.pOnDisk = std::make_unique<CReportCompare>(older, newer, CReportCompare::Sizes::OnDisk);
    // A change names its directory by the newer report's path, as that report's lines do.
    std::string path;
    for (int i = 0; i < newer.GetCount(); ++i) {
        path.clear();
        newer.Line(i, &path);
        // emplace keeps the first entry, so if two lines gave the same path, the earlier line's
        // directory would stay.
        out.newerDirs.emplace(path, newer.Line(i).nDir);  // the path-made record names none
    }
    return out;
}

// The marks add up in a fixed order: a new directory that could not be read becomes "PATH (new)
// (unread)".
ReportLineFields ChangeFields(const DirChange& change, bool bUnits) {
    ReportLineFields fields;
    fields.figure = FormatSignedBytes(change.bytes, bUnits);
    fields.count = FormatSignedCount(change.files);
    fields.name = change.path;
    if (change.kind == DirChange::Kind::New) {
        fields.name += " (new)";
    } else if (change.kind == DirChange::Kind::Gone) {
        fields.name += " (gone)";
    }
    if (change.bUnread) {
        fields.name += " (unread)";
    }
    // An unchanged byte figure is not a growth, even if the number of files rose.
    fields.bSubTree = !change.bytes.bNegative && change.bytes.magnitude != 0;
    return fields;
}

std::vector<std::string> ComparisonTotals(const CReportCompare& compare) {
    // FormatThousands writes into one buffer of its own: each figure is taken before the next.
    auto figure = [](ByteTotal value) { return std::string(FormatThousands(value)); };
    // The cast suits plain counts, which must not be negative; the difference of two counts goes
    // through SignedFiles instead.
    auto count = [&](std::int64_t n) { return figure(static_cast<std::uint64_t>(n)); };
    const CReportCompare& c = compare;
    std::vector<std::string> totals;
    totals.push_back("Then: " + figure(c.ThenBytes()) + " bytes in " + count(c.ThenFiles()) +
                     " files");
    totals.push_back("Now: " + figure(c.NowBytes()) + " bytes in " + count(c.NowFiles()) +
                     " files");
    // The false asks for the figure in bytes, not units, whatever the lines above the totals use.
    // With 5 files then and 3 now the line ends in "-2 files".
    totals.push_back(
        "Change: " + FormatSignedBytes(SignedBytes::Between(c.ThenBytes(), c.NowBytes()), false) +
        " bytes, " + SignedFiles(c.NowFiles() - c.ThenFiles()) + " files");
    return totals;
}

namespace {

// Keeps the order in which Changes() gives the lines, so a printout follows the order the
// comparison has at that moment.
std::vector<ReportLineFields> FieldsOf(const CReportCompare& compare, bool bUnits) {
    std::vector<ReportLineFields> lines;
    lines.reserve(compare.Changes().size());
    for (const DirChange& change : compare.Changes()) {
        lines.push_back(ChangeFields(change, bUnits));
    }
    return lines;
}

}  // namespace

void PrintComparison(const CReportCompare& compare, bool bUnits, HWND hWndOwner) {
    PrintFieldLines(FieldsOf(compare, bUnits), ComparisonTotals(compare), hWndOwner);
}

void PrintComparisonOn(const CReportCompare& compare, bool bUnits, HDC hDC) {
    PrintFieldLinesOn(FieldsOf(compare, bUnits), ComparisonTotals(compare), hDC);
}
