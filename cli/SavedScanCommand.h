// tarnwick-report's saved scans: the report read from a saved scan (--import), and the walk
// written to one as it goes (--export).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/ReportData.h"

/// Reads the saved scan in file ("-": standard input; gzip-compressed or not) into report.
/// onReadError is told each path the scan could not read. Returns 0; 2 with a message on err
/// when the file cannot be read or is not a saved scan (the report is then incomplete and not
/// to be shown); 130 when the reading was stopped.
int ImportSavedScan(const std::string& file, ReportData& report, std::FILE* err,
                    const std::function<void(const std::string& path)>& onReadError);
