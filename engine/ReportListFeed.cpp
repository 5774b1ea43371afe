// The report list's background adder: the scan hands its directories and lines over in
// batches, and one thread of the list's own adds them in the order given. A sorted add
// compares the new line with a score of others across the list, which is half of what the
// scanning thread did per directory; so the walk goes on meanwhile, on another processor.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/ReportList.h"
#include "platform/fs/DirSearch.h"

namespace {

// What the scan gave, in its order: a directory (its name in the batch's names) or a line.
struct Op {
    ByteTotal bytes;
    std::int64_t files;
    CReportList::DirId nDir;  // the line's directory; the parent of a directory
    std::uint32_t nNameAt;
    std::uint32_t nNameLen;
    LineKind kind;  // None: a directory
};

struct Batch {
    std::vector<Op> ops;
    std::string names;
};

// A batch is handed over when it holds this many, or this many bytes of names; at most
// kInFlight wait for the adder, so the memory in between stays a few megabytes.
constexpr std::size_t kBatchOps = 4096;
constexpr std::size_t kBatchNames = 256 * 1024;
constexpr std::size_t kInFlight = 8;

}  // namespace

class CReportList::CFeed {
public:
    explicit CFeed(CReportList& list) : m_list(list), m_nNextDir(list.m_paths.Size() + 1) {
        m_adder = std::thread([this] { Run(); });
    }
    ~CFeed() {
        Hand();
        {
            std::lock_guard lk(m_mutex);
            m_bDone = true;
        }
        m_cvWork.notify_one();
        m_adder.join();
    }

    DirId Directory(DirId parent, std::string_view name) {
        // Names of any length: one that does not fit a batch's offsets goes alone.
        if (m_batch.names.size() + name.size() > kBatchNames && !m_batch.ops.empty()) {
            Hand();
        }
        m_batch.ops.push_back(Op{0, 0, parent, static_cast<std::uint32_t>(m_batch.names.size()),
                                 static_cast<std::uint32_t>(name.size()), LineKind::None});
        m_batch.names.append(name);
        Full();
        return static_cast<DirId>(m_nNextDir++);
    }
    void Line(DirId nDir, LineKind kind, ByteTotal bytes, std::int64_t files) {
        m_batch.ops.push_back(Op{bytes, files, nDir, 0, 0, kind});
        Full();
    }

private:
    void Full() {
        if (m_batch.ops.size() >= kBatchOps || m_batch.names.size() >= kBatchNames) {
            Hand();
        }
    }
    // The batch being filled goes to the adder; an empty one, from those it is done with, is
    // filled next.
    void Hand() {
        if (m_batch.ops.empty()) {
            return;
        }
        std::unique_lock lk(m_mutex);
        m_cvRoom.wait(lk, [&] { return m_queue.size() < kInFlight; });
        m_queue.push_back(std::move(m_batch));
        m_batch = Batch{};
        if (!m_spare.empty()) {
            m_batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
        lk.unlock();
        m_cvWork.notify_one();
    }
    void Run() {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lk(m_mutex);
                m_cvWork.wait(lk, [&] { return !m_queue.empty() || m_bDone; });
                if (m_queue.empty()) {
                    return;
                }
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_cvRoom.notify_one();
            for (const Op& op : batch.ops) {
                if (op.kind == LineKind::None) {
                    m_list.KeepDirectory(
                        op.nDir, std::string_view(batch.names).substr(op.nNameAt, op.nNameLen));
                } else {
                    m_list.PlaceLine(op.nDir, op.kind, op.bytes, op.files);
                }
            }
            batch.ops.clear();
            batch.names.clear();
            std::lock_guard lk(m_mutex);
            if (m_spare.size() < 2) {
                m_spare.push_back(std::move(batch));
            }
        }
    }

    CReportList& m_list;
    std::size_t m_nNextDir;
    Batch m_batch;  // the scan's, being filled
    std::mutex m_mutex;
    std::condition_variable m_cvWork, m_cvRoom;
    std::deque<Batch> m_queue;
    std::vector<Batch> m_spare;
    bool m_bDone = false;
    std::thread m_adder;  // last: it starts when everything else is made
};

// Made and ended here, where the adder is a whole type.
CReportList::CReportList(SortMode nSortMode)
    : m_nSortMode(nSortMode), m_store(TraitsOf(nSortMode).order, this) {}

CReportList::~CReportList() {
    Settle();
}

void CReportList::AddInBackground() {
    if (!m_pFeed && fs::UsableProcessors() > 1) {
        m_pFeed = std::make_unique<CFeed>(*this);
    }
}

void CReportList::Settle() {
    m_pFeed.reset();
}

CReportList::DirId CReportList::FeedDirectory(DirId parent, std::string_view name) {
    return m_pFeed->Directory(parent, name);
}

void CReportList::FeedLine(DirId nDir, LineKind kind, ByteTotal bytes, std::int64_t files) {
    m_pFeed->Line(nDir, kind, bytes, files);
}
