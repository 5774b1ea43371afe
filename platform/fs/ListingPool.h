// Listings handed back for reuse: a worker's listings come back to it from the scanner, so
// that a walk does not allocate and free a few buffers per directory across threads (which
// makes the allocator trim and regrow its heaps under the process's memory lock). Private to
// the directory search.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/fs/DirListing.h"

namespace fs::detail {

/// A ring of spare listings between one giver (the scanner) and one taker (a worker), without a
/// lock. Listings that grew large are not kept: the ring holds at most kSlots small ones.
class CListingPool {
public:
    CListingPool() = default;
    ~CListingPool() {
        while (CDirListing* p = Pop()) {
            delete p;
        }
    }
    CListingPool(const CListingPool&) = delete;
    CListingPool& operator=(const CListingPool&) = delete;

    /// The giver's side: keeps p for reuse, emptied, or frees it when the ring is full or p
    /// holds much memory.
    void Give(std::unique_ptr<CDirListing> p) {
        const std::uint32_t head = m_nHead.load(std::memory_order_relaxed);
        if (p->Footprint() > kKeepBytes) {
            return;  // freed here
        }
        // The taker's position is read again only when the ring looks full.
        if (head - m_nTailSeen == kSlots) {
            m_nTailSeen = m_nTail.load(std::memory_order_acquire);
            if (head - m_nTailSeen == kSlots) {
                return;
            }
        }
        p->m_aEntries.clear();
        p->m_strNames.clear();
        p->m_nErr = 0;
        m_apSlots[head % kSlots] = p.release();
        m_nHead.store(head + 1, std::memory_order_release);
    }

    /// The taker's side: a spare listing, or a new one.
    std::unique_ptr<CDirListing> Take() {
        if (CDirListing* p = Pop()) {
            return std::unique_ptr<CDirListing>(p);
        }
        return std::make_unique<CDirListing>();
    }

private:
    static constexpr std::uint32_t kSlots = 64;
    // The ring is not counted as held: what it may keep is small beside the held limit.
    static constexpr std::size_t kKeepBytes = 4096;

    CDirListing* Pop() {
        const std::uint32_t tail = m_nTail.load(std::memory_order_relaxed);
        if (tail == m_nHeadSeen) {
            m_nHeadSeen = m_nHead.load(std::memory_order_acquire);
            if (tail == m_nHeadSeen) {
                return nullptr;
            }
        }
        CDirListing* p = m_apSlots[tail % kSlots];
        m_nTail.store(tail + 1, std::memory_order_release);
        return p;
    }

    std::array<CDirListing*, kSlots> m_apSlots{};
    alignas(64) std::atomic<std::uint32_t> m_nHead{0};  // written by the giver
    std::uint32_t m_nTailSeen = 0;                      // the giver's last look at m_nTail
    alignas(64) std::atomic<std::uint32_t> m_nTail{0};  // written by the taker
    std::uint32_t m_nHeadSeen = 0;                      // the taker's last look at m_nHead
};

}  // namespace fs::detail
