// SPDX-License-Identifier: MIT
// tarnwick-report --largest against the test's own walk of the tree it made.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/ReportCommand.h"
#include "engine/report/TextRoutines.h"
#include "platform/base/ListStore.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/OutputText.h"
#include "tests/support/TempTree.h"

namespace {

namespace stdfs = std::filesystem;

struct Found {
    std::uint64_t size;
    std::string path;
};

// The files of dir as the report meets them: each entry in the order the directory lists it,
// a sub-directory walked where it is listed, a file of several links only where first met.
void Walk(const std::string& dir, std::set<std::pair<dev_t, ino_t>>* pSeen,
          std::vector<Found>* pOut) {
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st;
        ASSERT_EQ(lstat((dir + name).c_str(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            Walk(dir + name + "/", pSeen, pOut);
        } else if (st.st_nlink < 2 || pSeen->insert({st.st_dev, st.st_ino}).second) {
            pOut->push_back({static_cast<std::uint64_t>(st.st_size), dir + name});
        }
    }
    closedir(d);
}

std::string Escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::vector<std::string> LargestOf(std::vector<std::string> args) {
    const RunResult r = RunInProcess(std::move(args));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    const auto at = std::find(lines.begin(), lines.end(), "Largest files:");
    EXPECT_NE(at, lines.end());
    return at == lines.end() ? std::vector<std::string>{}
                             : std::vector<std::string>(at + 1, lines.end());
}

class LargestFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_tmp.At("t/");
        // Ties across directories and within one, names of any byte, hard links inside and
        // across directories, an empty file, one file larger than 4 GiB (sparse).
        File("big", 70000);
        File("a/tie-b", 500);
        File("a/Tie-a", 500);
        File("b/tie", 500);
        File("b/deep/er/tie", 500);
        File(std::string("odd/new\nline\x01\x7f\xff\\name"), 900);
        File("odd/ z", 500);
        File("link/one", 4000);
        ASSERT_EQ(link((m_root + "link/one").c_str(), (m_root + "link/two").c_str()), 0);
        ASSERT_EQ(link((m_root + "link/one").c_str(), (m_root + "a/three").c_str()), 0);
        File("empty", 0);
        const int fd = ::open((m_root + "sparse").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, (std::int64_t{5} << 30) + 7), 0);
        close(fd);
        for (int i = 0; i < 40; ++i) {
            File("many/f" + std::to_string(i), static_cast<std::size_t>(i * 37 % 11));
        }
        std::set<std::pair<dev_t, ino_t>> seen;
        Walk(m_root, &seen, &m_found);
        std::sort(m_found.begin(), m_found.end(), [](const Found& a, const Found& b) {
            return a.size != b.size ? a.size > b.size : lst::CompareListText(a.path, b.path) < 0;
        });
    }
    void File(const std::string& rel, std::size_t size) {
        stdfs::create_directories(stdfs::path(m_root + rel).parent_path());
        std::ofstream(m_root + rel, std::ios::binary) << std::string(size, 'x');
    }
    // The first n of the test's own walk, as the report prints them: the figures right-aligned
    // where the report's lines have theirs, after "(", in 12 columns or as many as the widest.
    std::vector<std::string> Expected(std::size_t n) const {
        n = std::min(n, m_found.size());
        std::size_t nWidth = 12;
        for (std::size_t i = 0; i < n; ++i) {
            nWidth = std::max(nWidth, std::string(FormatThousands(m_found[i].size)).size());
        }
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string figure = FormatThousands(m_found[i].size);
            lines.push_back(std::string(1 + nWidth - figure.size(), ' ') + figure + "  " +
                            Escaped(m_found[i].path));
        }
        return lines;
    }

    CTempTree m_tmp;
    std::string m_root;
    std::vector<Found> m_found;
};

TEST_F(LargestFilesTest, WalkAndImportKeepTheLargestInPathOrderOfTies) {
    const std::string scan = m_tmp.At("scan.json");
    ASSERT_EQ(LargestOf({"--export=" + scan, "--largest=1", m_root}).size(), 1u);
    // N cuts the tie of 500s, takes every file, and asks for more than there are.
    for (std::size_t n :
         {std::size_t{1}, std::size_t{6}, std::size_t{8}, m_found.size(), m_found.size() + 5}) {
        SCOPED_TRACE(n);
        const std::vector<std::string> expected = Expected(n);
        for (const auto& args :
             {std::vector<std::string>{"--largest", std::to_string(n), m_root},
              std::vector<std::string>{"--sort=size", "-r", "--summary",
                                       "--largest=" + std::to_string(n), "--import=" + scan}}) {
            EXPECT_EQ(LargestOf(args), expected) << args.back();
        }
    }
}

TEST_F(LargestFilesTest, FiguresInUnitsAndRefusedCounts) {
    EXPECT_EQ(LargestOf({"-h", "--largest=2", m_root}),
              (std::vector<std::string>{"         5.1G  " + m_root + "sparse",
                                        "          69K  " + m_root + "big"}));
    for (const char* bad : {"--largest=", "--largest=-1", "--largest=3x", "--largest=1e3"}) {
        const char* argv[] = {"tarnwick-report", bad, "."};
        ReportRequest request;
        std::string error;
        EXPECT_FALSE(ParseReportArgs(3, argv, &request, &error)) << bad;
        EXPECT_NE(error.find("largest"), std::string::npos) << error;
    }
}

}  // namespace
