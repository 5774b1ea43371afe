// SPDX-License-Identifier: MIT
#include "platform/ui/Object.h"

CObject* CObArray::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetSize()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(nIndex)];
}

// A null pointer is appended like any other, so GetAt can return nullptr for a valid index.
int CObArray::Add(CObject* pObject) {
    m_items.push_back(pObject);
    return GetSize() - 1;
}
