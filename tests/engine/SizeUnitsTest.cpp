// SPDX-License-Identifier: MIT
// Figures in units against du -h and numfmt, the tools whose figures users compare them with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/report/SizeUnits.h"
#include "tests/support/TempTree.h"

namespace {

std::string Units(ByteTotal bytes) {
    char buf[SIZE_UNITS_MAX_CHARS + 1];
    return std::string(FormatSizeUnits(bytes, buf));
}

constexpr ByteTotal kKiB = 1024;

ByteTotal Power(int n) {
    ByteTotal v = 1;
    for (int i = 0; i < n; ++i) {
        v *= kKiB;
    }
    return v;
}

// Sizes around each place where the text changes: a unit's start, the tenth rounded up, the
// step from one decimal to none at 10, and the step to the next unit at 1,024.
std::vector<std::uint64_t> EdgeSizes() {
    std::vector<std::uint64_t> sizes = {0, 1, 9, 10, 999, 1000, 1023};
    for (int n = 1; n <= 6; ++n) {
        const std::uint64_t u = static_cast<std::uint64_t>(Power(n));
        const std::uint64_t tenth = u / 10;
        for (std::uint64_t base : {u, u + u / 2, 9 * u + 9 * tenth, 10 * u - 1, 10 * u, 10 * u + 1,
                                   1023 * u, 1024 * u - 1}) {
            for (std::uint64_t v : {base - 1, base, base + 1}) {
                if (v < (std::uint64_t{1} << 63)) {
                    sizes.push_back(v);
                }
            }
        }
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// The command's standard output, or empty when it cannot run.
std::string Output(const std::string& command) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        out.append(buf, n);
    }
    return pclose(p) == 0 ? out : std::string();
}

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(SizeUnits, WritesWhatDuWritesAtEveryStep) {
    struct Case {
        ByteTotal bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {1023, "1023"},
        {1024, "1.0K"},
        {1025, "1.1K"},
        {1536, "1.5K"},
        {10 * kKiB - 1, "10K"},  // 9.999K rounds up past one decimal
        {10 * kKiB + 1, "11K"},
        {1024 * kKiB - 1, "1.0M"},  // 1023.999K rounds up to the next unit
        {11 * Power(2), "11M"},
        {2 * Power(4), "2.0T"},
        {Power(6), "1.0E"},
        {16 * Power(6), "16E"},  // 2^64: past any one file, not past a total
        {Power(7), "1.0Z"},
        {Power(8) + 1, "1.1Y"},
        {Power(9), "1.0R"},
        {Power(10), "1.0Q"},
        {Power(11), "1024Q"},  // past the last unit the number grows whole
        {~ByteTotal{0}, "268435456Q"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(c.bytes), c.text);
        EXPECT_LE(Units(c.bytes).size(), static_cast<std::size_t>(SIZE_UNITS_MAX_CHARS));
    }
}

TEST(SizeUnits, AgreesWithNumfmtRoundingUp) {
    if (!HaveTool("numfmt")) {
        GTEST_SKIP() << "numfmt (coreutils) is not installed";
    }
    const std::vector<std::uint64_t> sizes = EdgeSizes();
    std::string command = "numfmt --to=iec --round=up";
    for (std::uint64_t v : sizes) {
        command += " " + std::to_string(v);
    }
    std::istringstream answers(Output(command));
    for (std::uint64_t v : sizes) {
        std::string theirs;
        ASSERT_TRUE(answers >> theirs) << command;
        EXPECT_EQ(Units(v), theirs) << v;
    }
}

TEST(SizeUnits, AgreesWithDuOnFilesOfEachSize) {
    if (!HaveTool("du")) {
        GTEST_SKIP() << "du (coreutils) is not installed";
    }
    CTempTree tmp;
    const std::string dir = tmp.Path();
    // Sparse files of the sizes du measures apparently; up to what the file system allows.
    std::vector<std::uint64_t> sizes;
    std::string command = "du -h --apparent-size";
    for (std::uint64_t v : EdgeSizes()) {
        const std::string path = dir + "/" + std::to_string(v);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << path;
        const bool bMade = ftruncate(fd, static_cast<off_t>(v)) == 0;
        close(fd);
        if (bMade) {
            sizes.push_back(v);
            command += " " + path;
        }
    }
    ASSERT_GT(sizes.size(), 40u) << "the file system takes sparse files of a few TiB at least";
    std::istringstream answers(Output(command));
    for (std::uint64_t v : sizes) {
        std::string theirs, path;
        ASSERT_TRUE(answers >> theirs >> path) << command;
        EXPECT_EQ(Units(v), theirs) << v;
    }
}

}  // namespace
