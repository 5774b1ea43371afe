// SPDX-License-Identifier: MIT
#include "engine/Treemap.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/ReportList.h"

CTreemapTree::NodeId CTreemapTree::Add(NodeId parent, Kind kind, double bytes, std::uint32_t ref) {
    Node node;
    node.parent = parent;
    node.kind = kind;
    node.bytes = kind == Kind::Directory ? 0 : std::max(bytes, 0.0);
    node.ref = ref;
    m_nodes.push_back(node);
    return static_cast<NodeId>(m_nodes.size() - 1);
}

void CTreemapTree::Finish() {
    const std::size_t n = m_nodes.size();
    std::vector<std::uint32_t> counts(n + 1, 0);
    for (std::size_t i = 1; i < n; ++i) {
        ++counts[m_nodes[i].parent];
    }
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        m_nodes[i].firstChild = at;
        m_nodes[i].nChildren = 0;
        at += counts[i];
    }
    m_children.assign(at, 0);
    for (std::size_t i = 1; i < n; ++i) {
        Node& parent = m_nodes[m_nodes[i].parent];
        m_children[parent.firstChild + parent.nChildren++] = static_cast<NodeId>(i);
    }
    // Children come after their parents: one pass from the end sums every directory.
    for (std::size_t i = n; i-- > 1;) {
        m_nodes[m_nodes[i].parent].bytes += m_nodes[i].bytes;
    }
}

void CTreemapTree::BuildFromReport(const CReportList& list, const std::vector<LargestFile>& largest,
                                   bool bGrowing) {
    m_nodes.clear();
    m_children.clear();
    const CDirPaths& paths = list.Paths();
    const std::size_t nDirs = paths.Size();
    std::vector<double> own(nDirs + 1, 0.0);
    std::vector<bool> hasLines(nDirs + 1, false);
    for (int i = 0, n = list.GetCount(); i < n; ++i) {
        const ReportLine line = list.Line(i);
        if (line.nDir == CDirPaths::kNone || line.nDir > nDirs) {
            continue;
        }
        hasLines[line.nDir] = true;
        if (line.kind == LineKind::Single || line.kind == LineKind::Own) {
            own[line.nDir] = static_cast<double>(line.bytes);
        }
    }
    for (const LargestFile& f : largest) {
        if (f.nDir <= nDirs) {
            own[f.nDir] -= static_cast<double>(f.size);
        }
    }
    // Directory ids run parents first, as the nodes must.
    std::vector<NodeId> nodeOf(nDirs + 1, kNoParent);
    for (CDirPaths::Id id = 1; id <= nDirs; ++id) {
        if (!hasLines[id] && !bGrowing) {
            continue;
        }
        const CDirPaths::Id parent = paths.Parent(id);
        NodeId parentNode = kNoParent;
        if (parent != CDirPaths::kNone) {
            parentNode = nodeOf[parent];
            if (parentNode == kNoParent) {
                continue;  // under a directory the report has no lines of
            }
        } else if (!m_nodes.empty()) {
            continue;  // one root: the first
        }
        nodeOf[id] = Add(parentNode, Kind::Directory, 0, id);
        Add(nodeOf[id], Kind::OwnFiles, own[id], id);
    }
    for (std::size_t i = 0; i < largest.size(); ++i) {
        const CDirPaths::Id dir = largest[i].nDir;
        if (dir <= nDirs && nodeOf[dir] != kNoParent) {
            Add(nodeOf[dir], Kind::File, static_cast<double>(largest[i].size),
                static_cast<std::uint32_t>(i));
        }
    }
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

struct Item {
    double area;
    CTreemapTree::NodeId node;
};

// The worst aspect ratio of a row of total area sum, its largest rmax and smallest rmin, laid
// along a side of length side.
double Worst(double sum, double rmax, double rmin, double side) {
    const double s2 = sum * sum, w2 = side * side;
    return std::max(w2 * rmax / s2, s2 / (w2 * rmin));
}

}  // namespace

std::vector<TreemapTile> LayoutTreemap(const CTreemapTree& tree, int width, int height,
                                       CTreemapTree::NodeId root) {
    std::vector<TreemapTile> tiles;
    const auto& nodes = tree.Nodes();
    if (root >= nodes.size() || width <= 0 || height <= 0 || !(nodes[root].bytes > 0)) {
        return tiles;
    }
    TreemapTile first{};
    first.x1 = static_cast<float>(width);
    first.y1 = static_cast<float>(height);
    first.node = root;
    first.parentTile = 0;
    // The root is the whole map: a ridge across it would tilt every tile towards the middle,
    // and the light would seem to come from there. The ridges begin with its sub-trees.
    tiles.push_back(first);

    // Tiles to divide, by index; a stack, not a recursion: a chain of directories each the one
    // child of the next keeps its rectangle at any depth.
    std::vector<std::uint32_t> pending{0};
    std::vector<Item> items;
    while (!pending.empty()) {
        const std::uint32_t nTile = pending.back();
        pending.pop_back();
        const TreemapTile parent = tiles[nTile];
        const CTreemapTree::Node& node = nodes[parent.node];
        const double w = parent.x1 - parent.x0, h = parent.y1 - parent.y0;
        if (node.kind != CTreemapTree::Kind::Directory || w < kTreemapMinSide ||
            h < kTreemapMinSide || node.nChildren == 0) {
            tiles[nTile].bLeaf = true;
            continue;
        }
        const double scale = w * h / node.bytes;
        items.clear();
        for (std::uint32_t k = 0; k < node.nChildren; ++k) {
            const CTreemapTree::NodeId child = tree.Children()[node.firstChild + k];
            if (nodes[child].bytes > 0) {
                items.push_back(Item{nodes[child].bytes * scale, child});
            }
        }
        // Largest first; of one size, in the order added: the same tree gives the same map.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.area != b.area ? a.area > b.area : a.node < b.node;
        });
        const float ridge =
            kRidgeHeight * std::pow(kRidgeFalloff, static_cast<float>(parent.depth));
        double x = parent.x0, y = parent.y0, rw = w, rh = h;
        const std::size_t nFirstChild = tiles.size();
        std::size_t i = 0;
        while (i < items.size()) {
            const double side = std::min(rw, rh);
            double sum = items[i].area, worst = Worst(sum, items[i].area, items[i].area, side);
            std::size_t j = i + 1;
            for (; j < items.size(); ++j) {
                const double next = Worst(sum + items[j].area, items[i].area, items[j].area, side);
                if (next > worst) {
                    break;
                }
                sum += items[j].area;
                worst = next;
            }
            const bool bLast = j == items.size();
            // Along the shorter side; the last row takes what is left, so that rounding leaves
            // no strip uncovered.
            const bool bColumn = rw >= rh;
            double thickness = side > 0 ? sum / side : 0;
            if (bLast) {
                thickness = bColumn ? rw : rh;
            }
            double along = bColumn ? y : x;
            const double end = bColumn ? y + rh : x + rw;
            for (std::size_t k = i; k < j; ++k) {
                const double len = k + 1 == j ? end - along : items[k].area / thickness;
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
                t.node = items[k].node;
                t.parentTile = nTile;
                t.depth = static_cast<std::uint16_t>(std::min<int>(parent.depth + 1, 0xFFFF));
                t.hue = parent.depth == 0 ? static_cast<std::uint16_t>(k) : parent.hue;
                std::copy(parent.surface, parent.surface + 4, t.surface);
                AddRidge(t.x0, t.x1, ridge, &t.surface[0], &t.surface[1]);
                AddRidge(t.y0, t.y1, ridge, &t.surface[2], &t.surface[3]);
                t.bLeaf = false;
                tiles.push_back(t);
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
        for (std::size_t k = tiles.size(); k-- > nFirstChild;) {
            pending.push_back(static_cast<std::uint32_t>(k));
        }
    }
    return tiles;
}
