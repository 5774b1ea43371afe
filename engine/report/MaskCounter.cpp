// SPDX-License-Identifier: MIT
#include "engine/report/MaskCounter.h"

#include "engine/report/TextRoutines.h"

// Copies the report's masks and tests each non-empty one against an upper-cased copy of a file
// name, returning the hits as bits.
CMaskCounter::CMaskCounter(const ReportData& report) {
    for (int k = 1; k <= MASK_COUNT; ++k) {
        m_masks[k] = report.m_szMask[k];
        m_bAnyMask = m_bAnyMask || !m_masks[k].empty();
    }
}

unsigned CMaskCounter::Match(std::string_view name) {
    if (!m_bAnyMask) {
        return 0;
    }
    m_upperName.assign(name);
    for (char& c : m_upperName) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    unsigned nFound = 0;
    for (int k = 1; k <= MASK_COUNT; ++k) {
        if (!m_masks[k].empty() && FindFrom(m_upperName, m_masks[k], 0) != 0) {
            // Bit 0 stays clear, as masks count from 1: hits on masks 1 and 2 give 2 | 4 = 6.
            nFound |= 1u << k;
        }
    }
    return nFound;
}
