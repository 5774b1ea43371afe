// The deferred order of a report list: the lines a scan gave, kept in its order, are sorted
// once at the end rather than placed one by one while the scan waits. The sort is a quicksort
// whose every partition compares the range with one pivot, whose text and chain are made once,
// exactly as a sorted add compares the line it places; ties go by the order given, so the
// result is the order the sorted adds would have made. Ranges are partitioned and sorted by
// several threads at once.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/ReportList.h"
#include "platform/fs/DirSearch.h"

namespace {

// Ranges up to this size are sorted whole by the thread that has them; larger ones are split
// and their halves offered to the others.
constexpr std::size_t kShareFrom = 4096;

struct Range {
    std::size_t lo, hi;
};

// A range still to sort: by the key (a list by key's lines, first), or by text (lines whose
// keys tie, or every line of a list by text).
struct Task {
    Range range;
    bool bByText;
};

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

void CReportList::DeferOrder() {
    m_bDeferred = TraitsOf(m_nSortMode).order != lst::ListOrder::Unsorted;
}

void CReportList::Settle(unsigned nThreads) {
    if (!m_bDeferred) {
        return;
    }
    m_bDeferred = false;
    SortDeferred(nThreads == 0 ? fs::UsableProcessors() : nThreads);
    // In order now: each goes last, where the store takes it as it is, and leaves the queue.
    while (!m_deferred.empty()) {
        m_store.InsertItem(m_store.GetCount(), m_deferred.front());
        m_deferred.pop_front();
    }
    m_deferred.shrink_to_fit();
}

void CReportList::SortDeferred(unsigned nThreads) {
    std::deque<lst::ItemData>& v = m_deferred;
    if (v.size() < 2) {
        return;
    }
    const SortModeTraits traits = TraitsOf(m_nSortMode);
    const bool bByKey = traits.order == lst::ListOrder::ByKeyThenText;
    const bool bByFiles = traits.key == LineKey::Files;
    // What a list by key orders by first, all of it in one value.
    auto keyOf = [bByFiles](const lst::ItemData& d) {
        return bByFiles ? static_cast<ByteTotal>(FilesOfLine(d))
                        : static_cast<ByteTotal>(d.qwKeyHigh) << 64 | d.qwKey;
    };
    // Splits [r.lo, r.hi) by the key alone around a random line's: those below it, those equal
    // to it, then those above it; the bounds of the equal ones are returned. A key compares
    // without a text, so most lines of a list by size find their place with no text made.
    auto partitionByKey = [&v, &keyOf](Range r, CXorShift& rng) {
        const ByteTotal pivot = keyOf(v[r.lo + rng.Below(r.hi - r.lo)]);
        std::size_t lt = r.lo, i = r.lo, gt = r.hi;
        while (i < gt) {
            const ByteTotal k = keyOf(v[i]);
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
    // One step on a range: the parts it leaves still to sort go to more(range, bByText).
    auto step = [&](const Task& t, Pivot& pivot, CXorShift& rng, auto&& more) {
        if (t.bByText) {
            const std::size_t m = partitionByText(t.range, pivot, rng);
            more(Range{t.range.lo, m}, true);
            more(Range{m + 1, t.range.hi}, true);
        } else {
            const Range equal = partitionByKey(t.range, rng);
            more(Range{t.range.lo, equal.lo}, false);
            more(equal, true);
            more(Range{equal.hi, t.range.hi}, false);
        }
    };
    // Sorts a task whole on this thread, the smaller parts first so the stack stays shallow.
    // A range small enough for one thread is put in order by the key with no text made, the
    // order given deciding ties for now; the ties then go by their texts.
    auto sortWhole = [&](const Task& t, Pivot& pivot, CXorShift& rng) {
        std::vector<Task> stack{t};
        std::vector<Task> parts;
        while (!stack.empty()) {
            const Task cur = stack.back();
            stack.pop_back();
            parts.clear();
            if (cur.bByText) {
                step(cur, pivot, rng, [&](Range r, bool bByText) {
                    if (r.hi - r.lo > 1) {
                        parts.push_back(Task{r, bByText});
                    }
                });
            } else {
                const auto first = v.begin() + static_cast<std::ptrdiff_t>(cur.range.lo);
                const auto last = v.begin() + static_cast<std::ptrdiff_t>(cur.range.hi);
                std::sort(first, last, [&keyOf](const lst::ItemData& a, const lst::ItemData& b) {
                    const ByteTotal ka = keyOf(a), kb = keyOf(b);
                    return ka != kb ? ka < kb : a.dw[1] < b.dw[1];
                });
                for (std::size_t lo = cur.range.lo; lo < cur.range.hi;) {
                    const ByteTotal k = keyOf(v[lo]);
                    std::size_t hi = lo + 1;
                    while (hi < cur.range.hi && keyOf(v[hi]) == k) {
                        ++hi;
                    }
                    if (hi - lo > 1) {
                        parts.push_back(Task{Range{lo, hi}, true});
                    }
                    lo = hi;
                }
            }
            std::sort(parts.begin(), parts.end(), [](const Task& a, const Task& b) {
                return a.range.hi - a.range.lo > b.range.hi - b.range.lo;
            });
            stack.insert(stack.end(), parts.begin(), parts.end());
        }
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Task> work{Task{Range{0, v.size()}, !bByKey}};
    std::size_t nBusy = 0;
    auto worker = [&](std::uint64_t seed) {
        Pivot pivot;
        CXorShift rng{seed * 0x9E3779B97F4A7C15ull | 1};
        std::vector<Task> parts;
        std::unique_lock lk(mutex);
        for (;;) {
            cv.wait(lk, [&] { return !work.empty() || nBusy == 0; });
            if (work.empty()) {
                return;  // nothing left and nobody who could make more
            }
            const Task t = work.back();
            work.pop_back();
            ++nBusy;
            lk.unlock();
            if (t.range.hi - t.range.lo <= kShareFrom) {
                sortWhole(t, pivot, rng);
                lk.lock();
            } else {
                parts.clear();
                step(t, pivot, rng, [&](Range r, bool bByText) {
                    if (r.hi - r.lo > 1) {
                        parts.push_back(Task{r, bByText});
                    }
                });
                lk.lock();
                work.insert(work.end(), parts.begin(), parts.end());
                cv.notify_all();
            }
            if (--nBusy == 0 && work.empty()) {
                cv.notify_all();
            }
        }
    };
    nThreads = std::max(
        1u, std::min<unsigned>(nThreads, static_cast<unsigned>(v.size() / kShareFrom + 1)));
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < nThreads; ++i) {
        threads.emplace_back(worker, i + 1);
    }
    worker(1);
    for (std::thread& t : threads) {
        t.join();
    }
}
