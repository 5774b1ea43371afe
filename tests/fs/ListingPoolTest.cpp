// SPDX-License-Identifier: MIT
// The spare listings a worker gets back from the scanner: reused rather than made again, and
// never more memory kept than the ring's bound, however many come back while none is taken.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fs/walk/ListingPool.h"

namespace {

using fs::detail::CDirListing;
using fs::detail::CListingPool;

std::unique_ptr<CDirListing> ListingOf(std::size_t nEntries, std::size_t nNameBytes) {
    auto p = std::make_unique<CDirListing>();
    p->m_aEntries.resize(nEntries);
    p->m_strNames.assign(nNameBytes, 'n');
    p->m_nErr = 5;
    return p;
}

TEST(ListingPool, KeepsWhatComesBackWithinItsBoundAndHandsItOutEmptied) {
    struct Case {
        std::size_t nEntries, nNameBytes;
    };
    // Small ones, where the count of slots binds; larger ones, where the bytes do.
    for (const Case c : {Case{0, 0}, Case{2, 20}, Case{30, 400}, Case{40, 1200}}) {
        SCOPED_TRACE(c.nEntries);
        CListingPool pool;
        std::vector<const CDirListing*> kept;
        for (int i = 0; i < 5000; ++i) {
            auto p = ListingOf(c.nEntries, c.nNameBytes);
            const CDirListing* raw = p.get();
            const std::size_t before = pool.KeptBytes();
            pool.Give(std::move(p));
            if (pool.KeptBytes() != before) {
                kept.push_back(raw);
            }
            ASSERT_LE(pool.KeptBytes(), CListingPool::kKeepTotal);
        }
        // Full: a good many kept, and the next one would not have fitted.
        ASSERT_GE(kept.size(), 50u);
        for (const CDirListing* want : kept) {
            const auto p = pool.Take();
            ASSERT_EQ(p.get(), want);
            EXPECT_TRUE(p->m_aEntries.empty());
            EXPECT_TRUE(p->m_strNames.empty());
            EXPECT_EQ(p->m_nErr, 0);
        }
        EXPECT_EQ(pool.KeptBytes(), 0u);
        EXPECT_NE(pool.Take(), nullptr);  // a new one when none is kept
    }
    // One that grew large is freed, not kept.
    CListingPool pool;
    pool.Give(ListingOf(CListingPool::kKeepBytes / sizeof(fs::detail::ListedEntry) + 1, 0));
    EXPECT_EQ(pool.KeptBytes(), 0u);
}

TEST(ListingPool, AWorkerAndTheScannerPassListingsWithoutALock) {
    // The worker takes a listing, fills it and hands it over; the scanner empties it and gives
    // it back, as a walk does, with the hand-over queue between them the test's own.
    CListingPool pool;
    constexpr int kListings = 100000;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::unique_ptr<CDirListing>> handed;
    std::thread worker([&] {
        for (int i = 0; i < kListings; ++i) {
            auto p = pool.Take();
            EXPECT_TRUE(p->m_aEntries.empty() && p->m_strNames.empty());
            p->m_aEntries.resize(1 + i % 13);
            p->m_strNames.assign(static_cast<std::size_t>(i % 300), 'x');
            std::lock_guard lk(mutex);
            handed.push_back(std::move(p));
            cv.notify_one();
        }
    });
    for (int i = 0; i < kListings; ++i) {
        std::unique_ptr<CDirListing> p;
        {
            std::unique_lock lk(mutex);
            cv.wait(lk, [&] { return !handed.empty(); });
            p = std::move(handed.front());
            handed.pop_front();
        }
        EXPECT_EQ(p->m_aEntries.size(), static_cast<std::size_t>(1 + i % 13));
        pool.Give(std::move(p));
        EXPECT_LE(pool.KeptBytes(), CListingPool::kKeepTotal);
    }
    worker.join();
}

}  // namespace
