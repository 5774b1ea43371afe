// SPDX-License-Identifier: MIT
// The deferred order of a report list: the lines a scan gave, kept in its order, are sorted
// once at the end rather than placed one by one while the scan waits. The sort is a quicksort
// by levels: first by a value that needs no text (the figure or count of a list by key; by
// text, the directory's place in the tree where the tree's order is the texts' order; then,
// figures tied, the count and the place), and what still ties by text, each partition
// comparing its range with one pivot whose text and chain are made once, exactly as a sorted
// add compares the line it places. Ties go by the order given, so the result is the order the
// sorted adds would have made. Ranges are partitioned and sorted by several threads at once.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/report/ReportList.h"
#include "platform/base/Processors.h"

namespace {

// Ranges up to this size are sorted whole by the thread that has them; larger ones are split
// and their halves offered to the others.
constexpr std::size_t kShareFrom = 4096;

struct Range {
    std::size_t lo, hi;
};

// What a range still to sort is ordered by: its value (a list by key's figure or count, or
// the directory's place in path order by text); where the key ties (Tied, held until every key
// is in order), by the count and the directory's place (figure first), then by the text, which
// decides whatever still ties.
enum class Level : std::uint8_t { Key, Tied, Place, Text };

struct Task {
    Range range;
    Level level;
};

// Counts below this fill the count field's whole width, blanks before the digits: their texts
// order as their values do.
constexpr std::int64_t kCountsInField = 1000000;

// The place of every directory in the order of the lines' texts, when the tree lets it be read
// off the tree: one root; each other name ends in its separator and holds no other, and begins
// with a byte that sorts above "*"; no two names under one parent the same to the collation.
// Then two directories' texts part at the first names where their paths part, which are whole
// in both and order as the names do, or one is below the other, whose name then sorts above
// what the upper one's text goes on with (a blank, "(", "**", or nothing): the order is the
// tree's, each directory before what is below it and siblings by their names. Empty otherwise.
std::vector<std::uint32_t> PlacesInPathOrder(const CDirPaths& paths) {
    const std::size_t n = paths.Size();
    if (n == 0 || n >= UINT32_MAX) {
        return {};
    }
    // The children of each directory, side by side, after where their parent's begin.
    std::vector<std::uint32_t> begin(n + 2, 0);
    CDirPaths::Id root = CDirPaths::kNone;
    for (CDirPaths::Id id = 1; id <= n; ++id) {
        const CDirPaths::Id parent = paths.Parent(id);
        if (parent == CDirPaths::kNone) {
            if (root != CDirPaths::kNone) {
                return {};
            }
            root = id;
            continue;
        }
        const std::string_view name = paths.Name(id);
        auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
        if (name.empty() || !isSeparator(name.back()) ||
            std::any_of(name.begin(), name.end() - 1, isSeparator) ||
            lst::CompareListText(name.substr(0, 1), "*") <= 0) {
            return {};
        }
        ++begin[parent + 1];
    }
    for (std::size_t i = 1; i < begin.size(); ++i) {
        begin[i] += begin[i - 1];
    }
    std::vector<std::uint32_t> children(n);
    {
        std::vector<std::uint32_t> fill(begin.begin(), begin.end() - 1);
        for (CDirPaths::Id id = 1; id <= n; ++id) {
            if (id != root) {
                children[fill[paths.Parent(id)]++] = id;
            }
        }
    }
    auto byName = [&paths](CDirPaths::Id a, CDirPaths::Id b) {
        return lst::CompareListText(paths.Name(a), paths.Name(b)) < 0;
    };
    for (std::size_t p = 1; p <= n; ++p) {
        const auto first = children.begin() + begin[p], last = children.begin() + begin[p + 1];
        std::sort(first, last, byName);
        if (std::adjacent_find(first, last, [&](CDirPaths::Id a, CDirPaths::Id b) {
                return !byName(a, b);
            }) != last) {
            return {};  // names the same but for the case of their letters
        }
    }
    std::vector<std::uint32_t> places(n + 1, 0);
    std::vector<CDirPaths::Id> stack{root};
    std::uint32_t nPlace = 0;
    while (!stack.empty()) {
        const CDirPaths::Id id = stack.back();
        stack.pop_back();
        places[id] = nPlace++;
        stack.insert(stack.end(),
                     children.rbegin() + static_cast<std::ptrdiff_t>(n - begin[id + 1]),
                     children.rbegin() + static_cast<std::ptrdiff_t>(n - begin[id]));
    }
    return places;
}

// A line of a range being sorted by its value alone: the value in two halves, and where in the
// range the line is until it is moved.
struct Keyed {
    std::uint64_t lo, hi;
    std::uint32_t nAt;
    bool SameValue(const Keyed& o) const { return lo == o.lo && hi == o.hi; }
};

// Sorts k by value, a byte at a time from the lowest, passing over the bytes where every value
// is the same: a range's values are mostly near each other, so few bytes are passed. Equal
// values keep their order, which the next level decides anyway. spare is room to move into.
void SortByValue(std::vector<Keyed>& k, std::vector<Keyed>& spare) {
    // A few lines are put in order directly: a pass costs a count for each of 256 bytes.
    if (k.size() < 64) {
        for (std::size_t i = 1; i < k.size(); ++i) {
            const Keyed e = k[i];
            std::size_t j = i;
            for (; j > 0 && (k[j - 1].hi > e.hi || (k[j - 1].hi == e.hi && k[j - 1].lo > e.lo));
                 --j) {
                k[j] = k[j - 1];
            }
            k[j] = e;
        }
        return;
    }
    auto byteOf = [](const Keyed& e, unsigned b) {
        return static_cast<unsigned>((b < 8 ? e.lo >> (8 * b) : e.hi >> (8 * (b - 8))) & 0xff);
    };
    std::uint64_t differLo = 0, differHi = 0;
    for (const Keyed& e : k) {
        differLo |= e.lo ^ k[0].lo;
        differHi |= e.hi ^ k[0].hi;
    }
    spare.resize(k.size());
    std::uint32_t counts[256];
    for (unsigned b = 0; b < 16; ++b) {
        const std::uint64_t differ = b < 8 ? differLo >> (8 * b) : differHi >> (8 * (b - 8));
        if ((differ & 0xff) == 0) {
            continue;
        }
        std::fill(std::begin(counts), std::end(counts), 0u);
        for (const Keyed& e : k) {
            ++counts[byteOf(e, b)];
        }
        std::uint32_t at = 0;
        for (std::uint32_t& c : counts) {
            at += std::exchange(c, at);
        }
        for (const Keyed& e : k) {
            spare[counts[byteOf(e, b)]++] = e;
        }
        k.swap(spare);
    }
}

// A small generator for the pivots' places: a random pivot keeps any input order (a tree's
// walk order is nearly sorted or nearly reversed) from making the sort quadratic.
struct CXorShift {
    std::uint64_t s;
    std::size_t Below(std::size_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::size_t>(s % n);
    }
};

}  // namespace

void CReportList::Reorder(SortMode nSortMode, bool bLargestFirst) {
    Remake(nSortMode, bLargestFirst, false);
}

void CReportList::SwapSizes() {
    Remake(m_nSortMode, m_bLargestFirst, true);
    m_bKeptApparent = !m_bKeptApparent;
    for (auto& [nDir, bytes] : m_maskBytes) {
        std::swap_ranges(bytes.begin(), bytes.begin() + kMaskOther, bytes.begin() + kMaskOther);
    }
}

void CReportList::Remake(SortMode nSortMode, bool bLargestFirst, bool bSwapSizes) {
    // Lines held back for a sort at the end are put in place first, in the old order.
    const bool bWasDeferred = m_bDeferred;
    Settle();
    // Each directory's figures, from its lines as the old layout made them and its record.
    const std::size_t nDirs = m_paths.Size();
    struct Dir {
        ByteTotal ownBytes = 0, subBytes = 0;
        std::int64_t ownFiles = 0, subFiles = 0;
        bool bLines = false, bSubFiles = false;
    };
    std::vector<Dir> dirs(nDirs + 1);
    const bool bOldOwnCount = TraitsOf(m_nSortMode).subTreeCount == SubTreeCount::Own;
    for (int i = 0; i < m_store.GetCount(); ++i) {
        const lst::ItemData& d = m_store.GetItemData(i);
        const LineKind kind = KindOfLine(d);
        if (kind == LineKind::None || d.dw[0] == CDirPaths::kNone || d.dw[0] > nDirs) {
            continue;
        }
        Dir& dir = dirs[d.dw[0]];
        const ByteTotal bytes = static_cast<ByteTotal>(d.qwKeyHigh) << 64 | d.qwKey;
        dir.bLines = true;
        if (kind != LineKind::Own) {
            dir.subBytes = bytes;
        }
        if (kind != LineKind::SubTree) {
            dir.ownBytes = bytes;
            dir.ownFiles = FilesOfLine(d);
        }
        if (kind == LineKind::Single) {
            dir.subFiles = dir.ownFiles;
        } else if (kind == LineKind::SubTree && !bOldOwnCount) {
            dir.subFiles = FilesOfLine(d);
            dir.bSubFiles = true;
        }
    }
    Figures kept;
    for (DirId id = 1; id <= nDirs; ++id) {
        if (dirs[id].bLines && !dirs[id].bSubFiles && KeptFigures(id, &kept)) {
            dirs[id].subFiles = kept.subFiles;
        }
    }
    if (bSwapSizes && m_bKeepFigures) {
        // The other size of each directory from its record, its own what its sub-directories'
        // leave; the record keeps the size shown until now.
        std::vector<ByteTotal> otherSub(nDirs + 1, 0);
        for (DirId id = 1; id <= nDirs; ++id) {
            otherSub[id] = SubDisk(id);
        }
        std::vector<ByteTotal> otherOwn = otherSub;
        for (DirId id = 1; id <= nDirs; ++id) {
            const DirId parent = m_paths.Parent(id);
            if (parent != CDirPaths::kNone) {
                otherOwn[parent] -= otherSub[id];
            }
        }
        for (DirId id = 1; id <= nDirs; ++id) {
            Dir& dir = dirs[id];
            if (!dir.bLines || !KeptFigures(id, &kept)) {
                continue;
            }
            KeepFigures(id, kept.subFiles, dir.subBytes, kept.state);
            dir.subBytes = otherSub[id];
            dir.ownBytes = otherOwn[id];
        }
    }
    // The order the walk made the lines in: a directory after everything below it, siblings
    // in the order their ids were given.
    std::vector<std::uint32_t> firstChild(nDirs + 1, 0), nextSibling(nDirs + 1, 0);
    for (DirId id = static_cast<DirId>(nDirs); id >= 1; --id) {
        const DirId parent = m_paths.Parent(id);
        if (parent != CDirPaths::kNone) {
            nextSibling[id] = firstChild[parent];
            firstChild[parent] = id;
        }
    }
    std::vector<DirId> made;
    made.reserve(nDirs);
    std::vector<std::pair<DirId, bool>> stack;
    for (DirId root = 1; root <= nDirs; ++root) {
        if (m_paths.Parent(root) != CDirPaths::kNone) {
            continue;
        }
        stack.push_back({root, false});
        while (!stack.empty()) {
            auto& [id, bOpened] = stack.back();
            if (bOpened) {
                made.push_back(id);
                stack.pop_back();
                continue;
            }
            bOpened = true;
            // Pushed last to first, so that the first child is made first.
            const std::size_t nAt = stack.size();
            for (DirId c = firstChild[id]; c != 0; c = nextSibling[c]) {
                stack.push_back({c, false});
            }
            std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(nAt), stack.end());
        }
    }
    m_nSortMode = nSortMode;
    m_bLargestFirst = bLargestFirst;
    m_added.bTaken = false;
    m_store.ClearAndOrder(TraitsOf(nSortMode).order);
    DeferOrder();
    lst::CItemRun top;
    std::vector<lst::ItemData> rest;
    for (const DirId id : made) {
        const Dir& dir = dirs[id];
        if (!dir.bLines) {
            continue;
        }
        lst::ItemData lines[2];
        const int n = MakeLines(id, dir.ownBytes, dir.ownFiles, dir.subBytes, dir.subFiles, lines);
        for (int i = 0; i < n; ++i) {
            if (m_bDeferred) {
                AddLine(lines[i]);
            } else if (PlaceOfLine(nSortMode, KindOfLine(lines[i])) == LinePlace::Top) {
                top.PushBack(lines[i]);
            } else {
                rest.push_back(lines[i]);
            }
        }
    }
    if (m_bDeferred) {
        Settle();
    } else {
        // Unsorted: the lines put at the top, the last made first, then the others as made.
        lst::CItemRun run;
        for (std::size_t i = top.Size(); i > 0; --i) {
            run.PushBack(top[i - 1]);
        }
        for (const lst::ItemData& d : rest) {
            run.PushBack(d);
        }
        if (!m_store.AppendRun(std::move(run))) {
            for (std::size_t i = 0; i < run.Size(); ++i) {
                m_store.InsertItem(m_store.GetCount(), run[i]);
            }
        }
    }
    if (bWasDeferred) {
        DeferOrder();
    }
}

void CReportList::DeferOrder() {
    m_bDeferred = TraitsOf(m_nSortMode).order != lst::ListOrder::Unsorted;
}

void CReportList::Settle(unsigned nThreads) {
    if (!m_bDeferred) {
        return;
    }
    m_bDeferred = false;
    SortDeferred(nThreads == 0 ? UsableProcessors() : nThreads);
    // In order now: the store takes the lines last, as they are.
    if (!m_store.AppendRun(std::move(m_deferred))) {
        for (std::size_t i = 0; i < m_deferred.Size(); ++i) {
            m_store.InsertItem(m_store.GetCount(), m_deferred[i]);
        }
        m_deferred = lst::CItemRun();
    }
}

void CReportList::SortDeferred(unsigned nThreads) {
    lst::CItemRun& v = m_deferred;
    if (v.Size() < 2) {
        return;
    }
    const SortModeTraits traits = TraitsOf(m_nSortMode);
    const bool bByKey = traits.order == lst::ListOrder::ByKeyThenText;
    const bool bByFiles = traits.key == LineKey::Files;
    // The lines' directories in path order, where the tree allows it and every line has one.
    std::vector<std::uint32_t> places;
    bool bPlaced = false;
    auto placeLines = [&] {
        places = PlacesInPathOrder(m_paths);
        bPlaced = !places.empty();
        for (std::size_t i = 0; bPlaced && i < v.Size(); ++i) {
            const lst::ItemData& d = v[i];
            bPlaced = KindOfLine(d) != LineKind::None && d.dw[0] != CDirPaths::kNone &&
                      d.dw[0] < places.size();
        }
    };
    if (traits.order == lst::ListOrder::ByText) {
        placeLines();
    }
    // What a range of a level orders by, all of it in one value: the figure or the count; by
    // text, the directory's place; where figures tie, the count, then the place.
    auto valueAt = [&](Level level, const lst::ItemData& d) -> ByteTotal {
        if (level == Level::Place) {
            return static_cast<ByteTotal>(FilesOfLine(d)) << 32 | places[d.dw[0]];
        }
        if (!bByKey) {
            return places[d.dw[0]];
        }
        if (bByFiles) {
            return static_cast<ByteTotal>(FilesOfLine(d));
        }
        const ByteTotal figure = static_cast<ByteTotal>(d.qwKeyHigh) << 64 | d.qwKey;
        return m_bLargestFirst ? ~figure : figure;
    };
    auto nextOf = [&](Level level) {
        return level == Level::Key && bByKey ? Level::Tied : Level::Text;
    };
    // Counts order as values only when every count of the range fills its field alike.
    auto levelOf = [&v](const Task& t) {
        if (t.level == Level::Place) {
            for (std::size_t i = t.range.lo; i < t.range.hi; ++i) {
                if (FilesOfLine(v[i]) >= kCountsInField) {
                    return Level::Text;
                }
            }
        }
        return t.level;
    };
    // Splits [r.lo, r.hi) by a value alone around a random line's: those below it, those equal
    // to it, then those above it; the bounds of the equal ones are returned. A value compares
    // without a text, so most lines find their place with no text made.
    auto partitionByValue = [&v, &valueAt](Range r, Level level, CXorShift& rng) {
        const ByteTotal pivot = valueAt(level, v[r.lo + rng.Below(r.hi - r.lo)]);
        std::size_t lt = r.lo, i = r.lo, gt = r.hi;
        while (i < gt) {
            const ByteTotal k = valueAt(level, v[i]);
            if (k < pivot) {
                std::swap(v[lt++], v[i++]);
            } else if (k > pivot) {
                std::swap(v[i], v[--gt]);
            } else {
                ++i;
            }
        }
        return Range{lt, gt};
    };
    // Splits [r.lo, r.hi), whose keys tie, around a pivot by text, ties by the order given;
    // the pivot's final place is returned.
    auto partitionByText = [this, &v](Range r, Pivot& pivot, CXorShift& rng) {
        std::swap(v[r.lo + rng.Below(r.hi - r.lo)], v[r.hi - 1]);
        TakePivot(v[r.hi - 1], &pivot);
        const std::uint32_t nPivotPlace = pivot.data.dw[1];
        std::size_t i = r.lo;
        for (std::size_t j = r.lo; j + 1 < r.hi; ++j) {
            const int n = CompareWithPivot(pivot, v[j]);
            if (n > 0 || (n == 0 && v[j].dw[1] < nPivotPlace)) {
                std::swap(v[i++], v[j]);
            }
        }
        std::swap(v[i], v[r.hi - 1]);
        return i;
    };
    // One step on a range: the parts it leaves still to sort go to more(task) when they hold
    // more than one line.
    auto step = [&](const Task& t, Pivot& pivot, CXorShift& rng, auto&& more) {
        auto part = [&more](std::size_t lo, std::size_t hi, Level level) {
            if (hi - lo > 1) {
                more(Task{Range{lo, hi}, level});
            }
        };
        const Level level = levelOf(t);
        if (level == Level::Text) {
            const std::size_t m = partitionByText(t.range, pivot, rng);
            part(t.range.lo, m, Level::Text);
            part(m + 1, t.range.hi, Level::Text);
        } else {
            const Range equal = partitionByValue(t.range, level, rng);
            part(t.range.lo, equal.lo, level);
            part(equal.lo, equal.hi, nextOf(level));
            part(equal.hi, t.range.hi, level);
        }
    };
    // Sorts a task whole on this thread, the smaller parts first so the stack stays shallow.
    // A range small enough for one thread is put in order by its value in one sort, the order
    // given deciding ties for now; the ties then go by what comes next.
    auto sortWhole = [&](const Task& t, Pivot& pivot, CXorShift& rng, std::vector<Task>* pHeld) {
        std::vector<Task> stack{t};
        std::vector<Task> parts;
        auto more = [&parts](const Task& part) { parts.push_back(part); };
        // A whole range's worth twice, made once a thread: grown bit by bit they would leave
        // every smaller block behind on each sorting thread.
        auto rangeRoom = [] {
            std::vector<Keyed> k;
            k.reserve(kShareFrom);
            return k;
        };
        thread_local std::vector<Keyed> keyed = rangeRoom(), spare = rangeRoom();
        while (!stack.empty()) {
            const Task cur = stack.back();
            stack.pop_back();
            parts.clear();
            const Level level = levelOf(cur);
            if (level == Level::Text) {
                step(Task{cur.range, level}, pivot, rng, more);
            } else {
                // Sorted aside, each value made once, and the lines moved into order in place,
                // cycle by cycle.
                keyed.clear();
                for (std::size_t i = cur.range.lo; i < cur.range.hi; ++i) {
                    const ByteTotal value = valueAt(level, v[i]);
                    keyed.push_back(Keyed{static_cast<std::uint64_t>(value),
                                          static_cast<std::uint64_t>(value >> 64),
                                          static_cast<std::uint32_t>(i - cur.range.lo)});
                }
                SortByValue(keyed, spare);
                for (std::uint32_t i = 0; i < keyed.size(); ++i) {
                    if (keyed[i].nAt == i) {
                        continue;
                    }
                    const lst::ItemData first = v[cur.range.lo + i];
                    std::uint32_t j = i;
                    for (;;) {
                        const std::uint32_t from = std::exchange(keyed[j].nAt, j);
                        if (from == i) {
                            v[cur.range.lo + j] = first;
                            break;
                        }
                        v[cur.range.lo + j] = v[cur.range.lo + from];
                        j = from;
                    }
                }
                for (std::size_t lo = 0; lo < keyed.size();) {
                    std::size_t hi = lo + 1;
                    while (hi < keyed.size() && keyed[hi].SameValue(keyed[lo])) {
                        ++hi;
                    }
                    if (hi - lo > 1) {
                        parts.push_back(
                            Task{Range{cur.range.lo + lo, cur.range.lo + hi}, nextOf(level)});
                    }
                    lo = hi;
                }
            }
            const auto held = std::stable_partition(
                parts.begin(), parts.end(), [](const Task& p) { return p.level != Level::Tied; });
            pHeld->insert(pHeld->end(), held, parts.end());
            parts.erase(held, parts.end());
            std::sort(parts.begin(), parts.end(), [](const Task& a, const Task& b) {
                return a.range.hi - a.range.lo > b.range.hi - b.range.lo;
            });
            stack.insert(stack.end(), parts.begin(), parts.end());
        }
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Task> work;
    std::vector<Task> tied;  // ranges whose keys tie, held until every key is in order
    std::size_t nBusy = 0;
    auto worker = [&](std::uint64_t seed) {
        Pivot pivot;
        CXorShift rng{seed * 0x9E3779B97F4A7C15ull | 1};
        std::vector<Task> batch, parts, held;
        auto sizeOf = [](const Task& t) { return t.range.hi - t.range.lo; };
        std::unique_lock lk(mutex);
        for (;;) {
            cv.wait(lk, [&] { return !work.empty() || nBusy == 0; });
            if (work.empty()) {
                return;  // nothing left and nobody who could make more
            }
            // A large range alone, or small ones up to a large range's worth: a tree of many
            // small ties leaves tens of thousands of them, and the lock is taken once a batch.
            batch.clear();
            std::size_t nTaken = 0;
            do {
                batch.push_back(work.back());
                work.pop_back();
                nTaken += sizeOf(batch.back());
            } while (nTaken < kShareFrom && !work.empty() && sizeOf(work.back()) <= kShareFrom);
            ++nBusy;
            lk.unlock();
            parts.clear();
            held.clear();
            for (const Task& t : batch) {
                if (sizeOf(t) <= kShareFrom) {
                    sortWhole(t, pivot, rng, &held);
                } else {
                    step(t, pivot, rng, [&](const Task& part) {
                        (part.level == Level::Tied ? held : parts).push_back(part);
                    });
                }
            }
            lk.lock();
            tied.insert(tied.end(), held.begin(), held.end());
            if (!parts.empty()) {
                work.insert(work.end(), parts.begin(), parts.end());
                cv.notify_all();
            }
            if (--nBusy == 0 && work.empty()) {
                cv.notify_all();
            }
        }
    };
    nThreads = std::max(
        1u, std::min<unsigned>(nThreads, static_cast<unsigned>(v.Size() / kShareFrom + 1)));
    auto run = [&] {
        std::vector<std::thread> threads;
        for (unsigned i = 1; i < nThreads; ++i) {
            threads.emplace_back(worker, i + 1);
        }
        worker(1);
        for (std::thread& t : threads) {
            t.join();
        }
    };
    work.push_back(Task{Range{0, v.Size()}, bByKey || bPlaced ? Level::Key : Level::Text});
    run();
    if (tied.empty()) {
        return;
    }
    // The tree's order costs a pass over every directory; it pays where many lines tie.
    std::size_t nTied = 0;
    for (const Task& t : tied) {
        nTied += t.range.hi - t.range.lo;
    }
    if (!bByFiles && traits.bFigureFirst && nTied >= m_paths.Size() / 8) {
        placeLines();
    }
    for (Task& t : tied) {
        t.level = bPlaced ? Level::Place : Level::Text;
    }
    work.swap(tied);
    run();
}
