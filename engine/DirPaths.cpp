/*
 * Keeps directories as records linked to their parents and builds a path only on request, joining
 * names from the directory up to its root. A parent must be added before its children, which
 * derive depth, path length and ladder jump from its record. Moving a cursor finds where the new
 * directory leaves the cursor's chain of ancestors and rewrites only what lies below.
 */
#include "engine/DirPaths.h"

#include <cstring>

CDirPaths::Id CDirPaths::Add(Id parent, std::string_view name) {
    if (m_nRecords % kRecordsPerBlock == 0) {
        m_aRecords.push_back(std::make_unique_for_overwrite<Record[]>(kRecordsPerBlock));
    }
    const Id id = static_cast<Id>(++m_nRecords);
    Record& r = m_aRecords[(id - 1) / kRecordsPerBlock][(id - 1) % kRecordsPerBlock];
    r.pName = name.empty() ? "" : m_names.Keep(name);
    r.nNameLen = static_cast<std::uint32_t>(name.size());
    r.parent = parent;
    if (parent == kNone) {
        r.depth = 0;
        r.nPathLen = name.size();
        r.jump = id;
        r.jumpDepth = 0;
        r.root = id;
        r.top = kNone;
    } else {
        const Record& p = At(parent);
        r.depth = p.depth + 1;
        r.nPathLen = p.nPathLen + name.size();
        r.root = p.root;
        r.top = p.depth == 0 ? id : p.top;
        // The ladder: two equal jumps above the parent make one of twice the length here.
        const Record& j1 = At(p.jump);
        // If the parent at depth 6 jumps to 3, and that one to 0, both spans are 3, so depth 7
        // jumps to 0.
        if (p.depth - j1.depth == j1.depth - j1.jumpDepth) {
            r.jump = j1.jump;
            r.jumpDepth = j1.jumpDepth;
        } else {
            r.jump = parent;
            r.jumpDepth = p.depth;
        }
    }
    return id;
}

void CDirPaths::AppendPath(Id id, std::string* pOut) const {
    AppendBelow(id, kNone, pOut);
}

// from must be kNone or an ancestor of id, since the room made is the difference of their path
// lengths. Names are joined with nothing between them.
void CDirPaths::AppendBelow(Id id, Id from, std::string* pOut) const {
    if (id == kNone || id == from) {
        return;
    }
    const std::uint64_t nFrom = from == kNone ? 0 : Length(from);
    const std::size_t nAt = pOut->size();
    pOut->resize(nAt + static_cast<std::size_t>(Length(id) - nFrom));
    // Written from the end backwards, each name where it belongs.
    char* pEnd = pOut->data() + pOut->size();
    for (Id x = id; x != kNone && x != from; x = Parent(x)) {
        const Record& r = At(x);
        pEnd -= r.nNameLen;
        std::memcpy(pEnd, r.pName, r.nNameLen);
    }
}

// Returns the topmost directory, from id upwards, that is not on chain, or kNone when id is on it.
CDirPaths::Id CDirPaths::FirstApart(Id id, const std::vector<Id>& chain) const {
    if (id == kNone) {
        return kNone;
    }
    const Record* pRec = &At(id);
    if (OnChain(id, pRec->depth, chain)) {
        return kNone;
    }
    // Most paths part right below a shared root: their first names differ.
    if (pRec->depth >= 1 && OnChain(pRec->root, 0, chain) && !OnChain(pRec->top, 1, chain)) {
        return pRec->top;
    }
    // id is apart; climb while the next one up is apart too, by the ladder where it stays so.
    Id y = id;
    for (;;) {
        const Record& r = *pRec;
        if (r.parent == kNone || OnChain(r.parent, r.depth - 1, chain)) {
            return y;
        }
        // A jump that lands on the chain would overshoot the result, so the climb then goes up by
        // one parent.
        y = r.jump != y && !OnChain(r.jump, r.jumpDepth, chain) ? r.jump : r.parent;
        pRec = &At(y);
    }
}

void CDirPaths::MoveCursor(Cursor* pCursor, Id id) const {
    if (pCursor->id == id) {
        return;
    }
    Cursor& c = *pCursor;
    // Needs the old chain, so it comes before the resize below.
    const Id apart = FirstApart(id, c.chain);
    const Id shared = apart == kNone ? id : Parent(apart);
    c.path.resize(shared == kNone ? 0 : static_cast<std::size_t>(Length(shared)));
    AppendBelow(id, shared, &c.path);
    c.chain.resize(id == kNone ? 0 : Depth(id) + 1);
    // The slots down to shared already hold the right ids.
    for (Id x = id; x != shared; x = Parent(x)) {
        c.chain[Depth(x)] = x;
    }
    c.id = id;
}
