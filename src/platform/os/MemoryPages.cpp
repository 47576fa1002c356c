#include "platform/os/MemoryPages.h"

#include "platform/os/DeferredRelease.h"
#include "platform/os/QuitRequest.h"
#include "platform/os/RunParts.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace Tessarine::Platform::Os {

namespace {
// A range of this size and more is filled on several threads.
constexpr size_t kParallelFillBytes = size_t(8) << 20;
// A range given back smaller than this keeps no pieces of units (a reader
// giving back so little at a time gains nothing by the moves).
constexpr size_t kKeptPieceMinBytes = size_t(64) << 10;
std::atomic<unsigned char> g_unwrittenFill{0};
// Set while a teardown's batch is open: pages given back then are not kept.
std::atomic<bool> g_batchOpen{false};

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif
#ifndef MREMAP_DONTUNMAP
constexpr int MREMAP_DONTUNMAP = 4;
#endif

size_t SystemPage()
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    return page;
}

// Units of pages given back while a load's fresh stores are still to be
// filled: a load reads its sources and gives their pages back behind the
// reader while it fills stores of about the same sizes, and each page freed
// and then taken fresh costs the kernel its freeing, its taking (the page
// allocator, the memory group's charge, the page lists) and its zeroing.
// A kept unit is moved whole (its page tables, not its pages) into a slot
// of a reserved range, and moved whole again into the fresh range that
// takes it, where it is zeroed; the range it left and the slot stay mapped,
// empty, so both read as zeros (the moves leave the old range mapped).
class KeptPages {
public:
    static KeptPages& Get()
    {
        static KeptPages* const kept = new KeptPages(); // outlives every static teardown
        return *kept;
    }

    bool Any() const { return m_count.load(std::memory_order_relaxed) != 0; }
    // The slots held, each counted whole (a slot gathering a unit's pieces
    // too).
    size_t Bytes() const { return m_count.load(std::memory_order_relaxed) * kHugePageBytes; }
    size_t Taken() const { return m_taken.load(std::memory_order_relaxed); }

    // Moves the pages of [piece, piece + bytes) (whole pages, every one
    // resident, inside one 2 MiB unit) into the slot gathering that unit's
    // pieces, at the same place in it: a reader that gives back what it
    // has read a piece at a time leaves whole units kept, where each piece
    // alone holds none. False (the piece left as it is) when no slot is
    // free or the system refuses.
    bool KeepPiece(void* piece, size_t bytes)
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(piece);
        const uintptr_t unit = at / kHugePageBytes * kHugePageBytes;
        // Under the lock throughout: a slot is never taken while a piece
        // moves into it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_base) return false;
        size_t k = 0;
        while (k < m_gathering.size() && m_gathering[k].unit != unit) ++k;
        const bool newSlot = k == m_gathering.size();
        if (newSlot) {
            if (m_free.empty()) return false;
            if (m_gathering.size() == kGatheringSlots) m_gathering.erase(m_gathering.begin()); // left as it is
            m_gathering.push_back({unit, m_free.back()});
            m_free.pop_back();
            k = m_gathering.size() - 1;
        }
        Gathering& slot = m_gathering[k];
        if (!MoveBytes(piece, static_cast<char*>(SlotAt(slot.slot)) + (at - unit), bytes)) {
            if (newSlot) {
                m_free.push_back(slot.slot);
                m_gathering.pop_back();
            }
            return false;
        }
        if (newSlot) {
            m_held.push_back(slot.slot);
            m_count.fetch_add(1, std::memory_order_relaxed);
        }
        m_slotBytes[slot.slot] += bytes;
        if (m_slotBytes[slot.slot] >= kHugePageBytes) m_gathering.erase(m_gathering.begin() + ptrdiff_t(k));
        return true;
    }

    // Moves the pages of the unit at `unit` (2 MiB aligned, every page
    // resident) into a free slot; false (the unit left as it is) when none
    // is free or the system refuses.
    bool Keep(void* unit)
    {
        size_t slot = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_base || m_free.empty()) return false;
            slot = m_free.back();
            m_free.pop_back();
        }
        const bool moved = Move(unit, SlotAt(slot));
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!moved) {
            m_free.push_back(slot);
            return false;
        }
        m_held.push_back(slot);
        m_slotBytes[slot] = kHugePageBytes;
        m_count.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    // Moves a kept unit's pages into the unit at `unit` (2 MiB aligned,
    // no page resident), zeroing them unless its writers overwrite them;
    // false when none is kept.
    bool Take(void* unit, FreshBytes content)
    {
        size_t slot = 0;
        if (!TakeSlot(slot)) return false;
        if (!Move(SlotAt(slot), unit)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.push_back(slot);
            m_count.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        if (content == FreshBytes::Zeros) std::memset(unit, 0, kHugePageBytes);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_taken.fetch_add(m_slotBytes[slot], std::memory_order_relaxed);
        m_slotBytes[slot] = 0;
        m_free.push_back(slot);
        return true;
    }

    size_t Release()
    {
        size_t released = 0;
        for (size_t slot = 0; TakeSlot(slot); released += kHugePageBytes) {
            ::madvise(SlotAt(slot), kHugePageBytes, MADV_DONTNEED);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_slotBytes[slot] = 0;
            m_free.push_back(slot);
        }
        return released;
    }

private:
    KeptPages()
    {
        if (const char* test = std::getenv("TESS_TEST_KEPT_PAGES"); test && std::strcmp(test, "0") == 0) return;
        constexpr size_t kSlots = kKeptPageBytes / kHugePageBytes;
        // The slots' range, never touched but by the moves (so it holds no
        // page of its own), aligned so that a unit's page tables move whole.
        const size_t span = kKeptPageBytes + kHugePageBytes;
        void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (raw == MAP_FAILED) return;
        const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        if (aligned > start) ::munmap(raw, aligned - start);
        const uintptr_t end = start + span;
        if (end > aligned + kKeptPageBytes)
            ::munmap(reinterpret_cast<void*>(aligned + kKeptPageBytes), end - (aligned + kKeptPageBytes));
        try {
            m_free.reserve(kSlots);
            m_held.reserve(kSlots);
            m_gathering.reserve(kGatheringSlots);
            m_slotBytes.assign(kSlots, 0);
        } catch (...) {
            ::munmap(reinterpret_cast<void*>(aligned), kKeptPageBytes);
            return;
        }
        for (size_t slot = kSlots; slot-- > 0;) m_free.push_back(slot);
        m_base = reinterpret_cast<char*>(aligned);
    }

    bool TakeSlot(size_t& slot)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_held.empty()) return false;
        slot = m_held.back();
        m_held.pop_back();
        m_count.fetch_sub(1, std::memory_order_relaxed);
        // A slot still gathering a unit's pieces gathers no more.
        for (size_t k = 0; k < m_gathering.size(); ++k)
            if (m_gathering[k].slot == slot) {
                m_gathering.erase(m_gathering.begin() + ptrdiff_t(k));
                break;
            }
        return true;
    }

    void* SlotAt(size_t slot) const { return m_base + slot * kHugePageBytes; }

    static bool Move(void* from, void* to) { return MoveBytes(from, to, kHugePageBytes); }
    static bool MoveBytes(void* from, void* to, size_t bytes)
    {
        return ::mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to) != MAP_FAILED;
    }

    // A slot gathering the pieces of the unit at `unit`; `slot`'s bytes
    // count what it holds.
    struct Gathering {
        uintptr_t unit;
        size_t slot;
    };
    // Units whose pieces are gathered at once (the readers giving back
    // their arrays piece by piece at a time); the oldest is left as it is
    // (held, in part) when another begins.
    static constexpr size_t kGatheringSlots = 32;

    std::mutex m_mutex;
    char* m_base = nullptr;
    std::vector<size_t> m_free; // slots holding no pages
    std::vector<size_t> m_held; // slots holding a unit's pages, the latest last
    std::vector<Gathering> m_gathering;
    std::vector<size_t> m_slotBytes; // the bytes moved into each slot
    std::atomic<size_t> m_count{0};
    std::atomic<size_t> m_taken{0}; // bytes
};

// Whether every page of [memory, memory + bytes) (whole pages, a unit at
// most) is resident (`resident`) or none is; false too where the system
// cannot tell.
bool PagesAre(const void* memory, size_t bytes, bool resident)
{
    constexpr size_t kMaxPages = kHugePageBytes / 4096;
    const size_t pages = bytes / SystemPage();
    if (pages == 0 || pages > kMaxPages) return false;
    unsigned char state[kMaxPages];
    if (::mincore(const_cast<void*>(memory), bytes, state) != 0) return false;
    for (size_t i = 0; i < pages; ++i)
        if (bool(state[i] & 1) != resident) return false;
    return true;
}

// The same for the unit at `unit`.
bool UnitIs(const void* unit, bool resident) { return PagesAre(unit, kHugePageBytes, resident); }

// How a fresh range is filled: by the system only, or kept units first
// (zeroed or left as they are), or kept units only.
struct FillWay {
    bool take;
    FreshBytes content;
    bool fillRest;
};

// Fills the units [from, to) of the range at `first` (a unit's edge): with
// `way.take`, each that holds no page takes kept pages while any are kept;
// the rest are filled by the system (with `way.fillRest`), 32 units
// (64 MiB) a call at most.
void FillUnits(char* first, size_t from, size_t to, FillWay way)
{
    constexpr size_t kUnitsACall = 32;
    const bool mayTake = way.take && reinterpret_cast<uintptr_t>(first) % kHugePageBytes == 0;
    KeptPages& kept = KeptPages::Get();
    size_t pending = from; // the first unit neither filled nor taken
    const auto fill = [&](size_t upTo) {
        if (!way.fillRest) pending = upTo;
        while (pending < upTo && !IsQuitRequested()) {
            const size_t units = std::min(kUnitsACall, upTo - pending);
            ::madvise(first + pending * kHugePageBytes, units * kHugePageBytes, MADV_POPULATE_WRITE);
            pending += units;
        }
    };
    for (size_t at = from; at < to; ++at) {
        if (!way.fillRest && !kept.Any()) break;
        char* const unit = first + at * kHugePageBytes;
        if (mayTake && kept.Any() && UnitIs(unit, false) && kept.Take(unit, way.content)) {
            fill(at);
            pending = at + 1;
        } else if (at + 1 - pending >= kUnitsACall) {
            fill(at + 1);
        }
    }
    fill(to);
}

// Fills [memory, memory + bytes) as PopulatePages describes (kept pages
// moved in only with `way.take`), or only takes kept pages (TakeKeptPages).
void FillRange(void* memory, size_t bytes, FillWay way)
{
    // Filling the range in one call costs a fraction of the page faults
    // that touching it would take (Linux 5.14 and later). The kernel zeroes
    // every page it hands out, which is most of the cost of a large fresh
    // range: its parts are filled side by side, 4 MiB at least each. The
    // pages are the system's small ones: with huge pages asked for, a large
    // load was no faster and its time spread twice as widely from run to
    // run, much of it the kernel's preparing of each fresh 2 MiB page.
    // Each part fills 64 MiB a call: a quit request leaves the rest to be
    // filled by the first touch (filling is only done ahead of it), as
    // filling a few gigabytes takes seconds.
    char* const first = static_cast<char*>(memory);
    const size_t units = bytes / kHugePageBytes;
    if (units * kHugePageBytes != bytes) {
        if (way.fillRest) ::madvise(memory, bytes, MADV_POPULATE_WRITE);
        return;
    }
    if (!way.fillRest) {
        // Moves alone, on this thread: a few microseconds a unit, and no
        // more units than are kept (zeroing them is the writers' share).
        if (way.take && KeptPages::Get().Any()) FillUnits(first, 0, units, way);
        return;
    }
    const size_t parts = bytes < kParallelFillBytes ? 1 : std::clamp<size_t>(units / 2, 1, 4);
    RunParts(parts, [&](size_t part) { FillUnits(first, units * part / parts, units * (part + 1) / parts, way); });
}
} // namespace

void SetUnwrittenFill(unsigned char byte) { g_unwrittenFill.store(byte, std::memory_order_relaxed); }

unsigned char GetUnwrittenFill() { return g_unwrittenFill.load(std::memory_order_relaxed); }

void PopulatePages(void* memory, size_t bytes, FreshBytes content) { FillRange(memory, bytes, {true, content, true}); }

void TakeKeptPages(void* memory, size_t bytes, FreshBytes content)
{
    FillRange(memory, bytes, {true, content, false});
}

namespace {
// Calls prepare with the whole 2 MiB units inside a fresh allocation of
// 4 MiB or more.
template <typename Prepare>
void ForWholeUnits(void* memory, size_t bytes, Prepare prepare)
{
    if (!memory || bytes < 2 * kHugePageBytes) return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t begin = (first + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    const uintptr_t end = (first + bytes) / kHugePageBytes * kHugePageBytes;
    if (end > begin) prepare(reinterpret_cast<void*>(begin), end - begin);
}
} // namespace

void PrepareFreshMemory(void* memory, size_t bytes, FreshWriters writers, FreshBytes content)
{
    // Beside a writer, filled only: a unit moved in would replace the pages
    // it has met.
    const FillWay way{writers == FreshWriters::After, content, true};
    ForWholeUnits(memory, bytes, [way](void* units, size_t length) { FillRange(units, length, way); });
}

void TakeKeptPagesInside(void* memory, size_t bytes, FreshBytes content)
{
    if (bytes < 2 * kHugePageBytes || !KeptPages::Get().Any()) return;
    ForWholeUnits(memory, bytes, [content](void* units, size_t length) { TakeKeptPages(units, length, content); });
}

size_t ReturnReadPages(const void* data, size_t readBytes, size_t returnedBytes)
{
    if (!data || readBytes <= returnedBytes) return returnedBytes;
    const uintptr_t page = SystemPage();
    const uintptr_t first = reinterpret_cast<uintptr_t>(data);
    // Whole pages only: the pages at either end may hold other allocations.
    const uintptr_t begin = (first + returnedBytes + page - 1) / page * page;
    const uintptr_t end = (first + readBytes) / page * page;
    if (end <= begin) return returnedBytes;
    // The whole units wholly resident are kept while there is room, and
    // so are the pieces of units at the range's ends (gathered into whole
    // units as the reader gives back the rest of them); what is left
    // between them is given back.
    uintptr_t from = begin;
    if (!g_batchOpen.load(std::memory_order_relaxed)) {
        KeptPages& kept = KeptPages::Get();
        const bool keepPieces = end - begin >= kKeptPieceMinBytes;
        const auto giveBackTo = [&](uintptr_t to) {
            if (to > from && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) return false;
            return true;
        };
        const auto keepPiece = [&](uintptr_t pieceBegin, uintptr_t pieceEnd) {
            if (!keepPieces || pieceEnd <= pieceBegin || kept.Bytes() >= kKeptPageBytes) return true;
            void* const piece = reinterpret_cast<void*>(pieceBegin);
            if (!PagesAre(piece, pieceEnd - pieceBegin, true) || !kept.KeepPiece(piece, pieceEnd - pieceBegin))
                return true;
            if (!giveBackTo(pieceBegin)) return false;
            from = pieceEnd;
            return true;
        };
        const uintptr_t unitsBegin = (begin + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        const uintptr_t unitsEnd = std::max(unitsBegin, end / kHugePageBytes * kHugePageBytes);
        if (!keepPiece(begin, std::min(unitsBegin, end))) return returnedBytes;
        for (uintptr_t unit = unitsBegin; unit + kHugePageBytes <= end && kept.Bytes() < kKeptPageBytes;
             unit += kHugePageBytes) {
            if (!UnitIs(reinterpret_cast<void*>(unit), true) || !kept.Keep(reinterpret_cast<void*>(unit))) continue;
            if (!giveBackTo(unit)) return returnedBytes;
            from = unit + kHugePageBytes;
        }
        if (unitsBegin < end && !keepPiece(std::max(from, unitsEnd), end)) return returnedBytes;
    }
    if (end > from && ::madvise(reinterpret_cast<void*>(from), end - from, MADV_DONTNEED) != 0) return returnedBytes;
    return size_t(end - first);
}

size_t KeptPageBytes() { return KeptPages::Get().Bytes(); }

size_t ReleaseKeptPages() { return KeptPages::Get().Release(); }

size_t TakenPageBytes() { return KeptPages::Get().Taken(); }

void ReleaseKeptPagesLater()
{
    if (!KeptPages::Get().Any()) return;
    static char task; // the hand-over's block: the work is the kept pages' release
    ReleaseLater(&task, [](void*) { ReleaseKeptPages(); });
}

namespace {

struct HeldBlock {
    const void* block;
    size_t bytes;
    void* holder;
    void (*release)(void*);
};

// A piece of a held block whose pages one thread gives back: its bytes
// [from, to), the end widened to the next page's edge within the block, so
// that the piece holding a page's first byte gives back the whole page and
// no page is advised twice.
struct Piece {
    const void* block;
    size_t from;
    size_t to;
};

// A held block is given back in pieces of this size.
constexpr size_t kPieceBytes = size_t(4) << 20;
// Threads giving back pages beside the one that frees the blocks.
constexpr size_t kReturnThreads = 3;

// The open batches' blocks (one list for the process: a batch is a
// teardown's, and teardowns do not overlap). Their pages are given back by
// threads made at the first block, as the blocks come, while the teardown
// goes on; the close helps with what is left, waits for the threads and
// releases the blocks.
struct BatchState {
    std::mutex mutex;
    std::condition_variable wake;
    size_t depth = 0;
    std::thread::id owner;
    std::vector<HeldBlock> blocks;
    std::vector<Piece> pieces;
    size_t nextPiece = 0;
    bool closing = false;
    std::vector<std::thread> threads;
};

BatchState& Batch()
{
    static BatchState* const state = new BatchState(); // outlives every static teardown
    return *state;
}

// Gives back pieces until none is left; with `waitForMore` (the threads)
// waits for more until the batch closes. Called with the lock held.
void ReturnPieces(BatchState& state, std::unique_lock<std::mutex>& lock, bool waitForMore)
{
    for (;;) {
        if (state.nextPiece < state.pieces.size()) {
            const Piece piece = state.pieces[state.nextPiece++];
            lock.unlock();
            ReturnReadPages(piece.block, piece.to, piece.from);
            lock.lock();
            continue;
        }
        if (!waitForMore || state.closing) return;
        state.wake.wait(lock);
    }
}

// Cuts a held block into pieces (see Piece).
void AddPieces(BatchState& state, const void* block, size_t bytes)
{
    const size_t page = SystemPage();
    const uintptr_t base = reinterpret_cast<uintptr_t>(block);
    for (size_t from = 0; from < bytes;) {
        size_t to = std::min(bytes, from + kPieceBytes);
        if (to < bytes) to = std::min(bytes, size_t((base + to + page - 1) / page * page - base));
        state.pieces.push_back({block, from, to});
        from = to;
    }
}

} // namespace

PageReturnBatch::PageReturnBatch()
{
    BatchState& state = Batch();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.depth++ != 0) return;
        state.owner = std::this_thread::get_id();
        state.closing = false;
        g_batchOpen.store(true, std::memory_order_relaxed);
    }
    // A teardown takes no fresh pages: the kept ones go back first.
    ReleaseKeptPages();
}

PageReturnBatch::Returned PageReturnBatch::Close()
{
    Returned returned;
    if (!m_open) return returned;
    m_open = false;
    BatchState& state = Batch();
    std::vector<HeldBlock> blocks;
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (--state.depth != 0) return returned;
        state.closing = true;
        g_batchOpen.store(false, std::memory_order_relaxed);
        state.wake.notify_all();
        ReturnPieces(state, lock, false);
        threads.swap(state.threads);
    }
    for (std::thread& thread : threads) thread.join();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        blocks.swap(state.blocks);
        state.pieces.clear();
        state.nextPiece = 0;
    }
    for (const HeldBlock& held : blocks) {
        returned.bytes += held.bytes;
        held.release(held.holder);
    }
    returned.blocks = blocks.size();
    return returned;
}

void FreeBlockWithPages(const void* block, size_t bytes, void* holder, void (*release)(void*), PageReturn when)
{
    if (!release) return;
    if (block && bytes >= kPageReturnMinBytes) {
        BatchState& state = Batch();
        std::unique_lock<std::mutex> lock(state.mutex);
        if (state.depth != 0 && state.owner == std::this_thread::get_id()) {
            bool held = false;
            try {
                state.blocks.push_back({block, bytes, holder, release});
                held = true;
                AddPieces(state, block, bytes);
            } catch (...) {
                // No room for its pieces: the block's pages are given back
                // here and it is released at the close; no room to hold it:
                // both here.
                if (held) {
                    lock.unlock();
                    ReturnReadPages(block, bytes, 0);
                    return;
                }
            }
            if (held) {
                try {
                    while (state.threads.size() < kReturnThreads)
                        state.threads.emplace_back([&state] {
                            std::unique_lock<std::mutex> threadLock(state.mutex);
                            ReturnPieces(state, threadLock, true);
                        });
                } catch (...) {
                    // Fewer threads (or none: the close gives the pages back).
                }
                state.wake.notify_all();
                return;
            }
        }
    }
    if (when == PageReturn::AtOnce) ReturnReadPages(block, bytes, 0);
    release(holder);
}

} // namespace Tessarine::Platform::Os
