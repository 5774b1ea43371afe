// SPDX-License-Identifier: MIT
#include "shell/MapRender.h"

#include <chrono>
#include <utility>

#include "platform/ui/Wnd.h"

// One worker thread turns the newest request into pixels, and m_mutex guards the one request slot
// and the one result slot it shares with the window. Request fills the first slot and wakes Run,
// which empties it, draws with the mutex released, fills the second and posts m_nReady;
// TakePicture then empties that one. A result overtaken by a newer request is dropped.
CMapRender::CMapRender(HWND hWnd, UINT nReady, UINT nTick)
    : m_hWnd(hWnd), m_nReady(nReady), m_nTick(nTick), m_thread([this] { Run(); }) {}

CMapRender::~CMapRender() {
    {
        // Set under the mutex, so Run cannot test its condition, miss the flag and then sleep
        // through the notify.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::uint64_t CMapRender::Request(std::shared_ptr<const CTreemapTree> pTree,
                                  CTreemapTree::NodeId root, int width, int height) {
    std::uint64_t nRequest;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pTree = std::move(pTree);
        m_root = root;
        m_nWidth = width;
        m_nHeight = height;
        m_bHasRequest = true;
        nRequest = ++m_nRequests;
    }
    m_wake.notify_all();
    return nRequest;
}

bool CMapRender::TakePicture(MapPicture* pOut) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bHasPicture) {
        return false;
    }
    *pOut = std::move(m_done);
    m_bHasPicture = false;
    return true;
}

void CMapRender::Run() {
    auto nextTick = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bQuit) {
        if (!m_bHasRequest) {
            // The tick is posted only when this wait times out, so none is sent while a picture is
            // being drawn.
            if (!m_wake.wait_until(lock, nextTick, [this] { return m_bQuit || m_bHasRequest; })) {
                PostMessageFromThread(m_hWnd, m_nTick);
                nextTick = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            }
            continue;
        }
        MapPicture made;
        made.pTree = std::move(m_pTree);
        made.root = m_root;
        made.nRequest = m_nRequests;
        const int width = m_nWidth, height = m_nHeight;
        m_bHasRequest = false;
        lock.unlock();
        // Drawn unlocked, so the window's calls to Request and TakePicture need not wait for it.
        DrawTreemap(*made.pTree, width, height, made.root, &made.picture);
        lock.lock();
        // A newer request makes this picture stale; its own picture follows.
        if (!m_bHasRequest && !m_bQuit) {
            m_done = std::move(made);
            m_bHasPicture = true;
            PostMessageFromThread(m_hWnd, m_nReady);
        }
    }
}
