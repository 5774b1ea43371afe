// SPDX-License-Identifier: MIT
// The map of a report: its tree as nested rectangles, each directory's area its sub-tree's
// bytes (squarified: rows of tiles laid along the shorter side, each row grown while its worst
// aspect ratio improves), with the coefficients of a cushion per tile so that the nesting shows
// as shading. Plain geometry: drawing it is CTreemapPicture's.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/DirPaths.h"
#include "engine/LargestFiles.h"

class CReportList;

/// The tree a map is laid out from: directories, and in each one tile for its own files
/// together and one per largest file kept there. A directory's bytes are those of what is
/// under it; only the other nodes carry bytes of their own. Nodes are added parents first.
class CTreemapTree {
public:
    using NodeId = std::uint32_t;
    enum class Kind : std::uint8_t { Directory, OwnFiles, File };
    struct Node {
        double bytes = 0;
        NodeId parent = 0;
        NodeId firstChild = 0;  // into Children(), set by Finish
        std::uint32_t nChildren = 0;
        std::uint32_t ref = 0;  // a Directory's or OwnFiles' directory, a File's index in
                                // the largest files as Sorted gave them
        Kind kind = Kind::Directory;
    };
    static constexpr NodeId kNoParent = 0xFFFFFFFFu;

    /// Adds a node under parent (kNoParent for the root, which must come first); bytes count
    /// only for a node that is no Directory. Returns its id.
    NodeId Add(NodeId parent, Kind kind, double bytes, std::uint32_t ref);
    /// Links each node to its children and sums the directories' bytes; call once, after the
    /// last Add.
    void Finish();
    /// The tree of a report: each directory of its lines, its own files and its kept largest
    /// files (largest as Sorted gives them; their bytes are taken off their directory's own).
    /// bGrowing, for a report still being walked: a directory with no lines yet (one the walk
    /// is inside) counts as an empty one, so that what was walked under it shows.
    void BuildFromReport(const CReportList& list, const std::vector<LargestFile>& largest,
                         bool bGrowing = false);

    const std::vector<Node>& Nodes() const { return m_nodes; }
    /// The children of a node: Children()[firstChild] on, nChildren of them.
    const std::vector<NodeId>& Children() const { return m_children; }
    bool Empty() const { return m_nodes.empty(); }

private:
    std::vector<Node> m_nodes;
    std::vector<NodeId> m_children;
};

/// One rectangle of a laid-out map, in pixels (x0, y0 inclusive; x1, y1 exclusive edges).
struct TreemapTile {
    float x0, y0, x1, y1;
    CTreemapTree::NodeId node;
    std::uint32_t parentTile;  // the tile it lies in; its own index for the root
    float surface[4];          // the cushion: z = s0 x^2 + s1 x + s2 y^2 + s3 y
    std::uint16_t depth;       // 0 for the root
    std::uint16_t hue;         // which of the root's sub-trees it lies in
    bool bLeaf;                // drawn as it is: nothing laid out inside it
};

/// Lays tree out from node root in a map of width x height pixels: every node of bytes that
/// gets a tile, parents before children. A directory whose tile is less than kMinSide pixels
/// either way is a leaf: its area is still its bytes' share. Deterministic for a tree and size.
std::vector<TreemapTile> LayoutTreemap(const CTreemapTree& tree, int width, int height,
                                       CTreemapTree::NodeId root = 0);

/// The side below which a directory's tile is not divided further.
constexpr float kTreemapMinSide = 4.0f;
