// SPDX-License-Identifier: MIT
// What changed between two reports of a tree: each directory matched by its path below the
// root, its sub-tree's change of bytes and files, and the directories only one side has. Both
// sides are reports as the report builder makes them (a walk or a saved scan), so each counts
// its hard links once, where it met them first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/report/ByteTotal.h"
#include "engine/report/ReportList.h"

/// A change of bytes of either sign: its size and whether it is a shrink. Any two 128-bit
/// totals have one.
struct SignedBytes {
    ByteTotal magnitude = 0;
    bool bNegative = false;  // never set with a magnitude of 0

    /// now - then.
    static SignedBytes Between(ByteTotal then, ByteTotal now);
    /// <0, 0 or >0 as this change is smaller than, equal to or larger than other (a shrink is
    /// smaller than no change, a larger shrink smaller still).
    int Compare(const SignedBytes& other) const;
};

/// One directory's line of a comparison.
struct DirChange {
    enum class Kind : std::uint8_t { Changed, New, Gone };
    Kind kind = Kind::Changed;
    /// A read failure in its sub-tree, on either side, leaves its figures uncertain.
    bool bUnread = false;
    SignedBytes bytes;
    std::int64_t files = 0;
    /// Where it is, as the newer report names its directories: the newer root's path, then the
    /// names below the root with the newer report's separator (a gone directory too).
    std::string path;
};

/// How a comparison's lines are ordered: by change (the largest growth first, the largest
/// shrink last, ties by path), or by path as a report sorted alphabetically orders its lines.
enum class ChangeOrder : std::uint8_t { Change, Alpha };

/// The comparison of an older and a newer report, made once from their lists (which must keep
/// their figures: no KeepNoFigures) and kept apart from them: the lines hold their own paths,
/// so the reports may go once it is made. Directories whose sub-tree bytes and files are the
/// same on both sides get no line.
class CReportCompare {
public:
    /// Which bytes are compared: the lines' figures (the apparent bytes, or the bytes on disk
    /// of a report that counts those, m_bOnDisk), or the bytes on disk each report keeps beside
    /// its lines, whatever they show.
    enum class Sizes : std::uint8_t { Apparent, OnDisk };

    /// Compares the one-rooted lists older and newer; a list of no directories counts as an
    /// empty tree.
    CReportCompare(const CReportList& older, const CReportList& newer, Sizes sizes);

    /// Orders the lines; bReverse turns the order around. Made in ChangeOrder::Change order.
    void Order(ChangeOrder order, bool bReverse);
    const std::vector<DirChange>& Changes() const { return m_changes; }

    /// The root's sub-tree figures of each side.
    ByteTotal ThenBytes() const { return m_thenBytes; }
    std::int64_t ThenFiles() const { return m_thenFiles; }
    ByteTotal NowBytes() const { return m_nowBytes; }
    std::int64_t NowFiles() const { return m_nowFiles; }
    /// Whether either side could not read something: then some figure is uncertain.
    bool AnyUnread() const { return m_bAnyUnread; }

private:
    std::vector<DirChange> m_changes;
    ByteTotal m_thenBytes = 0, m_nowBytes = 0;
    std::int64_t m_thenFiles = 0, m_nowFiles = 0;
    bool m_bAnyUnread = false;
};

/// The change's figure as the comparison writes it: with its sign ("+1,024", "-3", "+0") and
/// thousands separators, or with bUnits in units as du -h writes them ("+1.5K", "-12M").
std::string FormatSignedBytes(const SignedBytes& change, bool bUnits);
/// A file count's change with its sign: "+3", "-12", "+0".
std::string FormatSignedCount(std::int64_t change);

/// The text of one comparison line: the figure right-aligned in nFigureWidth (as FormatSigned
/// Bytes writes it), two blanks, the count's change as a report's count field ("[    +3]"),
/// two blanks, the path, then " (new)" or " (gone)", and " (unread)" when uncertain. Control
/// bytes are left as they are: the writer escapes them.
std::string FormatChangeLine(const DirChange& change, std::size_t nFigureWidth, bool bUnits);
/// The widest figure of changes, as FormatChangeLine writes them: the column they align to.
std::size_t ChangeFigureWidth(const std::vector<DirChange>& changes, bool bUnits);
