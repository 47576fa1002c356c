#pragma once
// Wall-clock timer: a start sample, the previous and the last sample, the
// time of the last lap and since the start, and a frames-per-second figure
// computed over blocks of 61 samples.

#include <cstdint>

namespace Tessarine::Core {

class TimeSource;

class HighResolutionTimer {
public:
    // A null source reads the system's monotonic clock; a given source must
    // outlive the object.
    explicit HighResolutionTimer(bool start, TimeSource* source = nullptr);
    ~HighResolutionTimer() = default;

    void Start();
    void Stop() { m_running = false; }
    void Toggle();
    bool IsRunning() const { return m_running; }

    // Takes a sample while running; otherwise does nothing.
    void Sample();

    double GetLapSeconds() const;   // never negative
    double GetTotalSeconds() const; // last sample since the start
    double GetFramesPerSecond() const { return m_framesPerSecond; }

private:
    double m_framesPerSecond = 0.0;
    double m_sampleCount = 0.0;
    double m_accumulatedTime = 0.0;
    bool m_running = false;
    int64_t m_frequency = 0;
    int64_t m_previousSample = 0;
    int64_t m_lastSample = 0;
    int64_t m_startSample = 0;
    TimeSource* m_source;
};

} // namespace Tessarine::Core
