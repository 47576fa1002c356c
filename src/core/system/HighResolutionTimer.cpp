/*
 * Turns readings of a tick counter into lap time, total time and a frame rate. Start makes all
 * three samples equal, each Sample then moves the last reading into the previous one, and the
 * getters work on stored values alone, so their results change only with the next Sample or Start.
 */
#include "core/system/HighResolutionTimer.h"

#include "core/system/TimeSource.h"

namespace Tessarine::Core {

namespace {
// Samples per frames-per-second block: the figure is renewed on the 61st.
const double kSamplesPerBlock = 60.0;
}

HighResolutionTimer::HighResolutionTimer(bool start, TimeSource* source)
    : m_source(source ? source : TimeSource::GetSystem())
{
    m_frequency = m_source->GetFrequency();
    if (start) Start();
}

void HighResolutionTimer::Start()
{
    m_running = true;
    m_startSample = m_source->GetCounter();
    m_frequency = m_source->GetFrequency();
    m_previousSample = m_startSample;
    m_lastSample = m_startSample;
}

void HighResolutionTimer::Toggle()
{
    if (m_running)
        Stop();
    else
        Start();
}

void HighResolutionTimer::Sample()
{
    if (!m_running) return;
    m_previousSample = m_lastSample;
    m_lastSample = m_source->GetCounter();
    m_frequency = m_source->GetFrequency();
    m_sampleCount += 1.0;
    m_accumulatedTime += GetLapSeconds();
    if (m_sampleCount > kSamplesPerBlock) {
        // For example, 61 laps of 0.02 s add up to 1.22 s, which gives 61 / 1.22 = 50.
        m_framesPerSecond = m_sampleCount / m_accumulatedTime;
        m_sampleCount = 0.0;
        m_accumulatedTime = 0.0;
    }
}

double HighResolutionTimer::GetLapSeconds() const
{
    const double lap = double(m_lastSample - m_previousSample) / double(m_frequency);
    // A counter that steps back counts as no time.
    return lap < 0.0 ? 0.0 : lap;
}

double HighResolutionTimer::GetTotalSeconds() const
{
    return double(m_lastSample - m_startSample) / double(m_frequency);
}

} // namespace Tessarine::Core
