// SPDX-License-Identifier: MIT
#include "engine/map/Treemap.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/report/ReportList.h"

CTreemapTree::NodeId CTreemapTree::Add(NodeId parent, Kind kind, double bytes, std::uint32_t ref) {
    if (kind == Kind::OwnFiles) {
        m_nodes[parent].bytes +=
            std::max(bytes, 0.0);  // until Finish, a directory's bytes are its own files'
        return parent;
    }
    Node node;
    node.parent = parent;
    node.bytes = kind == Kind::File ? std::max(bytes, 0.0) : 0;
    node.m_ref = (ref & ~Node::kFileBit) | (kind == Kind::File ? Node::kFileBit : 0);
    m_nodes.push_back(node);
    return static_cast<NodeId>(m_nodes.size() - 1);
}

void CTreemapTree::Finish() {
    // The counts go into the nodes themselves: no array beside them, whose size would add to
    // what a map of a huge tree needs while it is made.
    const std::size_t n = m_nodes.size();
    for (Node& node : m_nodes) {
        node.nChildren = 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        ++m_nodes[m_nodes[i].parent].nChildren;
    }
    std::uint32_t at = 0;
    for (Node& node : m_nodes) {
        node.firstChild = at;
        at += node.nChildren;
        node.nChildren = 0;
    }
    m_children.assign(at, 0);
    m_children.shrink_to_fit();
    for (std::size_t i = 1; i < n; ++i) {
        Node& parent = m_nodes[m_nodes[i].parent];
        m_children[parent.firstChild + parent.nChildren++] = static_cast<NodeId>(i);
    }
    // Children come after their parents: one pass from the end sums every directory.
    for (std::size_t i = n; i-- > 1;) {
        m_nodes[m_nodes[i].parent].bytes += m_nodes[i].bytes;
    }
}

double CTreemapTree::OwnBytes(NodeId id) const {
    const Node& node = m_nodes[id];
    double under = 0;
    for (std::uint32_t k = 0; k < node.nChildren; ++k) {
        under += m_nodes[m_children[node.firstChild + k]].bytes;
    }
    // Sums of figures beyond 2^53 are rounded: what is left may be a rounding, never below 0.
    return std::max(node.bytes - under, 0.0);
}

double CTreemapTree::BytesOf(NodeId id, Kind kind) const {
    return kind == Kind::OwnFiles ? OwnBytes(id) : m_nodes[id].bytes;
}

std::size_t CTreemapTree::HeldBytes() const {
    return m_nodes.capacity() * sizeof(Node) + m_children.capacity() * sizeof(NodeId);
}

void CTreemapTree::BuildFromReport(const CReportList& list, const std::vector<LargestFile>& largest,
                                   bool bGrowing) {
    m_nodes.clear();
    m_children.clear();
    const CDirPaths& paths = list.Paths();
    const std::size_t nDirs = paths.Size();
    std::vector<bool> hasLines(nDirs + 1, bGrowing);
    if (!bGrowing) {
        for (int i = 0, n = list.GetCount(); i < n; ++i) {
            const CDirPaths::Id nDir = list.Line(i).nDir;
            if (nDir != CDirPaths::kNone && nDir <= nDirs) {
                hasLines[nDir] = true;
            }
        }
    }
    // Directory ids run parents first, as the nodes must. What is made here is sized once: a
    // vector grown by doubling could hold twice what the tree needs.
    std::vector<NodeId> nodeOf(nDirs + 1, kNoParent);
    std::size_t nNodes = 0;
    for (CDirPaths::Id id = 1; id <= nDirs; ++id) {
        if (!hasLines[id]) {
            continue;
        }
        const CDirPaths::Id parent = paths.Parent(id);
        if (parent != CDirPaths::kNone ? nodeOf[parent] == kNoParent : nNodes != 0) {
            continue;  // under a directory the report has no lines of, or a second root
        }
        nodeOf[id] = static_cast<NodeId>(nNodes++);
    }
    std::size_t nFiles = 0;
    for (const LargestFile& f : largest) {
        nFiles += f.nDir <= nDirs && nodeOf[f.nDir] != kNoParent ? 1 : 0;
    }
    m_nodes.reserve(nNodes + nFiles);
    for (CDirPaths::Id id = 1; id <= nDirs; ++id) {
        if (nodeOf[id] != kNoParent) {
            const CDirPaths::Id parent = paths.Parent(id);
            Add(parent != CDirPaths::kNone ? nodeOf[parent] : kNoParent, Kind::Directory, 0, id);
        }
    }
    for (int i = 0, n = list.GetCount(); i < n; ++i) {
        const ReportLine line = list.Line(i);
        if ((line.kind == LineKind::Single || line.kind == LineKind::Own) &&
            line.nDir != CDirPaths::kNone && line.nDir <= nDirs && nodeOf[line.nDir] != kNoParent) {
            m_nodes[nodeOf[line.nDir]].bytes = static_cast<double>(line.bytes);
        }
    }
    for (std::size_t i = 0; i < largest.size(); ++i) {
        const CDirPaths::Id dir = largest[i].nDir;
        if (dir <= nDirs && nodeOf[dir] != kNoParent) {
            double& own = m_nodes[nodeOf[dir]].bytes;
            const auto size = static_cast<double>(largest[i].size);
            own = std::max(own - size, 0.0);
            Add(nodeOf[dir], Kind::File, size, static_cast<std::uint32_t>(i));
        }
    }
    std::vector<NodeId>().swap(nodeOf);
    std::vector<bool>().swap(hasLines);
    Finish();
}

namespace {

// The cushion's ridges: the first level's height, and how much each level down keeps of it.
constexpr float kRidgeHeight = 0.5f;
constexpr float kRidgeFalloff = 0.75f;

// A parabolic ridge across [a, b] of height h, added to the coefficients of one axis.
void AddRidge(float a, float b, float h, float* pSquare, float* pLinear) {
    if (b - a <= 0) {
        return;
    }
    *pSquare -= 4 * h / (b - a);
    *pLinear += 4 * h * (a + b) / (b - a);
}

// The worst aspect ratio of a row of total area sum, its largest rmax and smallest rmin, laid
// along a side of length side.
double Worst(double sum, double rmax, double rmin, double side) {
    const double s2 = sum * sum, w2 = side * side;
    return std::max(w2 * rmax / s2, s2 / (w2 * rmin));
}

}  // namespace

CTreemapLayout::CTreemapLayout(const CTreemapTree& tree, int width, int height,
                               CTreemapTree::NodeId root, Filter filter, void* pCtx)
    : m_tree(tree), m_filter(filter), m_pCtx(pCtx) {
    const auto& nodes = tree.Nodes();
    if (root >= nodes.size() || nodes[root].IsFile() || width <= 0 || height <= 0 ||
        !(nodes[root].bytes > 0)) {
        return;
    }
    TreemapTile first{};
    first.x1 = static_cast<float>(width);
    first.y1 = static_cast<float>(height);
    first.node = root;
    first.kind = CTreemapTree::Kind::Directory;
    first.parentTile = 0;
    // The root is the whole map: a ridge across it would tilt every tile towards the middle,
    // and the light would seem to come from there. The ridges begin with its sub-trees.
    first.bLeaf = IsLeaf(first);
    m_block.push_back(first);
}

bool CTreemapLayout::IsLeaf(const TreemapTile& t) const {
    return t.kind != CTreemapTree::Kind::Directory || t.x1 - t.x0 < kTreemapMinSide ||
           t.y1 - t.y0 < kTreemapMinSide || m_tree.Nodes()[t.node].nChildren == 0;
}

bool CTreemapLayout::Next(TreemapTile* pTile) {
    if (m_nInBlock == m_block.size()) {
        // The block is given out: its tiles to divide go on the stack, the first on top, so
        // that they are divided in the order they were made. A stack, not a recursion: a chain
        // of directories each the one child of the next keeps its rectangle at any depth.
        for (std::size_t k = m_block.size(); k-- > 0;) {
            const TreemapTile& t = m_block[k];
            if (!t.bLeaf && (m_filter == nullptr || m_filter(t, m_pCtx))) {
                m_pending.push_back(Pending{t, m_nBlockFirst + static_cast<std::uint32_t>(k)});
            }
        }
        m_nBlockFirst += static_cast<std::uint32_t>(m_block.size());
        m_block.clear();
        m_nInBlock = 0;
        while (m_block.empty()) {
            if (m_pending.empty()) {
                return false;
            }
            const Pending next = m_pending.back();
            m_pending.pop_back();
            Divide(next.tile, next.nIndex);
        }
    }
    *pTile = m_block[m_nInBlock++];
    return true;
}

void CTreemapLayout::Divide(const TreemapTile& parent, std::uint32_t nTile) {
    const auto& nodes = m_tree.Nodes();
    const CTreemapTree::Node& node = nodes[parent.node];
    const double w = parent.x1 - parent.x0, h = parent.y1 - parent.y0;
    const double scale = w * h / node.bytes;
    m_items.clear();
    double under = 0;
    for (std::uint32_t k = 0; k < node.nChildren; ++k) {
        const CTreemapTree::NodeId child = m_tree.Children()[node.firstChild + k];
        under += nodes[child].bytes;
        if (nodes[child].bytes > 0) {
            m_items.push_back(Item{
                nodes[child].bytes * scale, child,
                nodes[child].IsFile() ? CTreemapTree::Kind::File : CTreemapTree::Kind::Directory});
        }
    }
    // Own files left by a rounding of huge figures are no tile.
    if (node.bytes - under > node.bytes * 1e-12) {
        m_items.push_back(
            Item{(node.bytes - under) * scale, parent.node, CTreemapTree::Kind::OwnFiles});
    }
    // Largest first; of one size, the own files first, then in the order added: the same tree
    // gives the same map.
    std::sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
        if (a.area != b.area) {
            return a.area > b.area;
        }
        const bool aOwn = a.kind == CTreemapTree::Kind::OwnFiles;
        const bool bOwn = b.kind == CTreemapTree::Kind::OwnFiles;
        return aOwn != bOwn ? aOwn : a.node < b.node;
    });
    const float ridge = kRidgeHeight * std::pow(kRidgeFalloff, static_cast<float>(parent.depth));
    double x = parent.x0, y = parent.y0, rw = w, rh = h;
    std::size_t i = 0;
    while (i < m_items.size()) {
        const double side = std::min(rw, rh);
        double sum = m_items[i].area, worst = Worst(sum, m_items[i].area, m_items[i].area, side);
        std::size_t j = i + 1;
        for (; j < m_items.size(); ++j) {
            const double next =
                Worst(sum + m_items[j].area, m_items[i].area, m_items[j].area, side);
            if (next > worst) {
                break;
            }
            sum += m_items[j].area;
            worst = next;
        }
        const bool bLast = j == m_items.size();
        // Along the shorter side; the last row takes what is left, so that rounding leaves no
        // strip uncovered.
        const bool bColumn = rw >= rh;
        double thickness = side > 0 ? sum / side : 0;
        if (bLast) {
            thickness = bColumn ? rw : rh;
        }
        double along = bColumn ? y : x;
        const double end = bColumn ? y + rh : x + rw;
        for (std::size_t k = i; k < j; ++k) {
            const double len = k + 1 == j ? end - along : m_items[k].area / thickness;
            TreemapTile t{};
            if (bColumn) {
                t.x0 = static_cast<float>(x);
                t.x1 = static_cast<float>(x + thickness);
                t.y0 = static_cast<float>(along);
                t.y1 = static_cast<float>(k + 1 == j ? end : along + len);
            } else {
                t.y0 = static_cast<float>(y);
                t.y1 = static_cast<float>(y + thickness);
                t.x0 = static_cast<float>(along);
                t.x1 = static_cast<float>(k + 1 == j ? end : along + len);
            }
            along += len;
            t.node = m_items[k].node;
            t.kind = m_items[k].kind;
            t.parentTile = nTile;
            t.depth = static_cast<std::uint16_t>(std::min<int>(parent.depth + 1, 0xFFFF));
            t.hue = parent.depth == 0 ? static_cast<std::uint16_t>(k) : parent.hue;
            std::copy(parent.surface, parent.surface + 4, t.surface);
            AddRidge(t.x0, t.x1, ridge, &t.surface[0], &t.surface[1]);
            AddRidge(t.y0, t.y1, ridge, &t.surface[2], &t.surface[3]);
            t.bLeaf = IsLeaf(t);
            m_block.push_back(t);
        }
        if (bColumn) {
            x += thickness;
            rw -= thickness;
        } else {
            y += thickness;
            rh -= thickness;
        }
        i = j;
    }
}

std::vector<TreemapTile> LayoutTreemap(const CTreemapTree& tree, int width, int height,
                                       CTreemapTree::NodeId root) {
    std::vector<TreemapTile> tiles;
    CTreemapLayout layout(tree, width, height, root);
    TreemapTile t;
    while (layout.Next(&t)) {
        tiles.push_back(t);
    }
    return tiles;
}
