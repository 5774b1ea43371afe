// A growing array whose elements never move: segments of doubling size, so that an element
// found once stays where it is while the array grows. Private to the directory search.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

namespace fs::detail {

/// Elements are default-constructed a segment at a time. Growing and reading an element that
/// others may be adding beside it need outside locking; an element's address is for ever.
template <typename T>
class CStableArray {
public:
    /// The number of elements added so far.
    std::uint32_t Size() const { return m_nSize; }

    /// Adds one default element and returns its index.
    std::uint32_t Add() {
        std::uint32_t i = m_nSize;
        auto [seg, off] = Locate(i);
        if (off == 0)
            m_apSegments[seg] = std::make_unique<T[]>(SegmentSize(seg));
        ++m_nSize;
        return i;
    }

    T& operator[](std::uint32_t i) {
        auto [seg, off] = Locate(i);
        return m_apSegments[seg][off];
    }
    const T& operator[](std::uint32_t i) const {
        auto [seg, off] = Locate(i);
        return m_apSegments[seg][off];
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

    std::unique_ptr<T[]> m_apSegments[kSegments];
    std::uint32_t m_nSize = 0;
};

}  // namespace fs::detail
