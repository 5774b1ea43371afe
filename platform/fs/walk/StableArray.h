// SPDX-License-Identifier: MIT
// A growing array whose elements never move: segments of doubling size, so that an element
// found once stays where it is while the array grows. Private to the directory search.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <new>

namespace fs::detail {

/// Elements are default-constructed when added; an element's address is for ever. Any thread
/// may add elements and find one whose index it was given, without a lock. A segment's memory
/// is reserved at once but touched only as its elements are added, so that growing never
/// stalls the thread that happens to cross into a new segment.
template <typename T>
class CStableArray {
public:
    CStableArray() = default;
    ~CStableArray() {
        const std::uint32_t size = m_nSize.load(std::memory_order_acquire);
        for (std::uint32_t i = 0; i < size; ++i) {
            (*this)[i].~T();
        }
        for (auto& seg : m_apSegments) {
            if (T* p = seg.load(std::memory_order_relaxed)) {
                ::operator delete (p, std::align_val_t{alignof(T)});
            }
        }
    }
    CStableArray(const CStableArray&) = delete;
    CStableArray& operator=(const CStableArray&) = delete;

    /// The number of elements added so far.
    std::uint32_t Size() const { return m_nSize.load(std::memory_order_acquire); }

    /// Adds n default elements and returns the index of the first; false when the indices
    /// would run out. The elements are the caller's to publish.
    bool Add(std::uint32_t n, std::uint32_t* pFirst) {
        std::uint32_t first = m_nSize.load(std::memory_order_relaxed);
        for (;;) {
            if (n > UINT32_MAX - first) {
                return false;
            }
            // The segments exist before the size tells anybody that the elements do.
            if (n > 0) {
                for (unsigned s = Locate(first).seg; s <= Locate(first + n - 1).seg; ++s) {
                    MakeSegment(s);
                }
            }
            if (m_nSize.compare_exchange_weak(first, first + n, std::memory_order_acq_rel,
                                              std::memory_order_relaxed)) {
                break;
            }
        }
        for (std::uint32_t i = first; i < first + n; ++i) {
            new (&(*this)[i]) T();
        }
        *pFirst = first;
        return true;
    }

    T& operator[](std::uint32_t i) {
        auto [seg, off] = Locate(i);
        return m_apSegments[seg].load(std::memory_order_acquire)[off];
    }
    const T& operator[](std::uint32_t i) const {
        auto [seg, off] = Locate(i);
        return m_apSegments[seg].load(std::memory_order_acquire)[off];
    }

private:
    static constexpr unsigned kFirstBits = 10;  // the first segment holds 1024 elements
    static constexpr unsigned kSegments = 33 - kFirstBits;

    static std::uint64_t SegmentSize(unsigned seg) {
        return std::uint64_t{1} << (seg + kFirstBits);
    }

    struct Place {
        unsigned seg;
        std::uint64_t off;
    };
    static Place Locate(std::uint32_t i) {
        std::uint64_t j = std::uint64_t{i} + (std::uint64_t{1} << kFirstBits);
        unsigned seg = static_cast<unsigned>(std::bit_width(j)) - kFirstBits - 1;
        return {seg, j - SegmentSize(seg)};
    }

    void MakeSegment(unsigned seg) {
        if (m_apSegments[seg].load(std::memory_order_acquire)) {
            return;
        }
        std::lock_guard lk(m_growMutex);
        if (!m_apSegments[seg].load(std::memory_order_relaxed)) {
            void* p = ::operator new (SegmentSize(seg) * sizeof(T), std::align_val_t{alignof(T)});
            m_apSegments[seg].store(static_cast<T*>(p), std::memory_order_release);
        }
    }

    std::atomic<T*> m_apSegments[kSegments] = {};
    std::atomic<std::uint32_t> m_nSize{0};
    std::mutex m_growMutex;
};

}  // namespace fs::detail
