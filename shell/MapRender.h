// SPDX-License-Identifier: MIT
// CMapRender: the worker thread of a Map window. It lays out and draws the tree it is handed
// (engine Treemap and TreemapPicture) for a size, off the window's thread, and tells the
// window when a picture is ready; while the window lives it also tells it once a second, so
// that a report that grows is drawn again without the window waiting on anything.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/map/Treemap.h"
#include "engine/map/TreemapPicture.h"
#include "platform/ui/WinDefs.h"

/// A finished map: the tree and size it was made for and its pixels. Its tiles are not kept:
/// they take more memory than the tree, and a point's tile is laid out again when asked for.
struct MapPicture {
    std::shared_ptr<const CTreemapTree> pTree;
    CTreemapTree::NodeId root = 0;
    std::uint64_t nRequest = 0;
    TreemapPicture picture;
};

class CMapRender {
public:
    /// Starts the thread. A finished picture is told to hWnd as nReady, the second's tick as
    /// nTick, both posted to the window's thread.
    CMapRender(HWND hWnd, UINT nReady, UINT nTick);
    /// Stops the thread and waits for it: a picture being made is dropped.
    ~CMapRender();
    CMapRender(const CMapRender&) = delete;
    CMapRender& operator=(const CMapRender&) = delete;

    /// Asks for the map of pTree from root at width x height; replaces a request not begun.
    /// Returns the request's number (from 1), which its picture carries.
    std::uint64_t Request(std::shared_ptr<const CTreemapTree> pTree, CTreemapTree::NodeId root,
                          int width, int height);
    /// Moves the newest finished picture into *pOut; false when none came since the last.
    bool TakePicture(MapPicture* pOut);

private:
    void Run();

    const HWND m_hWnd;
    const UINT m_nReady, m_nTick;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bQuit = false;
    bool m_bHasRequest = false;
    std::shared_ptr<const CTreemapTree> m_pTree;
    CTreemapTree::NodeId m_root = 0;
    int m_nWidth = 0, m_nHeight = 0;
    std::uint64_t m_nRequests = 0;
    bool m_bHasPicture = false;
    MapPicture m_done;
    std::thread m_thread;  // last: started once everything it reads is made
};
