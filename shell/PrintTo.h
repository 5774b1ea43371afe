// SPDX-License-Identifier: MIT
// tarnwick's own command line beyond --help and --version: the report options and the reports
// to open, and the printout of one report to a PDF file with no window shown.
#pragma once

#include <string>
#include <vector>

#include "engine/report/ReportOptions.h"

/// What the window program's command line asked for.
struct ProgramRequest {
    SortMode nSortMode = SORT_ALPHA;
    std::vector<std::string> masks;     // as typed, at most five
    std::vector<std::string> excludes;  // --exclude: names the walks leave out
    std::string printTo;                // --print-to: the PDF file
    std::string mapTo;                  // --map-to: the PNG file
    std::string compareFile;            // --compare: the older side, paths holding the newer
    int nMapWidth = 1280;               // --map-size: the map's pixels
    int nMapHeight = 800;
    std::vector<std::string> paths;  // directories to scan, saved scans to read
};

/// Parses argv[1..], leaving alone the platform's own -iconic and -maximized. False with the
/// reason in *pError when the command line is not valid.
bool ParseProgramArgs(int argc, const char* const* argv, ProgramRequest* pRequest,
                      std::string* pError);

/// Prints the report of request's one path (a directory is scanned, any other file read as a
/// saved scan) to the PDF file request.printTo, exactly as the Print command prints a report
/// window, on Qt's offscreen platform: no window is shown and no display is needed. argv0 names
/// the program. Returns 0, or 2 with the reason on standard error.
int RunPrintTo(const ProgramRequest& request, const char* argv0);
