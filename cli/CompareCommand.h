// SPDX-License-Identifier: MIT
// tarnwick-report --compare: what changed between a saved scan and a directory walked now, or
// another saved scan, one line per directory whose sub-tree changed.
#pragma once

#include <cstdio>
#include <string>

struct ReportRequest;

/// Checks a command line that ParseReportArgs read as a comparison (--compare=OLD, or
/// --sort=change): only the options a comparison takes, a comparison's order, NEW "." when none
/// is given. False with a reason in *error.
bool CheckCompareArgs(ReportRequest* request, std::string* error);

/// The comparison's lines of the usage: its synopsis line, and its options' lines.
const char* CompareSynopsis();
const char* CompareOptions();

/// Makes the comparison of request.compareFile (then) with request.directory (now: a directory
/// walked, or a saved scan): the lines and the totals to out, read failures and errors to err.
/// Returns the exit status: 0 when it is made, 1 when a read failure on either side leaves a
/// figure uncertain, 2 when a side cannot be read at all, 130 when interrupted.
int RunCompare(const ReportRequest& request, std::FILE* out, std::FILE* err);
