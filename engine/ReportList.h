// A report's list of lines as the scanner sees it: one typed record per line (ReportLine) and
// each directory once, as its parent and its own name (CDirPaths), kept in the list's order;
// the report's SortMode, fixed when the list is made. The lines' texts and paths are made when
// asked for, never stored. The report window's
// list box shows this very store; the command-line report prints it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/DirPaths.h"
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

    /// A directory whose path the list keeps, as AddDirectory hands it out; never 0.
    using DirId = CDirPaths::Id;
    /// Keeps a directory's whole path for its lines; what its lines are added with.
    DirId AddDirectory(std::string_view path);
    /// Keeps a directory under parent (a directory of this list) by its own name, ending in
    /// its separator: its path is its parent's followed by name.
    DirId AddDirectory(DirId parent, std::string_view name);
    /// A line of directory nDir where the mode's list takes it: LB_ADDSTRING (its sorted place
    /// on a sorted list, last on an unsorted one) or LB_INSERTSTRING at the top. Its index.
    /// files: at most 2^62 - 1.
    int AddLine(DirId nDir, LineKind kind, ByteTotal bytes, std::int64_t files);

    /// From now on a sorted list keeps the lines given in the order given, and puts them in
    /// their order only at Settle, on every processor the process may use: a scan then never
    /// waits for sorted adds. AddLine returns -1 meanwhile, and the list shows none of them.
    void DeferOrder();
    /// Puts the lines kept since DeferOrder in the order sorted adds would have given them,
    /// each after the equal ones, on at most nThreads threads (0: every usable processor).
    void Settle(unsigned nThreads = 0);

    /// The number of lines.
    int GetCount() const { return m_store.GetCount(); }
    /// Line nIndex, its path in the list's own paths (pPaths, nDir), which live as long as the
    /// list; a record of kind None out of range. ReadReportLine and FormatReportLine take it.
    ReportLine Line(int nIndex) const;
    /// Line nIndex with its path made into *pPath (line.path views it).
    ReportLine Line(int nIndex, std::string* pPath) const;
    /// The line's text as the list answers LB_GETTEXT, made into *pScratch.
    std::string_view LineText(int nIndex, std::string* pScratch) const;
    /// The lines from nIndex on that lie side by side in the store, *pnRun of them (none out of
    /// range), for a writer that takes many in turn. AppendItemText appends the text of one to
    /// what *pOut holds, with the caller's own cursor, which makes the path of each line from
    /// the one before: while nothing is added, several threads may ask at once, each with its
    /// cursor. PrefetchItemText asks ahead for what that will read.
    const lst::ItemData* LineRun(int nIndex, int* pnRun) const {
        return m_store.GetItemRun(nIndex, pnRun);
    }
    void AppendItemText(const lst::ItemData& data, std::string* pOut,
                        CDirPaths::Cursor* pCursor) const {
        AppendText(data, pOut, pCursor);
    }
    /// nStage 0 to 2, some lines apart, each asking for what the one before found.
    void PrefetchItemText(const lst::ItemData& data, int nStage) const;
    /// Whether a line's text may hold a control byte: only a name can bring one.
    bool MayHoldControlBytes() const { return m_paths.HoldsControlBytes(); }

    lst::CListStore& Store() { return m_store; }
    const lst::CListStore& Store() const { return m_store; }

    const SortMode m_nSortMode;

private:
    std::string_view ItemText(const lst::ItemData& data, std::string* pScratch) const override;
    std::string_view MakeText(const lst::ItemData& data, std::string* pScratch,
                              CDirPaths::Cursor* pCursor) const;
    void AppendText(const lst::ItemData& data, std::string* pOut, CDirPaths::Cursor* pCursor) const;
    int CompareItems(const lst::ItemData& a, const lst::ItemData& b) const override;
    ReportLine LineOf(const lst::ItemData& data) const;

    // A line that many are compared with (the one a sorted add places, a sort's pivot): its
    // directory's chain and its text made once, and only when a comparison needs them.
    struct Pivot {
        lst::ItemData data;
        ReportLine line;
        std::string text;
        CDirPaths::Cursor cursor;
        std::string otherText;    // the other line's, when one of them is no report line
        std::size_t nNameAt = 0;  // where the name field begins in text
        bool bTaken = false;
        bool bPathMade = false;  // the cursor is at the line's directory
        bool bTextMade = false;
    };
    /// Makes *pPivot the line of data.
    void TakePivot(const lst::ItemData& data, Pivot* pPivot) const;
    /// <0, 0 or >0 as the pivot goes before, with or after the line of b.
    int CompareWithPivot(Pivot& pivot, const lst::ItemData& b) const;
    /// The same for a line whose text has the pivot's up to the name field, when the first name
    /// where the two paths part decides; kUndecided otherwise.
    int CompareFirstNameApart(Pivot& pivot, const ReportLine& other) const;
    /// Makes the pivot's text, once its path is made.
    void MakePivotText(Pivot& pivot) const;
    static constexpr int kUndecided = 2;
    // The deferred sort (ReportListOrder.cpp).
    void SortDeferred(unsigned nThreads);

    CDirPaths m_paths;
    mutable Pivot m_added;             // the line a sorted add places
    mutable CDirPaths::Cursor m_made;  // the path of the line whose text was made last
    // The lines given since DeferOrder, each with its place in that order in dw[1]; in the
    // store's own chunks, which never copy the whole on growing and become the store's at
    // Settle, so that the lines are never held twice.
    lst::CItemRun m_deferred;
    bool m_bDeferred = false;
    // The store last: its observer may still ask for texts while it goes.
    lst::CListStore m_store;
};

/// The kind of line an item's data records; None for data that is no report line's.
LineKind KindOfLine(const lst::ItemData& data);
/// The file count an item's data records.
std::int64_t FilesOfLine(const lst::ItemData& data);
