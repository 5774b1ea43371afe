// SPDX-License-Identifier: MIT
// A command line run in the test's own process, as main runs it: parsed, then run with its
// output and errors caught in temporary files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/ReportCommand.h"
#include "tests/cli/OutputText.h"

/// What a run gave: its exit status and all it wrote to each stream.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

/// The command that runs a parsed request (RunReport, RunCompare).
using RunCommand = int (*)(const ReportRequest& request, std::FILE* out, std::FILE* err);

/// args (what follows the program's name) parsed and run by run; a line the parser refuses
/// gives status 2 and its reason on the error stream, as main does.
inline RunResult RunInProcess(std::vector<std::string> args, RunCommand run = RunReport) {
    args.insert(args.begin(), "tarnwick-report");
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    ReportRequest request;
    std::string error;
    if (!ParseReportArgs(static_cast<int>(argv.size()), argv.data(), &request, &error)) {
        return {2, "", error};
    }
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = run(request, out, err);
    return {status, ReadAll(out), ReadAll(err)};
}
