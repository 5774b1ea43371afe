#include "engine/ReportList.h"

CReportList::CReportList(SortMode nSortMode)
    : m_nSortMode(nSortMode), m_store(TraitsOf(nSortMode).order) {}

int CReportList::AddString(std::string_view line, const lst::ItemData& data) {
    return m_store.Add(line, data);
}

int CReportList::InsertString(int nIndex, std::string_view line, const lst::ItemData& data) {
    return m_store.Insert(nIndex, line, data);
}
