/*
 * Carries saved scans in both directions. An import opens the input, lets ReadSavedScan feed a
 * builder that fills the report, and turns the result into an exit status. An export runs in a
 * fixed order: Open prepares the target and the writer, the walk tells Listener() what it finds,
 * and Finish completes the file and renames it into place. The descriptor and the temporary name
 * are held until Finish or the destructor lets go of them, so an early return leaves neither
 * behind.
 */
#include "cli/SavedScanCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "cli/ReportCommand.h"
#include "engine/SavedScanExport.h"
#include "engine/SavedScanInput.h"
#include "engine/SavedScanReader.h"
#include "engine/SavedScanReport.h"
#include "engine/SavedScanWriter.h"

int ImportSavedScan(const std::string& file, ReportData& report, CScanHost& host, std::FILE* err,
                    const std::function<void(const std::string& path)>& onReadError) {
    const std::string shown = file == "-" ? std::string("standard input") : file;
    CSavedScanInput in;
    if (!in.Open(file)) {
        WriteEscapedLine(err, "tarnwick-report: cannot read " + shown + ": " + in.Error());
        return 2;
    }
    CSavedScanReport builder(report, host, onReadError);
    std::string error;
    switch (ReadSavedScan(in, builder, &error)) {
        case SavedScanResult::Ok:
            return 0;
        case SavedScanResult::Stopped:
            return 130;
        case SavedScanResult::Failed:
            break;
    }
    WriteEscapedLine(
        err, "tarnwick-report: " + shown + " is not a saved scan that can be read: " + error);
    return 2;
}

CScanExportFile::CScanExportFile() = default;

CScanExportFile::~CScanExportFile() {
    Discard();
}

// Each part is reset once released, so a second call, as from the destructor after Finish, does
// nothing. Standard output is not owned and stays open.
void CScanExportFile::Discard() {
    if (m_bOwnFd && m_fd >= 0) {
        close(m_fd);
    }
    m_fd = -1;
    if (!m_strTemp.empty()) {
        unlink(m_strTemp.c_str());
    }
    m_strTemp.clear();
}

bool CScanExportFile::Open(const std::string& file, const std::string& directory, std::FILE* out,
                           std::FILE* err) {
    m_strFile = file;
    SavedEntry root;
    // Done before any file is touched: a directory that cannot be read leaves an older export as
    // it was.
    if (!CSavedScanExport::RootEntry(directory, &root)) {
        WriteEscapedLine(err,
                         "tarnwick-report: cannot read " + directory + ": " + std::strerror(errno));
        return false;
    }
    struct stat sb;
    // lstat does not follow a link, so a link goes to the last branch and is written through; a
    // rename would replace the link itself.
    const bool bExists = file != "-" && lstat(file.c_str(), &sb) == 0;
    if (file == "-") {
        std::fflush(out);
        m_fd = fileno(out);
    } else if (!bExists || S_ISREG(sb.st_mode)) {
        m_strTemp = file + ".tarnwick-XXXXXX";
        m_fd = mkostemp(m_strTemp.data(), O_CLOEXEC);
        if (m_fd < 0) {
            const int nErr = errno;
            m_strTemp.clear();
            WriteEscapedLine(err,
                             "tarnwick-report: cannot write " + file + ": " + std::strerror(nErr));
            return false;
        }
        m_bOwnFd = true;
        // mkostemp makes the file private; a saved scan gets the mode any new file would.
        const mode_t mask = umask(0);
        umask(mask);
        // With a umask of 022 a new file gets 0666 & ~022 = 0644; one that replaces a file of mode
        // 0600 gets 0600.
        fchmod(m_fd, bExists ? (sb.st_mode & 07777) : (0666 & ~mask));
    } else {
        m_fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0) {
            WriteEscapedLine(err,
                             "tarnwick-report: cannot write " + file + ": " + std::strerror(errno));
            return false;
        }
        m_bOwnFd = true;
    }
    m_pWriter = std::make_unique<CSavedScanWriter>(m_fd);
    m_pWriter->Begin("tarnwick", TARNWICK_VERSION, static_cast<std::uint64_t>(time(nullptr)));
    m_pExport = std::make_unique<CSavedScanExport>(*m_pWriter, std::move(root));
    return true;
}

CScanListener* CScanExportFile::Listener() {
    return m_pExport.get();
}

bool CScanExportFile::Finish(bool bComplete, std::FILE* err) {
    const std::string shown = m_strFile == "-" ? std::string("standard output") : m_strFile;
    if (!bComplete) {
        Discard();
        // True, since no write failed; RunReport reports the interrupt itself.
        return true;
    }
    bool bOk = m_pWriter->End();
    std::string why = m_pWriter->Error();
    if (bOk && m_bOwnFd) {
        // A file system may tell a failed write only when the file is closed.
        bOk = close(m_fd) == 0;
        if (!bOk) {
            why = std::strerror(errno);
        }
        // Reset after a failed close too: Linux has released the number by then, and Discard must
        // not close it again.
        m_fd = -1;
    }
    if (bOk && !m_strTemp.empty()) {
        // Replaces an older file in one step, with the new one complete and closed; until here the
        // old scan is whole.
        bOk = rename(m_strTemp.c_str(), m_strFile.c_str()) == 0;
        if (!bOk) {
            why = std::strerror(errno);
        } else {
            m_strTemp.clear();
        }
    }
    if (!bOk) {
        Discard();
        WriteEscapedLine(err, "tarnwick-report: cannot write " + shown + ": " + why);
    }
    return bOk;
}
