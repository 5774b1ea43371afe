// SPDX-License-Identifier: MIT
#include "engine/report/ReportList.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kCountMask = (std::uint64_t{1} << 62) - 1;

// A line's record in the item data of its list item: qwKey and qwKeyHigh the figure (all 128
// bits); dw[0] its directory; dw[2] and dw[3] the count (62 bits) and, in the top two bits, the
// kind.
lst::ItemData PackLine(CReportList::DirId dir, LineKind kind, ByteTotal bytes, std::int64_t files) {
    lst::ItemData d;
    d.qwKey = static_cast<std::uint64_t>(bytes);
    d.qwKeyHigh = static_cast<std::uint64_t>(bytes >> 64);
    d.dw[0] = dir;
    const std::uint64_t count = static_cast<std::uint64_t>(files) & kCountMask;
    const std::uint64_t packed = count | static_cast<std::uint64_t>(kind) << 62;
    d.dw[2] = static_cast<std::uint32_t>(packed);
    d.dw[3] = static_cast<std::uint32_t>(packed >> 32);
    return d;
}

std::uint64_t PackedOf(const lst::ItemData& d) {
    return static_cast<std::uint64_t>(d.dw[3]) << 32 | d.dw[2];
}

std::int64_t FilesOf(const lst::ItemData& d) {
    return static_cast<std::int64_t>(PackedOf(d) & kCountMask);
}

bool SameData(const lst::ItemData& a, const lst::ItemData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

LineKind KindOfLine(const lst::ItemData& data) {
    // Two bits hold every kind.
    return static_cast<LineKind>(PackedOf(data) >> 62);
}

std::int64_t FilesOfLine(const lst::ItemData& data) {
    return FilesOf(data);
}

CReportList::CReportList(SortMode nSortMode)
    : m_nSortMode(nSortMode), m_store(TraitsOf(nSortMode).order, this) {}

CReportList::~CReportList() = default;

CReportList::DirId CReportList::AddDirectory(std::string_view path) {
    return AddDirectory(CDirPaths::kNone, path);
}

CReportList::DirId CReportList::AddDirectory(DirId parent, std::string_view name) {
    return m_paths.Add(parent, name);
}

int CReportList::AddLine(DirId nDir, LineKind kind, ByteTotal bytes, std::int64_t files) {
    return AddLine(PackLine(nDir, kind, bytes, files));
}

int CReportList::MakeLines(DirId nDir, ByteTotal ownBytes, std::int64_t ownFiles,
                           ByteTotal subBytes, std::int64_t subFiles,
                           lst::ItemData (&out)[2]) const {
    if (ownBytes == subBytes) {
        out[0] = PackLine(nDir, LineKind::Single, subBytes, ownFiles);
        return 1;
    }
    const bool bOwnCount = TraitsOf(m_nSortMode).subTreeCount == SubTreeCount::Own;
    out[0] = PackLine(nDir, LineKind::SubTree, subBytes, bOwnCount ? ownFiles : subFiles);
    out[1] = PackLine(nDir, LineKind::Own, ownBytes, ownFiles);
    return 2;
}

int CReportList::AddLine(const lst::ItemData& line) {
    lst::ItemData data = line;
    const LineKind kind = KindOfLine(data);
    if (m_bDeferred) {
        data.dw[1] = static_cast<std::uint32_t>(m_deferred.Size());
        m_deferred.PushBack(data);
        return -1;
    }
    if (PlaceOfLine(m_nSortMode, kind) == LinePlace::Top) {
        return m_store.InsertItem(0, data);
    }
    return m_store.AddItem(data);
}

ReportLine CReportList::LineOf(const lst::ItemData& data) const {
    ReportLine line;
    line.kind = KindOfLine(data);
    if (line.kind == LineKind::None || data.dw[0] == CDirPaths::kNone) {
        return ReportLine{};
    }
    line.pPaths = &m_paths;
    line.nDir = data.dw[0];
    line.bytes = static_cast<ByteTotal>(data.qwKeyHigh) << 64 | data.qwKey;
    line.files = FilesOf(data);
    return line;
}

ReportLine CReportList::Line(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_store.GetCount()) {
        return ReportLine{};
    }
    return LineOf(m_store.GetItemData(nIndex));
}

ReportLine CReportList::Line(int nIndex, std::string* pPath) const {
    pPath->clear();
    ReportLine line = Line(nIndex);
    if (line.pPaths != nullptr) {
        line.pPaths->AppendPath(line.nDir, pPath);
        line.path = *pPath;
        line.pPaths = nullptr;
        line.nDir = CDirPaths::kNone;
    }
    return line;
}

std::string_view CReportList::LineText(int nIndex, std::string* pScratch) const {
    if (nIndex < 0 || nIndex >= m_store.GetCount()) {
        pScratch->clear();
        return *pScratch;
    }
    return ItemText(m_store.GetItemData(nIndex), pScratch);
}

void CReportList::PrefetchItemText(const lst::ItemData& data, int nStage) const {
    if (KindOfLine(data) != LineKind::None) {
        m_paths.Prefetch(data.dw[0], nStage);
    }
}

std::string_view CReportList::ItemText(const lst::ItemData& data, std::string* pScratch) const {
    // Texts are mostly asked for in list order, one after the other.
    return MakeText(data, pScratch, &m_made);
}

std::string_view CReportList::MakeText(const lst::ItemData& data, std::string* pScratch,
                                       CDirPaths::Cursor* pCursor) const {
    pScratch->clear();
    AppendText(data, pScratch, pCursor);
    return *pScratch;
}

void CReportList::AppendText(const lst::ItemData& data, std::string* pOut,
                             CDirPaths::Cursor* pCursor) const {
    ReportLine line = LineOf(data);
    if (line.kind == LineKind::None) {
        return;
    }
    m_paths.MoveCursor(pCursor, line.nDir);
    line.path = pCursor->path;
    line.pPaths = nullptr;
    AppendReportLine(m_nSortMode, line, pOut);
}

int CReportList::CompareItems(const lst::ItemData& a, const lst::ItemData& b) const {
    // The store compares the line it adds with many others: its text is made once.
    if (!m_added.bTaken || !SameData(a, m_added.data)) {
        TakePivot(a, &m_added);
    }
    return CompareWithPivot(m_added, b);
}

void CReportList::TakePivot(const lst::ItemData& data, Pivot* pPivot) const {
    pPivot->data = data;
    pPivot->line = LineOf(data);
    pPivot->bTaken = true;
    pPivot->bPathMade = false;
    pPivot->bTextMade = false;
}

int CReportList::CompareWithPivot(Pivot& pivot, const lst::ItemData& b) const {
    const lst::ItemData& a = pivot.data;
    const SortModeTraits traits = TraitsOf(m_nSortMode);
    if (traits.order == lst::ListOrder::ByKeyThenText) {
        // By the key first: all 128 bits of the figure, or the count.
        if (traits.key == LineKey::Files) {
            const std::int64_t na = FilesOf(a), nb = FilesOf(b);
            if (na != nb) {
                return na < nb ? -1 : 1;
            }
        } else if (a.qwKeyHigh != b.qwKeyHigh || a.qwKey != b.qwKey) {
            const bool bBelow =
                a.qwKeyHigh != b.qwKeyHigh ? a.qwKeyHigh < b.qwKeyHigh : a.qwKey < b.qwKey;
            // Largest first turns the figures' order around; what ties still goes by path.
            return bBelow != m_bLargestFirst ? -1 : 1;
        }
    }
    if (!pivot.bPathMade) {
        // Lines are mostly taken near the one before: the path moves from there.
        m_paths.MoveCursor(&pivot.cursor, pivot.line.nDir);
        pivot.bPathMade = true;
    }
    const ReportLine other = LineOf(b);
    if (pivot.line.kind == LineKind::None || other.kind == LineKind::None) {
        MakePivotText(pivot);
        std::string& otherText = pivot.otherText;
        if (other.kind == LineKind::None) {
            otherText.clear();
        } else {
            CDirPaths::Cursor cursor;
            MakeText(b, &otherText, &cursor);
        }
        return lst::CompareListText(pivot.text, otherText);
    }
    // Texts that begin alike up to the name field: name first, or the same figure and count.
    if (!traits.bFigureFirst ||
        (pivot.line.bytes == other.bytes && pivot.line.files == other.files)) {
        const int n = CompareFirstNameApart(pivot, other);
        if (n != kUndecided) {
            return n;
        }
    }
    MakePivotText(pivot);
    return CompareWithLineText(m_nSortMode, pivot.text, other, &pivot.line, &pivot.cursor.chain);
}

void CReportList::MakePivotText(Pivot& pivot) const {
    if (pivot.bTextMade) {
        return;
    }
    if (pivot.line.kind == LineKind::None) {
        pivot.text.clear();
    } else {
        ReportLine line = pivot.line;
        line.path = pivot.cursor.path;
        line.pPaths = nullptr;
        FormatReportLine(m_nSortMode, line, &pivot.text);
    }
    // Figure first, the name field follows the count's "]" and two blanks; no figure or count
    // holds a "]".
    const bool bFigureFirst = TraitsOf(m_nSortMode).bFigureFirst;
    const std::size_t nBracket = bFigureFirst ? pivot.text.find(']') : 0;
    pivot.nNameAt = !bFigureFirst                   ? 0
                    : nBracket == std::string::npos ? pivot.text.size()
                                                    : std::min(pivot.text.size(), nBracket + 3);
    pivot.bTextMade = true;
}

int CReportList::CompareFirstNameApart(Pivot& pivot, const ReportLine& other) const {
    // The paths are the same up to the directory above the first one of the other's path that
    // is not on the pivot's chain, so the texts are too; then that directory's name, against
    // the pivot's path from there, almost always decides. The pivot's path holds the shared
    // part, the other's text holds the name in full.
    const CDirPaths::Id apart = m_paths.FirstApart(other.nDir, pivot.cursor.chain);
    if (apart == CDirPaths::kNone) {
        return kUndecided;  // the same directory, or one of the pivot's: what follows decides
    }
    const CDirPaths::Id shared = m_paths.Parent(apart);
    const std::size_t nShared =
        shared == CDirPaths::kNone ? 0 : static_cast<std::size_t>(m_paths.Length(shared));
    const std::string_view name = m_paths.Name(apart);
    std::string_view rest = pivot.cursor.path;
    if (nShared > rest.size()) {
        return kUndecided;
    }
    rest.remove_prefix(nShared);
    if (rest.size() < name.size()) {
        // The pivot's path ends inside the name (the other is below it): what its text goes on
        // with, blanks and marks, is compared.
        MakePivotText(pivot);
        rest = pivot.text;
        if (pivot.nNameAt + nShared > rest.size()) {
            return kUndecided;
        }
        rest.remove_prefix(pivot.nNameAt + nShared);
    }
    const std::size_t n = std::min(rest.size(), name.size());
    const int nResult = lst::CompareListText(rest.substr(0, n), name.substr(0, n));
    if (nResult != 0) {
        return nResult;
    }
    // The pivot's text ending inside the name begins the other's, which comes after it.
    return n < name.size() ? -1 : kUndecided;
}
