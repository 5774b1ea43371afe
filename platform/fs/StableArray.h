// A growing array whose elements never move: segments of doubling size, so that an element
// found once stays where it is while the array grows. Private to the directory search.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>

namespace fs::detail {

/// Elements are default-constructed a segment at a time; an element's address is for ever.
/// Any thread may add elements and find one whose index it was given, without a lock.
template <typename T>
class CStableArray {
public:
    CStableArray() = default;
    ~CStableArray() {
        for (auto& seg : m_apSegments)
            delete[] seg.load(std::memory_order_relaxed);
    }
    CStableArray(const CStableArray&) = delete;
    CStableArray& operator=(const CStableArray&) = delete;

    /// The number of elements added so far.
    std::uint32_t Size() const { return m_nSize.load(std::memory_order_acquire); }

    /// Adds n default elements and returns the index of the first; false when the indices
    /// would run out.
    bool Add(std::uint32_t n, std::uint32_t* pFirst) {
        std::uint32_t first = m_nSize.load(std::memory_order_relaxed);
        for (;;) {
            if (n > UINT32_MAX - first)
                return false;
            // The segments exist before the size tells anybody that the elements do.
            if (n > 0) {
                for (unsigned s = Locate(first).seg; s <= Locate(first + n - 1).seg; ++s)
                    MakeSegment(s);
            }
            if (m_nSize.compare_exchange_weak(first, first + n, std::memory_order_release,
                                              std::memory_order_relaxed)) {
                *pFirst = first;
                return true;
            }
        }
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
        if (m_apSegments[seg].load(std::memory_order_acquire))
            return;
        // One maker at a time: racing threads would each fill a segment of megabytes.
        std::lock_guard lk(m_growMutex);
        if (!m_apSegments[seg].load(std::memory_order_relaxed))
            m_apSegments[seg].store(new T[SegmentSize(seg)], std::memory_order_release);
    }

    std::atomic<T*> m_apSegments[kSegments] = {};
    std::atomic<std::uint32_t> m_nSize{0};
    std::mutex m_growMutex;
};

}  // namespace fs::detail
