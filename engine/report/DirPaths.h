// SPDX-License-Identifier: MIT
// The paths of a report's directories, each kept as its parent and its own name: a tree of any
// depth costs the same per directory, and a path is made whole only when asked for. Each
// directory also keeps one jump to a farther ancestor (a skew-binary ladder), so that where two
// paths part is found in steps that grow with the logarithm of the depth, not the depth.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/TextBlocks.h"

class CDirPaths {
public:
    /// A directory; 0 is none.
    using Id = std::uint32_t;
    static constexpr Id kNone = 0;

    CDirPaths() = default;
    CDirPaths(const CDirPaths&) = delete;
    CDirPaths& operator=(const CDirPaths&) = delete;

    /// A directory under parent whose own name (with its separator) is name; under kNone, a
    /// root, whose name is its whole path. Its path is its parent's followed by name.
    Id Add(Id parent, std::string_view name);
    /// Whether any name added holds a control byte: only then may a path, or a line made of
    /// one, need escaping.
    bool HoldsControlBytes() const { return m_bControlBytes; }
    /// How many directories there are: their ids are 1 to Size(), in the order of adding.
    std::size_t Size() const { return m_nRecords; }

    Id Parent(Id id) const { return At(id).parent; }
    std::uint32_t Depth(Id id) const { return At(id).depth; }
    std::string_view Name(Id id) const {
        const Record& r = At(id);
        return {r.pName, static_cast<std::size_t>(r.nPathLen - LengthAbove(r))};
    }
    /// The length of the whole path.
    std::uint64_t Length(Id id) const { return At(id).nPathLen; }
    /// The length of the longest path: what one line may need, when lines are made.
    std::uint64_t LongestPath() const { return m_nLongestPath; }
    /// Appends the whole path to *pOut.
    void AppendPath(Id id, std::string* pOut) const;
    /// Appends the part of id's path below from, which is id or one of its ancestors (kNone: the
    /// whole path).
    void AppendBelow(Id id, Id from, std::string* pOut) const;

    /// The highest ancestor of id (id itself included) that is not on chain (a directory and its
    /// ancestors indexed by depth, as a Cursor holds them):
    /// the first directory of id's path past the part it shares with the chain's directory's.
    /// kNone when id is on the chain (its path begins the other's, or is the same directory).
    Id FirstApart(Id id, const std::vector<Id>& chain) const;

    /// Asks the memory ahead for what a move to id will read, which is mostly far from what
    /// the move before read: its record (nStage 0), then the record at the top of its run and
    /// its own name (1), then the run's names (2), each stage once the one before has come in.
    void Prefetch(Id id, int nStage) const {
        if (id == kNone || id > m_nRecords) {
            return;
        }
        const Record& r = At(id);
        if (nStage == 0) {
            __builtin_prefetch(&r);
        } else if (nStage == 1) {
            __builtin_prefetch(&At(id - r.nRun));
            __builtin_prefetch(r.pName);
        } else {
            __builtin_prefetch(At(id - r.nRun).pName);
        }
    }

    /// One directory's whole path and chain, moved from one directory to the next at the cost
    /// of the names between the two, not of the depth: the next line is mostly a near one.
    struct Cursor {
        Id id = kNone;
        std::string path;
        std::vector<Id> chain;
    };
    /// Moves *pCursor (made by this store, or empty) to id, at the cost of the names that are
    /// not on its chain already.
    void MoveCursor(Cursor* pCursor, Id id) const;

    /// The depth of the ancestor that a directory at depth jumps to: each depth has one, so
    /// the ladder costs no room. A root (depth 0) jumps to itself.
    static std::uint32_t JumpDepth(std::uint32_t depth);

private:
    // A climb reads only the record it stands on: where it may go next is here, and the depth
    // of a jump's end follows from the depth. A name's length is its path's past its parent's,
    // and a directory's root is the parent of its top: 32 bytes, two to a cache line.
    // nRun counts the ancestors right above whose names, with this one's, are one text: each
    // added just before the next, its child (the walk adds a directory, then its first
    // sub-directory), so their ids run on by one. A climb copies such a run at once.
    struct alignas(32) Record {
        const char* pName;
        std::uint64_t nPathLen : 44;  // no path holds 16 TB of names
        std::uint64_t nRun : 20;
        Id parent;
        Id jump;  // an ancestor: the parent, or farther as the ladder says
        Id top;   // the ancestor just below the root (itself at depth 1; none for the root)
        std::uint32_t depth;
    };
    static_assert(sizeof(Record) == 32);
    static constexpr std::size_t kRecordsPerBlock = 4096;
    static constexpr std::uint32_t kMaxRun = (1u << 20) - 1;

    // kNone has a record too, of no name and no length, above every root.
    const Record& At(Id id) const {
        return m_aRecords[id / kRecordsPerBlock][id % kRecordsPerBlock];
    }
    std::uint64_t LengthAbove(const Record& r) const { return At(r.parent).nPathLen; }
    static bool OnChain(Id id, std::uint32_t depth, const std::vector<Id>& chain) {
        return depth < chain.size() && chain[depth] == id;
    }

    // Blocks, never moved once made: a path store of millions grows without copying.
    std::vector<std::unique_ptr<Record[]>> m_aRecords;
    std::size_t m_nRecords = 0;
    lst::CTextBlocks m_names;
    std::size_t m_nRoots = 0;  // with one, it is every directory's root
    std::uint64_t m_nLongestPath = 0;
    bool m_bControlBytes = false;
};
