// SPDX-License-Identifier: MIT
#include "engine/report/DirPaths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/report/TextRoutines.h"

namespace {

// A name's bytes into place: names are mostly a few bytes, and the climb copies one per level
// of every line's path, so two overlapping words beat a call to memcpy. Never reads or writes
// outside [src, src + n) and [dst, dst + n).
inline void CopyName(char* dst, const char* src, std::size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(dst, src, n);
            return;
        }
        std::uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0) {
        const char a = src[0], b = src[n / 2], c = src[n - 1];
        dst[0] = a;
        dst[n / 2] = b;
        dst[n - 1] = c;
    }
}

// A depth is a sum of lengths 2^k - 1, largest first, each shorter than the one before but for
// the last two, which may be equal: the last of them is what a jump from that depth passes.
constexpr std::uint32_t LastLength(std::uint64_t nDepth) {
    for (;;) {
        const std::uint64_t nLongest = std::bit_floor(nDepth + 1) - 1;
        if (nLongest == nDepth) {
            return static_cast<std::uint32_t>(nLongest);
        }
        nDepth -= nLongest;
    }
}

// The climb asks at every step: the depths of most trees are looked up, not summed.
constexpr auto kLastLengths = [] {
    std::array<std::uint16_t, 1024> a{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<std::uint16_t>(LastLength(i));
    }
    return a;
}();

}  // namespace

std::uint32_t CDirPaths::JumpDepth(std::uint32_t depth) {
    return depth - (depth < kLastLengths.size() ? kLastLengths[depth] : LastLength(depth));
}

CDirPaths::Id CDirPaths::Add(Id parent, std::string_view name) {
    const Id id = static_cast<Id>(++m_nRecords);
    if (id % kRecordsPerBlock == 0 || m_aRecords.empty()) {
        m_aRecords.push_back(std::make_unique_for_overwrite<Record[]>(kRecordsPerBlock));
        if (m_aRecords.size() == 1) {
            m_aRecords[0][kNone] = Record{"", 0, 0, kNone, kNone, kNone, 0};
        }
    }
    // Made here and stored whole: the bit fields' read-modify-write on a block's fresh page
    // would map it read-only first, and the write after would fault again and flush the
    // other processors' address caches.
    Record r{};
    const Record* p = parent != kNone ? &At(parent) : nullptr;
    // Its name goes on its parent's text when the parent came just before it: asked before
    // the name is kept, which moves where the next would go.
    if (p != nullptr && parent == id - 1 &&
        m_names.WouldKeepAt(name, p->pName + (p->nPathLen - LengthAbove(*p)))) {
        r.nRun = std::min<std::uint32_t>(p->nRun + 1, kMaxRun);
    }
    r.pName = name.empty() ? "" : m_names.Keep(name);
    m_bControlBytes = m_bControlBytes || FirstControlByte(name) != name.size();
    r.parent = parent;
    if (p == nullptr) {
        r.depth = 0;
        r.nPathLen = name.size();
        r.jump = id;
        r.top = kNone;
        ++m_nRoots;
    } else {
        r.depth = p->depth + 1;
        r.nPathLen = p->nPathLen + name.size();
        r.top = p->depth == 0 ? id : p->top;
        // The ladder: two equal jumps above the parent make one of twice the length here.
        r.jump = JumpDepth(r.depth) == p->depth ? parent : At(p->jump).jump;
    }
    m_nLongestPath = std::max<std::uint64_t>(m_nLongestPath, r.nPathLen);
    m_aRecords[id / kRecordsPerBlock][id % kRecordsPerBlock] = r;
    return id;
}

void CDirPaths::AppendPath(Id id, std::string* pOut) const {
    AppendBelow(id, kNone, pOut);
}

void CDirPaths::AppendBelow(Id id, Id from, std::string* pOut) const {
    if (id == kNone || id == from) {
        return;
    }
    const std::uint64_t nFrom = Length(from);
    const std::size_t nAt = pOut->size();
    const Record* pRec = &At(id);
    pOut->resize(nAt + static_cast<std::size_t>(pRec->nPathLen - nFrom));
    // Written from the end backwards, each name where it belongs: from its parent's length on.
    char* pFrom = pOut->data() + nAt;
    for (;;) {
        const Id parent = pRec->parent;
        const Record* pParent = &At(parent);
        const std::uint64_t nStart = pParent->nPathLen;
        std::memcpy(pFrom + (nStart - nFrom), pRec->pName,
                    static_cast<std::size_t>(pRec->nPathLen - nStart));
        if (parent == kNone || parent == from) {
            return;
        }
        pRec = pParent;
    }
}

CDirPaths::Id CDirPaths::FirstApart(Id id, const std::vector<Id>& chain) const {
    if (id == kNone) {
        return kNone;
    }
    const Record* pRec = &At(id);
    if (OnChain(id, pRec->depth, chain)) {
        return kNone;
    }
    // Most paths part right below a shared root: their first names differ. A chain begins at a
    // root of this store; with several, id's is its top's parent.
    if (pRec->depth >= 1 && !OnChain(pRec->top, 1, chain) && !chain.empty() &&
        (m_nRoots == 1 || At(pRec->top).parent == chain[0])) {
        return pRec->top;
    }
    // id is apart; climb while the next one up is apart too, by the ladder where it stays so.
    Id y = id;
    for (;;) {
        const Record& r = *pRec;
        if (r.parent == kNone || OnChain(r.parent, r.depth - 1, chain)) {
            return y;
        }
        y = r.jump != y && !OnChain(r.jump, JumpDepth(r.depth), chain) ? r.jump : r.parent;
        pRec = &At(y);
    }
}

void CDirPaths::MoveCursor(Cursor* pCursor, Id id) const {
    Cursor& c = *pCursor;
    if (c.id == id) {
        return;
    }
    c.id = id;
    if (id == kNone) {
        c.path.clear();
        c.chain.clear();
        return;
    }
    // One climb from id to the first directory on the cursor's chain: each name is written
    // into place and the chain mended on the way up. Lines taken in a sorted order jump across
    // the tree, and the climb is most of a line's cost; each step reads the record it stands on
    // and its parent's, which is the next step's. A run of names kept as one text is copied in
    // one go, down to where the chain takes over.
    const Record* r = &At(id);
    std::uint32_t depth = r->depth;
    const std::size_t nOnChain = std::min<std::size_t>(c.chain.size(), depth + 1);
    c.chain.resize(depth + 1);
    c.path.resize(static_cast<std::size_t>(r->nPathLen));
    // The path's beginning up to the first directory on the chain is the chain's own already.
    char* pEnd = c.path.data() + c.path.size();
    Id* const chain = c.chain.data();
    auto onChain = [&](Id x, std::uint32_t d) { return d < nOnChain && chain[d] == x; };
    for (Id x = id; x != kNone && !onChain(x, depth);) {
        // x and the k ancestors above it, x - k to x - 1, none of them on the chain. What is on
        // it has its ancestors on it too: a run whose top is off the chain is off it whole.
        std::uint32_t k = r->nRun;
        if (k != 0 && onChain(x - k, depth - k)) {
            for (k = 0; !onChain(x - k - 1, depth - k - 1);) {
                ++k;
            }
        }
        Id* const pRun = chain + (depth - k);
        for (std::uint32_t j = 0; j <= k; ++j) {
            pRun[j] = x - k + j;
        }
        const Record& top = k == 0 ? *r : At(x - k);
        const Record& parent = At(top.parent);
        const auto n = static_cast<std::size_t>(r->nPathLen - parent.nPathLen);
        pEnd -= n;
        if (k == 0) {
            CopyName(pEnd, r->pName, n);
        } else {
            std::memcpy(pEnd, top.pName, n);
        }
        depth -= k + 1;
        x = top.parent;
        r = &parent;
    }
}
