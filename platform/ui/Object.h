// SPDX-License-Identifier: MIT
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
    /// The number of elements.
    int GetSize() const { return static_cast<int>(m_items.size()); }
    /// nullptr for an index out of range.
    CObject* GetAt(int nIndex) const;
    /// As GetAt.
    CObject* operator[](int nIndex) const { return GetAt(nIndex); }
    /// Appends; returns the new element's index.
    int Add(CObject* pObject);
    /// Empties the array (the objects stay).
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<CObject*> m_items;
};
