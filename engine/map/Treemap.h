// SPDX-License-Identifier: MIT
// The map of a report: its tree as nested rectangles, each directory's area its sub-tree's
// bytes (squarified: rows of tiles laid along the shorter side, each row grown while its worst
// aspect ratio improves), with the coefficients of a cushion per tile so that the nesting shows
// as shading. Plain geometry: drawing it is CTreemapPicture's.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/report/DirPaths.h"
#include "engine/report/LargestFiles.h"

class CReportList;

/// The tree a map is laid out from: directories, and in each one the kept largest files found
/// there. A directory's own files together are no node of their own: its bytes less its
/// children's are their tile. Nodes are added parents first.
class CTreemapTree {
public:
    using NodeId = std::uint32_t;
    enum class Kind : std::uint8_t { Directory, OwnFiles, File };
    /// 24 bytes and the child link that names it: a map of a tree of a million folders holds
    /// less than a report of it does.
    class Node {
    public:
        double bytes = 0;  // a Directory's: its whole sub-tree's, once Finish has run
        NodeId parent = 0;
        std::uint32_t firstChild = 0;  // into Children(), set by Finish
        std::uint32_t nChildren = 0;

        bool IsFile() const { return (m_ref & kFileBit) != 0; }
        /// A Directory's directory, a File's index in the largest files as Sorted gave them.
        std::uint32_t Ref() const { return m_ref & ~kFileBit; }

    private:
        friend class CTreemapTree;
        static constexpr std::uint32_t kFileBit = 0x80000000u;
        std::uint32_t m_ref = 0;
    };
    static constexpr NodeId kNoParent = 0xFFFFFFFFu;

    /// Adds a node under parent (kNoParent for the root, which must come first) and returns
    /// its id; bytes count for a File. OwnFiles adds bytes to parent's own files instead, and
    /// returns parent. A ref must be below 2^31.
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
    /// A directory's own files' bytes: its sub-tree's less its children's (exact below 2^53).
    double OwnBytes(NodeId id) const;
    /// What a node or its own files hold, by the kind of tile.
    double BytesOf(NodeId id, Kind kind) const;
    /// The memory the tree holds.
    std::size_t HeldBytes() const;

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
    CTreemapTree::Kind kind;   // OwnFiles: the own files of directory node
};

/// Lays tree out from node root in a map of width x height pixels, tile by tile: every node of
/// bytes that gets a tile, parents before children, each tile's children together. It holds
/// only the tiles still to be divided (none is smaller than kTreemapMinSide either way), so a
/// picture or the tile under a point is had without the whole layout in memory. A directory
/// whose tile is less than kTreemapMinSide pixels either way is a leaf: its area is still its
/// bytes' share. Deterministic for a tree and size.
class CTreemapLayout {
public:
    /// Which tiles to divide, when not all: a tile refused is given, its children never are.
    using Filter = bool (*)(const TreemapTile& tile, void* pCtx);
    CTreemapLayout(const CTreemapTree& tree, int width, int height, CTreemapTree::NodeId root = 0,
                   Filter filter = nullptr, void* pCtx = nullptr);
    /// The next tile into *pTile (its parentTile counts the tiles given before it); false when
    /// all are given.
    bool Next(TreemapTile* pTile);
    /// How many tiles it holds now (to be divided, and the children of the last divided).
    std::size_t HeldTiles() const { return m_pending.size() + m_block.size(); }

private:
    struct Item {
        double area;
        CTreemapTree::NodeId node;
        CTreemapTree::Kind kind;
    };
    struct Pending {
        TreemapTile tile;
        std::uint32_t nIndex;
    };
    bool IsLeaf(const TreemapTile& t) const;
    void Divide(const TreemapTile& parent, std::uint32_t nTile);

    const CTreemapTree& m_tree;
    const Filter m_filter;
    void* const m_pCtx;
    std::vector<TreemapTile> m_block;  // the children of the tile divided last
    std::size_t m_nInBlock = 0;        // how many of them were given
    std::uint32_t m_nBlockFirst = 0;   // the index of the first of them
    std::vector<Pending> m_pending;
    std::vector<Item> m_items;
};

/// The whole layout of CTreemapLayout, in its order.
std::vector<TreemapTile> LayoutTreemap(const CTreemapTree& tree, int width, int height,
                                       CTreemapTree::NodeId root = 0);

/// The side below which a directory's tile is not divided further.
constexpr float kTreemapMinSide = 4.0f;
