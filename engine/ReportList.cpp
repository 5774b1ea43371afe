/*
 * Keeps a report's lines as small packed records and makes their texts on demand. AddDirectory
 * copies a path and returns its index; AddLine packs that index with the kind, figure and count
 * into an item for the store. LineOf undoes the packing for the readers and for the ordering. The
 * list is also the store's item source, supplying texts through ItemText and order through
 * CompareItems, which remembers the text of the line it compared last.
 */
#include "engine/ReportList.h"

#include <cstring>

namespace {

// Short paths share blocks of the first size; a path of the second size or more gets a block to
// itself. So fewer than 8 KiB are left unused when a shared block is given up, and a fresh one has
// room for any path that goes there.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kOwnBlockFrom = 8 * 1024;

// A line's record in the item data of its list item: qwKey and qwKeyHigh the figure (all 128
// bits); dw[0] the kind, dw[1] the directory, dw[2] and dw[3] the count.
lst::ItemData PackLine(std::uint32_t nDir, LineKind kind, ByteTotal bytes, std::int64_t files) {
    // The 64-bit count is split over two 32-bit words: 2^32 + 5 is stored as dw[2] = 5 and dw[3] =
    // 1. FilesOf joins them again, and a negative count survives the trip too.
    lst::ItemData d;
    d.qwKey = static_cast<std::uint64_t>(bytes);
    d.qwKeyHigh = static_cast<std::uint64_t>(bytes >> 64);
    d.dw[0] = static_cast<std::uint32_t>(kind);
    d.dw[1] = nDir;
    const auto count = static_cast<std::uint64_t>(files);
    d.dw[2] = static_cast<std::uint32_t>(count);
    d.dw[3] = static_cast<std::uint32_t>(count >> 32);
    return d;
}

std::int64_t FilesOf(const lst::ItemData& d) {
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(d.dw[3]) << 32 | d.dw[2]);
}

bool SameData(const lst::ItemData& a, const lst::ItemData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

LineKind KindOfLine(const lst::ItemData& data) {
    // Here the kind fills the whole of dw[0], so no mask is applied, and any larger value counts
    // as None.
    return data.dw[0] <= static_cast<std::uint32_t>(LineKind::SubTree)
               ? static_cast<LineKind>(data.dw[0])
               : LineKind::None;
}

CReportList::CReportList(SortMode nSortMode)
    : m_nSortMode(nSortMode), m_store(TraitsOf(nSortMode).order, this) {}

CReportList::~CReportList() = default;

std::uint32_t CReportList::AddDirectory(std::string_view path) {
    // An empty path keeps this null pointer with length 0 and takes no block. Equal paths are not
    // merged: each call stores a copy and returns a new index.
    const char* p = nullptr;
    if (path.size() >= kOwnBlockFrom) {
        // A block of its own leaves m_pFree and m_nFree alone, so the shared block goes on being
        // filled afterwards. Growing m_blocks moves only the pointers, so stored paths keep their
        // addresses.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(path.size()));
        p = m_blocks.back().get();
    } else if (!path.empty()) {
        if (path.size() > m_nFree) {
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            m_pFree = m_blocks.back().get();
            m_nFree = kBlockSize;
        }
        p = m_pFree;
        m_pFree += path.size();
        m_nFree -= path.size();
    }
    if (p != nullptr)
        std::memcpy(const_cast<char*>(p), path.data(), path.size());
    m_paths.push_back(Path{p, path.size()});
    return static_cast<std::uint32_t>(m_paths.size() - 1);
}

int CReportList::AddLine(std::uint32_t nDir, LineKind kind, ByteTotal bytes, std::int64_t files) {
    const lst::ItemData data = PackLine(nDir, kind, bytes, files);
    // Inserting at 0 puts each such line above the earlier ones, so directories given as A, B have
    // B's main line above A's.
    if (PlaceOfLine(m_nSortMode, kind) == LinePlace::Top)
        return m_store.InsertItem(0, data);
    return m_store.AddItem(data);
}

ReportLine CReportList::LineOf(const lst::ItemData& data) const {
    ReportLine line;
    line.kind = KindOfLine(data);
    // A directory index not handed out yet also gives the blank record, so AddDirectory has to
    // come before the lines that use its index.
    if (line.kind == LineKind::None || data.dw[1] >= m_paths.size())
        return ReportLine{};
    const Path& path = m_paths[data.dw[1]];
    // The path is a view into this list's blocks, not a copy, so it must not be used after the
    // list is gone.
    line.path = std::string_view(path.p, path.n);
    line.bytes = static_cast<ByteTotal>(data.qwKeyHigh) << 64 | data.qwKey;
    line.files = FilesOf(data);
    return line;
}

ReportLine CReportList::Line(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_store.GetCount())
        return ReportLine{};
    return LineOf(m_store.GetItemData(nIndex));
}

std::string_view CReportList::LineText(int nIndex, std::string* pScratch) const {
    if (nIndex < 0 || nIndex >= m_store.GetCount()) {
        pScratch->clear();
        return *pScratch;
    }
    return ItemText(m_store.GetItemData(nIndex), pScratch);
}

std::string_view CReportList::ItemText(const lst::ItemData& data, std::string* pScratch) const {
    const ReportLine line = LineOf(data);
    if (line.kind == LineKind::None) {
        pScratch->clear();
        return *pScratch;
    }
    return FormatReportLine(m_nSortMode, line, pScratch);
}

int CReportList::CompareItems(const lst::ItemData& a, const lst::ItemData& b) const {
    // A list ordered by text skips the key and goes straight to the texts; in one ordered by key,
    // only equal keys get that far, so most comparisons there can end without making a text.
    const SortModeTraits traits = TraitsOf(m_nSortMode);
    if (traits.order == lst::ListOrder::ByKeyThenText) {
        // By the key first: all 128 bits of the figure, or the count.
        if (traits.key == LineKey::Files) {
            const std::int64_t na = FilesOf(a), nb = FilesOf(b);
            if (na != nb)
                return na < nb ? -1 : 1;
        } else if (a.qwKeyHigh != b.qwKeyHigh || a.qwKey != b.qwKey) {
            // The high halves decide first: high 1 with low 0 goes after high 0 with the largest
            // low half. Smaller figures come first.
            return a.qwKeyHigh != b.qwKeyHigh ? (a.qwKeyHigh < b.qwKeyHigh ? -1 : 1)
                                              : (a.qwKey < b.qwKey ? -1 : 1);
        }
    }
    // The store compares the line it adds with many others: its text is made once.
    if (!m_bAddedText || !SameData(a, m_addedData)) {
        // Text, record and unpacked line are replaced together, since the comparison below uses
        // them as one. This changes the list's state inside a const method, so two threads must
        // not compare on the same list at once.
        ItemText(a, &m_addedText);
        m_addedData = a;
        m_addedLine = LineOf(a);
        m_bAddedText = true;
    }
    const ReportLine other = LineOf(b);
    // A record of kind None counts as an empty text. The other line's text is made only in this
    // branch; otherwise its unpacked record is enough.
    if (m_addedLine.kind == LineKind::None || other.kind == LineKind::None)
        return lst::CompareListText(m_addedText,
                                    other.kind == LineKind::None ? "" : ItemText(b, &m_otherText));
    return CompareWithLineText(m_nSortMode, m_addedText, other, &m_addedLine);
}
