// SPDX-License-Identifier: MIT
// The read-ahead queue: directories waiting to be read, nearest to the scanner's position
// first. Its order is the scanner's depth-first order, told by walk keys: a directory's key is
// its root's number followed by its position among its parent's sub-directories at every level,
// so that the byte order of keys is the walk's order. Keys stop growing at kMaxKey bytes: below
// that depth the order is only roughly the walk's, but a tree of any depth costs no more per
// directory. Private to the directory search.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fs::detail {

/// A heap of queued directories. Not locked itself: its owner guards it.
class CWalkQueue {
public:
    /// A queued directory: its walk key and its node. The key's first 16 bytes are held as two
    /// numbers, so that the heap compares without following pointers; the bytes of a longer
    /// key past those are held beside them.
    struct Task {
        std::uint64_t k0 = 0;
        std::uint64_t k1 = 0;
        std::uint32_t nLen = 0;
        std::uint32_t nNode = 0;
        std::unique_ptr<char[]> pTail;  // bytes 16 to nLen
        bool bLooksHuge = false;        // the directory's own size is that of a huge one
    };

    static constexpr std::size_t kMaxKey = 64;

    /// The key of a walk's root.
    static std::string RootKey(std::uint32_t nRoot);
    /// The key of the nth directory that the scanner needed before it was read (and read itself
    /// or handed to an idle worker): before every root's, and before every earlier such key,
    /// since the directory is where the scanner is now and what is left below an earlier one
    /// comes after it in the walk. One key for all of them would mix their sub-trees and send
    /// the workers far ahead of the scanner.
    static std::string UrgentKey(std::uint32_t nth);
    /// The key of the sub-directory at position pos of the directory with key parent, into
    /// *pKey, whose room is used again: a reader makes one per sub-directory.
    static void ChildKeyInto(const std::string& parent, std::uint32_t pos, std::string* pKey);
    /// The task for a node with the given walk key, and a task's key back into *pKey.
    static Task MakeTask(const std::string& key, std::uint32_t nNode);
    static void KeyInto(const Task& task, std::string* pKey);

    /// Whether a comes before b in the walk: an ancestor before its descendants.
    static bool Before(const Task& a, const Task& b);
    /// Whether a task's key is of the urgent kind, or below one: near the scanner.
    static bool IsNear(const Task& t) { return (t.k0 >> 56) == 0; }

    bool Empty() const { return m_aHeap.empty(); }
    /// The task PopNearest would remove. Not on an empty queue.
    const Task& Nearest() const { return m_aHeap.front(); }
    std::size_t Size() const { return m_aHeap.size(); }
    void Push(Task task);
    /// Removes the nearest task and returns it. Not on an empty queue.
    Task PopNearest();

private:
    /// Positions keep their order whatever the length of their encoding (a longer encoding
    /// starts with a higher byte), and a key is a prefix of its descendants' keys.
    static void AppendPosition(std::string& key, std::uint32_t pos);

    std::vector<Task> m_aHeap;
};

}  // namespace fs::detail
