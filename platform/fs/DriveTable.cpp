// SPDX-License-Identifier: MIT
#include "platform/fs/DriveTable.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace fs {
namespace {

// File system types that keep files on a disk or across the network. A type not named here
// still counts when its source is a device node.
const std::set<std::string> kFileTypes = {
    "ext2",     "ext3",    "ext4",      "xfs",   "btrfs",    "zfs",        "f2fs",    "jfs",
    "reiserfs", "vfat",    "msdos",     "exfat", "ntfs",     "ntfs3",      "fuseblk", "hfsplus",
    "udf",      "iso9660", "nfs",       "nfs4",  "cifs",     "smb3",       "smbfs",   "ncpfs",
    "afs",      "ceph",    "glusterfs", "9p",    "virtiofs", "fuse.sshfs", "lustre",  "gpfs",
};
// Types that never get a letter, whatever their source says.
const std::set<std::string> kNoLetterTypes = {"squashfs", "overlay", "tmpfs", "ramfs"};

// mountinfo escapes blank, tab, newline and backslash as three octal digits.
std::string Unescape(const std::string& field) {
    // Only 0 to 7 count as digits here, so a backslash before any other text is copied as it
    // stands.
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound on i makes sure that three characters follow the backslash before they are
        // read. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            // Together with the loop's own step this passes all four characters, so a decoded
            // backslash is not taken for the start of another escape.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

struct Mount {
    std::string strDevice;  // "major:minor"
    std::string strPoint;
};

// One mountinfo line: id, parent, major:minor, root, mount point, options, optional fields,
// "-", type, source, super options. False when the line is not of that shape.
bool ParseLine(const std::string& line, Mount* out, std::string* type, std::string* source) {
    // Splitting at white space works because blanks inside a path are still escaped at this point;
    // Unescape runs on the single fields afterwards.
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) {
        f.push_back(w);
    }
    // The optional fields vary in number, so type and source are counted from the "-". In "36 35
    // 98:0 / /mnt rw master:1 - ext3 /dev/sda1 rw" it is field 7, with ext3 and /dev/sda1 right
    // after it.
    auto dash = std::find(f.begin(), f.end(), "-");
    if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) {
        return false;
    }
    out->strDevice = f[2];
    out->strPoint = Unescape(f[4]);
    *type = dash[1];
    *source = Unescape(dash[2]);
    return !out->strPoint.empty() && out->strPoint[0] == '/';
}

bool HoldsFiles(const std::string& type, const std::string& source) {
    // Asked first, so a squashfs image mounted from /dev/loop0 is refused before the device rule
    // below could accept it.
    if (kNoLetterTypes.count(type)) {
        return false;
    }
    return kFileTypes.count(type) || source.rfind("/dev/", 0) == 0;
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

// Holds null until TheDriveTable or InstallDriveTable fills it. As a function's own static it is
// made at the first call, so it does not depend on the order in which globals are set up.
std::unique_ptr<CDriveTable>& Installed() {
    static std::unique_ptr<CDriveTable> s_pTable;
    return s_pTable;
}

}  // namespace

CDriveTable::CDriveTable(const std::string& mountinfo, const std::string& home) {
    std::vector<Mount> mounts;
    std::string rootDevice;
    std::istringstream in(mountinfo);
    for (std::string line; std::getline(in, line);) {
        Mount m;
        std::string type, source;
        if (!ParseLine(line, &m, &type, &source)) {
            continue;
        }
        // The last mount on "/" is the one that shows; its device is C:'s.
        if (m.strPoint == "/") {
            // Taken before HoldsFiles is asked, so the root's device is known whatever its type
            // is, overlay included.
            rootDevice = m.strDevice;
            continue;
        }
        if (HoldsFiles(type, source)) {
            mounts.push_back(m);
        }
    }
    // Letters follow the path order, not the order of mounting. It also decides which path a
    // device mounted twice keeps: with 8:17 on /mnt/b and /mnt/a, /mnt/a gets the letter.
    std::stable_sort(mounts.begin(), mounts.end(),
                     [](const Mount& a, const Mount& b) { return a.strPoint < b.strPoint; });
    m_aDrives.push_back({'C', "/"});
    // The root's device counts as used, so a second mount of it elsewhere gets no letter beside
    // C:.
    std::set<std::string> devices = {rootDevice};
    char next = 'D';
    for (const Mount& m : mounts) {
        if (next > 'Z') {
            break;
        }
        if (!devices.insert(m.strDevice).second) {
            continue;
        }
        m_aDrives.push_back({next++, WithSlash(m.strPoint)});
    }
    if (!home.empty()) {
        // With two other drives next is 'F' and home gets H:; when D: to H: are taken, next is 'I'
        // and home gets I:. Once Z: is taken next lies past 'Z' and home gets no letter.
        char letter = std::max(next, 'H');
        if (letter <= 'Z') {
            m_aDrives.push_back({letter, WithSlash(home)});
        }
    }
    std::sort(m_aDrives.begin(), m_aDrives.end(),
              [](const Drive& a, const Drive& b) { return a.cLetter < b.cLetter; });
}

CDriveTable CDriveTable::FromMachine() {
    // When the file cannot be opened the text stays empty, and the table holds just C: and, if
    // $HOME is set, the home folder.
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    const char* home = std::getenv("HOME");
    return CDriveTable(text.str(), home ? home : "");
}

CDriveTable CDriveTable::FromDrives(std::vector<Drive> drives) {
    CDriveTable table;
    std::set<char> letters;
    // The letter is entered in the set as the last test, so an entry refused for its empty root
    // does not use up the letter for a later, good one. No C: is added here.
    for (Drive& d : drives) {
        if (d.cLetter >= 'a' && d.cLetter <= 'z') {
            d.cLetter = static_cast<char>(d.cLetter - 'a' + 'A');
        }
        // An empty root would name the machine's root: no drive at all.
        if (d.cLetter < 'A' || d.cLetter > 'Z' || d.strRoot.empty() ||
            !letters.insert(d.cLetter).second) {
            continue;
        }
        table.m_aDrives.push_back({d.cLetter, WithSlash(d.strRoot)});
    }
    std::sort(table.m_aDrives.begin(), table.m_aDrives.end(),
              [](const Drive& a, const Drive& b) { return a.cLetter < b.cLetter; });
    return table;
}

std::vector<std::string> CDriveTable::ItemTexts() const {
    std::vector<std::string> items;
    for (const Drive& d : m_aDrives) {
        items.push_back(std::string("[-") + static_cast<char>(d.cLetter - 'A' + 'a') + "-]");
    }
    return items;
}

std::optional<std::string> CDriveTable::RootOf(char cLetter) const {
    if (cLetter >= 'a' && cLetter <= 'z') {
        cLetter = static_cast<char>(cLetter - 'a' + 'A');
    }
    for (const Drive& d : m_aDrives) {
        if (d.cLetter == cLetter) {
            return d.strRoot;
        }
    }
    return std::nullopt;
}

std::optional<std::string> CDriveTable::NativePath(const std::string& drivePath) const {
    if (drivePath.size() < 2 || drivePath[1] != ':') {
        return std::nullopt;
    }
    std::optional<std::string> root = RootOf(drivePath[0]);
    if (!root) {
        return std::nullopt;
    }
    // The root already ends in "/", so one leading backslash is dropped to avoid a double slash.
    // "C:" alone gives the root, and "C:x" gives the same path as "C:\x".
    std::string rest = drivePath.substr(2);
    if (!rest.empty() && rest[0] == '\\') {
        rest.erase(0, 1);
    }
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return *root + rest;
}

const CDriveTable& TheDriveTable() {
    std::unique_ptr<CDriveTable>& p = Installed();
    // The reference returned is good until InstallDriveTable is called, which destroys the table
    // it refers to.
    if (!p) {
        p = std::make_unique<CDriveTable>(CDriveTable::FromMachine());
    }
    return *p;
}

void InstallDriveTable(CDriveTable table) {
    Installed() = std::make_unique<CDriveTable>(std::move(table));
}

bool NativePathOfDrivePath(const std::string& drivePath, std::string* pNative) {
    std::optional<std::string> native = TheDriveTable().NativePath(drivePath);
    if (!native) {
        return false;
    }
    *pNative = *native;
    return true;
}

}  // namespace fs
