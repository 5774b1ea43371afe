// SPDX-License-Identifier: MIT
// The report's lines on the command line's output: each line's text and a newline, its control
// bytes escaped, in the list's order. A big report's lines are made by several threads, block
// by block, and written in order, so that printing a million lines takes a fraction of the
// scan rather than as long again.
#pragma once

#include <cstdio>

class CReportList;

/// Writes every line of list to out. Nothing may be added to list meanwhile.
void WriteReportLines(std::FILE* out, const CReportList& list);

/// The same with at most nThreads threads making the texts (1: this thread alone).
void WriteReportLines(std::FILE* out, const CReportList& list, unsigned nThreads);
