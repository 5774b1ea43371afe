// SPDX-License-Identifier: MIT
#include "engine/report/ReportCompare.h"

#include <algorithm>
#include <string_view>

#include "engine/report/SizeUnits.h"
#include "engine/report/TextRoutines.h"
#include "platform/base/ListStore.h"

namespace {

using Id = CDirPaths::Id;

// What a comparison reads of one report, per directory id: the sub-tree's bytes and files, and
// whether a read failure in it leaves them uncertain.
struct Side {
    const CReportList* pList = nullptr;
    Id root = CDirPaths::kNone;
    std::vector<ByteTotal> bytes;
    std::vector<bool> unread;
    // The directory itself was not read whole: a directory below it may be missing from this
    // side only because of that.
    std::vector<bool> ownUnread;

    // The files of a directory's sub-tree, as its record keeps them.
    std::int64_t Files(Id id) const {
        CReportList::Figures fig;
        pList->KeptFigures(id, &fig);
        return fig.subFiles;
    }
};

void ReadSide(const CReportList& list, CReportCompare::Sizes sizes, Side* pSide) {
    Side& side = *pSide;
    const CDirPaths& paths = list.Paths();
    const std::size_t n = paths.Size();
    side.pList = &list;
    side.root = n > 0 ? 1 : CDirPaths::kNone;
    side.bytes.assign(n + 1, 0);
    side.unread.assign(n + 1, false);
    if (sizes == CReportCompare::Sizes::Apparent) {
        // The apparent bytes are the lines' own figures: one pass over the lines.
        for (int i = 0; i < list.GetCount(); ++i) {
            const ReportLine line = list.Line(i);
            if ((line.kind == LineKind::SubTree || line.kind == LineKind::Single) &&
                line.nDir <= n) {
                side.bytes[line.nDir] = line.bytes;
            }
        }
    }
    CReportList::Figures fig;
    for (Id id = 1; id <= n; ++id) {
        list.KeptFigures(id, &fig);
        if (sizes == CReportCompare::Sizes::OnDisk) {
            side.bytes[id] = fig.subDisk;
        }
        side.unread[id] = fig.state != CReportList::ReadState::Whole;
    }
    side.ownUnread = side.unread;
    // An ancestor's figures hold the failure too; every parent was added before its children.
    for (Id id = static_cast<Id>(n); id > 1; --id) {
        if (side.unread[id]) {
            side.unread[paths.Parent(id)] = true;
        }
    }
}

// A directory's own name without its separator (a root has none: it matches the other root).
std::string_view BareName(const CDirPaths& paths, Id id) {
    std::string_view name = paths.Name(id);
    if (!name.empty()) {
        name.remove_suffix(1);
    }
    return name;
}

// The directories below a root of paths, ordered by parent and then by bare name, so that a
// directory's child of a name is found by a binary search: 4 bytes a directory.
class CChildIndex {
public:
    explicit CChildIndex(const CDirPaths& paths) : m_paths(paths) {
        m_ids.reserve(paths.Size());
        for (Id id = 1; id <= paths.Size(); ++id) {
            if (paths.Parent(id) != CDirPaths::kNone) {
                m_ids.push_back(id);
            }
        }
        std::sort(m_ids.begin(), m_ids.end(), [this](Id a, Id b) {
            const Id pa = m_paths.Parent(a), pb = m_paths.Parent(b);
            return pa != pb ? pa < pb : BareName(m_paths, a) < BareName(m_paths, b);
        });
    }
    /// The child of parent named name (without separator); kNone when there is none.
    Id Find(Id parent, std::string_view name) const {
        const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), 0, [&](Id id, int) {
            const Id p = m_paths.Parent(id);
            return p != parent ? p < parent : BareName(m_paths, id) < name;
        });
        return it != m_ids.end() && m_paths.Parent(*it) == parent && BareName(m_paths, *it) == name
                   ? *it
                   : CDirPaths::kNone;
    }

private:
    const CDirPaths& m_paths;
    std::vector<Id> m_ids;
};

// The path a directory of the older side has on the newer: the newer root's path, then its
// names below its own root, each followed by the newer report's separator.
std::string PathOnNewer(const CDirPaths& older, Id id, const std::string& newerRoot) {
    std::vector<Id> chain;
    for (Id at = id; older.Parent(at) != CDirPaths::kNone; at = older.Parent(at)) {
        chain.push_back(at);
    }
    const char cSeparator = newerRoot.empty() ? '/' : newerRoot.back();
    std::string path = newerRoot;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += BareName(older, *it);
        path += cSeparator;
    }
    return path;
}

bool ChangeGoesBefore(const DirChange& a, const DirChange& b) {
    const int n = a.bytes.Compare(b.bytes);
    if (n != 0) {
        return n > 0;
    }
    return lst::CompareListText(a.path, b.path) < 0;
}

bool PathGoesBefore(const DirChange& a, const DirChange& b) {
    return lst::CompareListText(a.path, b.path) < 0;
}

}  // namespace

SignedBytes SignedBytes::Between(ByteTotal then, ByteTotal now) {
    return now >= then ? SignedBytes{now - then, false} : SignedBytes{then - now, true};
}

int SignedBytes::Compare(const SignedBytes& other) const {
    if (bNegative != other.bNegative) {
        return bNegative ? -1 : 1;
    }
    if (magnitude == other.magnitude) {
        return 0;
    }
    const bool bLarger = magnitude > other.magnitude;
    return bLarger != bNegative ? 1 : -1;
}

CReportCompare::CReportCompare(const CReportList& older, const CReportList& newer, Sizes sizes) {
    Side then, now;
    ReadSide(older, sizes, &then);
    ReadSide(newer, sizes, &now);
    const CDirPaths& oldPaths = older.Paths();
    const CDirPaths& newPaths = newer.Paths();
    if (then.root != CDirPaths::kNone) {
        m_thenBytes = then.bytes[then.root];
        m_thenFiles = then.Files(then.root);
        m_bAnyUnread = then.unread[then.root];
    }
    if (now.root != CDirPaths::kNone) {
        m_nowBytes = now.bytes[now.root];
        m_nowFiles = now.Files(now.root);
        m_bAnyUnread = m_bAnyUnread || now.unread[now.root];
    }

    // The older side's directories by their parent and name, for the newer side to look up.
    const CChildIndex oldChildren(oldPaths);
    std::vector<bool> matched(oldPaths.Size() + 1, false);
    // Each newer directory's match, found from its parent's: parents come first.
    std::vector<Id> match(newPaths.Size() + 1, CDirPaths::kNone);
    std::vector<Id> matchOfOld(oldPaths.Size() + 1, CDirPaths::kNone);
    // A directory only one side has, below a directory the other side could not read whole:
    // whether it is new or gone is uncertain, and so is every one below it.
    std::vector<bool> newUncertain(newPaths.Size() + 1, false);
    std::vector<bool> goneUncertain(oldPaths.Size() + 1, false);
    std::string newRoot;
    if (now.root != CDirPaths::kNone) {
        newPaths.AppendPath(now.root, &newRoot);
    }
    for (Id id = 1; id <= newPaths.Size(); ++id) {
        const Id parent = newPaths.Parent(id);
        Id old = CDirPaths::kNone;
        if (parent == CDirPaths::kNone) {
            old = id == now.root ? then.root : CDirPaths::kNone;
        } else if (match[parent] != CDirPaths::kNone) {
            old = oldChildren.Find(match[parent], BareName(newPaths, id));
        }
        match[id] = old;
        DirChange change;
        if (old == CDirPaths::kNone) {
            change.kind = DirChange::Kind::New;
            change.bytes = SignedBytes::Between(0, now.bytes[id]);
            change.files = now.Files(id);
            if (parent != CDirPaths::kNone) {
                newUncertain[id] = match[parent] != CDirPaths::kNone ? then.ownUnread[match[parent]]
                                                                     : newUncertain[parent];
            }
            change.bUnread = now.unread[id] || newUncertain[id];
        } else {
            matched[old] = true;
            matchOfOld[old] = id;
            const std::int64_t thenFiles = then.Files(old), nowFiles = now.Files(id);
            if (then.bytes[old] == now.bytes[id] && thenFiles == nowFiles) {
                continue;
            }
            change.bytes = SignedBytes::Between(then.bytes[old], now.bytes[id]);
            change.files = nowFiles - thenFiles;
            change.bUnread = now.unread[id] || then.unread[old];
        }
        newPaths.AppendPath(id, &change.path);
        m_changes.push_back(std::move(change));
    }
    for (Id id = 1; id <= oldPaths.Size(); ++id) {
        if (matched[id]) {
            continue;
        }
        DirChange change;
        change.kind = DirChange::Kind::Gone;
        change.bytes = SignedBytes::Between(then.bytes[id], 0);
        change.files = -then.Files(id);
        if (const Id parent = oldPaths.Parent(id); parent != CDirPaths::kNone) {
            goneUncertain[id] = matchOfOld[parent] != CDirPaths::kNone
                                    ? now.ownUnread[matchOfOld[parent]]
                                    : goneUncertain[parent];
        }
        change.bUnread = then.unread[id] || goneUncertain[id];
        change.path = PathOnNewer(oldPaths, id, newRoot);
        m_changes.push_back(std::move(change));
    }
    Order(ChangeOrder::Change, false);
}

void CReportCompare::Order(ChangeOrder order, bool bReverse) {
    auto before = order == ChangeOrder::Change ? ChangeGoesBefore : PathGoesBefore;
    if (bReverse) {
        std::sort(m_changes.begin(), m_changes.end(),
                  [before](const DirChange& a, const DirChange& b) { return before(b, a); });
    } else {
        std::sort(m_changes.begin(), m_changes.end(), before);
    }
}

std::string FormatSignedBytes(const SignedBytes& change, bool bUnits) {
    std::string text(1, change.bNegative ? '-' : '+');
    if (bUnits) {
        char buf[SIZE_UNITS_MAX_CHARS + 1];
        text += FormatSizeUnits(change.magnitude, buf);
    } else {
        text += FormatThousands(change.magnitude);
    }
    return text;
}

std::string FormatSignedCount(std::int64_t change) {
    std::string text(1, change < 0 ? '-' : '+');
    const std::uint64_t magnitude =
        change < 0 ? 0 - static_cast<std::uint64_t>(change) : static_cast<std::uint64_t>(change);
    text += std::to_string(magnitude);
    return text;
}

std::string FormatChangeLine(const DirChange& change, std::size_t nFigureWidth, bool bUnits) {
    const std::string figure = FormatSignedBytes(change.bytes, bUnits);
    const std::string count = FormatSignedCount(change.files);
    std::string line;
    line.reserve(nFigureWidth + count.size() + change.path.size() + 24);
    if (figure.size() < nFigureWidth) {
        line.append(nFigureWidth - figure.size(), ' ');
    }
    line += figure;
    line += "  [";
    if (count.size() < static_cast<std::size_t>(COUNT_FIELD_WIDTH)) {
        line.append(COUNT_FIELD_WIDTH - count.size(), ' ');
    }
    line += count;
    line += "]  ";
    line += change.path;
    if (change.kind == DirChange::Kind::New) {
        line += " (new)";
    } else if (change.kind == DirChange::Kind::Gone) {
        line += " (gone)";
    }
    if (change.bUnread) {
        line += " (unread)";
    }
    return line;
}

std::size_t ChangeFigureWidth(const std::vector<DirChange>& changes, bool bUnits) {
    std::size_t nWidth = 0;
    for (const DirChange& change : changes) {
        nWidth = std::max(nWidth, FormatSignedBytes(change.bytes, bUnits).size());
    }
    return nWidth;
}
