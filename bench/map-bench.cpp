// SPDX-License-Identifier: MIT
// The map's own costs on one tree, on one core: the walk with and without the largest files
// kept, then the layout and the picture of the finished report, timed over rounds. Built by
// run-map-bench.sh against the engine library of the build under test.
//
// usage: map-bench DIR [WIDTH HEIGHT [ROUNDS]]   (defaults 1600 1000 9)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/map/Treemap.h"
#include "engine/map/TreemapPicture.h"
#include "engine/report/ReportData.h"
#include "engine/report/ReportList.h"
#include "engine/report/ScanHost.h"
#include "engine/walk/Scanner.h"

namespace {

struct QuietHost : CScanHost {};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: map-bench DIR [WIDTH HEIGHT [ROUNDS]]\n", stderr);
        return 2;
    }
    std::string root = argv[1];
    if (root.back() != '/') {
        root += '/';
    }
    const int w = argc > 3 ? std::atoi(argv[2]) : 1600;
    const int h = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 9;
    using clock = std::chrono::steady_clock;

    // The walk with the largest files kept (the default 1,000) and with none, interleaved.
    std::vector<double> with, without;
    ReportData kept;
    CReportList keptList(SORT_FLAT);
    for (int r = 0; r < std::max(rounds / 2, 3); ++r) {
        for (const bool bKeep : {true, false}) {
            ReportData report;
            CReportList list(SORT_FLAT);
            list.KeepNoFigures();
            report.m_pList = &list;
            report.m_largest.SetCapacity(bKeep ? CLargestFiles::kDefaultKeep : 0);
            QuietHost host;
            const auto t0 = clock::now();
            ScanDirectory(root, report, host);
            (bKeep ? with : without).push_back(Ms(clock::now() - t0));
        }
    }
    kept.m_pList = &keptList;
    QuietHost host;
    ScanDirectory(root, kept, host);
    std::size_t nameBytes = 0;
    const std::vector<LargestFile> largest = kept.m_largest.Sorted(keptList.Paths());
    for (const LargestFile& f : largest) {
        nameBytes += f.name.capacity();
    }
    std::printf("walk: %.1f ms with the largest files kept, %.1f ms without (%+.2f %%)\n",
                Median(with), Median(without), 100.0 * (Median(with) / Median(without) - 1));
    std::printf("largest files: %zu kept, %zu bytes of entries + %zu bytes of names\n",
                largest.size(), largest.size() * sizeof(LargestFile), nameBytes);

    std::vector<double> build, layout, draw, stream;
    std::size_t nMostHeld = 0;
    std::size_t nTiles = 0, nNodes = 0, nTreeBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = clock::now();
        CTreemapTree tree;
        tree.BuildFromReport(keptList, largest);
        const auto t1 = clock::now();
        const std::vector<TreemapTile> tiles = LayoutTreemap(tree, w, h);
        const auto t2 = clock::now();
        TreemapPicture picture;
        DrawTreemap(tiles, w, h, &picture);
        const auto t3 = clock::now();
        // As the window and --map-to draw it: laid out while drawn, no tiles kept.
        TreemapPicture streamed;
        DrawTreemap(tree, w, h, 0, &streamed);
        const auto t4 = clock::now();
        if (streamed.pixels != picture.pixels) {
            std::fputs("map-bench: the picture drawn as laid out differs\n", stderr);
            return 1;
        }
        CTreemapLayout held(tree, w, h);
        for (TreemapTile t; held.Next(&t);) {
            nMostHeld = std::max(nMostHeld, held.HeldTiles());
        }
        stream.push_back(Ms(t4 - t3));
        build.push_back(Ms(t1 - t0));
        layout.push_back(Ms(t2 - t1));
        draw.push_back(Ms(t3 - t2));
        nTiles = tiles.size();
        nNodes = tree.Nodes().size();
        nTreeBytes = tree.HeldBytes();
    }
    std::printf(
        "map %dx%d of %zu directories (%zu nodes, %zu tiles): tree %.1f ms, layout %.1f "
        "ms, picture %.1f ms; layout + picture %.1f ms, all %.1f ms (medians of %d)\n",
        w, h, keptList.Paths().Size(), nNodes, nTiles, Median(build), Median(layout), Median(draw),
        Median(layout) + Median(draw), Median(build) + Median(layout) + Median(draw), rounds);
    std::printf("layout and picture in one pass, as the window draws: %.1f ms\n", Median(stream));
    // What an open map holds beside its report: the tree, and its pixels; while it is drawn,
    // the tiles still to divide (bounded by the map's size, not the tree's).
    const double nDirs = static_cast<double>(std::max<std::size_t>(keptList.Paths().Size(), 1));
    std::printf(
        "map memory: tree %zu bytes (%.1f a directory); while drawn, at most %zu tiles held "
        "(%zu bytes, %.1f a directory; the whole layout is %zu bytes); picture %zu bytes\n",
        nTreeBytes, nTreeBytes / nDirs, nMostHeld, nMostHeld * sizeof(TreemapTile),
        nMostHeld * sizeof(TreemapTile) / nDirs, nTiles * sizeof(TreemapTile),
        static_cast<std::size_t>(w) * h * 4);
    return 0;
}
