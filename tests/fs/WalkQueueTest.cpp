// SPDX-License-Identifier: MIT
// The read-ahead queue's order: walk keys built from positions must come out in depth-first
// order whatever the size of the positions, or the workers read far ahead of the scanner while
// it reads the directories it needs itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/fs/walk/WalkQueue.h"

namespace {

using fs::detail::CWalkQueue;

std::string ChildKey(const std::string& parent, std::uint32_t pos) {
    std::string key;
    CWalkQueue::ChildKeyInto(parent, pos, &key);
    return key;
}

std::string KeyOf(const CWalkQueue::Task& task) {
    std::string key;
    CWalkQueue::KeyInto(task, &key);
    return key;
}

std::string KeyOfPath(const std::vector<std::uint32_t>& path) {
    std::string key = CWalkQueue::RootKey(path[0]);
    for (std::size_t i = 1; i < path.size(); ++i) {
        key = ChildKey(key, path[i]);
    }
    return key;
}

TEST(WalkQueue, PopsInDepthFirstOrder) {
    // Positions around every encoding boundary, deep enough for keys over 16 bytes but within
    // the length where keys stop growing.
    const std::vector<std::uint32_t> positions = {0,      1,        0x7F,     0x80,      0x3FFF,
                                                  0x4000, 0x1FFFFF, 0x200000, 0xFFFFFFFF};
    std::vector<std::vector<std::uint32_t>> paths;
    std::mt19937 rng(7);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::uint32_t> path = {static_cast<std::uint32_t>(rng() % 2)};
        const int depth = static_cast<int>(rng() % 13);
        for (int d = 0; d < depth; ++d) {
            path.push_back(positions[rng() % positions.size()]);
        }
        paths.push_back(path);
        // An ancestor too: it must come before.
        paths.emplace_back(path.begin(),
                           path.begin() + static_cast<std::ptrdiff_t>(path.size() / 2 + 1));
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

    std::vector<std::uint32_t> order(paths.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), rng);
    CWalkQueue queue;
    for (std::uint32_t i : order) {
        const std::string key = KeyOfPath(paths[i]);
        ASSERT_LE(key.size(), CWalkQueue::kMaxKey);
        CWalkQueue::Task task = CWalkQueue::MakeTask(key, i);
        ASSERT_EQ(KeyOf(task), key);
        queue.Push(std::move(task));
    }
    // Node numbers were given in sorted path order, which is depth-first order.
    for (std::uint32_t want = 0; want < paths.size(); ++want) {
        ASSERT_FALSE(queue.Empty());
        ASSERT_EQ(queue.PopNearest().nNode, want);
    }
    EXPECT_TRUE(queue.Empty());
}

TEST(WalkQueue, UrgentFirstAndDeepChainsStayBounded) {
    CWalkQueue queue;
    // A chain far deeper than the key length: numbered as made, parent before child.
    std::string key = CWalkQueue::RootKey(0);
    for (std::uint32_t depth = 1; depth <= 1000; ++depth) {
        key = ChildKey(key, 300);
        ASSERT_LE(key.size(), CWalkQueue::kMaxKey);
        queue.Push(CWalkQueue::MakeTask(key, 1000 + depth));
    }
    // Below directories the scanner needed before they were read: the latest one's first, then
    // what is left of the earlier ones', then the rest.
    queue.Push(CWalkQueue::MakeTask(ChildKey(CWalkQueue::UrgentKey(0), 5), 7));
    queue.Push(CWalkQueue::MakeTask(ChildKey(CWalkQueue::UrgentKey(0), 0), 6));
    queue.Push(CWalkQueue::MakeTask(ChildKey(CWalkQueue::UrgentKey(1), 9), 5));
    queue.Push(CWalkQueue::MakeTask(ChildKey(CWalkQueue::UrgentKey(300), 0), 3));
    queue.Push(CWalkQueue::MakeTask(CWalkQueue::UrgentKey(300), 2));
    queue.Push(CWalkQueue::MakeTask(ChildKey(CWalkQueue::UrgentKey(300), 200), 4));
    queue.Push(CWalkQueue::MakeTask(CWalkQueue::RootKey(0), 1000));
    for (std::uint32_t want = 2; want <= 7; ++want) {
        ASSERT_EQ(queue.PopNearest().nNode, want);
    }
    for (std::uint32_t want = 1000; want <= 2000; ++want) {
        ASSERT_EQ(queue.PopNearest().nNode, want);
    }
}

}  // namespace
