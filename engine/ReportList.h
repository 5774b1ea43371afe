// A report's list of lines as the scanner sees it: one typed record per line (ReportLine) and
// each directory's path once, kept in the list's order; the report's SortMode, fixed when the
// list is made. The lines' texts are made when asked for, never stored. The report window's
// list box shows this very store; the command-line report prints it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ReportLine.h"
#include "engine/ReportOptions.h"
#include "platform/base/ListStore.h"

class CReportList : private lst::IItemSource {
public:
    /// Ordered as the mode's table says: by text, by figure value then text, or unsorted.
    explicit CReportList(SortMode nSortMode);
    virtual ~CReportList();
    CReportList(const CReportList&) = delete;
    CReportList& operator=(const CReportList&) = delete;

    /// A directory whose path the list keeps, as AddDirectory hands it out.
    using DirId = std::uint64_t;
    /// Keeps a directory's path for its lines; what its lines are added with.
    DirId AddDirectory(std::string_view path);
    /// A line of directory nDir where the mode's list takes it: LB_ADDSTRING (its sorted place
    /// on a sorted list, last on an unsorted one) or LB_INSERTSTRING at the top. Its index.
    /// files: at most 2^62 - 1.
    int AddLine(DirId nDir, LineKind kind, ByteTotal bytes, std::int64_t files);

    /// The number of lines.
    int GetCount() const { return m_store.GetCount(); }
    /// Line nIndex; a record of kind None out of range. Its path lives as long as the list.
    ReportLine Line(int nIndex) const;
    /// The line's text as the list answers LB_GETTEXT, made into *pScratch.
    std::string_view LineText(int nIndex, std::string* pScratch) const;

    lst::CListStore& Store() { return m_store; }
    const lst::CListStore& Store() const { return m_store; }

    const SortMode m_nSortMode;

private:
    std::string_view ItemText(const lst::ItemData& data, std::string* pScratch) const override;
    int CompareItems(const lst::ItemData& a, const lst::ItemData& b) const override;
    ReportLine LineOf(const lst::ItemData& data) const;

    // Paths are copied into large blocks rather than one heap string each.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_pFree = nullptr;
    std::size_t m_nFree = 0;
    // A sorted add compares the new line with many: its text is made once.
    mutable lst::ItemData m_addedData;
    mutable std::string m_addedText;
    mutable ReportLine m_addedLine;
    mutable std::string m_otherText;
    mutable bool m_bAddedText = false;
    // The store last: its observer may still ask for texts while it goes.
    lst::CListStore m_store;
};

/// The kind of line an item's data records; None for data that is no report line's.
LineKind KindOfLine(const lst::ItemData& data);
