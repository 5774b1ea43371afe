// SPDX-License-Identifier: MIT
// CMapWnd: a Map window, the MDI child that shows one report's tree as a treemap. The picture
// is made off the window's thread (CMapRender) for the window's size; the window only shows
// the finished pixels, asks again when it is resized and, while its report changes (a scan, a
// refresh), once a second. The pointer over a tile tells its path and figure in the message
// bar; a click selects the tile's folder's line in the report, and the report's selected line's
// folder is outlined; a double-click shows a folder's sub-tree, Backspace goes back up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/report/LargestFiles.h"
#include "shell/MapRender.h"
#include "shell/TaggedChildWnd.h"

class CReportWnd;

/// The tree a map was made from, with the largest files its File nodes name.
struct MapTree : CTreemapTree {
    std::vector<LargestFile> largest;
};

/// What a point of the map shows: its folder and whether the tile is the folder's whole
/// sub-tree, the figure of the tile and its path (a file's own for a file's tile).
struct MapHit {
    CDirPaths::Id nDir = CDirPaths::kNone;
    bool bSubTree = false;
    double bytes = 0;
    std::string path;
};

class CMapWnd : public CTaggedChildWnd {
public:
    /// The map of pReport, beside it where the platform puts new children; its first picture
    /// is asked for at once. Without a window it beeps; the object then belongs to the caller.
    explicit CMapWnd(CReportWnd* pReport);
    /// Stops the worker before the window's parts go.
    ~CMapWnd() override;

    /// The report window the map is of (it may be gone: check with IsWindow).
    HWND m_hReport = nullptr;
    /// The folder whose sub-tree the map shows (kNone: the report's whole tree).
    CDirPaths::Id m_nShownDir = CDirPaths::kNone;
    /// The picture shown, and the number of the newest request (0: none yet).
    MapPicture m_shown;
    std::uint64_t m_nAsked = 0;

    /// The tile under client point pt of the picture shown; false over none.
    bool HitTest(CPoint pt, MapHit* pHit) const;
    /// Asks for the map of the report as it is now, at the client size.
    void Rebuild();
    /// The tile of the folder of the report's selected line, in client pixels; false when no
    /// line is selected or its folder has no tile.
    bool SelectedTile(RECT* pRect) const;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
    /// A double-click on a tile shows its folder's sub-tree.
    afx_msg LRESULT OnLButtonDblClk(WPARAM, LPARAM lParam);
    /// Backspace shows the sub-tree of the shown folder's parent, up to the whole tree.
    afx_msg LRESULT OnKeyDown(WPARAM wParam, LPARAM);
    /// A picture is ready: it is taken and shown.
    afx_msg LRESULT OnPictureReady(WPARAM, LPARAM);
    /// The worker's second: the map is made again when the report changed since.
    afx_msg LRESULT OnTick(WPARAM, LPARAM);
    afx_msg LRESULT OnFramePaint(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    CReportWnd* Report() const;
    /// Moves the window to the right of pReport's, as high as it, when the room there is wide
    /// enough; else it stays where new children go.
    void PlaceBeside(CReportWnd* pReport);
    /// What tells a changed report: its lines, folders, files and how it counts.
    std::vector<std::int64_t> ReportState() const;

    std::unique_ptr<CMapRender> m_pRender;
    std::vector<std::int64_t> m_reportState;
};

/// The maps of report window hReport outline the folder of its selected line anew.
void ShowReportSelectionInMaps(HWND hReport);

/// The Map window of pReport (null: none). The window owns itself.
CMapWnd* OpenMapWindow(CReportWnd* pReport);
