// SPDX-License-Identifier: MIT
// Today's date on the local calendar, for the dated header of a printed report. POSIX only.
#pragma once

namespace fs {

/// A calendar date: day 1-31, month 1-12, the full year.
struct Date {
    int nDay = 0;
    int nMonth = 0;
    int nYear = 0;
};

/// Today in the local time zone.
Date Today();

}  // namespace fs
