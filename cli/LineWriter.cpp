// SPDX-License-Identifier: MIT
#include "cli/LineWriter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/report/ReportList.h"
#include "engine/report/TextRoutines.h"
#include "platform/base/Processors.h"

namespace {

// Small enough that the blocks in flight hold a megabyte or two, large enough that handing one
// over costs nothing beside making its lines.
constexpr int kBlockLines = 256;

// A block ends at the first line that takes its text to this many bytes: a line's text is its
// whole path, and a tree thousands of levels deep has lines of a megabyte, so a block of long
// lines holds a few of them, not 256. Blocks of ordinary lines never come near it.
constexpr std::size_t kBlockBytes = 64 * 1024;

// What the texts being made and waiting to be written may hold in all. The number of makers
// follows from it and the longest line, so that memory does not grow with the lines' lengths.
constexpr std::size_t kBytesInFlight = 16 << 20;

// What a line holds beside its path, at most: the figure, the count, the blanks, the marker.
constexpr std::size_t kLineFieldBytes = 256;

// How many lines ahead each stage of a line's prefetch is asked for.
constexpr int kAhead[3] = {8, 4, 2};

// Lines [from, to) of list, each escaped and ended, into *pOut, or those up to the first one
// that takes *pOut to kBlockBytes. The index of the line after the last one made.
int MakeBlock(const CReportList& list, int from, int to, CDirPaths::Cursor* pCursor,
              std::string* pOut) {
    thread_local std::string escaped;
    pOut->clear();
    // A report whose names hold no control byte has no line to look through for one.
    const bool bMayEscape = list.MayHoldControlBytes();
    for (int i = from; i < to;) {
        int nRun = 0;
        const lst::ItemData* run = list.LineRun(i, &nRun);
        nRun = std::min(nRun, to - i);
        if (nRun <= 0) {
            return to;
        }
        // In a sorted order each line's directory is far from the last one's in memory, and
        // waiting for it was most of a line's time: what a line reads is asked for some
        // lines ahead, in stages.
        for (int k = 0; k < nRun; ++k) {
            for (int nStage = 0; nStage < 3; ++nStage) {
                if (k + kAhead[nStage] < nRun) {
                    list.PrefetchItemText(run[k + kAhead[nStage]], nStage);
                }
            }
            // Made in place: a line with a control byte, which is rare, is made again escaped.
            const std::size_t at = pOut->size();
            list.AppendItemText(run[k], pOut, pCursor);
            if (bMayEscape && EscapeControlBytes(std::string_view(*pOut).substr(at), &escaped)) {
                pOut->resize(at);
                pOut->append(escaped);
            }
            pOut->push_back('\n');
            if (pOut->size() >= kBlockBytes) {
                return i + k + 1;
            }
        }
        i += nRun;
    }
    return to;
}

// How many threads may make lines at once, at most nWanted: each holds one path and a block,
// and every slot a block, each at most kBlockBytes and one line.
unsigned MakersFor(const CReportList& list, unsigned nWanted) {
    std::size_t nLine = static_cast<std::size_t>(list.LongestPath()) + kLineFieldBytes;
    if (list.MayHoldControlBytes()) {
        nLine *= 4;  // a control byte is written as four
    }
    // 4n + 2 slots, n blocks being made and n paths: at most 6n + 2 blocks' worth in all.
    const std::size_t nBlocks = kBytesInFlight / (kBlockBytes + nLine);
    const std::size_t nMost = nBlocks > 8 ? (nBlocks - 2) / 6 : 1;
    return static_cast<unsigned>(std::min<std::size_t>(nWanted, nMost));
}

}  // namespace

void WriteReportLines(std::FILE* out, const CReportList& list) {
    WriteReportLines(out, list, UsableProcessors());
}

void WriteReportLines(std::FILE* out, const CReportList& list, unsigned nThreads) {
    const int nLines = list.GetCount();
    const int nBlocks = (nLines + kBlockLines - 1) / kBlockLines;
    nThreads = std::min<unsigned>(std::max(nThreads, 1u), static_cast<unsigned>(nBlocks / 2));
    nThreads = MakersFor(list, nThreads);
    CDirPaths::Cursor cursor;
    // Lines [from, to) made and written by this thread alone, a block at a time.
    auto writeLines = [&](int from, int to, std::string* pBlock) {
        while (from < to) {
            from = MakeBlock(list, from, std::min(to, from + kBlockLines), &cursor, pBlock);
            std::fwrite(pBlock->data(), 1, pBlock->size(), out);
        }
    };
    if (nThreads <= 1) {
        std::string block;
        writeLines(0, nLines, &block);
        return;
    }
    // The makers run at most nWindow blocks ahead of the writer, each into its slot. The writer
    // makes blocks too while the one it waits for is not made: nThreads threads in all, so that
    // on few processors no maker is put off for the writer and back. A few blocks a maker: on a
    // busy machine one maker put off holds up the writer, and the others go on meanwhile.
    const int nWindow = static_cast<int>(4 * nThreads + 2);
    std::vector<std::string> slots(static_cast<std::size_t>(nWindow));
    std::vector<char> ready(static_cast<std::size_t>(nWindow), 0);
    // Where each slot's block stopped short of its lines (its end when it did not): the writer
    // makes the rest itself, after writing the slot.
    std::vector<int> stops(static_cast<std::size_t>(nWindow), 0);
    std::mutex mutex;
    std::condition_variable cvReady, cvRoom;
    int nNext = 0;     // the next block to make
    int nWritten = 0;  // blocks written so far
    auto slotOf = [nWindow](int b) { return static_cast<std::size_t>(b % nWindow); };
    auto endOf = [nLines](int b) { return std::min(nLines, (b + 1) * kBlockLines); };
    // Makes block b (claimed under the lock, which is held again on return) into its slot.
    auto make = [&](std::unique_lock<std::mutex>& lk, int b, CDirPaths::Cursor* pCursor,
                    std::string* pBlock) {
        lk.unlock();
        const int nStop = MakeBlock(list, b * kBlockLines, endOf(b), pCursor, pBlock);
        lk.lock();
        slots[slotOf(b)].swap(*pBlock);
        stops[slotOf(b)] = nStop;
        ready[slotOf(b)] = 1;
    };
    auto maker = [&] {
        CDirPaths::Cursor cursor;
        std::string block;
        std::unique_lock lk(mutex);
        for (;;) {
            cvRoom.wait(lk, [&] { return nNext >= nBlocks || nNext < nWritten + nWindow; });
            if (nNext >= nBlocks) {
                return;
            }
            const int b = nNext++;
            make(lk, b, &cursor, &block);
            if (b == nWritten) {
                cvReady.notify_one();  // the writer may be waiting for this one
            }
        }
    };
    std::vector<std::thread> makers;
    for (unsigned i = 1; i < nThreads; ++i) {
        makers.emplace_back(maker);
    }
    std::string block, made, rest;
    for (int b = 0; b < nBlocks; ++b) {
        int nStop = 0;
        {
            std::unique_lock lk(mutex);
            while (ready[slotOf(b)] == 0) {
                if (nNext < nBlocks && nNext < nWritten + nWindow) {
                    make(lk, nNext++, &cursor, &made);
                } else {
                    cvReady.wait(lk);
                }
            }
            block.swap(slots[slotOf(b)]);
            nStop = stops[slotOf(b)];
            ready[slotOf(b)] = 0;
            nWritten = b + 1;
        }
        // One block written lets one more be started: waking every maker for it had them all
        // queue on the lock, each block, and more makers wrote slower than one.
        cvRoom.notify_one();
        std::fwrite(block.data(), 1, block.size(), out);
        writeLines(nStop, endOf(b), &rest);
    }
    // Every block was handed out before the last was written: makers still waiting for room
    // see that and end.
    cvRoom.notify_all();
    for (std::thread& t : makers) {
        t.join();
    }
}
