#include <cstdio>
#include <string>

#include "cli/ReportCommand.h"

int main(int argc, char** argv) {
    ReportRequest request;
    std::string error;
    if (!ParseReportArgs(argc, argv, &request, &error)) {
        std::fprintf(stderr, "tarnwick-report: %s\n%s", error.c_str(), ReportUsage());
        return 2;
    }
    return RunReport(request, stdout, stderr);
}
