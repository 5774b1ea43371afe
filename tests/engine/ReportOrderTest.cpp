// SPDX-License-Identifier: MIT
// The sorted report lists order their lines' records exactly as the lines' texts order: the
// texts sorted with the list's collation (by size: by figure value first), equal ones in the
// order they came. Checked on random lines whose names run past their field, hold the bytes
// that sort around the blank, the brackets and the separators, and whose figures and counts
// are wider than their columns; their directories kept with whole paths, or as a tree of names
// whose siblings differ only in case or begin one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/report/ReportBuilder.h"
#include "engine/report/ReportLine.h"
#include "engine/report/ReportList.h"
#include "platform/base/ListStore.h"

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Bytes that meet the layouts' own: the blank and what sorts just above it, the brackets, the
// comma, the digits, "*", both separators, letters of both cases, and bytes above ASCII.
const std::string kBytes = std::string(" !'()*,-.0159:AZaz[]\\_~\x01\x7f\xc3\xa9\xff", 29);

struct CRandomLines {
    std::mt19937_64 rng;
    explicit CRandomLines(unsigned seed) : rng(seed) {}

    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng() % n); }

    // Names that share beginnings, so that comparisons reach the figure and the count.
    std::string Path(const std::vector<std::string>& made) {
        std::string path;
        if (!made.empty() && Below(3) != 0) {
            path = made[Below(made.size())];
            path.resize(Below(path.size() + 1));
        }
        const std::size_t lengths[] = {0, 1, 3, 10, 40, 78, 79, 80, 81, 85, 120};
        const std::size_t nMore = lengths[Below(std::size(lengths))];
        for (std::size_t i = 0; i < nMore; ++i) {
            path += kBytes[Below(kBytes.size())];
        }
        if (Below(4) != 0) {
            path += Below(2) != 0 ? '/' : '\\';
        }
        return path;
    }

    ByteTotal Figure() {
        switch (Below(4)) {
            case 0:
                return Below(20);  // many equal figures
            case 1:
                return rng() % 1000000000000ull;  // up to and past 12 characters
            case 2:
                return static_cast<ByteTotal>(rng()) << Below(64) | rng();  // past 64 bits
            default:
                return rng() % 1000000;
        }
    }

    std::int64_t Count() {
        const std::int64_t counts[] = {0, 1, 7, 999999, 1000000, 10000000, 123456789012};
        return counts[Below(std::size(counts))];
    }
};

struct Added {
    std::string text;
    ByteTotal key;  // what a list by key orders by first, as the mode's table says
};

}  // namespace

// How a list's directories come: each with its whole path, or as a tree of names under parents,
// the way a scan keeps them.
enum class DirsAs { WholePaths, Tree };

// A directory for the next line: its id in list and its whole path.
struct CRandomDirs {
    CRandomDirs(CRandomLines& r, CReportList& l, DirsAs a) : random(r), list(l), as(a) {}

    CRandomLines& random;
    CReportList& list;
    DirsAs as;
    std::vector<std::string> paths;
    std::vector<CReportList::DirId> ids;

    // Names under one parent that differ only in case, that begin one another, that hold the
    // separator, or that sort around it.
    std::string Name() {
        const char* names[] = {"a/", "A/", "ab/", "a b/", "a/b/", "a\\", "a!/", "a(/", "b/", "B/"};
        if (random.Below(2) == 0) {
            return names[random.Below(std::size(names))];
        }
        std::string name;
        const std::size_t lengths[] = {1, 2, 5, 30, 79, 81};
        for (std::size_t i = lengths[random.Below(std::size(lengths))]; i > 0; --i) {
            name += kBytes[random.Below(kBytes.size())];
        }
        return name + '/';
    }

    // A new directory, or again one made before (its other line).
    std::pair<CReportList::DirId, std::string> Next() {
        if (!ids.empty() && random.Below(4) == 0) {
            const std::size_t i = random.Below(ids.size());
            return {ids[i], paths[i]};
        }
        if (as == DirsAs::WholePaths) {
            paths.push_back(random.Path(paths));
            ids.push_back(list.AddDirectory(paths.back()));
        } else if (ids.empty() || random.Below(40) == 0) {
            // Roots, now and then another: a drive path or a native one.
            paths.push_back(random.Below(2) == 0 ? "C:\\" : "/data/");
            ids.push_back(list.AddDirectory(paths.back()));
        } else {
            // Under a recent directory mostly, so that the tree grows deep.
            const std::size_t nBack = std::min<std::size_t>(ids.size(), 8);
            const std::size_t parent = random.Below(3) != 0 ? ids.size() - 1 - random.Below(nBack)
                                                            : random.Below(ids.size());
            const std::string name = Name();
            paths.push_back(paths[parent] + name);
            ids.push_back(list.AddDirectory(ids[parent], name));
        }
        return {ids.back(), paths.back()};
    }
};

TEST(ReportOrder, RecordsSortExactlyAsTheirTexts) {
    ForEachSortMode([](SortMode mode) {
        if (TraitsOf(mode).order == lst::ListOrder::Unsorted) {
            return;
        }
        for (const DirsAs as : {DirsAs::WholePaths, DirsAs::Tree}) {
            for (unsigned seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE(testing::Message() << TraitsOf(mode).pszCliName << " seed " << seed
                                                << (as == DirsAs::Tree ? " tree" : " paths"));
                CRandomLines random(seed);
                CReportList list(mode);
                CRandomDirs dirs{random, list, as};
                std::vector<Added> added;
                for (int i = 0; i < 600; ++i) {
                    const auto [nDir, path] = dirs.Next();
                    const LineKind kinds[] = {LineKind::Single, LineKind::Own, LineKind::SubTree};
                    const LineKind kind = kinds[random.Below(3)];
                    const ByteTotal figure = random.Figure();
                    const std::int64_t count = random.Count();
                    list.AddLine(nDir, kind, figure, count);
                    std::string text;
                    FormatReportLine(mode, ReportLine{kind, path, figure, count}, &text);
                    const bool bByFiles = TraitsOf(mode).key == LineKey::Files;
                    added.push_back({text, bByFiles ? static_cast<ByteTotal>(count) : figure});
                }
                // What the list did when it stored the texts: each added after the equal ones.
                const bool bByKey = TraitsOf(mode).order == lst::ListOrder::ByKeyThenText;
                std::stable_sort(added.begin(), added.end(), [&](const Added& a, const Added& b) {
                    if (bByKey && a.key != b.key) {
                        return a.key < b.key;
                    }
                    return lst::CompareListText(a.text, b.text) < 0;
                });
                ASSERT_EQ(list.GetCount(), static_cast<int>(added.size()));
                std::string text;
                for (int i = 0; i < list.GetCount(); ++i) {
                    ASSERT_EQ(list.LineText(i, &text), added[static_cast<std::size_t>(i)].text)
                        << i;
                    ASSERT_EQ(list.Store().GetText(i), text) << i;
                }
                // The texts asked for out of order too: each line's path is its own.
                for (int i = list.GetCount() - 1; i >= 0; i -= 7) {
                    ASSERT_EQ(list.LineText(i, &text), added[static_cast<std::size_t>(i)].text)
                        << i;
                }
            }
        }
    });
}

// The comparison that sorts records answers as comparing their whole texts, pair by pair.
TEST(ReportOrder, ComparingWithARecordIsComparingWithItsText) {
    ForEachSortMode([](SortMode mode) {
        CRandomLines random(99);
        std::vector<std::string> paths;
        std::vector<ReportLine> lines;
        std::vector<std::string> texts;
        for (int i = 0; i < 300; ++i) {
            paths.push_back(random.Path(paths));
        }
        for (const std::string& path : paths) {
            const LineKind kinds[] = {LineKind::Single, LineKind::Own, LineKind::SubTree};
            lines.push_back({kinds[random.Below(3)], path, random.Figure(), random.Count()});
            FormatReportLine(mode, lines.back(), &texts.emplace_back());
        }
        for (std::size_t a = 0; a < texts.size(); ++a) {
            for (std::size_t b = a % 3; b < texts.size(); b += 3) {
                const int nWant = Sign(lst::CompareListText(texts[a], texts[b]));
                ASSERT_EQ(Sign(CompareWithLineText(mode, texts[a], lines[b])), nWant)
                    << static_cast<int>(mode) << ": " << a << " with " << b;
                // Told whose text it is, it may pass over equal figures and counts.
                ASSERT_EQ(Sign(CompareWithLineText(mode, texts[a], lines[b], &lines[a])), nWant)
                    << static_cast<int>(mode) << ": " << a << " with " << b;
            }
            // A text that is the beginning of the line's own, or goes on past it.
            const std::string& own = texts[a];
            EXPECT_LT(CompareWithLineText(mode, own.substr(0, own.size() / 2), lines[a]), 0);
            EXPECT_GT(CompareWithLineText(mode, own + " ", lines[a]), 0);
            EXPECT_EQ(CompareWithLineText(mode, own, lines[a]), 0);
            EXPECT_EQ(CompareWithLineText(mode, own, lines[a], &lines[a]), 0);
            EXPECT_GT(CompareWithLineText(mode, own + "*", lines[a], &lines[a]), 0);
        }
    });
}

// Put in order at the end, on one thread or several, the lines come out as added in turn: the
// same order, the same texts; a name longer than many lines among them.
TEST(ReportOrder, LinesOrderedAtTheEndAreTheLinesAddedInTurn) {
    ForEachSortMode([](SortMode mode) {
        for (const unsigned nThreads : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << TraitsOf(mode).pszCliName << " " << nThreads);
            CRandomLines random(7), again(7), values(11);
            CReportList inTurn(mode), deferred(mode);
            deferred.DeferOrder();
            CRandomDirs dirsInTurn(random, inTurn, DirsAs::Tree);
            CRandomDirs dirsDeferred(again, deferred, DirsAs::Tree);
            for (int i = 0; i < 12000; ++i) {
                auto [nDir, path] = dirsInTurn.Next();
                const auto nDirDeferred = dirsDeferred.Next().first;
                ASSERT_EQ(nDirDeferred, nDir);
                if (i == 5000) {
                    const std::string huge(300 * 1024, 'h');
                    nDir = inTurn.AddDirectory(nDir, huge + "/");
                    ASSERT_EQ(deferred.AddDirectory(nDirDeferred, huge + "/"), nDir);
                }
                // Many equal figures, so that the texts decide.
                const ByteTotal figure = values.Below(3) == 0 ? values.Below(4) : values.Figure();
                const std::int64_t count = values.Count();
                const LineKind kind = i % 3 == 0 ? LineKind::Own : LineKind::SubTree;
                inTurn.AddLine(nDir, kind, figure, count);
                deferred.AddLine(nDir, kind, figure, count);
            }
            if (TraitsOf(mode).order != lst::ListOrder::Unsorted) {
                EXPECT_EQ(deferred.GetCount(), 0);  // nothing shows before the end
            }
            deferred.Settle(nThreads);
            ASSERT_EQ(deferred.GetCount(), inTurn.GetCount());
            std::string a, b;
            for (int i = 0; i < inTurn.GetCount(); ++i) {
                ASSERT_EQ(deferred.LineText(i, &a), inTurn.LineText(i, &b)) << i;
            }
        }
    });
}

// The ladder's jumps are where the rule that builds them puts them: two equal jumps above the
// parent make one of twice the length, else the jump is to the parent. Past the depths a test
// tree can have too, where the lengths come near 2^32 and their sums must not wrap.
TEST(ReportOrder, JumpDepthsAreThoseOfTheLadderRule) {
    constexpr std::uint32_t kDepths = 100000;
    std::vector<std::uint32_t> jumps{0};  // a root jumps to itself
    for (std::uint32_t d = 1; d <= kDepths; ++d) {
        const std::uint32_t p = d - 1, a = jumps[p], b = jumps[a];
        jumps.push_back(p - a == a - b ? b : p);
    }
    for (std::uint32_t d = 0; d <= kDepths; ++d) {
        ASSERT_EQ(CDirPaths::JumpDepth(d), jumps[d]) << d;
    }
    // One length; twice the longest but one; the longest but one and 1; the longest but one
    // and twice the next.
    const std::pair<std::uint32_t, std::uint32_t> edges[] = {
        {0xffffffffu, 0},
        {0xfffffffeu, 0x7fffffffu},
        {0x80000000u, 0x7fffffffu},
        {0xfffffffdu, 0xbffffffeu},
    };
    for (const auto& [depth, jump] : edges) {
        EXPECT_EQ(CDirPaths::JumpDepth(depth), jump) << depth;
    }
}

// Paths added as a walk adds them run on in one text down each first sub-directory, and a
// cursor copies such a run at once: wherever it goes from wherever it was, into a run, part
// way up one, off it to a sibling, or across a long name that is kept apart and a block of
// names that is full, it holds the path and chain that the records say.
TEST(ReportOrder, CursorHoldsEveryPathWhereverItMoves) {
    CDirPaths paths;
    std::vector<CDirPaths::Id> ids;
    std::mt19937 rng(7);
    // Each directory has up to three sub-directories, added depth first; names of every length
    // from one byte, some long enough to be kept on their own.
    auto add = [&](auto&& self, CDirPaths::Id parent, int depth) -> void {
        const int nSubs = depth >= 40 ? 0 : depth < 3 ? 3 : static_cast<int>(rng() % 4);
        for (int i = 0; i < nSubs && ids.size() < 6000; ++i) {
            const std::size_t nLen = rng() % 50 == 0 ? 9000 : 1 + rng() % 20;
            std::string name(nLen, static_cast<char>('a' + rng() % 26));
            name += '/';
            ids.push_back(paths.Add(parent, name));
            self(self, ids.back(), depth + 1);
        }
    };
    ids.push_back(paths.Add(CDirPaths::kNone, "/root/"));
    add(add, ids[0], 0);
    ASSERT_GE(ids.size(), 2000u);
    CDirPaths::Cursor cursor;
    auto check = [&](CDirPaths::Id id) {
        paths.MoveCursor(&cursor, id);
        std::string want;
        paths.AppendPath(id, &want);
        std::vector<CDirPaths::Id> chain;
        for (CDirPaths::Id x = id; x != CDirPaths::kNone; x = paths.Parent(x)) {
            chain.insert(chain.begin(), x);
        }
        ASSERT_EQ(cursor.path, want) << id;
        ASSERT_EQ(cursor.chain, chain) << id;
    };
    for (int i = 0; i < 20000; ++i) {
        const CDirPaths::Id at = cursor.id == CDirPaths::kNone ? ids[0] : cursor.id;
        CDirPaths::Id next;
        switch (rng() % 4) {
            case 0:  // anywhere
                next = ids[rng() % ids.size()];
                break;
            case 1:  // down the run, or to the next added
                next = std::min<CDirPaths::Id>(at + 1 + rng() % 30,
                                               static_cast<CDirPaths::Id>(ids.size()));
                break;
            case 2:  // up, some way
                next = at;
                for (int n = static_cast<int>(rng() % 10); n > 0 && paths.Parent(next) != 0; --n) {
                    next = paths.Parent(next);
                }
                break;
            default: {  // back the other way
                const auto back = static_cast<CDirPaths::Id>(rng() % 30);
                next = at > back ? at - back : 1;
                break;
            }
        }
        check(next);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// In a tree far deeper than the ladder's first steps, a path parts from another's chain where
// their names part, whether that chain is the same branch cut short or a twig off it; and
// under another root, at that root.
TEST(ReportOrder, DeepPathsPartWhereTheirNamesPart) {
    constexpr std::uint32_t kDepth = 100000;
    CDirPaths paths;
    std::vector<CDirPaths::Id> spine{paths.Add(CDirPaths::kNone, "/r/")};
    for (std::uint32_t d = 1; d <= kDepth; ++d) {
        spine.push_back(paths.Add(spine.back(), "s/"));
    }
    const CDirPaths::Id deepest = spine.back();
    ASSERT_EQ(paths.Length(deepest), 3u + 2u * kDepth);
    ASSERT_EQ(paths.Name(spine[0]), "/r/");
    ASSERT_EQ(paths.Name(deepest), "s/");
    ASSERT_EQ(paths.FirstApart(deepest, spine), CDirPaths::kNone);
    // The chain cut shorter each time, a twig of three tried on it now and then.
    std::vector<CDirPaths::Id> chain = spine;
    CDirPaths::Cursor cursor;
    for (std::uint32_t k = kDepth; k-- > 0;) {
        chain.resize(k + 1);
        ASSERT_EQ(paths.FirstApart(deepest, chain), spine[k + 1]) << k;
        if (k % 7 != 0) {
            continue;
        }
        CDirPaths::Id twig = spine[k];
        for (int i = 0; i < 3; ++i) {
            chain.push_back(twig = paths.Add(twig, "t/"));
        }
        ASSERT_EQ(paths.FirstApart(deepest, chain), spine[k + 1]) << k;
        ASSERT_EQ(paths.FirstApart(twig, spine), chain[k + 1]) << k;
        if (k % 20000 == 0) {
            paths.MoveCursor(&cursor, twig);
            std::string want = "/r/";
            for (std::uint32_t d = 0; d < k; ++d) {
                want += "s/";
            }
            ASSERT_EQ(cursor.path, want + "t/t/t/") << k;
            ASSERT_EQ(cursor.chain, chain) << k;
        }
    }
    // Another root: nothing of its path is on the first one's chain.
    const CDirPaths::Id drive = paths.Add(CDirPaths::kNone, "C:\\");
    const CDirPaths::Id sub = paths.Add(drive, "x\\");
    EXPECT_EQ(paths.FirstApart(sub, spine), drive);
    EXPECT_EQ(paths.FirstApart(spine[9], {drive, sub}), spine[0]);
    EXPECT_EQ(paths.FirstApart(sub, {drive}), sub);
    EXPECT_EQ(paths.Name(sub), "x\\");
}

namespace {

// A report built by the one report builder from a random tree: sizes that tie often (within a
// directory and across the tree), empty directories, directories of no own files, names that
// differ in case, so that a layout's ties and sub-tree counts are all met.
struct CBuiltReport {
    /// bOnDisk: counted on disk from the start; nTurnAt: the report turned to count on disk
    /// (CountOnDisk) when that many files are met, -1 never.
    explicit CBuiltReport(SortMode mode, bool bLargestFirst, unsigned seed, bool bOnDisk = false,
                          int nTurnAt = -1)
        : data(kMasks), list(mode), m_nTurnAt(nTurnAt) {
        list.Reorder(mode, bLargestFirst);  // an empty list: only the order is set
        data.m_pList = &list;
        data.m_bOnDisk = bOnDisk;
        std::mt19937_64 rng(seed);
        CReportBuilder builder(data, host, '/');
        builder.EnterRoot("/r/");
        Fill(builder, rng, 0);
        builder.LeaveDirectory();
    }
    void Fill(CReportBuilder& b, std::mt19937_64& rng, int nDepth) {
        const char* names[] = {"a", "A", "b", "ab", "a b", "c"};
        const int nFiles = static_cast<int>(rng() % 4);
        for (int i = 0; i < nFiles; ++i) {
            // Sparse files too: fewer bytes on disk than their size.
            const std::uint64_t size = rng() % 3 == 0 ? 100 : rng() % 5000;
            const std::uint64_t disk = rng() % 4 == 0 ? 0 : (size + 4095) / 4096 * 4096;
            if (m_nFiles++ == m_nTurnAt) {
                CountOnDisk(data, true);
            }
            b.File(i % 2 == 0 ? "f" + std::to_string(i) : "g.txt", size, disk, nullptr);
        }
        const int nDirs = nDepth >= 4 ? 0 : static_cast<int>(rng() % 5) + (nDepth == 0 ? 3 : 0);
        for (int i = 0; i < nDirs; ++i) {
            b.EnterDirectory(std::string(names[rng() % std::size(names)]) + std::to_string(i));
            Fill(b, rng, nDepth + 1);
            b.LeaveDirectory();
        }
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        std::string scratch;
        for (int i = 0; i < list.GetCount(); ++i) {
            texts.emplace_back(list.LineText(i, &scratch));
        }
        return texts;
    }
    static const std::string kMasks[MASK_COUNT + 1];
    ReportData data;
    CScanHost host;
    CReportList list;
    int m_nTurnAt = -1, m_nFiles = 0;
};
const std::string CBuiltReport::kMasks[MASK_COUNT + 1] = {"", "TXT", "", "F", "", ""};

}  // namespace

// A report re-sorted in place holds exactly the lines a report made in the new order from the
// start holds, from and to every mode, largest first or not, and lines added afterwards go
// where that order puts them; and largest first is the size
// order turned around with equal figures still in the order smallest first gives them.
TEST(ReportOrder, ReorderedReportIsTheReportMadeInThatOrder) {
    struct Case {
        SortMode to;
        bool bLargestFirst;
    };
    const Case cases[] = {
        {SORT_ALPHA, false}, {SORT_SIZE, false}, {SORT_SIZE, true}, {SORT_FLAT, false}};
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const Case& from : cases) {
            for (const Case& to : cases) {
                SCOPED_TRACE(testing::Message()
                             << seed << ": " << TraitsOf(from.to).pszCliName << from.bLargestFirst
                             << " to " << TraitsOf(to.to).pszCliName << to.bLargestFirst);
                CBuiltReport moved(from.to, from.bLargestFirst, seed);
                CBuiltReport fresh(to.to, to.bLargestFirst, seed);
                moved.list.Reorder(to.to, to.bLargestFirst);
                ASSERT_EQ(moved.Texts(), fresh.Texts());
                // Lines made after the re-sort go where the new order puts them.
                CBuiltReport* both[] = {&moved, &fresh};
                for (CBuiltReport* r : both) {
                    r->list.AddLine(r->list.AddDirectory("/r/b0/"), LineKind::Single, 100, 1);
                }
                EXPECT_EQ(moved.Texts(), fresh.Texts());
            }
        }
        const CBuiltReport smallest(SORT_SIZE, false, seed), largest(SORT_SIZE, true, seed);
        ASSERT_EQ(smallest.list.GetCount(), largest.list.GetCount());
        std::vector<std::pair<ByteTotal, std::string>> expected;
        std::string scratch;
        for (int i = 0; i < smallest.list.GetCount(); ++i) {
            expected.emplace_back(smallest.list.Line(i).bytes,
                                  std::string(smallest.list.LineText(i, &scratch)));
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int i = 0; i < largest.list.GetCount(); ++i) {
            ASSERT_EQ(largest.list.LineText(i, &scratch), expected[i].second) << i;
        }
    }
}

// A report turned to count on disk, at its end or in the middle of its making, holds the lines
// and mask totals of a report counted on disk from the start; turned back, those of the
// apparent sizes again. In every mode.
TEST(ReportOrder, TurnedToCountOnDiskIsTheReportCountedOnDisk) {
    auto masks = [](const CBuiltReport& r) {
        return std::vector<ByteTotal>(std::begin(r.data.m_dwMaskBytes),
                                      std::end(r.data.m_dwMaskBytes));
    };
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const SortMode mode : {SORT_ALPHA, SORT_SIZE, SORT_FLAT}) {
            SCOPED_TRACE(testing::Message() << seed << " " << TraitsOf(mode).pszCliName);
            const CBuiltReport apparent(mode, false, seed), onDisk(mode, false, seed, true);
            ASSERT_NE(apparent.Texts(), onDisk.Texts());
            ASSERT_NE(masks(apparent), masks(onDisk));
            for (const int nTurnAt : {-1, 0, 5, 20}) {
                SCOPED_TRACE(nTurnAt);
                CBuiltReport turned(mode, false, seed, false, nTurnAt);
                if (nTurnAt < 0) {
                    CountOnDisk(turned.data, true);
                }
                EXPECT_EQ(turned.Texts(), onDisk.Texts());
                EXPECT_EQ(masks(turned), masks(onDisk));
                CountOnDisk(turned.data, false);
                EXPECT_EQ(turned.Texts(), apparent.Texts());
                EXPECT_EQ(masks(turned), masks(apparent));
                CountOnDisk(turned.data, true);
                EXPECT_EQ(turned.Texts(), onDisk.Texts());
            }
        }
    }
}
