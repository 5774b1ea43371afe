// SPDX-License-Identifier: MIT
#include "engine/report/ReportData.h"

ReportData::ReportData(const std::string (&masks)[MASK_COUNT + 1]) {
    for (int k = 1; k <= MASK_COUNT; ++k) {
        m_szMask[k] = masks[k];
    }
}

ReportData::~ReportData() {
    // The scan holds its own reference to the token and looks at it after every message pump.
    m_pScanToken->bStopped = true;
}
