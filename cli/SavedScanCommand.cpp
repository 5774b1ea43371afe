#include "cli/SavedScanCommand.h"

#include "engine/SavedScanInput.h"
#include "engine/SavedScanReader.h"
#include "engine/SavedScanReport.h"

int ImportSavedScan(const std::string& file, ReportData& report, std::FILE* err,
                    const std::function<void(const std::string& path)>& onReadError) {
    const std::string shown = file == "-" ? std::string("standard input") : file;
    CSavedScanInput in;
    if (!in.Open(file)) {
        std::fprintf(err, "tarnwick-report: cannot read %s: %s\n", shown.c_str(),
                     in.Error().c_str());
        return 2;
    }
    CSavedScanReport builder(report, onReadError);
    std::string error;
    switch (ReadSavedScan(in, builder, &error)) {
        case SavedScanResult::Ok:
            return 0;
        case SavedScanResult::Stopped:
            return 130;
        case SavedScanResult::Failed:
            break;
    }
    std::fprintf(err, "tarnwick-report: %s is not a saved scan that can be read: %s\n",
                 shown.c_str(), error.c_str());
    return 2;
}
