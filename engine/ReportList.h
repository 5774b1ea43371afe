// A report's list of lines as the scanner sees it: the list's storage and order, and the
// report's SortMode, fixed when the list is made. The report window's list box shows this very
// store; the command-line report prints it.
#pragma once

#include <string_view>

#include "engine/ReportOptions.h"
#include "platform/base/ListStore.h"

class CReportList {
public:
    /// Ordered as the mode's table says: by text, by figure value then text, or unsorted.
    explicit CReportList(SortMode nSortMode);
    virtual ~CReportList() = default;

    /// LB_ADDSTRING: its sorted place on a sorted list, last on an unsorted one.
    int AddString(std::string_view line, const lst::ItemData& data);
    /// LB_INSERTSTRING: before nIndex (0 = the top); never sorts.
    int InsertString(int nIndex, std::string_view line, const lst::ItemData& data);

    lst::CListStore& Store() { return m_store; }
    const lst::CListStore& Store() const { return m_store; }

    const SortMode m_nSortMode;

private:
    lst::CListStore m_store;
};
