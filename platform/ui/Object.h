// CObject, the root of the class kit's objects, and CObArray, an owning-nothing array of
// object pointers. Qt-free.
#pragma once

#include <vector>

/// Base of the kit's plain objects; deleting through a CObject* runs the derived destructor.
class CObject {
public:
    CObject() = default;
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

/// A growable array of CObject pointers. It never deletes what it holds: its owner does.
class CObArray : public CObject {
public:
    /// The number of elements, and the last index (-1 when empty).
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    /// nullptr for an index out of range.
    CObject* GetAt(int nIndex) const;
    /// The element itself, to assign to; the index must be in range.
    CObject*& ElementAt(int nIndex) { return m_items.at(static_cast<std::size_t>(nIndex)); }
    /// As GetAt.
    CObject* operator[](int nIndex) const { return GetAt(nIndex); }
    /// Appends; returns the new element's index.
    int Add(CObject* pObject);
    /// Grows the array with nulls when nIndex lies beyond its end.
    void SetAtGrow(int nIndex, CObject* pObject);
    /// Inserts before nIndex; an index at or past the end appends.
    void InsertAt(int nIndex, CObject* pObject);
    /// Removes nCount elements from nIndex on; indices out of range are ignored.
    void RemoveAt(int nIndex, int nCount = 1);
    /// Empties the array (the objects stay).
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<CObject*> m_items;
};
