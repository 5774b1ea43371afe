// SPDX-License-Identifier: MIT
// A report's list of lines as the scanner sees it: one typed record per line (ReportLine) and
// each directory once, as its parent and its own name (CDirPaths), kept in the list's order;
// the report's SortMode, fixed when the list is made. The lines' texts and paths are made when
// asked for, never stored. The report window's
// list box shows this very store; the command-line report prints it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/report/DirPaths.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ReportOptions.h"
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
    /// How much of a directory could be read: its listing whole, in part (the listing stopped
    /// short, or an entry could not be measured), or not at all.
    enum class ReadState : std::uint8_t { Whole = 0, Partial = 1, None = 2 };
    /// What the report keeps of a directory beside its lines, so that its sub-tree can be
    /// replaced in place: the apparent bytes are its lines' figures; the files below it, its
    /// sub-tree's bytes on disk and its read state are kept here (own bytes on disk follow
    /// from those of its sub-directories). Set when the directory's lines are made.
    void KeepFigures(DirId nDir, std::int64_t subFiles, ByteTotal subDisk, ReadState state);
    /// A list that is never changed in place (a report printed once) keeps none of that, 16
    /// bytes a directory less: FiguresOf then finds none, and no sub-tree can be replaced.
    void KeepNoFigures() { m_bKeepFigures = false; }
    /// The device and inode the scan saw of a directory, for a removal to check its way
    /// against; kept beside its figures (16 bytes a directory), by a list that keeps those.
    void KeepIdentity(DirId nDir, std::uint64_t dev, std::uint64_t ino);
    /// False when none was kept (a saved scan's directory, or one gone).
    bool IdentityOf(DirId nDir, std::uint64_t* pDev, std::uint64_t* pIno) const;
    /// Forgets the figures and identity of a directory whose lines are gone (removed).
    void ForgetDirectory(DirId nDir);
    /// A directory's figures, as the report keeps them and its lines show them.
    struct Figures {
        ByteTotal ownBytes = 0, subBytes = 0;  // apparent
        ByteTotal ownDisk = 0, subDisk = 0;
        std::int64_t ownFiles = 0, subFiles = 0;
        ReadState state = ReadState::Whole;
    };
    /// The figures of nDir, from its lines and its kept record; false when it has no lines.
    /// Looks through every line and directory: for a change or a check, not for drawing.
    bool FiguresOf(DirId nDir, Figures* pOut) const;
    /// What KeepFigures kept of nDir (its sub-tree's files, bytes on disk and read state) into
    /// *pOut, the apparent bytes left 0; false when the list keeps none. No search: for a
    /// reader of every directory in turn, which takes the bytes from the lines.
    bool KeptFigures(DirId nDir, Figures* pOut) const;
    /// The mask totals of the files right in a directory, kept only where one is not zero, so
    /// that replacing a sub-tree takes its share off the report's totals.
    /// Slots 1 to 5 in the size the lines show, kMaskOther + 1 to kMaskOther + 5 in the other.
    static constexpr int kMaskOther = MASK_COUNT + 1;
    using MaskBytes = std::array<ByteTotal, 2 * (MASK_COUNT + 1)>;
    void KeepMaskBytes(DirId nDir, const MaskBytes& bytes) {
        if (m_bKeepFigures) {
            m_maskBytes[nDir] = bytes;
        }
    }
    /// Whether directory nDir lies in the sub-tree of nTop (nTop itself included), one flag per
    /// directory id; what is added later lies below what it is added under.
    std::vector<bool> SubTreeOf(DirId nTop) const;
    /// Takes the mask totals of the directories flagged in inSub off *pTotals and forgets them.
    /// The same for the totals of the size the lines do not show, otherTotals.
    void DropMaskBytes(const std::vector<bool>& inSub, ByteTotal (&totals)[MASK_COUNT + 1],
                       ByteTotal (&otherTotals)[MASK_COUNT + 1]);

    /// The records of a directory's line or lines in this report's layout (the single line, or
    /// the sub-tree line then the own line) into pOut; their number.
    int MakeLines(DirId nDir, ByteTotal ownBytes, std::int64_t ownFiles, ByteTotal subBytes,
                  std::int64_t subFiles, lst::ItemData (&out)[2]) const;

    /// Replaces the lines of nTop's old sub-tree (inOld flags it, as SubTreeOf gave it before
    /// the fresh one was added) with fresh, the lines made since of the fresh sub-tree, nTop's
    /// own among them; old and now are nTop's figures before and after. Every ancestor's
    /// figures and lines follow, and each line goes where a fresh report of the changed tree
    /// puts it: by the mode's order, and where that ties or the list is unsorted, by the order
    /// of a walk that meets the fresh sub-tree where it met the old one.
    void ReplaceSubTree(DirId nTop, const std::vector<bool>& inOld, lst::CItemRun&& fresh,
                        const Figures& old, const Figures& now);

    /// A line of directory nDir where the mode's list takes it: LB_ADDSTRING (its sorted place
    /// on a sorted list, last on an unsorted one) or LB_INSERTSTRING at the top. Its index.
    /// files: at most 2^62 - 1.
    int AddLine(DirId nDir, LineKind kind, ByteTotal bytes, std::int64_t files);
    /// The same for a line's record as MakeLines makes it.
    int AddLine(const lst::ItemData& line);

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
    /// The length of the longest directory path: a line's text is its path and the fields.
    std::uint64_t LongestPath() const { return m_paths.LongestPath(); }

    /// The paths of the list's directories.
    const CDirPaths& Paths() const { return m_paths; }

    lst::CListStore& Store() { return m_store; }
    const lst::CListStore& Store() const { return m_store; }

    /// Puts the lines in the order and layout of nSortMode, by size the largest first when
    /// bLargestFirst, exactly as a report made so from the start holds them: made again from
    /// the figures the lines and the kept records hold, with no new walk. Lines added later (a
    /// scan that still runs) go by the new order. Needs the kept figures when the sub-tree
    /// count of the old layout is not that of the new one.
    void Reorder(SortMode nSortMode, bool bLargestFirst);
    /// By size, the largest first (the size order turned around, ties still in path order).
    bool LargestFirst() const { return m_bLargestFirst; }
    /// The lines show the size they do not show now: the bytes on disk for the apparent size
    /// or back, each directory's own and sub-tree figures from what its record keeps, which
    /// keeps the other from then on (KeepsApparent); the per-directory mask bytes likewise.
    /// In the same order and layout; a directory whose lines are still to come is left alone.
    void SwapSizes();
    /// The kept records hold the sub-tree's apparent bytes and the lines show bytes on disk;
    /// false (the start) when the records hold the bytes on disk, whatever the lines show.
    bool KeepsApparent() const { return m_bKeptApparent; }
    /// Sets KeepsApparent for a list that has no lines yet: a report that counts on disk from
    /// the start in a window, where the sizes can be swapped.
    void KeepApparent() { m_bKeptApparent = true; }

    /// The report's order and layout; Reorder changes it.
    SortMode m_nSortMode;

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

    // Whether line a goes before line b in this list's order, ties by the walk's order.
    bool GoesBefore(const lst::ItemData& a, const lst::ItemData& b) const;
    // Whether the walk made directory a's lines before b's (it makes a directory's after those
    // of everything below it).
    bool MadeBefore(DirId a, DirId b) const;

    // What KeepFigures keeps: 16 bytes a directory. The files (62 bits) and the read state,
    // and the low half of the bytes on disk; the rare high halves aside.
    struct DirRecord {
        std::uint64_t packed = 0;
        std::uint64_t diskLow = 0;
    };
    static constexpr std::size_t kRecordsPerBlock = 4096;
    DirRecord& Record(DirId nDir);
    const DirRecord* FindRecord(DirId nDir) const;
    ByteTotal SubDisk(DirId nDir) const;
    std::vector<std::unique_ptr<DirRecord[]>> m_aRecords;
    std::unordered_map<DirId, std::uint64_t> m_diskHigh;
    struct DirIdentity {
        std::uint64_t dev = 0, ino = 0;
    };
    std::vector<std::unique_ptr<DirIdentity[]>> m_aIdentities;
    std::unordered_map<DirId, MaskBytes> m_maskBytes;
    bool m_bKeepFigures = true;
    bool m_bLargestFirst = false;
    bool m_bKeptApparent = false;
    // Reorder and SwapSizes: the lines made again from their figures (ReportListOrder.cpp).
    void Remake(SortMode nSortMode, bool bLargestFirst, bool bSwapSizes);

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
