// The read-ahead queue's order: walk keys built from positions must come out in depth-first
// order whatever the size of the positions and the depth, or the workers read far ahead of the
// scanner while it reads the directories it needs itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/fs/WalkQueue.h"

namespace {

using fs::detail::CWalkQueue;

TEST(WalkQueue, PopsInDepthFirstOrder) {
    // Positions around every encoding boundary, and chains deep enough for keys over 16 bytes.
    const std::vector<std::uint32_t> positions = {0,      1,        0x7F,     0x80,      0x3FFF,
                                                  0x4000, 0x1FFFFF, 0x200000, 0xFFFFFFFF};
    std::vector<std::vector<std::uint32_t>> paths;
    std::mt19937 rng(7);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::uint32_t> path = {
            static_cast<std::uint32_t>(rng() % 2)};  // the root's number
        const int depth = static_cast<int>(rng() % 24);
        for (int d = 0; d < depth; ++d)
            path.push_back(positions[rng() % positions.size()]);
        paths.push_back(path);
        // Its ancestors too: each must come before it.
        paths.emplace_back(path.begin(),
                           path.begin() + static_cast<std::ptrdiff_t>(path.size() / 2 + 1));
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

    std::vector<std::uint32_t> order(paths.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    CWalkQueue queue;
    for (std::uint32_t i : order) {
        std::string key;
        for (std::uint32_t pos : paths[i])
            CWalkQueue::AppendPosition(key, pos);
        queue.Push(CWalkQueue::MakeTask(key, i));
    }
    // Node numbers were given in sorted path order, which is depth-first order.
    for (std::uint32_t want = 0; want < paths.size(); ++want) {
        ASSERT_FALSE(queue.Empty());
        ASSERT_EQ(queue.PopNearest(), want);
    }
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
