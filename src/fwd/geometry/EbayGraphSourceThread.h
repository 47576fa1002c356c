#pragma once
// The booth feed's receiver: one process-wide thread, made by the first
// "Ebay Graph Source" and ended with the last, that takes the booths' UDP
// records (532 bytes, magic 0xAABBCCDD, booth 0 to 3), keeps each booth's
// latest one and the booth's runs: a run begins when a booth's stage
// changes to 0 (or on its first stage change), and holds per product stage
// the largest smile and brow values seen in it. Each booth keeps its latest
// kMaxRunsPerBooth runs: past that the oldest goes (a sender that flips the
// stage on every datagram cannot grow the lists, or the pages, without
// bound). Runs keep their numbers; the oldest kept is GetFirstRun.
//
// The feed listens on loopback port 7500 unless SetAddress names another
// address or port (port 0: any free one, see GetPort). Readers get copies
// taken under the thread's lock.

#include "core/system/Thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Core {
class SocketServer;
}

namespace Tessarine::Fwd {

struct BoothRun {
    static constexpr int32_t kStageCount = 12;

    // Local wall-clock time the run began.
    struct StartTime {
        int32_t m_year = 0, m_month = 0, m_day = 0, m_hour = 0, m_minute = 0, m_second = 0;
    };

    int32_t m_booth = 0;
    int32_t m_run = 0;
    StartTime m_start;
    std::array<int32_t, kStageCount> m_smile{};
    std::array<int32_t, kStageCount> m_brow{};
};

class EbayGraphSourceThread : public Core::Thread {
public:
    static constexpr int32_t kDefaultPort = 7500;
    static constexpr int32_t kBoothCount = 4;
    static constexpr size_t kRecordSize = 532;
    static constexpr uint32_t kRecordMagic = 0xAABBCCDDu;
    static constexpr size_t kReceiveBufferSize = 65536;
    static constexpr uint32_t kPauseMilliseconds = 3;
    static constexpr int32_t kMaxRunsPerBooth = 10000;

    using Record = std::array<uint8_t, kRecordSize>;

    EbayGraphSourceThread();
    ~EbayGraphSourceThread() override;

    // The shared receiver: Acquire makes and starts it for the first user,
    // Release ends and deletes it with the last.
    static EbayGraphSourceThread* Acquire();
    static void Release();
    static EbayGraphSourceThread* GetInstance();
    // Where later receivers listen (dotted IPv4 address, port).
    static void SetAddress(const std::string& address, int32_t port);

    void Run() override;

    // Steps of one received datagram: false (nothing kept) unless it is a
    // whole booth record. Runs on the receive thread; tests call it too.
    bool TakeDatagram(const uint8_t* data, size_t size);

    // A copy of a booth's latest record; false when none came yet.
    bool GetLatestRecord(int32_t booth, Record& record);
    // The runs a booth keeps, numbered from GetFirstRun on.
    int32_t GetNumRuns(int32_t booth);
    int32_t GetFirstRun(int32_t booth);
    // A copy of one run by its number; false when the booth or run does not
    // exist (or is no longer kept).
    bool GetRun(int32_t booth, int32_t run, BoothRun& out);
    // The bound port; 0 until the socket listens.
    int32_t GetPort() const { return m_boundPort.load(); }

private:
    std::unique_ptr<Core::SocketServer> m_socket;
    std::array<Record, kBoothCount> m_latest{};
    std::array<bool, kBoothCount> m_hasLatest{};
    std::array<std::deque<BoothRun>, kBoothCount> m_runs;
    std::array<int32_t, kBoothCount> m_runCounters{-1, -1, -1, -1};
    std::string m_address;
    int32_t m_port = kDefaultPort;
    std::atomic<int32_t> m_boundPort{0};
};

} // namespace Tessarine::Fwd
