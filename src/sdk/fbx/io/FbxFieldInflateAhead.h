// The compressed arrays of one entered block, inflated ahead of their reads on a few worker threads.
//
// A mesh keeps its points, polygon vertices, edges, normals and UVs as separate compressed arrays; each inflates on
// its own, so while the reader copies one into the scene the next ones are already being inflated. An animation
// keeps each curve's times, values and key records as a few small arrays: a block holding many of them (the
// objects) has them inflated ahead the same way, to a smaller budget. The reads stay as they were: an array is
// handed over when its field is read, and a stream that does not inflate is reported then (by the caller, as for
// an array inflated on the spot), so the results and the status do not depend on how the threads ran. The
// workers only inflate: they touch neither the status nor anything outside their own arrays.
// Arrays inflated and not yet handed over are held to a budget; past it a worker waits for the reads to catch up.
// The block's largest array, when it is long (below), begins first and beside the budget, on its own thread (made
// before the workers, one fewer of them then).
//
// A long array (InflatesApart) is inflated apart, wherever its read or a worker meets it: one call of the inflater
// runs for as long as its stream takes (a few hundred megabytes of output, or a damaged stream of many tiny blocks,
// take seconds), and a quit request does not wait for it.
#pragma once

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/io/FbxFieldRecord.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Tessarine::fbx {

class FbxFieldEarlyInflate;

class FbxFieldInflateAhead {
public:
    // The arrays worth inflating ahead: compressed numeric arrays (i, l, f, d) of at least this many bytes.
    static constexpr uint64_t kMinArrayBytes = 64 * 1024;
    // Bytes inflated (or being inflated) and not yet handed over, at most (one larger array runs alone).
    static constexpr uint64_t kBudgetBytes = 128ull * 1024 * 1024;
    // Worker threads beside the reading thread, at most; one processor fewer than the process may use, so that the
    // reading thread, which takes the arrays none has begun while it waits, keeps one of its own.
    static constexpr int kMaxWorkers = 4;
    // The small arrays (below kMinArrayBytes, from this many bytes) of a block whose blocks hold many of them
    // (an animation's curves, each a few arrays of a few kilobytes), at least this many, to this budget. The reads
    // make each curve's keys far slower than the workers inflate its arrays, so the budget stands inflated whole
    // through the block's reads: a few hundred curves ahead keep the reads fed (at 16 MiB an 80-bone rig's take of
    // 1,201 keys stood inflated whole beside the keys made of it, 7 MiB of the load's peak).
    static constexpr uint64_t kMinSmallArrayBytes = 1024;
    static constexpr size_t kMinSmallArrays = 64;
    static constexpr uint64_t kSmallBudgetBytes = 4ull * 1024 * 1024;

    // Starts inflating the arrays of the block's records and of the blocks below them, in file order, when the
    // block itself holds such an array and there are two or more of them (null otherwise, and on a machine that
    // gives this process a single core).
    // The file image, when the records' bytes lie in one, is shared with the long arrays' threads.
    // Arrays the file's read inflates early (null: none) are left to it.
    static std::unique_ptr<FbxFieldInflateAhead> Start(const std::vector<FbxFieldRecord>& records,
                                                       FbxFieldImage image = {},
                                                       const FbxFieldEarlyInflate* early = nullptr);
    // Starts inflating the small arrays of the blocks below the block's records, in file order, when there are
    // kMinSmallArrays or more of them (null otherwise, and on a single core); a record that holds a large array
    // below it keeps its small ones to their reads (and its large ones start their own).
    static std::unique_ptr<FbxFieldInflateAhead> StartSmall(const std::vector<FbxFieldRecord>& records);
    // Whether this inflates large arrays (Start) rather than small ones (StartSmall).
    bool HoldsLarge() const { return mLarge; }

    ~FbxFieldInflateAhead();
    FbxFieldInflateAhead(const FbxFieldInflateAhead&) = delete;
    FbxFieldInflateAhead& operator=(const FbxFieldInflateAhead&) = delete;

    enum class Taken { NotHere, Inflated, Corrupted, Quit };
    // The value's elements when it is one of this block's arrays and not taken before: waits for its worker (or
    // inflates it on this thread when no worker has begun it, helping with the arrays after it while it waits).
    // Corrupted: the stream does not inflate into exactly its count of elements (bytes stays empty). Quit: a quit
    // request came before the array was done (bytes stays empty); the wait looks at it every kQuitPollMs.
    static constexpr int kQuitPollMs = 10;
    Taken Take(const FbxFieldValue& value, MemBytes& bytes);

    // Arrays of at least this many inflated bytes, or this many compressed ones, are long (a call of the inflater
    // on a shorter one ends within a quarter of a second, even on a stream made to inflate slowly).
    static constexpr uint64_t kApartBytes = 64ull * 1024 * 1024;
    static constexpr uint64_t kApartStoredBytes = 4ull * 1024 * 1024;
    // Whether a compressed array of size inflated bytes is long.
    static bool InflatesApart(const FbxFieldValue& value, uint64_t size);
    // Inflates the value's size bytes on a thread of its own, from the compressed bytes where they lie in the file
    // image (which the thread then holds too) or else from its own copy of them, into memory of its own, held by
    // that thread and the caller together, while the caller waits, looking at the quit request every kQuitPollMs.
    // Quit: the caller stops waiting and the thread is left to end alone (with the process, or when its call
    // returns, freeing what it holds); nothing it reads is the caller's to free. A machine that gives no memory for
    // the copy, or no thread, has it inflated on the caller's thread.
    static Taken InflateApart(const FbxFieldValue& value, uint64_t size, MemBytes& bytes,
                              const FbxFieldImage& image = {});

private:
    struct ApartRun;
    // A long array's inflate begun on a thread of its own (null when there is no memory for it or no thread), and
    // its end waited for, looking at the quit request every kQuitPollMs (Quit leaves the thread to end alone).
    static std::unique_ptr<ApartRun> BeginApart(const FbxFieldValue& value, uint64_t size, const FbxFieldImage& image);
    static Taken FinishApart(ApartRun& run, MemBytes& bytes);

    enum class State : uint8_t { Waiting, Inflating, Done, Taken };
    struct Item {
        const FbxFieldValue* value = nullptr;
        uint64_t size = 0;
        MemBytes bytes;
        bool ok = false;
        bool quit = false; // left to its thread by a quit request
        // Changed with the lock held, but for a read taking its array once done (Take), which reads it without.
        std::atomic<State> state = State::Waiting;
        // The long first array's inflate, begun apart when the block's inflating began (Begin); taken by its read.
        std::unique_ptr<ApartRun> apart;
    };

    FbxFieldInflateAhead() = default;
    static std::unique_ptr<FbxFieldInflateAhead> Begin(const std::vector<FbxFieldRecord>& records,
                                                       bool (*worth)(const FbxFieldValue&, uint64_t&), uint64_t budget,
                                                       size_t fewest, FbxFieldImage image,
                                                       const FbxFieldEarlyInflate* early = nullptr);
    // Inflates item n (claimed by the caller) outside the lock.
    void Inflate(size_t n, std::unique_lock<std::mutex>& lock);
    // The next waiting item the budget lets begin, or npos; with the lock held.
    size_t NextClaimable() const;
    void Work();
    // Hands item n, done, to its read (without the lock) and wakes the workers once the budget has room.
    Taken Hand(size_t n, MemBytes& bytes);

    std::deque<Item> mItems; // not moved as it grows: an item's state is an atomic
    FbxFieldImage mImage;
    std::unordered_map<const FbxFieldValue*, size_t> mIndex;
    size_t mNextWaiting = 0;
    // The item begun before all others (the block's largest array, outside the budget; Begin), or npos.
    size_t mFirst = static_cast<size_t>(-1);
    size_t mWaiting = 0;
    std::atomic<uint64_t> mOutstanding = 0;
    uint64_t mBudget = kBudgetBytes;
    bool mLarge = true;
    bool mStop = false;
    std::mutex mMutex;
    // An array done, for the reads waiting for it; room in the budget, for the workers it holds back (apart, so
    // that an array done does not wake the workers to find the budget still full).
    std::condition_variable mDone;
    std::condition_variable mRoom;
    std::vector<std::thread> mWorkers;
};

// The large compressed arrays of a binary file whose bytes are still being written in file order by another thread
// (a model inflated out of an archive as it is read), inflated on a worker as soon as the records that hold them are
// read, beside that writing, rather than once the whole file is there and their block is entered: a worker inflates
// an array once its compressed bytes are there, with the inflater of its read. An array that does not inflate is
// left to its read, which inflates and reports it as it would have. The reads take
// them as they take the arrays of FbxFieldInflateAhead, whose blocks leave them to this. Arrays are claimed in file
// order while the ones claimed hold at most kBudgetBytes in all (the first whatever its size); the first that does
// not fit ends the claiming, and the rest are inflated as they would have been.
class FbxFieldEarlyInflate {
public:
    static constexpr uint64_t kBudgetBytes = 1024ull * 1024 * 1024;
    // Workers at most: the writing takes a processor or two of its own.
    static constexpr int kMaxWorkers = 2;

    // For the file whose bytes begin at image, waited for with waitFor (which must stay valid until SetWhole or the
    // end of this); null on a machine that gives this process a single core.
    static std::unique_ptr<FbxFieldEarlyInflate> Create(const uint8_t* image, FbxFieldBytesWait waitFor);
    // Stops claiming and waits for the arrays being inflated (their bytes are the caller's).
    ~FbxFieldEarlyInflate();
    FbxFieldEarlyInflate(const FbxFieldEarlyInflate&) = delete;
    FbxFieldEarlyInflate& operator=(const FbxFieldEarlyInflate&) = delete;

    // A value of a record just read, its bytes there: claimed when it is an array worth inflating ahead that fits.
    void Offer(const FbxFieldValue& value);
    // No more offers: the arrays claimed are still inflated.
    void Close();
    // The whole file is there: the workers wait for nothing more.
    void SetWhole();
    // Whether the value's array is claimed here and not yet taken.
    bool Holds(const FbxFieldValue& value) const;
    // As FbxFieldInflateAhead::Take: waits for an array being inflated here; NotHere for an array not claimed here,
    // taken before, or not begun yet (the read inflates it itself then, rather than wait behind the arrays before
    // it).
    FbxFieldInflateAhead::Taken Take(const FbxFieldValue& value, MemBytes& bytes);

private:
    enum class State : uint8_t { Waiting, Inflating, Done, Taken };
    struct Item {
        FbxFieldValue value;
        uint64_t size = 0;
        MemBytes bytes;
        bool ok = false;
        State state = State::Waiting;
    };

    FbxFieldEarlyInflate() = default;
    void Work();
    bool WaitFor(uint64_t end);

    const uint8_t* mImage = nullptr;
    FbxFieldBytesWait mWaitFor;
    std::atomic<bool> mWhole{false};

    std::deque<Item> mItems;
    std::unordered_map<const uint8_t*, size_t> mIndex;
    size_t mNext = 0;
    uint64_t mClaimed = 0;
    bool mClosed = false;
    bool mFull = false;
    bool mStop = false;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::thread> mWorkers;
};

} // namespace Tessarine::fbx
