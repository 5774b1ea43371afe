// SPDX-License-Identifier: MIT
#include "shell/MapTo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/map/Treemap.h"
#include "engine/map/TreemapPicture.h"
#include "engine/report/ReadFailure.h"
#include "engine/report/ReportData.h"
#include "engine/report/ReportList.h"
#include "engine/report/ScanHost.h"
#include "engine/report/TextRoutines.h"
#include "engine/savedscan/SavedScanReport.h"
#include "engine/walk/Scanner.h"
#include "platform/base/InterruptExit.h"
#include "platform/base/SafeOutput.h"
#include "platform/fs/DirSearch.h"
#include "shell/PrintTo.h"
#include "shell/StderrHost.h"

int RunMapTo(const ProgramRequest& request) {
    const std::string& path = request.paths.front();
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0) {
        TellOnStandardError("cannot read " + path + ": " + std::strerror(errno));
        return 2;
    }
    ExitAtOnceOnInterrupt("tarnwick: interrupted\n");
    // Where the map cannot go is told before a whole scan.
    CSafeOutput output;
    CSafeOutput::Options options;
    options.inputs.push_back(FileIdentity{sb.st_dev, sb.st_ino});
    options.bWholeFirst = true;
    std::string why;
    if (!output.Open(request.mapTo, options, &why)) {
        TellOnStandardError("cannot write " + request.mapTo + ": " + why);
        return 2;
    }

    // The map reads the lines in any order: a list that keeps the walk's needs no sorting, and
    // one that is never changed in place keeps no figures for a change.
    ReportData report;
    report.m_excludes = request.excludes;
    CReportList list(SORT_FLAT);
    list.KeepNoFigures();
    report.m_pList = &list;
    CStderrHost host;
    if (!ReadReportOf(path, S_ISDIR(sb.st_mode), report, host)) {
        return 2;
    }

    CTreemapTree tree;
    tree.BuildFromReport(list, report.m_largest.Sorted(list.Paths()));
    TreemapPicture picture;
    DrawTreemap(tree, request.nMapWidth, request.nMapHeight, 0, &picture);
    if (!WritePng(output.Fd(), picture, &why) || !output.Commit(&why)) {
        TellOnStandardError("cannot write " + request.mapTo + ": " + why);
        output.Discard();
        return 2;
    }
    return 0;  // as --print-to: what could not be read was told, and the map is made
}
