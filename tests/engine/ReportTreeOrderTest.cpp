// SPDX-License-Identifier: MIT
// A walk's tree, read in path order off the tree itself, orders its lines exactly as their
// texts order: the deferred order of a report list against the lines added in turn, on trees
// the tree's order fits and on trees with what it does not fit (names that begin below the marks
// after a path, names under one parent that differ only in case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/report/ReportList.h"

namespace {

struct CRandom {
    std::mt19937_64 rng;
    explicit CRandom(unsigned seed) : rng(seed) {}

    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng() % n); }
    // Up to and past 12 characters, now and then past 64 bits.
    ByteTotal Figure() {
        return Below(8) == 0 ? static_cast<ByteTotal>(rng()) << 64 | rng()
                             : rng() % 1000000000000ull;
    }
    // Counts that fill their field and counts past it.
    std::int64_t Count() {
        const std::int64_t counts[] = {0, 7, 999999, 1000000, 10000000, 123456789012};
        return counts[Below(std::size(counts))];
    }
};

}  // namespace

// A walk's tree, one root and names that end in their one separator, is put in order at the
// end as its lines were added in turn: with many ties of figure and count, names that sort
// around the blank, across the name field's width and in either case; and so is a tree with one
// name that begins with what sorts at or below "*", or two names under one parent that differ
// only in case, which the tree's own order does not tell apart.
TEST(ReportOrder, AWalkedTreeOrderedAtTheEndIsTheTreeAddedInTurn) {
    const std::string kFirst = "-.0159AZaz_~\xc3";
    const std::string kRest = " !'()*,-.0159:AZaz[]_~\x01\xc3\xa9\xff";
    const char* twists[] = {"", "!x/", " lead/", "twin"};
    ForEachSortMode([&](SortMode mode) {
        for (const char* twist : twists) {
            for (const unsigned nThreads : {1u, 3u}) {
                SCOPED_TRACE(testing::Message()
                             << TraitsOf(mode).pszCliName << " " << nThreads << " " << twist);
                CRandom random(5);
                CReportList inTurn(mode), deferred(mode);
                deferred.DeferOrder();
                std::vector<CReportList::DirId> ids{inTurn.AddDirectory("/data/")};
                deferred.AddDirectory("/data/");
                std::vector<std::string> names{""};
                std::vector<CReportList::DirId> parents{0};
                std::set<std::pair<CReportList::DirId, std::string>> taken;
                auto add = [&](CReportList::DirId parent, const std::string& name) {
                    ids.push_back(inTurn.AddDirectory(parent, name));
                    ASSERT_EQ(deferred.AddDirectory(parent, name), ids.back());
                    names.push_back(name);
                    parents.push_back(parent);
                };
                for (int i = 0; i < 3000; ++i) {
                    const std::size_t nBack = std::min<std::size_t>(ids.size(), 6);
                    const CReportList::DirId parent =
                        ids[random.Below(3) != 0 ? ids.size() - 1 - random.Below(nBack)
                                                 : random.Below(ids.size())];
                    std::string name(1, kFirst[random.Below(kFirst.size())]);
                    const std::size_t lengths[] = {0, 1, 4, 30, 78, 82};
                    for (std::size_t k = lengths[random.Below(std::size(lengths))]; k > 0; --k) {
                        name += kRest[random.Below(kRest.size())];
                    }
                    name += '/';
                    std::string folded = name;
                    std::transform(folded.begin(), folded.end(), folded.begin(),
                                   [](unsigned char c) { return std::toupper(c); });
                    if (taken.insert({parent, folded}).second) {
                        add(parent, name);
                    }
                }
                if (std::string_view(twist) == "twin") {
                    // The upper-case twin of a lower-case name, beside it.
                    for (std::size_t i = 1; i < ids.size(); ++i) {
                        std::string upper = names[i];
                        std::transform(upper.begin(), upper.end(), upper.begin(),
                                       [](unsigned char c) { return std::toupper(c); });
                        if (upper != names[i]) {
                            add(parents[i], upper);
                            break;
                        }
                    }
                } else if (*twist != '\0') {
                    for (int i = 0; i < 40; ++i) {
                        const CReportList::DirId parent = ids[random.Below(ids.size())];
                        if (taken.insert({parent, twist}).second) {
                            add(parent, twist);
                        }
                    }
                }
                for (const CReportList::DirId nDir : ids) {
                    // Many ties of figure and count; now and then a count past its field.
                    const ByteTotal figure =
                        random.Below(2) == 0 ? random.Below(3) : random.Figure();
                    const std::int64_t count = random.Below(20) == 0
                                                   ? random.Count()
                                                   : static_cast<std::int64_t>(random.Below(3));
                    const LineKind kinds[] = {LineKind::Single, LineKind::Own, LineKind::SubTree};
                    for (std::size_t k = random.Below(2); k < 2; ++k) {
                        const LineKind kind = kinds[random.Below(3)];
                        inTurn.AddLine(nDir, kind, figure, count);
                        deferred.AddLine(nDir, kind, figure, count);
                    }
                }
                deferred.Settle(nThreads);
                ASSERT_EQ(deferred.GetCount(), inTurn.GetCount());
                std::string a, b;
                for (int i = 0; i < inTurn.GetCount(); ++i) {
                    ASSERT_EQ(deferred.LineText(i, &a), inTurn.LineText(i, &b)) << i;
                }
            }
        }
    });
}

// A directory's name that begins with what sorts at or below what its parent's line goes on
// with after the path ("(", "**", blanks): its lines may come before its parent's, in both
// layouts, with a parent's path inside the name field or past it.
TEST(ReportOrder, ANameThatSortsBelowTheMarksAfterItsParentsPath) {
    const char* names[] = {"*\x01/", "**/", "*/", "!x/", " x/", "(x/", ")x/", "\x01/", "+x/"};
    for (const SortMode mode : {SORT_ALPHA, SORT_SIZE}) {
        for (const std::size_t nParent : {3u, 90u}) {
            for (const char* name : names) {
                SCOPED_TRACE(testing::Message()
                             << TraitsOf(mode).pszCliName << " " << nParent << " " << name);
                CReportList inTurn(mode), deferred(mode);
                deferred.DeferOrder();
                for (CReportList* pList : {&inTurn, &deferred}) {
                    const auto root = pList->AddDirectory("/data/");
                    const auto parent = pList->AddDirectory(root, std::string(nParent, 'p') + "/");
                    const auto child = pList->AddDirectory(parent, name);
                    for (const LineKind kind :
                         {LineKind::SubTree, LineKind::Single, LineKind::Own}) {
                        pList->AddLine(parent, kind, 5, 1);
                        pList->AddLine(child, kind, 5, 1);
                    }
                    pList->AddLine(root, LineKind::Own, 5, 1);
                }
                deferred.Settle(1);
                std::string a, b;
                for (int i = 0; i < inTurn.GetCount(); ++i) {
                    ASSERT_EQ(deferred.LineText(i, &a), inTurn.LineText(i, &b)) << i;
                }
            }
        }
    }
}

// Trees whose order is not the tree's: two roots, one path inside the other's; a name holding
// a separator beside the name it begins with; names under one parent that differ only in case.
TEST(ReportOrder, TreesWhoseOrderIsNotTheTreesOwn) {
    struct Dir {
        int nParent;  // -1: a root, whose name is its path
        const char* name;
    };
    const std::vector<std::vector<Dir>> trees = {
        {{-1, "/r/"}, {0, "z/"}, {-1, "/r/m/"}, {2, "a/"}},
        {{-1, "/r/"}, {0, "x/"}, {1, "z/"}, {0, "x/y/"}, {0, "x\\y\\"}},
        {{-1, "/r/"}, {0, "a/"}, {1, "z/"}, {0, "A/"}, {3, "b/"}},
    };
    for (const SortMode mode : {SORT_ALPHA, SORT_SIZE}) {
        for (std::size_t t = 0; t < trees.size(); ++t) {
            SCOPED_TRACE(testing::Message() << TraitsOf(mode).pszCliName << " tree " << t);
            CReportList inTurn(mode), deferred(mode);
            deferred.DeferOrder();
            for (CReportList* pList : {&inTurn, &deferred}) {
                std::vector<CReportList::DirId> ids;
                for (const Dir& dir : trees[t]) {
                    ids.push_back(dir.nParent < 0
                                      ? pList->AddDirectory(dir.name)
                                      : pList->AddDirectory(
                                            ids[static_cast<std::size_t>(dir.nParent)], dir.name));
                    pList->AddLine(ids.back(), LineKind::Own, 5, 1);
                    pList->AddLine(ids.back(), LineKind::SubTree, 5, 1);
                }
            }
            deferred.Settle(1);
            std::string a, b;
            for (int i = 0; i < inTurn.GetCount(); ++i) {
                ASSERT_EQ(deferred.LineText(i, &a), inTurn.LineText(i, &b)) << i;
            }
        }
    }
}
