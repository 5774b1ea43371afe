// SPDX-License-Identifier: MIT
// The map's layout on trees of known sizes, its picture, and the PNG it is written as.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/map/Treemap.h"
#include "engine/map/TreemapPicture.h"
#include "engine/report/ReportBuilder.h"
#include "engine/report/ReportList.h"
#include "engine/walk/Scanner.h"
#include "tests/support/ScanFixture.h"

namespace {

using Kind = CTreemapTree::Kind;
using NodeId = CTreemapTree::NodeId;

double Area(const TreemapTile& t) {
    return static_cast<double>(t.x1 - t.x0) * (t.y1 - t.y0);
}

// Every tile against its parent: its area its bytes' share (within 1 %, or one pixel row of
// its longer side), inside the parent; siblings apart; leaves covering the map.
void CheckLayout(const CTreemapTree& tree, const std::vector<TreemapTile>& tiles, int w, int h) {
    // A failed ASSERT here leaves only this function, and the calling test goes on. The ones in
    // the loop guard the array indexing that follows them.
    ASSERT_FALSE(tiles.empty());
    const auto& nodes = tree.Nodes();
    std::vector<std::vector<std::size_t>> children(tiles.size());
    double leafArea = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& t = tiles[i];
        if (t.bLeaf) {
            leafArea += Area(t);
        }
        // Tile 0 is the whole map and has no parent to be measured against, so its area must be
        // exact.
        if (i == 0) {
            EXPECT_EQ(Area(t), static_cast<double>(w) * h);
            continue;
        }
        ASSERT_LT(t.parentTile, i) << "a parent comes before its children";
        const TreemapTile& p = tiles[t.parentTile];
        // A directory's own files have no tree position below it: their tile carries the
        // directory's node, the same as the parent tile's. Every other tile must hang under its
        // node's parent.
        ASSERT_EQ(t.kind == Kind::OwnFiles ? t.node : nodes[t.node].parent, p.node);
        children[t.parentTile].push_back(i);
        // In the flat tree the files sum to 24 bytes, so on 600 x 400 a 6-byte file is due 240,000
        // * 6 / 24 = 60,000 pixels. The slack is then at least 600, or the tile's longer side
        // where that is greater.
        const double expected = Area(p) * tree.BytesOf(t.node, t.kind) / nodes[p.node].bytes;
        const double slack = std::max(0.01 * expected, double{std::max(t.x1 - t.x0, t.y1 - t.y0)});
        EXPECT_NEAR(Area(t), expected, slack) << "tile " << i;
        constexpr float eps = 1e-3f;
        EXPECT_TRUE(t.x0 >= p.x0 - eps && t.x1 <= p.x1 + eps && t.y0 >= p.y0 - eps &&
                    t.y1 <= p.y1 + eps && t.x0 <= t.x1 && t.y0 <= t.y1)
            << "tile " << i << " outside its parent";
        // Only directories may be divided; a file, or a directory's own files taken together, must
        // be a leaf.
        EXPECT_FALSE(!t.bLeaf && t.kind != Kind::Directory);
    }
    for (auto& sibs : children) {
        // With siblings ordered by left edge, the inner loop can stop at the first one starting
        // beyond this tile's right edge, since all later ones start at least as far right.
        std::sort(sibs.begin(), sibs.end(),
                  [&](std::size_t a, std::size_t b) { return tiles[a].x0 < tiles[b].x0; });
        for (std::size_t a = 0; a < sibs.size(); ++a) {
            const TreemapTile& s = tiles[sibs[a]];
            for (std::size_t b = a + 1; b < sibs.size() && tiles[sibs[b]].x0 < s.x1 - 1e-3f; ++b) {
                const TreemapTile& o = tiles[sibs[b]];
                const float overlapX = std::min(s.x1, o.x1) - std::max(s.x0, o.x0);
                const float overlapY = std::min(s.y1, o.y1) - std::max(s.y0, o.y0);
                // Tiles overlap only when they share more than a hundredth of a pixel in both
                // directions, so neighbours with a common edge pass despite float rounding.
                EXPECT_FALSE(overlapX > 1e-2f && overlapY > 1e-2f)
                    << "tiles " << sibs[a] << " and " << sibs[b] << " overlap";
            }
        }
    }
    // The pairwise checks catch overlaps but not gaps; the sum of the leaves does. On 600 x 400 it
    // may be off by 240 pixels.
    EXPECT_NEAR(leafArea, static_cast<double>(w) * h, 1e-3 * w * h);
}

// The trees: sizes as the paper's example, a random tree, a deep chain, many tiny files, one
// huge file beside dust.
CTreemapTree Flat() {
    CTreemapTree t;
    const NodeId root = t.Add(CTreemapTree::kNoParent, Kind::Directory, 0, 1);
    for (double b : {6, 6, 4, 3, 2, 2, 1}) {
        t.Add(root, Kind::File, b, 0);
    }
    t.Finish();
    return t;
}

// The seed is fixed and mt19937's sequence is set by the C++ standard, so each call builds the
// same tree. Taking remainders avoids the library distributions, whose results may differ between
// implementations.
CTreemapTree Random() {
    std::mt19937 rng(12345);
    CTreemapTree t;
    std::vector<NodeId> dirs{t.Add(CTreemapTree::kNoParent, Kind::Directory, 0, 1)};
    for (int i = 0; i < 3000; ++i) {
        const NodeId parent = dirs[rng() % dirs.size()];
        if (rng() % 4 == 0) {
            dirs.push_back(t.Add(parent, Kind::Directory, 0, 0));
            // The remainder can be 0, so own-files nodes without any bytes occur as well.
            t.Add(dirs.back(), Kind::OwnFiles, rng() % 1000, 0);
        } else {
            // File sizes are powers of ten from 1 to 100,000,000, so siblings may differ widely in
            // area.
            t.Add(parent, Kind::File, std::pow(10.0, rng() % 9), 0);
        }
    }
    t.Finish();
    return t;
}

// Each of 20,000 levels holds one byte of own files and the next directory, and the last holds a
// 5-byte file, 20,005 bytes in all. Code that recursed once per level would nest that deep on this
// tree.
CTreemapTree Chain() {
    CTreemapTree t;
    NodeId at = t.Add(CTreemapTree::kNoParent, Kind::Directory, 0, 1);
    for (int i = 0; i < 20000; ++i) {
        t.Add(at, Kind::OwnFiles, 1, 0);
        at = t.Add(at, Kind::Directory, 0, 0);
    }
    t.Add(at, Kind::File, 5, 0);
    t.Finish();
    return t;
}

// The dust is 50 * 200 = 10,000 files of one byte. With big at 10,000 on 100 x 100 pixels, each is
// due half a pixel; with 1e15 on 1280 x 800, all the dust together is due about 0.00001 pixel.
CTreemapTree Dust(double big) {
    CTreemapTree t;
    const NodeId root = t.Add(CTreemapTree::kNoParent, Kind::Directory, 0, 1);
    t.Add(root, Kind::File, big, 0);
    for (int d = 0; d < 50; ++d) {
        const NodeId dir = t.Add(root, Kind::Directory, 0, 0);
        for (int i = 0; i < 200; ++i) {
            t.Add(dir, Kind::File, 1, 0);
        }
    }
    t.Finish();
    return t;
}

TEST(Treemap, TilesTakeTheirShareInsideTheirParentAndApart) {
    struct Case {
        const char* name;
        CTreemapTree tree;
        int w, h;
    };
    Case cases[] = {
        {"flat", Flat(), 600, 400},         {"random", Random(), 1600, 1000},
        {"random tall", Random(), 37, 900}, {"chain", Chain(), 300, 200},
        {"dust", Dust(10000), 100, 100},    {"dust, one huge", Dust(1e15), 1280, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TreemapTile> tiles = LayoutTreemap(c.tree, c.w, c.h);
        CheckLayout(c.tree, tiles, c.w, c.h);
        const std::vector<TreemapTile> again = LayoutTreemap(c.tree, c.w, c.h);
        ASSERT_EQ(again.size(), tiles.size());
        // The raw bytes are compared, so a float differing in its last bit already fails. The size
        // check before it keeps memcmp inside both arrays.
        EXPECT_EQ(std::memcmp(again.data(), tiles.data(), tiles.size() * sizeof tiles[0]), 0)
            << "not the same map twice";
        // Laid out as it is drawn, the picture is the one of the whole layout.
        TreemapPicture whole, streamed;
        DrawTreemap(tiles, c.w, c.h, &whole);
        DrawTreemap(c.tree, c.w, c.h, 0, &streamed);
        EXPECT_EQ(streamed.pixels, whole.pixels);
        // Nothing smaller than the least side is divided.
        for (const TreemapTile& t : tiles) {
            // Leaves may be smaller than the limit; a divided tile must reach it on its shorter
            // side too.
            if (!t.bLeaf) {
                EXPECT_GE(std::min(t.x1 - t.x0, t.y1 - t.y0), kTreemapMinSide);
            }
        }
    }
}

// Cutting the 600-pixel width into plain slices would make the 1-byte file 25 x 400, a ratio of
// 16, far above the limit of 3.
TEST(Treemap, TilesAreSquarishNotSlices) {
    const CTreemapTree tree = Flat();
    for (const TreemapTile& t : LayoutTreemap(tree, 600, 400)) {
        const float a = t.x1 - t.x0, b = t.y1 - t.y0;
        EXPECT_LE(std::max(a, b) / std::min(a, b), 3.0f);
    }
}

TEST(Treemap, AReportsTreeHoldsItsDirectoriesOwnFilesAndLargestFiles) {
    CTempTree dir;
    dir.Dir("a");
    dir.Dir("a/b");
    dir.Dir("z");
    dir.File("own", 100);
    dir.File("a/big", 5000);
    dir.File("a/small", 50);
    dir.File("a/b/c", 700);
    dir.File("z/tiny", 1);
    ReportData report;
    CReportList list(SORT_ALPHA);
    report.m_pList = &list;
    // With room for two files, only a/big (5000) and a/b/c (700) get nodes of their own; own,
    // a/small and z/tiny stay in their directories' own bytes. The capacity must be set before the
    // scan fills the list.
    report.m_largest.SetCapacity(2);
    CSeamRecorder host;
    ScanDirectory(dir.Root(), report, host);
    // A file node's Ref() is used below as an index into this vector, so the tree must be built
    // from the same vector, in the same order.
    const std::vector<LargestFile> largest = report.m_largest.Sorted(list.Paths());
    CTreemapTree tree;
    tree.BuildFromReport(list, largest);
    const auto& nodes = tree.Nodes();
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes[0].bytes, 5851);
    // Per directory: its sub-tree's bytes, its own files without the kept ones, the kept ones.
    std::vector<std::string> seen;
    // Each directory gives two lines, "own" and "dir", and each kept file one: 4 * 2 + 2 = 10.
    // Cutting off the root's path leaves the root an empty name, hence the two spaces in "dir
    // 5851".
    for (NodeId i = 0; i < nodes.size(); ++i) {
        const CTreemapTree::Node& n = nodes[i];
        std::string path;
        if (n.IsFile()) {
            path = CLargestFiles::PathOf(list.Paths(), largest[n.Ref()]);
        } else {
            list.Paths().AppendPath(n.Ref(), &path);
            seen.push_back("own " + path.substr(dir.Root().size()) + " " +
                           std::to_string(static_cast<long long>(tree.OwnBytes(i))));
        }
        seen.push_back((n.IsFile() ? "file " : "dir ") + path.substr(dir.Root().size()) + " " +
                       std::to_string(static_cast<long long>(n.bytes)));
    }
    // Sorting makes the comparison independent of the order in which the tree holds its nodes.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"dir  5851", "dir a/ 5750", "dir a/b/ 700",
                                              "dir z/ 1", "file a/b/c 700", "file a/big 5000",
                                              "own  100", "own a/ 50", "own a/b/ 0", "own z/ 1"}));
    CheckLayout(tree, LayoutTreemap(tree, 640, 400), 640, 400);
}

// The PNG's chunks, CRCs checked, and its pixels inflated and unfiltered.
std::vector<std::uint32_t> ReadPng(const std::string& bytes, int* pW, int* pH) {
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG numbers are big-endian. Going through unsigned char first keeps a byte of 0x80 or more
    // from being sign-extended over the higher bytes where char is signed.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    std::string idat;
    std::vector<std::string> types;
    // A chunk is length, type, data and CRC, so it takes 12 bytes plus its data: IHDR, with 13
    // data bytes, runs from 8 to 33.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t len = u32(at);
        const std::string type = bytes.substr(at + 4, 4);
        types.push_back(type);
        const auto* p = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        // The CRC covers the type and the data but not the length field, hence len + 4 bytes
        // starting at the type.
        EXPECT_EQ(crc32(0, p, len + 4), u32(at + 8 + len)) << type;
        if (type == "IHDR") {
            *pW = static_cast<int>(u32(at + 8));
            *pH = static_cast<int>(u32(at + 12));
            EXPECT_EQ(bytes.substr(at + 16, 5), std::string("\x08\x02\x00\x00\x00", 5));
        } else if (type == "IDAT") {
            idat += bytes.substr(at + 8, len);
        }
        at += 12 + len;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Each row is one filter byte and three bytes per pixel: 601 bytes for a width of 200, so
    // 60,100 for 100 rows.
    const std::size_t stride = static_cast<std::size_t>(*pW) * 3 + 1;
    std::vector<unsigned char> raw(stride * *pH);
    // Going in, n is the room in raw; coming out, the bytes written. Too long a stream makes
    // uncompress fail, and too short a one shows in n.
    uLongf n = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &n, reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
              Z_OK);
    EXPECT_EQ(n, raw.size());
    std::vector<std::uint32_t> pixels;
    // The first row has none above it, so its differences are taken against zeros.
    std::vector<unsigned char> prev(stride - 1, 0);
    for (int y = 0; y < *pH; ++y) {
        const unsigned char* row = raw.data() + stride * y;
        EXPECT_EQ(row[0], 2);  // "up"
        for (std::size_t i = 0; i + 1 < stride; ++i) {
            // The cast wraps the sum modulo 256: with 200 above and a stored 66, 266 becomes 10.
            prev[i] = static_cast<unsigned char>(row[1 + i] + prev[i]);
        }
        for (int x = 0; x < *pW; ++x) {
            pixels.push_back(std::uint32_t{prev[x * 3]} << 16 |
                             std::uint32_t{prev[x * 3 + 1]} << 8 | prev[x * 3 + 2]);
        }
    }
    return pixels;
}

TEST(TreemapPicture, CushionsLitFromTheUpperLeftInOneHuePerSubTreeAndWrittenAsPng) {
    CTreemapTree tree;
    const NodeId root = tree.Add(CTreemapTree::kNoParent, Kind::Directory, 0, 1);
    const NodeId left = tree.Add(root, Kind::Directory, 0, 0);
    tree.Add(left, Kind::File, 300, 0);
    tree.Add(left, Kind::File, 200, 0);
    tree.Add(root, Kind::File, 500, 0);
    tree.Finish();
    const int w = 200, h = 100;
    const std::vector<TreemapTile> tiles = LayoutTreemap(tree, w, h);
    TreemapPicture picture;
    DrawTreemap(tiles, w, h, &picture);
    auto at = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y) * w + x]; };
    auto lum = [](std::uint32_t c) { return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF); };
    // Each leaf: lighter towards its upper left than its lower right; its pixels one hue, the
    // base colour of its sub-tree scaled (channels in the base's proportions).
    int nLeaves = 0;
    for (const TreemapTile& t : tiles) {
        if (!t.bLeaf) {
            continue;
        }
        ++nLeaves;
        const int x0 = static_cast<int>(std::lround(t.x0)),
                  x1 = static_cast<int>(std::lround(t.x1));
        const int y0 = static_cast<int>(std::lround(t.y0)),
                  y1 = static_cast<int>(std::lround(t.y1));
        // The two points lie a quarter in from opposite corners: for a side from 0 to 100, at 25
        // and 74.
        const int qx = (x1 - x0) / 4, qy = (y1 - y0) / 4;
        EXPECT_GT(lum(at(x0 + qx, y0 + qy)), lum(at(x1 - 1 - qx, y1 - 1 - qy)));
        const std::uint32_t base = TreemapHueColor(t.hue);
        const std::uint32_t c = at((x0 + x1) / 2, (y0 + y1) / 2);
        for (int shift : {16, 8, 0}) {
            // Scaling a colour keeps each channel's share of the sum: (200, 100, 100) and (100,
            // 50, 50) both give 0.5, 0.25, 0.25. The tolerance leaves room for rounding to whole
            // channel values.
            EXPECT_NEAR(static_cast<double>(c >> shift & 0xFF) / lum(c),
                        static_cast<double>(base >> shift & 0xFF) / lum(base), 0.02);
        }
    }
    EXPECT_EQ(nLeaves, 3);
    // The two sub-trees of the root in hues of their own; what lies in one, in its hue.
    std::vector<std::uint16_t> rootHues;
    for (const TreemapTile& t : tiles) {
        if (t.depth == 1) {
            rootHues.push_back(t.hue);
        } else if (t.depth > 1) {
            EXPECT_EQ(t.hue, tiles[t.parentTile].hue);
        }
    }
    ASSERT_EQ(rootHues.size(), 2u);
    // The colours are compared, not just the hue numbers, since two numbers could still give one
    // colour.
    EXPECT_NE(TreemapHueColor(rootHues[0]), TreemapHueColor(rootHues[1]));

    char name[] = "/tmp/tarnwick-png-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // The name goes at once while the open descriptor keeps the file alive, so no file is left
    // behind even when a later ASSERT ends the test.
    unlink(name);
    std::string error;
    ASSERT_TRUE(WritePng(fd, picture, &error)) << error;
    std::string bytes(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
    // pread takes its own offset, so the position lseek left at the end does not matter.
    ASSERT_EQ(pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    close(fd);
    int rw = 0, rh = 0;
    EXPECT_EQ(ReadPng(bytes, &rw, &rh), picture.pixels);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
}

}  // namespace
