// SPDX-License-Identifier: MIT
// tarnwick --map-to: the map of a folder and of its saved scan, written with no display; what
// cannot be drawn or written is an error with status 2 that leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/ScanFixture.h"

#ifndef TARNWICK_PATH
#error "the paths of the built programs come from CMake"
#endif

namespace {

// The shell takes what stands between single quotes literally, spaces and newlines included, so
// temporary paths pass through unchanged. The text must hold no single quote itself, as that would
// end the quoting early.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Runs the program with no display, in folder cwd when given; its exit status, what it told
// on standard error.
int RunTarnwick(const std::string& args, std::string* pErr = nullptr, const std::string& cwd = "") {
    // The order of the redirections matters: standard error goes to the pipe first, and only then
    // is standard output sent to /dev/null. The other way round both would be thrown away and no
    // message could be checked.
    const std::string command = (cwd.empty() ? "" : "cd " + Quote(cwd) + " && ") +
                                "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                std::string(TARNWICK_PATH) + " " + args + " 2>&1 >/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return -1;
    }
    std::string err;
    char buf[4096];
    // Read to the end before pclose, so that a long message cannot leave the program blocked on a
    // full pipe.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) {
        err.append(buf, n);
    }
    const int status = pclose(p);
    if (pErr) {
        *pErr = err;
    }
    // A shell that did not exit normally gives -1, which matches neither of the statuses the tests
    // expect, 0 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty text, which PngSize then reports as 0 x 0.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The width and height a PNG's header gives; 0 x 0 for what is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
    // The length is tested first, since substr throws when it starts past the end. 24 bytes cover
    // the signature (0-7), the chunk's length and type (8-15), the width (16-19) and the height
    // (20-23).
    if (png.size() < 24 || png.substr(0, 8) != std::string("\x89PNG\r\n\x1a\n", 8) ||
        png.substr(12, 4) != "IHDR") {
        return {0, 0};
    }
    auto u32 = [&](std::size_t at) {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            // Most significant byte first: 00 00 05 00 gives 5 << 8 | 0 = 1280. Without the cast,
            // a byte such as C8 (a height of 200) could be sign-extended and set all the higher
            // bits.
            v = v << 8 | static_cast<unsigned char>(png[at + i]);
        }
        return v;
    };
    return {u32(16), u32(20)};
}

class MapTo : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.Dir("tree");
        m_dir.Dir("tree/photos");
        m_dir.Dir("tree/photos/2026");
        m_dir.Dir("tree/odd\nname");
        m_dir.File("tree/photos/a.jpg", 123456);
        m_dir.File("tree/photos/2026/b.jpg", 654321);
        m_dir.File("tree/odd\nname/c", 4000);
        m_dir.File("tree/notes.txt", 789);
        // The scan comes from the report program, so the tests also cover one program reading what
        // the other saved. If the export fails, the assertion keeps the test body from running.
        ASSERT_EQ(std::system((std::string(TARNWICK_REPORT_PATH) +
                               " --export=" + Quote(m_dir.At("scan.json")) + " " +
                               Quote(m_dir.At("tree")) + " >/dev/null")
                                  .c_str()),
                  0);
    }
    // Each test gets a fixture object of its own, and so a fresh tree and scan.
    CTempTree m_dir;
};

TEST_F(MapTo, AFolderAndItsSavedScanDrawTheSameMapWithoutADisplay) {
    ASSERT_EQ(
        RunTarnwick("--map-to=" + Quote(m_dir.At("walk.png")) + " " + Quote(m_dir.At("tree"))), 0);
    ASSERT_EQ(RunTarnwick("--map-size=300x200 --map-to=" + Quote(m_dir.At("scan.png")) + " " +
                          Quote(m_dir.At("scan.json"))),
              0);
    ASSERT_EQ(RunTarnwick("--map-to " + Quote(m_dir.At("x.png"))), 2) << "a value after = only";
    const std::string walk = Contents(m_dir.At("walk.png"));
    EXPECT_EQ(PngSize(walk), (std::pair<unsigned, unsigned>{1280, 800}));
    EXPECT_EQ(PngSize(Contents(m_dir.At("scan.png"))), (std::pair<unsigned, unsigned>{300, 200}));
    // Drawn again at the default size, because the 300x200 map cannot be compared byte for byte
    // with the walk's.
    ASSERT_EQ(RunTarnwick("--map-to=" + Quote(m_dir.At("scan-big.png")) + " " +
                          Quote(m_dir.At("scan.json"))),
              0);
    EXPECT_EQ(Contents(m_dir.At("scan-big.png")), walk) << "the same tree, the same map";
}

TEST_F(MapTo, WhatCannotBeDrawnOrWrittenIsToldAndLeavesNothing) {
    m_dir.File("garbage.json", 10);
    m_dir.Dir("out");
    struct Case {
        std::string args;
        std::string told;
    } cases[] = {
        {"--map-size=0x10 --map-to=o.png tree", "invalid map size"},
        {"--map-size=1280 --map-to=o.png tree", "invalid map size"},
        {"--map-size=20000x10 --map-to=o.png tree", "invalid map size"},
        {"--map-to=o.png tree scan.json", "one DIRECTORY or FILE"},
        {"--map-to=o.png --print-to=o.pdf tree", "no --print-to"},
        {"--map-to=out tree", "cannot write"},
        {"--map-to=scan.json scan.json", "cannot write"},
        {"--map-to=o.png garbage.json", "not a saved scan"},
        {"--map-to=o.png missing", "cannot read"},
    };
    // One case names scan.json as both input and output, so its bytes are kept to show that the
    // refusal left it alone.
    const std::string scanBefore = Contents(m_dir.At("scan.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        // Run inside the temporary folder, so that the relative names in the cases, o.png among
        // them, resolve there.
        EXPECT_EQ(RunTarnwick(c.args, &err, m_dir.Root()), 2) << err;
        EXPECT_NE(err.find(c.told), std::string::npos) << err;
        struct stat sb;
        EXPECT_NE(stat(m_dir.At("o.png").c_str(), &sb), 0) << "a map was left behind";
    }
    EXPECT_EQ(Contents(m_dir.At("scan.json")), scanBefore);
}

}  // namespace
