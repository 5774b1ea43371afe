#include "engine/ReportList.h"

namespace {

lst::ListOrder OrderOf(std::int16_t nSortMode) {
    switch (nSortMode) {
        case SORT_ALPHA:
            return lst::ListOrder::ByText;
        case SORT_SIZE:
            return lst::ListOrder::ByKeyThenText;
        default:
            return lst::ListOrder::Unsorted;
    }
}

}  // namespace

CReportList::CReportList(std::int16_t nSortMode)
    : m_nSortMode(nSortMode), m_store(OrderOf(nSortMode)) {}

int CReportList::AddString(std::string_view line, const lst::ItemData& data) {
    return m_store.Add(line, data);
}

int CReportList::InsertString(int nIndex, std::string_view line, const lst::ItemData& data) {
    return m_store.Insert(nIndex, line, data);
}
