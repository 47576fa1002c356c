#include "sdk/fbx/io/FbxFieldInflateAhead.h"

#include "sdk/fbx/core/FbxMemory.h"
#include "platform/os/NativeThread.h"
#include "platform/os/QuitRequest.h"
#include "platform/os/RunParts.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

namespace Tessarine::fbx {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// A compressed numeric array and its inflated size.
bool Compressed(const FbxFieldValue& value, uint64_t& size)
{
    if (value.encoding != 1) return false;
    if (value.type != 'i' && value.type != 'l' && value.type != 'f' && value.type != 'd') return false;
    // A value whose size does not check out is left to its read, which reports it.
    return FbxFieldArraySize(value, size, nullptr, nullptr);
}

bool WorthAhead(const FbxFieldValue& value, uint64_t& size)
{
    return Compressed(value, size) && size >= FbxFieldInflateAhead::kMinArrayBytes;
}

bool SmallWorthAhead(const FbxFieldValue& value, uint64_t& size)
{
    return Compressed(value, size) && size >= FbxFieldInflateAhead::kMinSmallArrayBytes
           && size < FbxFieldInflateAhead::kMinArrayBytes;
}

bool HoldsArrayAhead(const std::vector<FbxFieldRecord>& records)
{
    uint64_t size = 0;
    for (const FbxFieldRecord& record : records)
        for (const FbxFieldValue& value : record.values)
            if (WorthAhead(value, size)) return true;
    return false;
}

// Whether the record or a record below it holds an array worth inflating ahead on its own.
bool HoldsLargeBelow(const FbxFieldRecord& record)
{
    uint64_t size = 0;
    for (const FbxFieldValue& value : record.values)
        if (WorthAhead(value, size)) return true;
    for (const FbxFieldRecord& child : record.children)
        if (HoldsLargeBelow(child)) return true;
    return false;
}

// The threads that hand a long array's output pages over ahead of its inflater, when it is this long (the pages of
// shorter ones are few enough for the inflater, and more threads would only crowd the processors). A long array is
// the one the whole block waits for: a third of its inflater's time went on taking its pages one by one.
constexpr int kPagesAheadThreads = 2;
constexpr uint64_t kPagesAheadBytes = uint64_t{16} << 20;
// A long array's compressed bytes copied for its thread (they lie outside the file image) are copied in parts of
// this many bytes at least, on up to this many threads.
constexpr size_t kCopyPartBytes = size_t{2} << 20;
constexpr size_t kMaximumCopyParts = 4;

// What an array inflated apart holds: the compressed bytes (a copy, or the file image they lie in), the value
// pointing at them and the output, with the state of the call.
struct ApartInflate {
    MemBytes stored;
    std::shared_ptr<const uint8_t[]> image;
    FbxFieldValue value;
    uint64_t size = 0;
    MemBytes bytes;
    bool ok = false;
    bool done = false;
    std::mutex mutex;
    std::condition_variable changed;
};

} // namespace

// A long array's inflate begun on a thread of its own: the thread holds what it reads and writes (ApartInflate),
// so that the caller may stop waiting for it and leave it to end alone.
struct FbxFieldInflateAhead::ApartRun {
    std::shared_ptr<ApartInflate> shared;
    std::thread thread;

    ~ApartRun()
    {
        if (thread.joinable()) thread.detach();
    }
};

std::unique_ptr<FbxFieldInflateAhead> FbxFieldInflateAhead::Start(const std::vector<FbxFieldRecord>& records,
                                                                  FbxFieldImage image,
                                                                  const FbxFieldEarlyInflate* early)
{
    if (!HoldsArrayAhead(records)) return nullptr;
    return Begin(records, &WorthAhead, kBudgetBytes, 2, std::move(image), early);
}

std::unique_ptr<FbxFieldInflateAhead> FbxFieldInflateAhead::StartSmall(const std::vector<FbxFieldRecord>& records)
{
    return Begin(records, &SmallWorthAhead, kSmallBudgetBytes, kMinSmallArrays, {});
}

std::unique_ptr<FbxFieldInflateAhead> FbxFieldInflateAhead::Begin(const std::vector<FbxFieldRecord>& records,
                                                                  bool (*worth)(const FbxFieldValue&, uint64_t&),
                                                                  uint64_t budget, size_t fewest, FbxFieldImage image,
                                                                  const FbxFieldEarlyInflate* early)
{
    const int cores = int(Platform::AllowedProcessors());
    if (cores < 2) return nullptr;
    std::unique_ptr<FbxFieldInflateAhead> ahead(new FbxFieldInflateAhead);
    ahead->mBudget = budget;
    ahead->mImage = std::move(image);
    ahead->mLarge = worth == &WorthAhead;
    // Depth first, in file order (the order the reader asks for them).
    std::vector<std::pair<const std::vector<FbxFieldRecord>*, size_t>> stack{{&records, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next >= list->size()) {
            stack.pop_back();
            continue;
        }
        const FbxFieldRecord& record = (*list)[next++];
        // The small arrays of a record of the block (an object) whose blocks hold a large one (a mesh) are left
        // to their reads: its large ones start their own workers, and both sets would crowd the reading thread.
        if (!ahead->mLarge && list == &records && HoldsLargeBelow(record)) continue;
        for (const FbxFieldValue& value : record.values) {
            uint64_t size = 0;
            if (!worth(value, size) || (early && early->Holds(value))) continue;
            ahead->mIndex.emplace(&value, ahead->mItems.size());
            Item& item = ahead->mItems.emplace_back();
            item.value = &value;
            item.size = size;
        }
        if (!record.children.empty()) stack.emplace_back(&record.children, 0);
    }
    if (ahead->mItems.size() < std::max<size_t>(fewest, 2)) return nullptr;
    // The largest array, when it is long, is the one the whole block waits for: in file order it would begin only
    // once the arrays before it were handed over (at once past the budget), and then run alone while the reads wait
    // for it. It begins first, beside the budget, and the others share the budget as before (a mesh's peak is where
    // its largest array is copied into the scene, after these reads, whichever way it is inflated).
    size_t largest = 0;
    for (size_t n = 1; n < ahead->mItems.size(); ++n)
        if (ahead->mItems[n].size > ahead->mItems[largest].size) largest = n;
    Item& longest = ahead->mItems[largest];
    if (longest.size > budget || InflatesApart(*longest.value, longest.size)) ahead->mFirst = largest;
    ahead->mWaiting = ahead->mItems.size();
    size_t workers = std::min({ahead->mItems.size(), static_cast<size_t>(cores - 1), size_t{kMaxWorkers}});
    // A long first array begins here, on its own thread, before the workers: claimed by a worker, it began only
    // once that worker had copied its stored bytes (where they lie outside the file image) and made its thread,
    // 6 to 7 ms into a 1M-triangle mesh's read, which waits for it. Its thread takes the place of a worker (on two
    // processors the reading thread inflates the others alone, as it did beside the worker waiting for it).
    if (ahead->mFirst != kNone && InflatesApart(*longest.value, longest.size)) {
        longest.apart = BeginApart(*longest.value, longest.size, ahead->mImage);
        if (longest.apart) {
            longest.state = State::Inflating;
            --ahead->mWaiting;
            workers = std::min({ahead->mItems.size() - 1, static_cast<size_t>(cores - 2), size_t{kMaxWorkers} - 1});
        }
    }
    for (size_t n = 0; n < workers; ++n) {
        try {
            ahead->mWorkers.emplace_back(&FbxFieldInflateAhead::Work, ahead.get());
        } catch (const std::system_error&) {
            break; // fewer workers; the reads inflate what none began
        }
    }
    // With no worker beside the long array's thread (two processors), one takes its processor once that array is
    // done: the arrays the reads have not begun by then are inflated beside them rather than one after another on
    // the reading thread while a processor stands idle (a 1M-triangle mesh's last arrays, some 20 ms of its read).
    if (workers == 0 && longest.apart && ahead->mItems.size() > 1) {
        FbxFieldInflateAhead* self = ahead.get();
        const std::shared_ptr<ApartInflate> first = longest.apart->shared;
        try {
            ahead->mWorkers.emplace_back([self, first] {
                for (;;) {
                    {
                        std::unique_lock<std::mutex> waiting(first->mutex);
                        if (first->changed.wait_for(waiting, std::chrono::milliseconds(kQuitPollMs),
                                                    [&] { return first->done; }))
                            break;
                    }
                    // The block's reads ended (or a quit came) before the long array did.
                    const std::lock_guard<std::mutex> lock(self->mMutex);
                    if (self->mStop || Platform::IsQuitRequested()) return;
                }
                self->Work();
            });
        } catch (const std::system_error&) {
            // The reads inflate what none began.
        }
    }
    return ahead;
}

FbxFieldInflateAhead::~FbxFieldInflateAhead()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mDone.notify_all();
    mRoom.notify_all();
    for (std::thread& worker : mWorkers) worker.join();
}

size_t FbxFieldInflateAhead::NextClaimable() const
{
    if (mFirst != kNone && mItems[mFirst].state == State::Waiting) return mFirst;
    for (size_t n = mNextWaiting; n < mItems.size(); ++n) {
        if (mItems[n].state != State::Waiting || n == mFirst) continue;
        // In file order: a later array does not pass one the budget holds back.
        return mOutstanding == 0 || mOutstanding + mItems[n].size <= mBudget ? n : kNone;
    }
    return kNone;
}

void FbxFieldInflateAhead::Inflate(size_t n, std::unique_lock<std::mutex>& lock)
{
    Item& item = mItems[n];
    item.state = State::Inflating;
    --mWaiting;
    if (n != mFirst) mOutstanding += item.size;
    while (mNextWaiting < mItems.size() && mItems[mNextWaiting].state != State::Waiting) ++mNextWaiting;
    const FbxFieldValue& value = *item.value;
    const uint64_t size = item.size;
    lock.unlock();
    MemBytes bytes;
    Taken taken = Taken::Corrupted;
    if (InflatesApart(value, size)) {
        taken = InflateApart(value, size, bytes, mImage);
    } else {
        bytes = MemTryAllocateBytes(static_cast<size_t>(size));
        if (bytes && FbxFieldArrayBytesInto(value, bytes.get(), size, nullptr, nullptr)) taken = Taken::Inflated;
    }
    lock.lock();
    item.ok = taken == Taken::Inflated && bytes;
    item.quit = taken == Taken::Quit;
    if (item.ok) item.bytes = std::move(bytes);
    item.state = State::Done;
    mDone.notify_all();
}

bool FbxFieldInflateAhead::InflatesApart(const FbxFieldValue& value, uint64_t size)
{
    return value.encoding == 1 && (size >= kApartBytes || value.storedSize >= kApartStoredBytes);
}

std::unique_ptr<FbxFieldInflateAhead::ApartRun> FbxFieldInflateAhead::BeginApart(const FbxFieldValue& value,
                                                                              uint64_t size,
                                                                              const FbxFieldImage& image)
{
    auto apart = std::make_shared<ApartInflate>();
    apart->bytes = MemTryAllocateBytes(static_cast<size_t>(size));
    if (!apart->bytes) return nullptr;
    const size_t stored = static_cast<size_t>(value.storedSize);
    // Bytes in the file image are read there, the image held as long as the thread needs it; others are copied.
    if (image.Holds(value.data, value.storedSize)) {
        apart->image = image.bytes;
    } else {
        apart->stored = MemTryAllocateBytes(stored);
        if (!apart->stored) return nullptr;
    }
    apart->value = value;
    if (apart->stored) {
        // A long copy is made in parts side by side: most of its time is the fresh pages it takes.
        const size_t parts = std::clamp<size_t>(stored / kCopyPartBytes, 1, kMaximumCopyParts);
        uint8_t* const to = apart->stored.get();
        Platform::Os::RunParts(parts, [&](size_t part) {
            const size_t from = stored * part / parts;
            std::memcpy(to + from, value.data + from, stored * (part + 1) / parts - from);
        });
        apart->value.data = apart->stored.get();
    }
    apart->size = size;
    auto run = std::make_unique<ApartRun>();
    run->shared = apart;
    try {
        run->thread = std::thread([apart] {
            bool ok = false;
            {
                // Its output's pages handed over ahead of the inflater, which would otherwise spend most of its
                // time taking them one by one.
                const MemPagesAhead pages(apart->bytes.get(), static_cast<size_t>(apart->size),
                                          apart->size >= kPagesAheadBytes ? kPagesAheadThreads : 0);
                ok = FbxFieldArrayBytesInto(apart->value, apart->bytes.get(), apart->size, nullptr, nullptr);
            }
            const std::lock_guard<std::mutex> lock(apart->mutex);
            apart->ok = ok;
            apart->done = true;
            apart->changed.notify_all();
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return run;
}

FbxFieldInflateAhead::Taken FbxFieldInflateAhead::FinishApart(ApartRun& run, MemBytes& bytes)
{
    bytes.reset();
    ApartInflate& apart = *run.shared;
    std::unique_lock<std::mutex> lock(apart.mutex);
    while (!apart.done) {
        // Left to end alone (the run's end detaches its thread).
        if (Platform::IsQuitRequested()) return Taken::Quit;
        apart.changed.wait_for(lock, std::chrono::milliseconds(kQuitPollMs));
    }
    lock.unlock();
    run.thread.join();
    if (!apart.ok) return Taken::Corrupted;
    bytes = std::move(apart.bytes);
    return Taken::Inflated;
}

FbxFieldInflateAhead::Taken FbxFieldInflateAhead::InflateApart(const FbxFieldValue& value, uint64_t size,
                                                               MemBytes& bytes,
                                                               const FbxFieldImage& image)
{
    bytes.reset();
    if (Platform::IsQuitRequested()) return Taken::Quit;
    if (const std::unique_ptr<ApartRun> run = BeginApart(value, size, image)) return FinishApart(*run, bytes);
    // No memory for the copy or no thread: inflated here, as a short array is.
    bytes = MemTryAllocateBytes(static_cast<size_t>(size));
    if (!bytes) return Taken::Corrupted;
    if (FbxFieldArrayBytesInto(value, bytes.get(), size, nullptr, nullptr)) return Taken::Inflated;
    bytes.reset();
    return Taken::Corrupted;
}

void FbxFieldInflateAhead::Work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop) {
        if (mWaiting == 0) return; // every array begun
        // A quit request: the reads stop, so the arrays not begun are left to them (they read none).
        if (Platform::IsQuitRequested()) return;
        const size_t next = NextClaimable();
        if (next == kNone) {
            mRoom.wait(lock);
            continue;
        }
        Inflate(next, lock);
    }
}

FbxFieldInflateAhead::Taken FbxFieldInflateAhead::Take(const FbxFieldValue& value, MemBytes& bytes)
{
    const auto found = mIndex.find(&value);
    if (found == mIndex.end()) return Taken::NotHere;
    Item& item = mItems[found->second];
    // Only the reads take an array, so one taken stays so and one done stays done until taken here.
    if (item.state.load(std::memory_order_acquire) == State::Taken) return Taken::NotHere; // inflated again by the caller
    Platform::SignalAtTestPoint("inflate");
    // An array done is taken without the lock, which the workers take as they claim and finish theirs: the reads
    // no longer wait on it for arrays long done.
    if (item.state.load(std::memory_order_acquire) == State::Done) return Hand(found->second, bytes);
    std::unique_lock<std::mutex> lock(mMutex);
    while (item.state != State::Done) {
        // A quit request ends the read here, while a worker may still be in its array's call of the inflater (a
        // short one) or waiting for its long one apart.
        if (Platform::IsQuitRequested()) return Taken::Quit;
        if (item.state == State::Waiting) {
            Inflate(found->second, lock);
            continue;
        }
        if (item.apart) {
            // Begun apart by Begin: waited for outside the lock.
            const std::unique_ptr<ApartRun> run = std::move(item.apart);
            lock.unlock();
            MemBytes inflated;
            const Taken taken = FinishApart(*run, inflated);
            lock.lock();
            item.ok = taken == Taken::Inflated && inflated;
            item.quit = taken == Taken::Quit;
            if (item.ok) item.bytes = std::move(inflated);
            item.state = State::Done;
            continue;
        }
        // A worker has it: wait, looking at the quit request now and then.
        mDone.wait_for(lock, std::chrono::milliseconds(kQuitPollMs));
    }
    lock.unlock();
    return Hand(found->second, bytes);
}

FbxFieldInflateAhead::Taken FbxFieldInflateAhead::Hand(size_t n, MemBytes& bytes)
{
    Item& item = mItems[n];
    item.state.store(State::Taken, std::memory_order_relaxed);
    const uint64_t freed = n != mFirst ? item.size : 0;
    const uint64_t left = mOutstanding.fetch_sub(freed) - freed;
    // The workers held back by the budget: the small arrays' wake them once half of it is free again rather than at
    // every take, each of which frees a few kilobytes (every worker woken for one array's room, and the reads'
    // lock contended by them). The lock, held and let go, makes sure that a worker which found the budget full
    // before this take is waiting for the call.
    if (mLarge || (left <= mBudget / 2 && left + freed > mBudget / 2)) {
        { const std::lock_guard<std::mutex> held(mMutex); }
        mRoom.notify_all();
    }
    if (item.quit) return Taken::Quit;
    if (!item.ok) return Taken::Corrupted;
    bytes = std::move(item.bytes);
    return Taken::Inflated;
}

std::unique_ptr<FbxFieldEarlyInflate> FbxFieldEarlyInflate::Create(const uint8_t* image, FbxFieldBytesWait waitFor)
{
    const int cores = int(Platform::AllowedProcessors());
    if (cores < 2 || !image || !waitFor) return nullptr;
    std::unique_ptr<FbxFieldEarlyInflate> early(new FbxFieldEarlyInflate);
    early->mImage = image;
    early->mWaitFor = std::move(waitFor);
    const int workers = std::min(cores - 1, kMaxWorkers);
    for (int n = 0; n < workers; ++n) {
        try {
            early->mWorkers.emplace_back(&FbxFieldEarlyInflate::Work, early.get());
        } catch (const std::system_error&) {
            break;
        }
    }
    if (early->mWorkers.empty()) return nullptr;
    return early;
}

FbxFieldEarlyInflate::~FbxFieldEarlyInflate()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mChanged.notify_all();
    for (std::thread& worker : mWorkers) worker.join();
}

void FbxFieldEarlyInflate::Offer(const FbxFieldValue& value)
{
    uint64_t size = 0;
    if (!WorthAhead(value, size)) return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mClosed || mFull) return;
        if (mClaimed > 0 && mClaimed + size > kBudgetBytes) {
            mFull = true;
            return;
        }
        mClaimed += size;
        mIndex.emplace(value.data, mItems.size());
        Item& item = mItems.emplace_back();
        item.value = value;
        item.size = size;
    }
    mChanged.notify_all();
}

void FbxFieldEarlyInflate::Close()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosed = true;
    }
    mChanged.notify_all();
}

void FbxFieldEarlyInflate::SetWhole() { mWhole.store(true, std::memory_order_release); }

bool FbxFieldEarlyInflate::WaitFor(uint64_t end)
{
    return mWhole.load(std::memory_order_acquire) || mWaitFor(end);
}

bool FbxFieldEarlyInflate::Holds(const FbxFieldValue& value) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mIndex.find(value.data);
    return found != mIndex.end() && mItems[found->second].state != State::Taken;
}

void FbxFieldEarlyInflate::Work()
{
    // The file's writing beside is the read's critical path: while it goes on these inflates take only the
    // processors it leaves; once the file is whole the reads wait for them.
    bool yielding = Platform::YieldThisThreadToOthers(true);
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [&] { return mStop || mNext < mItems.size() || mClosed; });
        if (mStop || Platform::IsQuitRequested()) return;
        if (yielding && mWhole.load(std::memory_order_acquire)) yielding = !Platform::YieldThisThreadToOthers(false);
        if (mNext >= mItems.size()) {
            if (mClosed) return;
            continue;
        }
        Item& item = mItems[mNext++];
        if (item.state != State::Waiting) continue; // left to its read
        item.state = State::Inflating;
        const FbxFieldValue value = item.value;
        const uint64_t size = item.size;
        lock.unlock();
        // Once its compressed bytes are all there: the inflater of its read, so that an array inflates here
        // exactly when it would there.
        MemBytes bytes;
        bool ok = WaitFor(static_cast<uint64_t>(value.data - mImage) + value.storedSize);
        if (ok) bytes = MemTryAllocateBytes(static_cast<size_t>(size));
        if (bytes) {
            ok = FbxFieldArrayBytesInto(value, bytes.get(), size, nullptr, nullptr);
        }
        ok = ok && bytes;
        lock.lock();
        item.ok = ok;
        if (ok) item.bytes = std::move(bytes);
        // Not inflated so: left to its read, which inflates it as it would have (and reports it when it fails).
        item.state = ok ? State::Done : State::Taken;
        mChanged.notify_all();
    }
}

FbxFieldInflateAhead::Taken FbxFieldEarlyInflate::Take(const FbxFieldValue& value, MemBytes& bytes)
{
    using Taken = FbxFieldInflateAhead::Taken;
    std::unique_lock<std::mutex> lock(mMutex);
    const auto found = mIndex.find(value.data);
    if (found == mIndex.end()) return Taken::NotHere;
    Item& item = mItems[found->second];
    if (item.state == State::Taken) return Taken::NotHere; // inflated again by the caller
    Platform::SignalAtTestPoint("inflate");
    while (item.state != State::Done) {
        if (Platform::IsQuitRequested()) return Taken::Quit;
        // Not begun (its worker busy with the arrays before it): left to the read, which inflates it at once.
        if (item.state == State::Taken || item.state == State::Waiting) {
            item.state = State::Taken;
            return Taken::NotHere;
        }
        mChanged.wait_for(lock, std::chrono::milliseconds(FbxFieldInflateAhead::kQuitPollMs));
    }
    item.state = State::Taken;
    bytes = std::move(item.bytes);
    return Taken::Inflated;
}

} // namespace Tessarine::fbx
