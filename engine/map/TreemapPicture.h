// SPDX-License-Identifier: MIT
// The picture of a laid-out map: each leaf tile shaded as a cushion lit from the upper left, in
// the hue of the root's sub-tree it lies in, and the picture as a PNG file. Pixels in memory,
// no window system: a window shows the same picture as a map written to a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/map/Treemap.h"

/// An RGB picture, 0x00RRGGBB per pixel, row by row from the top.
struct TreemapPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

/// Draws tiles (as LayoutTreemap made them for width x height) into *pOut. A pixel belongs to
/// the leaf whose edges, rounded to whole pixels, hold its centre: tiles side by side share
/// their edge and no pixel is drawn twice. What no tile covers is the background.
void DrawTreemap(const std::vector<TreemapTile>& tiles, int width, int height,
                 TreemapPicture* pOut);
/// The same picture of tree from root, laid out as it is drawn: no more tiles are held than
/// CTreemapLayout holds.
void DrawTreemap(const CTreemapTree& tree, int width, int height, CTreemapTree::NodeId root,
                 TreemapPicture* pOut);

/// The colour of a sub-tree of the root, by its rank (0: the largest): hues far apart.
std::uint32_t TreemapHueColor(std::uint16_t hue);

/// The picture as a PNG (8-bit RGB, not interlaced) written to fd; false with the reason in
/// *pError when a write fails.
bool WritePng(int fd, const TreemapPicture& picture, std::string* pError);
