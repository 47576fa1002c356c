#include "core/system/FrameClock.h"

#include <algorithm>

namespace Tessarine::Core {

namespace {
const double kInitialDelta = 1.0 / 60.0;
const double kMaxFrameTime = 1.0;
// Ticks that step by their own frame time before the mean takes over.
const int32_t kWarmUpTicks = 30;
}

FrameClock::FrameClock(TimeSource* source)
    : m_timer(false, source)
{
    std::fill(m_deltas, m_deltas + kRingSize, kInitialDelta);
}

void FrameClock::Restart(bool reset)
{
    m_timer.Start();
    if (reset) {
        m_time = 0.0;
        m_delta = 0.0;
        m_rawTime = 0.0;
        m_previousRawTime = 0.0;
    }
}

void FrameClock::Advance()
{
    m_timer.Sample();
    m_rawTime += m_timer.GetLapSeconds();
}

void FrameClock::Tick()
{
    const double old = m_time;
    m_timer.Sample();
    m_rawTime += m_timer.GetLapSeconds();
    const double raw = m_rawTime - m_previousRawTime;

    if (!m_timer.IsRunning()) {
        m_time = m_rawTime;
        m_delta = 0.0;
        m_previousRawTime = m_rawTime;
        return;
    }
    if (raw > kMaxFrameTime) {
        m_time = m_rawTime;
        m_delta = m_time - old;
        m_previousRawTime = m_rawTime;
        return;
    }

    const double frameTime = std::clamp(raw, 0.0, kMaxFrameTime);
    m_deltas[m_numDeltas % kRingSize] = frameTime;

    double step = frameTime;
    if (m_numDeltas >= kWarmUpTicks) {
        const int32_t count = std::min(m_numDeltas, int32_t(kRingSize));
        double sum = 0.0;
        for (int32_t i = 0; i < count; ++i) sum += m_deltas[i];
        step = sum / double(count);
    }

    // Past one full ring only the count modulo the ring matters; keeping it
    // in [300, 600) lets the clock run for ever without the count wrapping.
    ++m_numDeltas;
    if (m_numDeltas >= 2 * kRingSize) m_numDeltas -= kRingSize;

    const double ahead = m_time + step - m_rawTime;
    if (ahead > 0.0)
        step = std::max(m_rawTime - m_time, step * 0.5);
    else if (ahead < 0.0)
        step = std::min(m_rawTime - m_time, step * 2.0);

    m_time += step;
    m_delta = m_time - old;
    m_previousRawTime = m_rawTime;
}

} // namespace Tessarine::Core
