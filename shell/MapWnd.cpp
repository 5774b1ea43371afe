// SPDX-License-Identifier: MIT
#include "shell/MapWnd.h"

#include <algorithm>
#include <cmath>

#include "engine/report/ReportLine.h"
#include "engine/report/ReportList.h"
#include "platform/ui/DC.h"
#include "platform/ui/SysInfo.h"
#include "shell/ChildFramePaint.h"
#include "shell/MainFrame.h"
#include "shell/MessageBar.h"
#include "shell/ProgramRefs.h"
#include "shell/ReportListBox.h"
#include "shell/ReportWnd.h"

namespace {

// Shows a report's tree as a picture made on another thread, and maps between its points and the
// report's folders. Rebuild copies the report into a MapTree on the window's thread and hands it
// to CMapRender; the finished picture comes back through OnPictureReady into m_shown, which
// painting and hit tests read. No tiles are stored, so HitTest and SelectedTile repeat the layout
// from m_shown's own tree, root and size, which keeps them in step with the pixels even while a
// newer request is under way. Size changes, a double-click, Backspace and a tick that finds the
// report changed all lead to Rebuild.
constexpr UINT WM_MAP_READY = WM_USER + 0x41;
constexpr UINT WM_MAP_TICK = WM_USER + 0x42;
constexpr UINT VK_BACK = 0x08;
constexpr COLORREF kNoPicture = RGB(0x20, 0x20, 0x20);
constexpr COLORREF kOutline = RGB(255, 255, 255);
constexpr COLORREF kOutlineInside = RGB(0, 0, 0);

// The live maps, for the report windows whose selection they outline.
std::vector<CMapWnd*>& LiveMaps() {
    static std::vector<CMapWnd*> maps;
    return maps;
}

// The figure as the report writes its lines' figures, without the blanks that fill its field.
std::string FigureOf(double bytes, bool bUnits) {
    // A throwaway line with a dummy path goes through the report's own formatter, so that the map
    // and the report write a figure alike. A negative figure becomes 0 before the cast.
    ReportLine line;
    line.kind = LineKind::Single;
    line.path = "x";
    line.bytes = static_cast<ByteTotal>(std::max(bytes, 0.0));
    line.bUnits = bUnits;
    ReportLineFields fields;
    ReadReportLine(SORT_ALPHA, line, &fields);
    const std::size_t nInk = fields.figure.find_first_not_of(' ');
    return nInk == std::string::npos ? std::string() : fields.figure.substr(nInk);
}

// The least width beside its report that a map is moved into.
constexpr int kLeastBeside = 200;

// The pixels a tile's edges cover, as the picture rounds them.
int Edge(float v) {
    // Neighbours that share an edge round it to the same pixel, so they neither overlap nor leave
    // a gap: 20.5 becomes 21 for the tile that ends there and for the one that starts there.
    return static_cast<int>(std::lround(v));
}

// A point of the window, for a layout that divides only the tiles that hold it.
bool HoldsPoint(const TreemapTile& t, void* pCtx) {
    const CPoint& pt = *static_cast<const CPoint*>(pCtx);
    // The right and bottom edges are excluded, so a point on a shared edge belongs to one tile
    // only. A tile from 10.2 to 10.4 rounds to 10 on both sides and holds no point.
    return pt.x >= Edge(t.x0) && pt.x < Edge(t.x1) && pt.y >= Edge(t.y0) && pt.y < Edge(t.y1);
}

// A directory's node and those of its ancestors, sorted, for a layout that divides only theirs.
struct DirChain {
    std::vector<CTreemapTree::NodeId> nodes;
};
bool OnChain(const TreemapTile& t, void* pCtx) {
    const auto& nodes = static_cast<const DirChain*>(pCtx)->nodes;
    // The binary search needs the nodes in ascending order; SelectedTile sorts them before the
    // layout starts.
    return t.kind == CTreemapTree::Kind::Directory &&
           std::binary_search(nodes.begin(), nodes.end(), t.node);
}

}  // namespace

CMapWnd::CMapWnd(CReportWnd* pReport) {
    // A constructor cannot return a failure: on this path, and when Create fails, the object is
    // left without a window, which OpenMapWindow detects.
    if (pReport == nullptr || pReport->m_report.m_pList == nullptr || TheMainFrame == nullptr) {
        MessageBeep(0);
        return;
    }
    m_hReport = pReport->m_hWnd;
    std::string title = "Map";
    if (!pReport->m_report.m_strName.empty()) {
        title += " - " + pReport->m_report.m_strName;
    }
    if (!Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                CFrameWnd::rectDefault, TheMainFrame)) {
        MessageBeep(0);
        return;
    }
    // The worker posts to m_hWnd, so it can start only after Create. A size message that comes
    // earlier finds m_pRender null, and Rebuild ignores it; the call at the end asks for the
    // picture in any case.
    m_pRender = std::make_unique<CMapRender>(m_hWnd, WM_MAP_READY, WM_MAP_TICK);
    LiveMaps().push_back(this);
    PlaceBeside(pReport);
    ShowWindow(SW_SHOW);
    Rebuild();
}

CMapWnd::~CMapWnd() {
    // Off the list first, so ShowReportSelectionInMaps cannot reach a window that is going. The
    // reset then joins the worker, which may have to finish the drawing it is in.
    std::erase(LiveMaps(), this);
    m_pRender.reset();
}

void CMapWnd::PlaceBeside(CReportWnd* pReport) {
    CWnd* pClient = CWnd::FromHandle(MDIClientHandle);
    if (pClient == nullptr) {
        return;
    }
    RECT rcReport, rcClient;
    pReport->GetWindowRect(&rcReport);
    pClient->GetClientRect(&rcClient);
    POINT origin{0, 0};
    pClient->ClientToScreen(&origin);
    // The report's rectangle is in screen coordinates but a child is moved in those of the MDI
    // client. With the client's origin at 100 and its width 700, a report whose right edge is at
    // 500 gives x = 400 and cx = 300, enough to move the map there.
    const int x = rcReport.right - origin.x;
    const int y = rcReport.top - origin.y;
    const int cx = rcClient.right - x;
    const int cy = rcReport.bottom - rcReport.top;
    if (cx >= kLeastBeside && cy > 0) {
        MoveWindow(x, y, cx, cy, TRUE);
    }
}

CReportWnd* CMapWnd::Report() const {
    // The handle is looked up at each use because the report may close before its map. The cast
    // gives nullptr should the handle belong to another kind of window.
    return IsWindow(m_hReport) ? dynamic_cast<CReportWnd*>(CWnd::FromHandle(m_hReport)) : nullptr;
}

std::vector<std::int64_t> CMapWnd::ReportState() const {
    const CReportWnd* pReport = Report();
    // An empty state stands for a report that is gone or has no list; it differs from the state of
    // any report that has one.
    if (pReport == nullptr || pReport->m_report.m_pList == nullptr) {
        return {};
    }
    const ReportData& r = pReport->m_report;
    return {r.m_pList->GetCount(),
            static_cast<std::int64_t>(r.m_pList->Paths().Size()),
            r.m_nFileCount,
            r.m_lTotalFiles,
            static_cast<std::int64_t>(r.m_largest.Size()),
            r.m_bOnDisk ? 1 : 0};
}

void CMapWnd::Rebuild() {
    CReportWnd* pReport = Report();
    if (m_pRender == nullptr || pReport == nullptr || pReport->m_report.m_pList == nullptr) {
        return;
    }
    RECT rc;
    GetClientRect(&rc);
    const CReportList& list = *pReport->m_report.m_pList;
    // The tree is read here, on the report's own thread; only its layout and pixels are made
    // off it, from a copy that nothing changes.
    auto pTree = std::make_shared<MapTree>();
    // The sorted files are stored in the tree itself, since the Ref of a File node is an index
    // into this very vector and HitTest reads it later.
    pTree->largest = pReport->m_report.m_largest.Sorted(list.Paths());
    pTree->BuildFromReport(list, pTree->largest, true);
    // Noted together with the tree, so that OnTick compares the report with what this request was
    // built from.
    m_reportState = ReportState();
    // The folder shown is kept by its directory: the nodes are numbered anew with each tree.
    CTreemapTree::NodeId root = 0;
    if (m_nShownDir != CDirPaths::kNone) {
        const auto& nodes = pTree->Nodes();
        // kNoParent marks "not found" here, as 0 is a valid node, the root of the whole tree.
        root = CTreemapTree::kNoParent;
        for (CTreemapTree::NodeId i = 0; i < nodes.size(); ++i) {
            if (!nodes[i].IsFile() && nodes[i].Ref() == m_nShownDir) {
                root = i;
                break;
            }
        }
        if (root == CTreemapTree::kNoParent) {
            m_nShownDir = CDirPaths::kNone;  // gone (a refresh, a removal): the whole tree
            root = 0;
        }
    }
    m_nAsked = m_pRender->Request(pTree, root, rc.right - rc.left, rc.bottom - rc.top);
}

bool CMapWnd::HitTest(CPoint pt, MapHit* pHit) const {
    if (m_shown.pTree == nullptr) {
        return false;
    }
    // The map is laid out again down the tiles that hold the point only: the window keeps no
    // tiles. Parents come before their children: the last tile that holds it is the deepest.
    CTreemapLayout layout(*m_shown.pTree, m_shown.picture.width, m_shown.picture.height,
                          m_shown.root, HoldsPoint, &pt);
    TreemapTile t, found;
    const TreemapTile* pFound = nullptr;
    while (layout.Next(&t)) {
        if (HoldsPoint(t, &pt)) {
            // Copied, because the next call of Next overwrites t.
            found = t;
            pFound = &found;
        }
    }
    if (pFound == nullptr) {
        return false;
    }
    // The downcast holds because Rebuild, which makes the trees handed to the worker, makes each
    // one a MapTree.
    const auto& tree = static_cast<const MapTree&>(*m_shown.pTree);
    const CTreemapTree::Node& node = tree.Nodes()[pFound->node];
    const std::uint32_t ref = node.Ref();
    const CReportWnd* pReport = Report();
    if (pReport == nullptr || pReport->m_report.m_pList == nullptr) {
        return false;
    }
    // The ids come from the tree of the picture, but the paths are those of the report now, which
    // may have changed since. Ids beyond the present table are refused below, and *pHit is written
    // only on success.
    const CDirPaths& paths = pReport->m_report.m_pList->Paths();
    MapHit hit;
    hit.bytes = tree.BytesOf(pFound->node, pFound->kind);
    if (pFound->kind == CTreemapTree::Kind::File) {
        if (ref >= tree.largest.size()) {
            return false;
        }
        const LargestFile& f = tree.largest[ref];
        hit.nDir = f.nDir;
        if (hit.nDir > paths.Size()) {
            return false;
        }
        hit.path = CLargestFiles::PathOf(paths, f);
    } else {
        hit.nDir = ref;
        // True for a Directory tile, which stands for all that is below the folder; a file's tile
        // leaves it false and names the folder that holds the file.
        hit.bSubTree = pFound->kind == CTreemapTree::Kind::Directory;
        if (hit.nDir > paths.Size()) {
            return false;
        }
        paths.AppendPath(hit.nDir, &hit.path);
    }
    *pHit = std::move(hit);
    return true;
}

bool CMapWnd::SelectedTile(RECT* pRect) const {
    const CReportWnd* pReport = Report();
    const CReportListBox* pList = pReport != nullptr ? pReport->ReportList() : nullptr;
    const int nSel = pList != nullptr ? pList->GetCurSel() : LB_ERR;
    if (nSel == LB_ERR || m_shown.pTree == nullptr) {
        return false;
    }
    const CDirPaths::Id nDir = pList->Line(nSel).nDir;
    const auto& nodes = m_shown.pTree->Nodes();
    // The folder's node and those above it: only their tiles are divided to find its tile.
    DirChain chain;
    // The search ends at the first directory node of the selected folder, once the inner loop has
    // collected it and its ancestors up to the root.
    for (CTreemapTree::NodeId i = 0; i < nodes.size() && chain.nodes.empty(); ++i) {
        if (!nodes[i].IsFile() && nodes[i].Ref() == nDir) {
            for (CTreemapTree::NodeId at = i; at != CTreemapTree::kNoParent;
                 at = nodes[at].parent) {
                chain.nodes.push_back(at);
            }
        }
    }
    if (chain.nodes.empty()) {
        return false;
    }
    // Taken before the sort, which moves the folder's node from the front. For node 7 under 3
    // under 0 the chain is 7, 3, 0: the target is 7, and the sorted chain is 0, 3, 7.
    const CTreemapTree::NodeId target = chain.nodes.front();
    std::sort(chain.nodes.begin(), chain.nodes.end());
    CTreemapLayout layout(*m_shown.pTree, m_shown.picture.width, m_shown.picture.height,
                          m_shown.root, OnChain, &chain);
    TreemapTile t;
    while (layout.Next(&t)) {
        if (t.kind == CTreemapTree::Kind::Directory && t.node == target) {
            *pRect = RECT{Edge(t.x0), Edge(t.y0), Edge(t.x1), Edge(t.y1)};
            // A tile too thin to cover a pixel after rounding counts as none, so no empty frame is
            // drawn.
            return pRect->left < pRect->right && pRect->top < pRect->bottom;
        }
    }
    // Reached, for example, when the map shows a sub-tree that the selected folder is not in.
    return false;
}

void ShowReportSelectionInMaps(HWND hReport) {
    for (CMapWnd* pMap : LiveMaps()) {
        if (pMap->m_hReport == hReport) {
            // A repaint is enough: the outline is drawn over the picture in OnPaint and is not
            // part of its pixels.
            pMap->Invalidate(FALSE);
        }
    }
}

void CMapWnd::OnSize(UINT nType, int cx, int cy) {
    CTaggedChildWnd::OnSize(nType, cx, cy);
    Rebuild();
}

void CMapWnd::OnPaint() {
    {
        CPaintDC dc(this);
        RECT rc;
        GetClientRect(&rc);
        const TreemapPicture& p = m_shown.picture;
        if (!p.pixels.empty()) {
            dc.SetPixels(0, 0, p.width, p.height, p.pixels.data());
        }
        // Until the picture of the new size comes, what the old one leaves is plain.
        CBrush none(kNoPicture);
        // The two strips do not overlap. A 300 x 200 picture in a 400 x 250 window leaves the
        // right one 100 wide and 250 high, and the lower one 300 wide and 50 high.
        const CRect right(p.width, 0, rc.right, rc.bottom);
        const CRect below(0, p.height, p.width, rc.bottom);
        if (right.left < right.right && right.top < right.bottom) {
            dc.FillRect(&right, &none);
        }
        if (below.left < below.right && below.top < below.bottom) {
            dc.FillRect(&below, &none);
        }
        RECT rcTile;
        if (SelectedTile(&rcTile)) {
            // A white frame with a black one inside it stands out on light and dark tiles alike.
            // The inner one is left out where the tile has no room for it.
            CBrush outline(kOutline), inside(kOutlineInside);
            dc.FrameRect(&rcTile, &outline);
            const RECT rcInside{rcTile.left + 1, rcTile.top + 1, rcTile.right - 1,
                                rcTile.bottom - 1};
            if (rcInside.left < rcInside.right && rcInside.top < rcInside.bottom) {
                dc.FrameRect(&rcInside, &inside);
            }
        }
    }
    PaintChildFrame(this, FALSE);
}

LRESULT CMapWnd::OnFramePaint(WPARAM, LPARAM) {
    // The standard handling comes first, since the frame painted afterwards has to end up on top
    // of it.
    Default();
    PaintChildFrame(this, FALSE);
    return 1;
}

void CMapWnd::OnMouseMove(UINT, CPoint pt) {
    MapHit hit;
    // Over no tile the bar keeps the text of the last one.
    if (TheMessageBar == nullptr || !HitTest(pt, &hit)) {
        return;
    }
    const CReportWnd* pReport = Report();
    const bool bUnits =
        pReport != nullptr && pReport->ReportList() != nullptr && pReport->ReportList()->m_bUnits;
    TheMessageBar->SetLeftText(hit.path.c_str());
    TheMessageBar->SetMiddleText(FigureOf(hit.bytes, bUnits).c_str());
}

void CMapWnd::OnLButtonDown(UINT, CPoint pt) {
    MapHit hit;
    if (CReportWnd* pReport = Report(); pReport != nullptr && HitTest(pt, &hit)) {
        pReport->SelectFolderLine(hit.nDir, hit.bSubTree);
    }
}

LRESULT CMapWnd::OnLButtonDblClk(WPARAM, LPARAM lParam) {
    MapHit hit;
    // On a file's tile this opens the folder that holds the file. A folder already shown needs no
    // new picture.
    if (HitTest(CPoint(lParam), &hit) && hit.nDir != m_nShownDir) {
        m_nShownDir = hit.nDir;
        Rebuild();
    }
    return 0;
}

LRESULT CMapWnd::OnKeyDown(WPARAM wParam, LPARAM) {
    CReportWnd* pReport = Report();
    // With kNone the whole map is shown already, and there is nothing above it.
    if (wParam != VK_BACK || m_nShownDir == CDirPaths::kNone || pReport == nullptr ||
        pReport->m_report.m_pList == nullptr) {
        return 0;
    }
    const CDirPaths& paths = pReport->m_report.m_pList->Paths();
    // Up to the parent; from the report's root (whose parent has no tile) the whole map.
    m_nShownDir = m_nShownDir <= paths.Size() ? paths.Parent(m_nShownDir) : CDirPaths::kNone;
    Rebuild();
    return 0;
}

LRESULT CMapWnd::OnPictureReady(WPARAM, LPARAM) {
    // When two pictures finish before the first message is handled, that message takes the newer
    // one and the second finds nothing, leaving m_shown as it is.
    if (m_pRender != nullptr && m_pRender->TakePicture(&m_shown)) {
        Invalidate(FALSE);
    }
    return 0;
}

LRESULT CMapWnd::OnTick(WPARAM, LPARAM) {
    // Copying the tree is work for the window's thread, so it is done only when the figures
    // differ. Once the report is gone they keep differing, but Rebuild returns at once and the
    // last picture stays.
    if (ReportState() != m_reportState) {
        Rebuild();
    }
    return 0;
}

// The worker's two messages are posted, so their handlers run on the window's thread and may use
// m_shown and the report without a lock.
BEGIN_MESSAGE_MAP(CMapWnd, CTaggedChildWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_NCPAINT, OnFramePaint)
ON_MESSAGE(WM_SETFOCUS, OnFramePaint)
ON_MESSAGE(WM_KILLFOCUS, OnFramePaint)
ON_MESSAGE(WM_ACTIVATE, OnFramePaint)
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
ON_MESSAGE(WM_MAP_READY, OnPictureReady)
ON_MESSAGE(WM_MAP_TICK, OnTick)
END_MESSAGE_MAP()

CMapWnd* OpenMapWindow(CReportWnd* pReport) {
    auto* pWnd = new CMapWnd(pReport);
    // Without a window nothing else would free the object, so it is deleted here; otherwise the
    // caller must not delete it.
    if (!IsWindow(pWnd->m_hWnd)) {
        delete pWnd;
        return nullptr;
    }
    return pWnd;
}
