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
    // Splits [r.lo, r.hi) around a pivot; the pivot's final place is returned.
    auto partition = [this, &v](Range r, Pivot& pivot, CXorShift& rng) {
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
    // Sorts a range whole on this thread, the smaller side first so the stack stays shallow.
    auto sortWhole = [&partition](Range r, Pivot& pivot, CXorShift& rng) {
        std::vector<Range> stack{r};
        while (!stack.empty()) {
            Range cur = stack.back();
            stack.pop_back();
            while (cur.hi - cur.lo > 1) {
                const std::size_t m = partition(cur, pivot, rng);
                Range left{cur.lo, m}, right{m + 1, cur.hi};
                if (left.hi - left.lo > right.hi - right.lo) {
                    std::swap(left, right);
                }
                stack.push_back(right);
                cur = left;
            }
        }
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Range> work{Range{0, v.size()}};
    std::size_t nBusy = 0;
    auto worker = [&](std::uint64_t seed) {
        Pivot pivot;
        CXorShift rng{seed * 0x9E3779B97F4A7C15ull | 1};
        std::unique_lock lk(mutex);
        for (;;) {
            cv.wait(lk, [&] { return !work.empty() || nBusy == 0; });
            if (work.empty()) {
                return;  // nothing left and nobody who could make more
            }
            Range r = work.back();
            work.pop_back();
            ++nBusy;
            lk.unlock();
            if (r.hi - r.lo <= kShareFrom) {
                sortWhole(r, pivot, rng);
                lk.lock();
            } else {
                const std::size_t m = partition(r, pivot, rng);
                lk.lock();
                work.push_back(Range{r.lo, m});
                work.push_back(Range{m + 1, r.hi});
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
