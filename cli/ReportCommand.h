// SPDX-License-Identifier: MIT
// tarnwick-report: the report engine on the command line. Scans a directory exactly as the
// report job scans a drive and prints the report's lines in the list's order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/report/ReportOptions.h"

/// What the command line asked for.
struct ReportRequest {
    SortMode nSortMode = SORT_ALPHA;
    std::vector<std::string> masks;  // as typed, at most five
    bool bSummary = false;
    std::string directory;
    std::string importFile;       // --import: the report of this saved scan instead of a walk
    std::string exportFile;       // --export: the walk also saved here ("-": standard output)
    bool bHumanReadable = false;  // -h: figures in units, as du -h writes them
    bool bOnDisk = false;         // --on-disk: each file's bytes on disk, not its apparent size
    bool bReverse = false;        // -r: the sorted order turned around (by size: largest first)
    std::int64_t nMaxDepth = -1;  // -d: lines of directories at most this deep; -1: all
    std::vector<std::string> excludes;  // --exclude: shell patterns of names left out
    std::string compareFile;   // --compare: what changed since this saved scan (CompareCommand)
    std::string sortName;      // --sort's value as given; empty when none was
    std::size_t nLargest = 0;  // --largest: the largest files printed after the rest
    bool bHelp = false;        // --help (or an abbreviation of it): nothing else read
    bool bVersion = false;     // --version likewise
};

/// Parses argv[1..] as getopt_long does (options anywhere, "--sort size" or "--sort=size",
/// unambiguous abbreviations); false with a reason in *error, in one line, when the command
/// line is not valid. DIRECTORY is "." when none is given.
bool ParseReportArgs(int argc, const char* const* argv, ReportRequest* request, std::string* error);

/// The usage text, ending in a newline: the synopsis, the options, then after a blank line how
/// names are written.
const char* ReportUsage();

/// Writes text and a newline to f, each control byte of text as \xHH: what the program writes
/// is one line per line, whatever bytes a name holds.
void WriteEscapedLine(std::FILE* f, std::string_view text);

/// Runs the report: lines (and the summary) to out, errors and progress to err. Keeps nothing
/// between runs, so reports may run one after another or at once on several threads; Ctrl-C
/// stops every report that runs.
/// Returns the exit status: 0, 1 when some directory could not be read, 2 when the
/// directory itself cannot be.
int RunReport(const ReportRequest& request, std::FILE* out, std::FILE* err);
