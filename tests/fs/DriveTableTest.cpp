// SPDX-License-Identifier: MIT
// The drive table from mount tables given as text: which file systems get letters, in which
// order, and how drive paths map to native ones.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fs/DriveTable.h"

namespace {

// A desktop: pseudo file systems, a container layer, a package image, a second mount of the
// home device and of the root device, a network share and a name with an escaped blank.
const char kDesktop[] =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
    "23 28 0:22 / /sys rw - sysfs sysfs rw\n"
    "24 28 0:6 / /dev rw - devtmpfs devtmpfs rw,mode=755\n"
    "30 28 8:3 / /home rw,relatime shared:5 - ext4 /dev/sda3 rw\n"
    "31 28 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
    "32 28 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "33 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
    "34 28 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "35 28 8:3 /ann/pub /srv/pub rw - ext4 /dev/sda3 rw\n"
    "36 28 8:2 /var /var/x rw - ext4 /dev/sda2 rw\n"
    "37 28 0:50 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "38 28 8:17 / /media/usb\\040stick rw,nosuid master:1 - exfat /dev/sdb1 rw\n"
    "39 23 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";

// Joins letter and root into one text, such as "E/home/", so that a single vector comparison
// checks letters, roots and their order.
std::vector<std::string> Letters(const fs::CDriveTable& table) {
    std::vector<std::string> out;
    for (const fs::Drive& d : table.Drives()) {
        out.push_back(std::string(1, d.cLetter) + d.strRoot);
    }
    return out;
}

TEST(DriveTable, DesktopMountsGetLettersInMountPointOrder) {
    fs::CDriveTable table(kDesktop, "/home/ann");
    // Pseudo file systems, the package image and the container layer get no letter. Neither do
    // /srv/pub and /var/x, whose devices 8:3 and 8:2 are already there through /home and /. The
    // rest are sorted by mount point, so the stick under /media comes before /mnt/nas although its
    // line is later. The home directory gets H in addition to the drive /home.
    EXPECT_EQ(Letters(table),
              (std::vector<std::string>{"C/", "D/boot/efi/", "E/home/", "F/media/usb stick/",
                                        "G/mnt/nas/", "H/home/ann/"}));
    EXPECT_EQ(table.ItemTexts(),
              (std::vector<std::string>{"[-c-]", "[-d-]", "[-e-]", "[-f-]", "[-g-]", "[-h-]"}));
}

TEST(DriveTable, HomeTakesTheNextFreeLetterWhenHIsTaken) {
    std::string text = "1 0 8:0 / / rw - ext4 /dev/sda rw\n";
    for (int i = 0; i < 6; ++i) {
        // Each mount has a device number of its own, 8:16 to 8:96, so none is dropped as a second
        // mount.
        text += "2 1 8:" + std::to_string(16 * (i + 1)) + " / /m" + std::to_string(i) +
                " rw - xfs /dev/sd" + static_cast<char>('b' + i) + " rw\n";
    }
    // /m0 to /m5 take D to I, so /m4 holds H and the home directory moves on to J. The slash at
    // the end of the home path must not be doubled.
    fs::CDriveTable table(text, "/home/ann/");
    ASSERT_EQ(table.Drives().size(), 8u);
    EXPECT_EQ(Letters(table)[5], "H/m4/");
    EXPECT_EQ(Letters(table)[7], "J/home/ann/");
    EXPECT_EQ(table.ItemTexts().back(), "[-j-]");
}

TEST(DriveTable, SparseAndBrokenTables) {
    struct Case {
        const char* what;
        std::string mountinfo;
        std::string home;
        std::vector<std::string> letters;
    };
    std::string many = "1 0 8:0 / / rw - ext4 /dev/sda rw\n";
    for (int i = 0; i < 30; ++i) {
        // Counting from 100 keeps the numbers equally long, so sorting by text gives the same
        // order as counting.
        many += "2 1 9:" + std::to_string(i) + " / /d" + std::to_string(100 + i) +
                " rw - ext4 /dev/md" + std::to_string(i) + " rw\n";
    }
    std::vector<std::string> upToZ = {"C/"};
    // D to Z are 23 letters, so the last drive is "Z/d122/". The seven mounts after it get none,
    // and neither does the home directory.
    for (int i = 0; i < 23; ++i) {
        upToZ.push_back(std::string(1, 'D' + i) + "/d" + std::to_string(100 + i) + "/");
    }
    // C is there even when the table is empty. In the garbage case a relative mount point and a
    // line without the separating dash are passed over, leaving /ok; home still takes H, with E to
    // G unused.
    const Case cases[] = {
        {"empty", "", "", {"C/"}},
        {"no home",
         kDesktop,
         "",
         {"C/", "D/boot/efi/", "E/home/", "F/media/usb stick/", "G/mnt/nas/"}},
        {"garbage passed over",
         "nonsense\n\n1 2 3\n5 1 8:5 / relative rw - ext4 /dev/sdx rw\n"
         "6 1 8:6 / /ok rw - ext4 /dev/sdy rw\n7 1 8:7 / /no-dash rw ext4 /dev/sdz rw\n",
         "/root",
         {"C/", "D/ok/", "H/root/"}},
        {"letters end at Z", many, "/home/bo", upToZ},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Letters(fs::CDriveTable(c.mountinfo, c.home)), c.letters) << c.what;
    }
}

TEST(DriveTable, DrivePathsMapToNativePaths) {
    fs::CDriveTable table(kDesktop, "/home/ann");
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"C:\\", "/"},
        {"C:\\home\\ann\\", "/home/ann/"},
        {"c:\\etc\\", "/etc/"},
        {"H:\\", "/home/ann/"},
        {"H:\\docs\\old\\", "/home/ann/docs/old/"},
        {"F:\\", "/media/usb stick/"},
        {"D:", "/boot/efi/"},
        {"Q:\\", std::nullopt},
        {"C", std::nullopt},
        {"", std::nullopt},
        {"/home/ann/", std::nullopt},
    };
    for (const auto& [drivePath, native] : cases) {
        EXPECT_EQ(table.NativePath(drivePath), native) << drivePath;
    }
}

TEST(DriveTable, InstalledTableServesTheProgram) {
    // Installing makes this table the one that the free functions below consult.
    fs::InstallDriveTable(fs::CDriveTable("1 0 8:0 / / rw - ext4 /dev/sda rw\n", "/tmp/h"));
    std::string native = "untouched";
    EXPECT_TRUE(fs::NativePathOfDrivePath("H:\\x\\", &native));
    EXPECT_EQ(native, "/tmp/h/x/");
    EXPECT_FALSE(fs::NativePathOfDrivePath("D:\\", &native));
    // The failed lookup of D leaves the earlier result in place, so a caller must go by the return
    // value.
    EXPECT_EQ(native, "/tmp/h/x/");
    EXPECT_EQ(fs::TheDriveTable().ItemTexts(), (std::vector<std::string>{"[-c-]", "[-h-]"}));
}

}  // namespace
