#pragma once
// The clock that drives playback: each tick measures the real elapsed time,
// smooths it over a ring of the last 300 frame times and advances the
// reported time by a step that stays close to real time without copying
// every hitch of the frame rate. A frame of more than a second resynchronises
// the reported time to the real time.

#include "core/system/HighResolutionTimer.h"

#include <cstdint>

namespace Tessarine::Core {

class TimeSource;

class FrameClock {
public:
    static constexpr int kRingSize = 300;

    // A null source reads the system's monotonic clock; a given source must
    // outlive the object.
    explicit FrameClock(TimeSource* source = nullptr);

    // Starts the timer; with reset the reported and raw times start from 0.
    // The stored frame times are kept either way.
    void Restart(bool reset);
    void Tick();
    // Lets time pass into the raw time without a smoothed step.
    void Advance();

    void Stop() { m_timer.Stop(); }
    void Toggle() { m_timer.Toggle(); }
    bool IsRunning() const { return m_timer.IsRunning(); }
    double GetFramesPerSecond() const { return m_timer.GetFramesPerSecond(); }

    double GetTime() const { return m_time; }
    double GetDelta() const { return m_delta; }
    double GetRawDelta() const { return m_rawTime - m_previousRawTime; }

private:
    HighResolutionTimer m_timer;
    double m_time = 0.0;
    double m_delta = 0.0;
    double m_rawTime = 0.0;
    double m_previousRawTime = 0.0;
    int32_t m_numDeltas = 0;
    double m_deltas[kRingSize];
};

} // namespace Tessarine::Core
