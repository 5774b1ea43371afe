#include "platform/ui/Object.h"

#include <algorithm>

CObject* CObArray::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetSize()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(nIndex)];
}

int CObArray::Add(CObject* pObject) {
    m_items.push_back(pObject);
    return GetSize() - 1;
}

void CObArray::SetAtGrow(int nIndex, CObject* pObject) {
    if (nIndex < 0) {
        return;
    }
    if (nIndex >= GetSize()) {
        m_items.resize(static_cast<std::size_t>(nIndex) + 1, nullptr);
    }
    m_items[static_cast<std::size_t>(nIndex)] = pObject;
}

void CObArray::InsertAt(int nIndex, CObject* pObject) {
    const int n = std::clamp(nIndex, 0, GetSize());
    m_items.insert(m_items.begin() + n, pObject);
}

void CObArray::RemoveAt(int nIndex, int nCount) {
    if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) {
        return;
    }
    const int nEnd = std::min(GetSize(), nIndex + nCount);
    m_items.erase(m_items.begin() + nIndex, m_items.begin() + nEnd);
}
