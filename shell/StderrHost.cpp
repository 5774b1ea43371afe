// SPDX-License-Identifier: MIT
#include "shell/StderrHost.h"

#include <cstdio>

#include "engine/report/TextRoutines.h"
#include "engine/savedscan/SavedScanReport.h"
#include "engine/walk/Scanner.h"
#include "platform/fs/DirSearch.h"

// Fills a report without a window and tells on standard error what could not be read. A walk's
// failures come in through ReadFailed, which puts the error number into words for Unread; a saved
// scan's come to Unread straight from the import's callback. Unread writes each one and keeps it.
void TellOnStandardError(std::string_view text) {
    // Outlives the if block because text may view it until line is built.
    std::string escaped;
    if (EscapeControlBytes(text, &escaped)) {
        text = escaped;
    }
    std::string line = "tarnwick: ";
    line += text;
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void CStderrHost::ReadFailed(const char* path, int err) {
    Unread(path, fs::ReadFailureText(err));
}

void CStderrHost::Unread(const std::string& path, const char* pszReason) {
    TellOnStandardError("cannot read " + path + ": " + pszReason);
    m_unread.push_back(ReadFailure{path, pszReason});
}

bool ReadReportOf(const std::string& path, bool bDirectory, ReportData& report, CStderrHost& host) {
    if (bDirectory) {
        std::string root = path;
        // back() needs a path that is not empty; "/usr" becomes "/usr/", while "/" stays.
        if (root.back() != '/') {
            root += '/';
        }
        ScanDirectory(root, report, host);
        return true;
    }
    std::string error;
    const SavedScanResult result = ImportSavedScanFile(
        path, report, host, &error,
        [&host](const std::string& p) { host.Unread(p, "unreadable when the scan was saved"); });
    if (result != SavedScanResult::Ok) {
        TellOnStandardError(path + " is not a saved scan that can be read: " + error);
        return false;
    }
    return true;
}
