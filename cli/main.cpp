// SPDX-License-Identifier: MIT
// tarnwick-report's entry: --help and --version are answered here, before the report's own
// options are read, so that they work whatever else the command line holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/CompareCommand.h"
#include "cli/ReportCommand.h"
#include "platform/base/InterruptExit.h"

#ifndef TARNWICK_VERSION
#error "TARNWICK_VERSION comes from the project's version in CMake"
#endif

namespace {

// The report's usage, with these two options added: their synopsis after the others, their
// descriptions after the others, before the notes that follow the options' blank line.
void PrintUsage() {
    const std::string usage = ReportUsage();
    std::size_t synopsisEnd = usage.find("\n  -");
    synopsisEnd = synopsisEnd == std::string::npos ? usage.find('\n') + 1 : synopsisEnd + 1;
    std::size_t optionsEnd = usage.find("\n\n", synopsisEnd);
    optionsEnd = optionsEnd == std::string::npos ? usage.size() : optionsEnd + 1;
    std::fputs(usage.substr(0, synopsisEnd).c_str(), stdout);
    std::fputs(CompareSynopsis(), stdout);
    std::fputs("       tarnwick-report --help | --version\n", stdout);
    std::fputs(usage.substr(synopsisEnd, optionsEnd - synopsisEnd).c_str(), stdout);
    std::fputs(CompareOptions(), stdout);
    std::fputs(
        "  --help                 print this text and exit\n"
        "  --version              print the program's name and version and exit\n",
        stdout);
    std::fputs(usage.substr(optionsEnd).c_str(), stdout);
}

void PrintVersion() {
    std::printf("tarnwick-report %s\n", TARNWICK_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintUsage();
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            PrintVersion();
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    ReportRequest request;
    std::string error;
    if (!ParseReportArgs(argc, argv, &request, &error)) {
        WriteEscapedLine(stderr, "tarnwick-report: " + error);
        std::fputs("Try 'tarnwick-report --help' for more information.\n", stderr);
        return 2;
    }
    if (request.bHelp) {
        PrintUsage();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (request.bVersion) {
        PrintVersion();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Ctrl-C ends the program at once, also while the lines are written or a measuring thread
    // waits on a hung mount; a file being saved is unnamed until it is whole, so nothing stays.
    ExitAtOnceOnInterrupt("tarnwick-report: interrupted\n");
    if (!request.compareFile.empty()) {
        return RunCompare(request, stdout, stderr);
    }
    return RunReport(request, stdout, stderr);
}
