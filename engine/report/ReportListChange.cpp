// SPDX-License-Identifier: MIT
// What a report list keeps of each directory beside its lines, and the change of one
// directory's sub-tree in place: the fresh sub-tree's lines take the old one's place, its
// ancestors' figures and lines follow, and the list is in the order a fresh report of the
// changed tree has, with no walk of the rest.
#include <algorithm>

#include "engine/report/ReportList.h"

namespace {

// Directory ids index two block-wise tables, one of packed figures and one of device and inode
// numbers, with a sparse map for the rare high half of a disk total. The figures a line shows are
// read back from the line itself, so FiguresOf has to join lines and records. ReplaceSubTree is
// the large operation: it takes the marks of the old sub-tree and its figures before and after,
// drops and remakes lines, then merges them in the order GoesBefore defines. That order has to be
// the one the kept lines already stand in, since the merge searches them by halving.
constexpr std::uint64_t kFilesMask = (std::uint64_t{1} << 62) - 1;

}  // namespace

// Grows the table up to nDir's block, new blocks zeroed. Growth moves only the block pointers, so
// a reference returned earlier stays valid.
CReportList::DirRecord& CReportList::Record(DirId nDir) {
    const std::size_t nBlock = nDir / kRecordsPerBlock;
    while (m_aRecords.size() <= nBlock) {
        m_aRecords.push_back(std::make_unique<DirRecord[]>(kRecordsPerBlock));
    }
    return m_aRecords[nBlock][nDir % kRecordsPerBlock];
}

// Null only when the block was never made. An id in an existing block that was never kept gives a
// zeroed record, not null.
const CReportList::DirRecord* CReportList::FindRecord(DirId nDir) const {
    const std::size_t nBlock = nDir / kRecordsPerBlock;
    return nBlock < m_aRecords.size() ? &m_aRecords[nBlock][nDir % kRecordsPerBlock] : nullptr;
}

void CReportList::KeepFigures(DirId nDir, std::int64_t subFiles, ByteTotal subDisk,
                              ReadState state) {
    if (!m_bKeepFigures) {
        return;
    }
    DirRecord& r = Record(nDir);
    // The count takes the low 62 bits and the state the top two, so a state above 3 would lose
    // bits.
    r.packed = (static_cast<std::uint64_t>(subFiles) & kFilesMask) |
               static_cast<std::uint64_t>(state) << 62;
    r.diskLow = static_cast<std::uint64_t>(subDisk);
    const auto high = static_cast<std::uint64_t>(subDisk >> 64);
    // Only totals of 2^64 or more have a map entry. A directory that shrinks below that must lose
    // its old entry, or SubDisk would still add the high half.
    if (high != 0) {
        m_diskHigh[nDir] = high;
    } else if (!m_diskHigh.empty()) {
        m_diskHigh.erase(nDir);
    }
}

void CReportList::KeepIdentity(DirId nDir, std::uint64_t dev, std::uint64_t ino) {
    if (!m_bKeepFigures) {
        return;
    }
    const std::size_t nBlock = nDir / kRecordsPerBlock;
    while (m_aIdentities.size() <= nBlock) {
        m_aIdentities.push_back(std::make_unique<DirIdentity[]>(kRecordsPerBlock));
    }
    m_aIdentities[nBlock][nDir % kRecordsPerBlock] = DirIdentity{dev, ino};
}

// False means nothing is kept: either no block, with the outputs left untouched, or the pair 0, 0,
// which stands for an empty slot.
bool CReportList::IdentityOf(DirId nDir, std::uint64_t* pDev, std::uint64_t* pIno) const {
    const std::size_t nBlock = nDir / kRecordsPerBlock;
    if (nBlock >= m_aIdentities.size()) {
        return false;
    }
    const DirIdentity& id = m_aIdentities[nBlock][nDir % kRecordsPerBlock];
    *pDev = id.dev;
    *pIno = id.ino;
    return id.dev != 0 || id.ino != 0;
}

void CReportList::ForgetDirectory(DirId nDir) {
    // Looked up first so that forgetting an unknown id does not grow the table.
    if (FindRecord(nDir) != nullptr) {
        Record(nDir) = DirRecord{};
    }
    m_diskHigh.erase(nDir);
    if (nDir / kRecordsPerBlock < m_aIdentities.size()) {
        m_aIdentities[nDir / kRecordsPerBlock][nDir % kRecordsPerBlock] = DirIdentity{};
    }
}

ByteTotal CReportList::SubDisk(DirId nDir) const {
    const DirRecord* p = FindRecord(nDir);
    if (p == nullptr) {
        return 0;
    }
    const auto it = m_diskHigh.find(nDir);
    const std::uint64_t high = it != m_diskHigh.end() ? it->second : 0;
    return static_cast<ByteTotal>(high) << 64 | p->diskLow;
}

// Passes over every line and then over the later ids, so its cost grows with the whole list;
// KeptFigures is the direct way when the record's figures are enough. Fails if the directory has
// no line.
bool CReportList::FiguresOf(DirId nDir, Figures* pOut) const {
    *pOut = Figures{};
    if (!m_bKeepFigures) {
        return false;
    }
    bool bFound = false;
    auto take = [&](const lst::ItemData& d) {
        if (d.dw[0] != nDir) {
            return;
        }
        const ReportLine line = LineOf(d);
        if (line.kind == LineKind::Single || line.kind == LineKind::Own) {
            pOut->ownBytes = line.bytes;
            pOut->ownFiles = line.files;
        }
        if (line.kind == LineKind::Single || line.kind == LineKind::SubTree) {
            pOut->subBytes = line.bytes;
        }
        bFound = bFound || line.kind != LineKind::None;
    };
    for (int i = 0; i < m_store.GetCount(); ++i) {
        take(m_store.GetItemData(i));
    }
    // While the order is deferred, lines may still wait outside the store.
    for (std::size_t i = 0; m_bDeferred && i < m_deferred.Size(); ++i) {
        take(m_deferred[i]);
    }
    if (!bFound) {
        return false;
    }
    if (const DirRecord* p = FindRecord(nDir)) {
        pOut->subFiles = static_cast<std::int64_t>(p->packed & kFilesMask);
        pOut->state = static_cast<ReadState>(p->packed >> 62);
    }
    pOut->subDisk = pOut->ownDisk = SubDisk(nDir);
    // Own disk is the sub-tree's less that of each direct child: 100 with children of 30 and 20
    // leaves 50. Children have higher ids than their parent, so the search starts after nDir.
    for (DirId id = nDir + 1; id <= m_paths.Size(); ++id) {
        if (m_paths.Parent(id) == nDir) {
            pOut->ownDisk -= SubDisk(id);
        }
    }
    return true;
}

bool CReportList::KeptFigures(DirId nDir, Figures* pOut) const {
    *pOut = Figures{};
    const DirRecord* p = m_bKeepFigures ? FindRecord(nDir) : nullptr;
    if (p == nullptr) {
        return false;
    }
    pOut->subFiles = static_cast<std::int64_t>(p->packed & kFilesMask);
    pOut->state = static_cast<ReadState>(p->packed >> 62);
    pOut->subDisk = SubDisk(nDir);
    return true;
}

// One pass is enough, each id copying its parent's mark. With 2 and 4 under 1, and 3 under 2,
// asking for 2 marks 2 and 3, while 4 takes 1's false.
std::vector<bool> CReportList::SubTreeOf(DirId nTop) const {
    std::vector<bool> in(m_paths.Size() + 1, false);
    if (nTop == CDirPaths::kNone || nTop > m_paths.Size()) {
        return in;
    }
    in[nTop] = true;
    // A directory's parent was added before it.
    for (DirId id = nTop + 1; id <= m_paths.Size(); ++id) {
        in[id] = in[m_paths.Parent(id)];
    }
    return in;
}

void CReportList::DropMaskBytes(const std::vector<bool>& inSub, ByteTotal (&totals)[MASK_COUNT + 1],
                                ByteTotal (&otherTotals)[MASK_COUNT + 1]) {
    for (auto it = m_maskBytes.begin(); it != m_maskBytes.end();) {
        if (it->first < inSub.size() && inSub[it->first]) {
            // The second half of an entry, from kMaskOther, holds the other size's bytes. Index 0
            // is left out of both totals.
            for (int k = 1; k <= MASK_COUNT; ++k) {
                totals[k] -= it->second[k];
                otherTotals[k] -= it->second[kMaskOther + k];
            }
            it = m_maskBytes.erase(it);
        } else {
            ++it;
        }
    }
}

// Post-order without a walk: both sides climb to the same depth, then together until they are
// siblings, whose ids decide. For 5 under 2 and 4 under 3, with 2 and 3 siblings, 5 is made first
// because 2 < 3.
bool CReportList::MadeBefore(DirId a, DirId b) const {
    if (a == b) {
        return false;
    }
    // Below the other: made first. Apart: as the walk entered their branches, whose ids it
    // gave in the order it met them, each sibling's in one go.
    DirId x = a, y = b;
    while (m_paths.Depth(x) > m_paths.Depth(y)) {
        if (m_paths.Parent(x) == y) {
            return true;
        }
        x = m_paths.Parent(x);
    }
    while (m_paths.Depth(y) > m_paths.Depth(x)) {
        if (m_paths.Parent(y) == x) {
            return false;
        }
        y = m_paths.Parent(y);
    }
    while (m_paths.Parent(x) != m_paths.Parent(y)) {
        x = m_paths.Parent(x);
        y = m_paths.Parent(y);
    }
    return x < y;
}

bool CReportList::GoesBefore(const lst::ItemData& a, const lst::ItemData& b) const {
    // A directory's sub-tree line is made just before its own line.
    auto madeBefore = [this](const lst::ItemData& x, const lst::ItemData& y) {
        if (x.dw[0] == y.dw[0]) {
            return KindOfLine(x) == LineKind::SubTree && KindOfLine(y) != LineKind::SubTree;
        }
        return MadeBefore(x.dw[0], y.dw[0]);
    };
    if (TraitsOf(m_nSortMode).order != lst::ListOrder::Unsorted) {
        // A sorted add goes after the equal lines already there.
        const int n = CompareItems(a, b);
        return n != 0 ? n < 0 : madeBefore(a, b);
    }
    // Unsorted: the lines put at the top, the last made first, then the others as made.
    const bool bTopA = PlaceOfLine(m_nSortMode, KindOfLine(a)) == LinePlace::Top;
    const bool bTopB = PlaceOfLine(m_nSortMode, KindOfLine(b)) == LinePlace::Top;
    if (bTopA != bTopB) {
        return bTopA;
    }
    // Arguments are swapped for top lines, as each one put at the top pushes down those made
    // earlier.
    return bTopA ? madeBefore(b, a) : madeBefore(a, b);
}

void CReportList::ReplaceSubTree(DirId nTop, const std::vector<bool>& inOld, lst::CItemRun&& fresh,
                                 const Figures& old, const Figures& now) {
    // The ancestors, by depth: their old lines go, and lines made of their new figures come.
    std::vector<DirId> chain(m_paths.Depth(nTop), CDirPaths::kNone);
    for (DirId a = m_paths.Parent(nTop); a != CDirPaths::kNone; a = m_paths.Parent(a)) {
        chain[m_paths.Depth(a)] = a;
    }
    auto isAncestor = [&](DirId d) {
        return d != CDirPaths::kNone && m_paths.Depth(d) < chain.size() &&
               chain[m_paths.Depth(d)] == d;
    };
    std::vector<Figures> figures(chain.size());
    std::vector<lst::ItemData> kept;
    kept.reserve(static_cast<std::size_t>(m_store.GetCount()));
    for (int i = 0; i < m_store.GetCount(); ++i) {
        const lst::ItemData& d = m_store.GetItemData(i);
        const DirId dir = d.dw[0];
        if (dir < inOld.size() && inOld[dir]) {
            continue;
        }
        if (isAncestor(dir)) {
            const ReportLine line = LineOf(d);
            Figures& f = figures[m_paths.Depth(dir)];
            // A Single line passes both tests and so gives both own and sub-tree figures; a
            // directory with two lines gives one from each.
            if (line.kind != LineKind::SubTree) {
                f.ownBytes = line.bytes;
                f.ownFiles = line.files;
            }
            if (line.kind != LineKind::Own) {
                f.subBytes = line.bytes;
            }
            continue;
        }
        kept.push_back(d);
    }
    std::vector<lst::ItemData> added;
    added.reserve(fresh.Size() + 2 * chain.size());
    for (std::size_t i = 0; i < fresh.Size(); ++i) {
        added.push_back(fresh[i]);
    }
    for (const DirId a : chain) {
        const DirRecord* p = FindRecord(a);
        const std::uint64_t packed = p != nullptr ? p->packed : 0;
        // Only the difference moves up: 40 files with a sub-tree going from 10 to 12 become 42.
        // The ancestor's own figures and read state stay.
        const std::int64_t subFiles =
            static_cast<std::int64_t>(packed & kFilesMask) - old.subFiles + now.subFiles;
        const Figures& f = figures[m_paths.Depth(a)];
        const ByteTotal subBytes = f.subBytes - old.subBytes + now.subBytes;
        lst::ItemData lines[2];
        const int n = MakeLines(a, f.ownBytes, f.ownFiles, subBytes, subFiles, lines);
        added.insert(added.end(), lines, lines + n);
        KeepFigures(a, subFiles, SubDisk(a) - old.subDisk + now.subDisk,
                    static_cast<ReadState>(packed >> 62));
    }
    // The old sub-tree's directories below nTop are gone: they count nothing any more.
    for (DirId id = nTop + 1; id < inOld.size(); ++id) {
        if (inOld[id]) {
            Record(id) = DirRecord{};
            m_diskHigh.erase(id);
        }
    }
    auto before = [this](const lst::ItemData& a, const lst::ItemData& b) {
        return GoesBefore(a, b);
    };
    // Ties are settled inside the comparison, so an unstable sort will do.
    std::sort(added.begin(), added.end(), before);
    lst::CItemRun merged;
    std::size_t nKept = 0;
    for (const lst::ItemData& d : added) {
        // As added is sorted, each search starts where the last ended. Kept 10, 20, 30 with added
        // 15, 25 gives 10, 15, 20, 25, 30.
        const auto at = std::upper_bound(kept.begin() + static_cast<std::ptrdiff_t>(nKept),
                                         kept.end(), d, before);
        for (const std::size_t nEnd = static_cast<std::size_t>(at - kept.begin()); nKept < nEnd;
             ++nKept) {
            merged.PushBack(kept[nKept]);
        }
        merged.PushBack(d);
    }
    for (; nKept < kept.size(); ++nKept) {
        merged.PushBack(kept[nKept]);
    }
    fresh = lst::CItemRun();
    kept = {};
    m_store.Clear();
    // If the store refuses the run, the lines are still read from merged and appended singly,
    // already in order.
    if (!m_store.AppendRun(std::move(merged))) {
        for (std::size_t i = 0; i < merged.Size(); ++i) {
            m_store.InsertItem(m_store.GetCount(), merged[i]);
        }
    }
}
