#pragma once
// The GPU timer's sections of measured frames, as benchmark counters: the
// milliseconds of each section name per frame, the timer's whole frame
// ("frame_gpu_ms"), the sum of the outermost sections ("sections_ms") and
// the part of the same frames' wall time that no outermost section holds
// ("untimed_ms"). The timer resolves a frame some
// frames after it ends, so Report first ends empty frames until every
// measured frame has been read. A name repeated under one parent (at most
// eight times) also counts as name@k, its k-th occurrence there.

#include "d3d11/GPUTimer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TessBench {

class GpuSections {
public:
    GpuSections() : m_timer(Tessarine::D3D11::GPUTimer::m_instance)
    {
        if (!m_timer) return;
        m_timer->SetProfiling(true);
        // A new timer resolves nothing before its first records are used up.
        while (m_timer->GetFrameCounter() < Tessarine::D3D11::GPUTimer::kFrameRecords) {
            m_timer->BeginFrame();
            m_timer->EndFrame();
        }
        m_firstFrame = m_timer->GetFrameCounter();
    }
    ~GpuSections()
    {
        if (m_timer) m_timer->SetProfiling(false);
    }
    GpuSections(const GpuSections&) = delete;
    GpuSections& operator=(const GpuSections&) = delete;

    // Around the work of one measured frame.
    void BeginFrame()
    {
        if (m_timer) m_timer->BeginFrame();
        m_start = std::chrono::steady_clock::now();
    }
    void EndFrame()
    {
        m_wallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count());
        ++m_frames;
        if (!m_timer) return;
        m_timer->EndFrame();
        Take();
    }

    // Counters for the sections whose names pass keep (every outermost
    // section counts towards sections_ms and untimed_ms).
    template <typename Keep>
    void Report(benchmark::State& state, Keep keep, const std::string& prefix = "")
    {
        Flush();
        if (!m_captured) return;
        for (const auto& [name, ms] : m_totals) {
            // name@k only for names that repeat under a parent, at most eight times.
            const size_t at = name.rfind('@');
            if (at != std::string::npos
                && (!m_totals.count(name.substr(0, at) + "@1") || m_totals.count(name.substr(0, at) + "@8")))
                continue;
            if (keep(name)) state.counters[prefix + name + "_ms"] = ms / double(m_captured);
        }
        const double sections = m_outermostMs / double(m_captured);
        state.counters[prefix + "sections_ms"] = sections;
        state.counters[prefix + "frame_gpu_ms"] = m_frameGpuMs / double(m_captured);
        state.counters[prefix + "untimed_ms"] = m_capturedWallMs / double(m_captured) - sections;
    }

    // Ends empty frames until the timer has resolved every measured frame.
    void Flush()
    {
        if (!m_timer) return;
        for (uint32_t i = 0; i < 2 * Tessarine::D3D11::GPUTimer::kFrameRecords && m_captured < m_frames; ++i) {
            m_timer->BeginFrame();
            m_timer->EndFrame();
            Take();
        }
    }

private:
    // The newest resolved frame, each counted once.
    void Take()
    {
        const Tessarine::Core::ProfilerCapture& capture = m_timer->GetCapture();
        const uint32_t number = capture.GetFrameNumber();
        // Only measured frames: not earlier ones, not the empty ones that end the run.
        if (capture.GetEntries().GetCount() == 0 || number == m_lastFrame || number < m_firstFrame
            || number >= m_firstFrame + m_frames)
            return;
        m_lastFrame = capture.GetFrameNumber();
        ++m_captured;
        m_capturedWallMs += m_wallMs[number - m_firstFrame];
        // A name repeated under one parent also counts as name@k, its k-th
        // occurrence there (in the order the sections ended). The timer's own
        // section of the whole frame is the root; its children are the
        // outermost sections.
        std::map<std::pair<int32_t, std::string>, int32_t> seen;
        const auto& entries = capture.GetEntries();
        for (int32_t i = 0; i < int32_t(entries.GetCount()); ++i) {
            const Tessarine::Core::ProfilerCaptureEntry& e = entries[i];
            if (e.m_parentIndex < 0) {
                m_frameGpuMs += e.m_gpuMilliseconds;
                continue;
            }
            m_totals[e.m_name] += e.m_gpuMilliseconds;
            const int32_t k = seen[{e.m_parentIndex, e.m_name}]++;
            m_totals[e.m_name + "@" + std::to_string(k)] += e.m_gpuMilliseconds;
            if (entries[e.m_parentIndex].m_parentIndex < 0) m_outermostMs += e.m_gpuMilliseconds;
        }
    }

    Tessarine::D3D11::GPUTimer* m_timer;
    std::map<std::string, double> m_totals;
    double m_outermostMs = 0.0, m_frameGpuMs = 0.0, m_capturedWallMs = 0.0;
    std::vector<double> m_wallMs; // each measured frame's
    uint32_t m_captured = 0, m_frames = 0, m_lastFrame = ~0u, m_firstFrame = 0;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace TessBench
