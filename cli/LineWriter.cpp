#include "cli/LineWriter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ReportList.h"
#include "engine/TextRoutines.h"
#include "platform/fs/DirSearch.h"

namespace {

// Small enough that the blocks in flight hold a megabyte or two, large enough that handing one
// over costs nothing beside making its lines.
constexpr int kBlockLines = 256;

// How many lines ahead each stage of a line's prefetch is asked for.
constexpr int kAhead[3] = {8, 4, 2};

// Lines [from, to) of list, each escaped and ended, into *pOut.
void MakeBlock(const CReportList& list, int from, int to, CDirPaths::Cursor* pCursor,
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
            return;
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
        }
        i += nRun;
    }
}

}  // namespace

void WriteReportLines(std::FILE* out, const CReportList& list) {
    WriteReportLines(out, list, fs::UsableProcessors());
}

void WriteReportLines(std::FILE* out, const CReportList& list, unsigned nThreads) {
    const int nLines = list.GetCount();
    const int nBlocks = (nLines + kBlockLines - 1) / kBlockLines;
    nThreads = std::min<unsigned>(std::max(nThreads, 1u), static_cast<unsigned>(nBlocks / 2));
    if (nThreads <= 1) {
        CDirPaths::Cursor cursor;
        std::string block;
        for (int b = 0; b < nBlocks; ++b) {
            MakeBlock(list, b * kBlockLines, std::min(nLines, (b + 1) * kBlockLines), &cursor,
                      &block);
            std::fwrite(block.data(), 1, block.size(), out);
        }
        return;
    }
    // The makers run at most nWindow blocks ahead of the writer, each into its slot. The writer
    // makes blocks too while the one it waits for is not made: nThreads threads in all, so that
    // on few processors no maker is put off for the writer and back. A few blocks a maker: on a
    // busy machine one maker put off holds up the writer, and the others go on meanwhile.
    const int nWindow = static_cast<int>(4 * nThreads + 2);
    std::vector<std::string> slots(static_cast<std::size_t>(nWindow));
    std::vector<char> ready(static_cast<std::size_t>(nWindow), 0);
    std::mutex mutex;
    std::condition_variable cvReady, cvRoom;
    int nNext = 0;     // the next block to make
    int nWritten = 0;  // blocks written so far
    auto slotOf = [nWindow](int b) { return static_cast<std::size_t>(b % nWindow); };
    // Makes block b (claimed under the lock, which is held again on return) into its slot.
    auto make = [&](std::unique_lock<std::mutex>& lk, int b, CDirPaths::Cursor* pCursor,
                    std::string* pBlock) {
        lk.unlock();
        MakeBlock(list, b * kBlockLines, std::min(nLines, (b + 1) * kBlockLines), pCursor, pBlock);
        lk.lock();
        slots[slotOf(b)].swap(*pBlock);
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
    CDirPaths::Cursor cursor;
    std::string block, made;
    for (int b = 0; b < nBlocks; ++b) {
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
            ready[slotOf(b)] = 0;
            nWritten = b + 1;
        }
        // One block written lets one more be started: waking every maker for it had them all
        // queue on the lock, each block, and more makers wrote slower than one.
        cvRoom.notify_one();
        std::fwrite(block.data(), 1, block.size(), out);
    }
    // Every block was handed out before the last was written: makers still waiting for room
    // see that and end.
    cvRoom.notify_all();
    for (std::thread& t : makers) {
        t.join();
    }
}
