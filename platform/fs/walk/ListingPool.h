// SPDX-License-Identifier: MIT
// Listings handed back for reuse: a worker's listings come back to it from the scanner, so
// that a walk does not allocate and free a few buffers per directory across threads (which
// makes the allocator trim and regrow its heaps under the process's memory lock). Private to
// the directory search.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/fs/walk/DirListing.h"

namespace fs::detail {

/// A ring of spare listings between one giver (the scanner) and one taker (a worker), without a
/// lock. Listings that grew large are not kept, and the ring keeps at most kKeepTotal bytes.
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

    // The ring is not counted as held: what it may keep is small beside the held limit.
    static constexpr std::size_t kKeepBytes = 4096;  // of one listing
    static constexpr std::size_t kKeepTotal = 256 << 10;

    /// The giver's side: keeps p for reuse, emptied, or frees it when the ring is full or p
    /// holds much memory.
    void Give(std::unique_ptr<CDirListing> p) {
        const std::uint32_t head = m_nHead.load(std::memory_order_relaxed);
        const std::size_t bytes = p->Footprint();
        if (bytes > kKeepBytes) {
            return;  // freed here
        }
        const auto full = [&] {
            return head - m_nTailSeen == kSlots ||
                   m_nBytesGiven - m_nBytesTakenSeen + bytes > kKeepTotal;
        };
        // What the taker took is read again only when the ring looks full.
        if (full()) {
            m_nTailSeen = m_nTail.load(std::memory_order_acquire);
            m_nBytesTakenSeen = m_nBytesTaken.load(std::memory_order_relaxed);
            if (full()) {
                return;
            }
        }
        p->m_aEntries.clear();
        p->m_strNames.clear();
        p->m_nErr = 0;
        m_nBytesGiven += bytes;
        m_anSlotBytes[head % kSlots] = static_cast<std::uint32_t>(bytes);
        m_apSlots[head % kSlots] = p.release();
        m_nHead.store(head + 1, std::memory_order_release);
    }

    /// What the ring keeps now, for the giver (or when neither side is at work).
    std::size_t KeptBytes() const {
        return m_nBytesGiven - m_nBytesTaken.load(std::memory_order_acquire);
    }

    /// The taker's side: a spare listing, or a new one.
    std::unique_ptr<CDirListing> Take() {
        if (CDirListing* p = Pop()) {
            return std::unique_ptr<CDirListing>(p);
        }
        return std::make_unique<CDirListing>();
    }

private:
    // Enough for what the scanner hands back while the worker waits for room to read on:
    // with fewer, most listings of a tree of small directories were freed and made again.
    static constexpr std::uint32_t kSlots = 1024;

    CDirListing* Pop() {
        const std::uint32_t tail = m_nTail.load(std::memory_order_relaxed);
        if (tail == m_nHeadSeen) {
            m_nHeadSeen = m_nHead.load(std::memory_order_acquire);
            if (tail == m_nHeadSeen) {
                return nullptr;
            }
        }
        CDirListing* p = m_apSlots[tail % kSlots];
        // Before the slot is given back: the giver may count it again only once it is free.
        m_nBytesTaken.store(
            m_nBytesTaken.load(std::memory_order_relaxed) + m_anSlotBytes[tail % kSlots],
            std::memory_order_relaxed);
        m_nTail.store(tail + 1, std::memory_order_release);
        return p;
    }

    std::array<CDirListing*, kSlots> m_apSlots{};
    std::array<std::uint32_t, kSlots> m_anSlotBytes{};  // each kept listing's footprint
    alignas(64) std::atomic<std::uint32_t> m_nHead{0};  // written by the giver
    std::uint32_t m_nTailSeen = 0;                      // the giver's last look at m_nTail
    std::size_t m_nBytesGiven = 0;                      // all the giver kept, ever
    std::size_t m_nBytesTakenSeen = 0;                  // the giver's last look at m_nBytesTaken
    alignas(64) std::atomic<std::uint32_t> m_nTail{0};  // written by the taker
    std::atomic<std::size_t> m_nBytesTaken{0};          // all the taker took, ever
    std::uint32_t m_nHeadSeen = 0;                      // the taker's last look at m_nHead
};

}  // namespace fs::detail
