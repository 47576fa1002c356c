#pragma once
// Progress of the effect compiles of a start on standard error. A start
// whose effects are not in the shader cache yet compiles them for seconds
// before its first frame; once they have been compiling for a moment
// (1.5 s), a line at most once a second tells how far they are
// ("Compiling effects: 12 done, 3 compiling (4.2 s)"), and one line of the
// total ends them. A start that finds its effects cached prints nothing.

#include "platform/gpu/effects/EffectCompiler.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Tessarine::FXApplication {

class CompileProgress {
public:
    CompileProgress() = default;
    ~CompileProgress() { Stop(); }
    CompileProgress(const CompileProgress&) = delete;
    CompileProgress& operator=(const CompileProgress&) = delete;

    // Counts the compiles from now on, watched by a thread of its own;
    // nothing when it runs already.
    void Start();
    // Ends the watch: one last look, then the total when it reported.
    void Stop();
    // The part of the compiles counted since Start that is done, in [0, 1]
    // (1 when none is left).
    float GetDoneFraction() const;

    // How long compiles go on before the first line, in seconds.
    static constexpr double kQuietSeconds = 1.5;
    // Seconds between two lines.
    static constexpr double kLineInterval = 1.0;

private:
    using Clock = std::chrono::steady_clock;
    void Watch();
    // A line when compiles are left and the time for one has come (under
    // the lock).
    void Look(Clock::time_point now);

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    Platform::Gpu::EffectCompileCounts m_base;
    bool m_seen = false;
    Clock::time_point m_firstSeen;
    bool m_reported = false;
    Clock::time_point m_lastLine;
};

} // namespace Tessarine::FXApplication
