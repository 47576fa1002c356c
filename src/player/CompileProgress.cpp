/*
 * Turns the process-wide effect compile counts into progress lines by measuring them against a
 * baseline taken in Start. A thread polls them through Look, which notes when compiles first show
 * up and decides whether a line is due; Stop ends that thread, then calls Look itself before
 * printing the total. One mutex guards the baseline, flags and times, which the thread shares with
 * the callers of the public methods.
 */
#include "player/CompileProgress.h"

#include "core/system/LogMessage.h"

#include <cstdio>
#include <system_error>

namespace Tessarine::FXApplication {

namespace {
const char* const kCompileProgressSource = "Application\\CompileProgress";
// How often the watch looks at the counts.
constexpr std::chrono::milliseconds kLookInterval{100};

double ElapsedSeconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}
} // namespace

void CompileProgress::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) return;
    // With 10 done, 2 running and 3 waiting the baseline becomes 15, so a later count of 18 done
    // reads as 3.
    m_base = Platform::Gpu::GetEffectCompileCounts();
    // Compiles started before the count (the device's own) are not its.
    m_base.done += m_base.running + m_base.waiting;
    m_stop = false;
    m_seen = m_reported = false;
    try {
        m_thread = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
        // No watch: the last look at Stop still reports a long start.
    }
}

void CompileProgress::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined with the mutex released: Watch must take it again to wake and see m_stop, so joining
    // under it would deadlock.
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_seen) return;
    const Clock::time_point now = Clock::now();
    Look(now);
    if (!m_reported) return;
    const Platform::Gpu::EffectCompileCounts counts = Platform::Gpu::GetEffectCompileCounts();
    const uint32_t done = counts.done > m_base.done ? counts.done - m_base.done : 0;
    std::fprintf(stderr, "Compiled %u effects in %.1f s.\n", done, ElapsedSeconds(now - m_firstSeen));
    std::fflush(stderr);
    TESS_LOG(0, kCompileProgressSource, "") << "Compiled " << done << " effects in " << ElapsedSeconds(now - m_firstSeen) << " seconds.";
    m_seen = false;
}

float CompileProgress::GetDoneFraction() const
{
    const Platform::Gpu::EffectCompileCounts counts = Platform::Gpu::GetEffectCompileCounts();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The counts are unsigned: while earlier compiles are still finishing, done can lie below the
    // baseline and the difference would wrap, so it is held at 0.
    const uint32_t done = counts.done > m_base.done ? counts.done - m_base.done : 0;
    const uint32_t left = counts.running + counts.waiting;
    return left == 0 ? 1.0f : float(done) / float(done + left);
}

void CompileProgress::Watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, kLookInterval, [this] { return m_stop; })) Look(Clock::now());
}

void CompileProgress::Look(Clock::time_point now)
{
    const Platform::Gpu::EffectCompileCounts counts = Platform::Gpu::GetEffectCompileCounts();
    const uint32_t left = counts.running + counts.waiting;
    if (!m_seen) {
        // Work that began and ended between two looks leaves nothing running, but its raised done
        // count still marks it as seen.
        if (left == 0 && counts.done <= m_base.done) return;
        m_seen = true;
        m_firstSeen = now;
    }
    if (left == 0 || ElapsedSeconds(now - m_firstSeen) < kQuietSeconds) return;
    if (m_reported && ElapsedSeconds(now - m_lastLine) < kLineInterval) return;
    const uint32_t done = counts.done > m_base.done ? counts.done - m_base.done : 0;
    std::fprintf(stderr, "Compiling effects: %u done, %u compiling (%.1f s)\n", done, left,
                 ElapsedSeconds(now - m_firstSeen));
    std::fflush(stderr);
    m_reported = true;
    m_lastLine = now;
}

} // namespace Tessarine::FXApplication
