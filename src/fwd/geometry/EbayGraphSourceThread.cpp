/*
 * Receives booth records over UDP on one background thread that its users share by count. The
 * first Acquire creates and starts the receiver and the last Release deletes it, both guarded by
 * g_sharedLock. Run passes each datagram to TakeDatagram, which checks it and, under the object's
 * own Lock, updates the booth's latest record and its list of runs. The getters take the same Lock
 * and hand out copies, so callers read their results without holding it.
 */
#include "fwd/geometry/EbayGraphSourceThread.h"

#include "core/system/LogMessage.h"
#include "core/system/Socket.h"
#include "platform/os/ByteReader.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kEbayGraphSourceThreadSource = "Fwd\\EbayGraphSourceNode";
// Receives do not block: a stop request is seen within one pause.
constexpr uint32_t kIdleMilliseconds = 5;

// Guards the four variables below, not the records inside the receiver.
std::mutex g_sharedLock;
EbayGraphSourceThread* g_shared = nullptr;
int32_t g_users = 0;
std::string g_address = "127.0.0.1";
int32_t g_port = EbayGraphSourceThread::kDefaultPort;

// Record fields read by the receiver.
constexpr size_t kBoothOffset = 8;
constexpr size_t kStageOffset = 16;
constexpr size_t kValuesOffset = 436;

BoothRun::StartTime LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace

EbayGraphSourceThread::EbayGraphSourceThread() : m_address("127.0.0.1") {}

EbayGraphSourceThread::~EbayGraphSourceThread()
{
    // The stop request has to precede Join, since Run loops until it sees one. Both happen here,
    // before the members that Run uses are destroyed.
    RequestStop();
    Join();
}

EbayGraphSourceThread* EbayGraphSourceThread::Acquire()
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    if (g_users++ == 0) {
        g_shared = new EbayGraphSourceThread();
        // Copied before Start because Run reads the address and port without a lock.
        g_shared->m_address = g_address;
        g_shared->m_port = g_port;
        g_shared->Start();
    }
    return g_shared;
}

void EbayGraphSourceThread::Release()
{
    EbayGraphSourceThread* ending = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_sharedLock);
        // A Release without a matching Acquire changes nothing.
        if (g_users <= 0) return;
        if (--g_users > 0) return;
        ending = g_shared;
        g_shared = nullptr;
    }
    // Deleted outside the lock, as the join may take a while and would hold up other callers. An
    // Acquire in the meantime finds no users and creates a new receiver.
    delete ending; // stops and joins
}

EbayGraphSourceThread* EbayGraphSourceThread::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    // Adds no user, so the pointer is good only while someone still holds an Acquire; null when
    // nobody does.
    return g_shared;
}

void EbayGraphSourceThread::SetAddress(const std::string& address, int32_t port)
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    // Takes effect when the next receiver is created; one already running keeps the address it
    // copied.
    g_address = address;
    g_port = port;
}

void EbayGraphSourceThread::Run()
{
    std::vector<uint8_t> buffer(kReceiveBufferSize);
    bool reported = false;
    while (!IsStopRequested()) {
        if (!m_socket) {
            auto socket = std::make_unique<Core::SocketServer>();
            socket->SetBindAddress(m_address);
            if (!socket->Listen(m_port, 0, nullptr, Core::Socket::kModeNonBlocking, true)) {
                // Listening is tried again after each wait, but the failure is logged once to keep
                // the log from filling.
                if (!reported)
                    TESS_LOG(1, kEbayGraphSourceThreadSource, "") << "booth feed: unable to listen on UDP port " << m_port;
                reported = true;
                WaitForStopEvent(1000);
                continue;
            }
            m_socket = std::move(socket);
            m_boundPort = m_socket->GetLocalPort();
            TESS_LOG(0, kEbayGraphSourceThreadSource, "") << "booth feed: receiving on UDP port " << m_boundPort.load();
        }
        const int32_t received = m_socket->ReceiveFrom(buffer.data(), int32_t(buffer.size()));
        // Nothing waiting, an error and an empty datagram are treated alike: pause, then try
        // again.
        if (received <= 0) {
            WaitForStopEvent(kIdleMilliseconds);
            continue;
        }
        TakeDatagram(buffer.data(), size_t(received));
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMilliseconds));
    }
    m_socket.reset();
}

bool EbayGraphSourceThread::TakeDatagram(const uint8_t* data, size_t size)
{
    if (!data || size < kRecordSize) return false;
    Platform::ByteReader reader(data, kRecordSize);
    if (reader.U32At(0) != kRecordMagic) return false;
    const uint32_t booth = reader.U32At(kBoothOffset);
    // Read as unsigned, so this one test also refuses negative booth numbers.
    if (booth >= uint32_t(kBoothCount)) return false;
    const int32_t stage = reader.I32At(kStageOffset);
    const int32_t smile = reader.I32At(kValuesOffset);
    const int32_t brow = std::max({reader.I32At(kValuesOffset + 4), reader.I32At(kValuesOffset + 8),
                                   reader.I32At(kValuesOffset + 12)});

    Lock();
    Record& latest = m_latest[booth];
    std::deque<BoothRun>& runs = m_runs[booth];
    // Views the stored record in place, so the stage comparison must come before the copy at the
    // end overwrites it.
    Platform::ByteReader previous(latest.data(), kRecordSize);
    // A run opens when the stage changes to 0, or changes at all while the booth has no run. With
    // a run present, stages 3, 0, 0, 1 open one new run, at the first 0.
    if (stage != previous.I32At(kStageOffset) && (stage == 0 || runs.empty())) {
        BoothRun run;
        run.m_booth = int32_t(booth);
        run.m_run = ++m_runCounters[booth];
        run.m_start = LocalNow();
        // The oldest run makes room, while the numbers keep counting up. The list therefore holds
        // consecutive numbers, which GetRun relies on.
        if (runs.size() >= size_t(kMaxRunsPerBooth)) runs.pop_front();
        runs.push_back(run);
    }
    if (stage >= 0 && stage < BoothRun::kStageCount && !runs.empty()) {
        BoothRun& run = runs.back();
        // Keeps the highest score seen in each stage of the current run; a stage outside the range
        // is not tallied, though its record is still stored.
        run.m_smile[size_t(stage)] = std::max(run.m_smile[size_t(stage)], smile);
        run.m_brow[size_t(stage)] = std::max(run.m_brow[size_t(stage)], brow);
    }
    std::copy(data, data + kRecordSize, latest.begin());
    m_hasLatest[booth] = true;
    Unlock();
    return true;
}

bool EbayGraphSourceThread::GetLatestRecord(int32_t booth, Record& record)
{
    if (booth < 0 || booth >= kBoothCount) return false;
    Lock();
    const bool has = m_hasLatest[size_t(booth)];
    // Copied under the lock so that a datagram arriving later cannot change what the caller reads;
    // record is left alone when there is none.
    if (has) record = m_latest[size_t(booth)];
    Unlock();
    return has;
}

int32_t EbayGraphSourceThread::GetNumRuns(int32_t booth)
{
    if (booth < 0 || booth >= kBoothCount) return 0;
    Lock();
    const int32_t count = int32_t(m_runs[size_t(booth)].size());
    Unlock();
    return count;
}

int32_t EbayGraphSourceThread::GetFirstRun(int32_t booth)
{
    if (booth < 0 || booth >= kBoothCount) return 0;
    Lock();
    const std::deque<BoothRun>& runs = m_runs[size_t(booth)];
    // 0 stands for no runs; otherwise this is the oldest number still kept, which rises as old
    // runs are dropped.
    const int32_t first = runs.empty() ? 0 : runs.front().m_run;
    Unlock();
    return first;
}

bool EbayGraphSourceThread::GetRun(int32_t booth, int32_t run, BoothRun& out)
{
    if (booth < 0 || booth >= kBoothCount || run < 0) return false;
    Lock();
    const std::deque<BoothRun>& runs = m_runs[size_t(booth)];
    // Turns a run number into a position: with 5 at the front, run 7 is at index 2. Dropped runs
    // come out negative and future ones past the end, and both are reported as not found.
    const int64_t index = runs.empty() ? -1 : int64_t(run) - int64_t(runs.front().m_run);
    const bool found = index >= 0 && index < int64_t(runs.size());
    if (found) out = runs[size_t(index)];
    Unlock();
    return found;
}

} // namespace Tessarine::Fwd
