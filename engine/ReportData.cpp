#include "engine/ReportData.h"

ReportData::ReportData() {
    for (int k = 1; k <= MASK_COUNT; ++k)
        m_szMask[k] = ReportOptions.szMask[k];
}

ReportData::~ReportData() {
    // The scan holds its own reference to the token and looks at it after every message pump.
    m_pScanToken->bStopped = true;
}
