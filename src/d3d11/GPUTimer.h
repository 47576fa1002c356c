#pragma once
// The GPU profiler: between the render device's BeginFrame and EndFrame any
// code may open and close named, nested sections; each records CPU times
// and two GPU timestamps. Six frames later the timer resolves that frame's
// sections into its capture, so reading never stalls on work just issued.
//
//   GPUTimer::m_instance->BeginSection("GenerateMips", nullptr);
//   ... GPU work ...
//   GPUTimer::m_instance->EndSection();
//
// Nothing is measured while profiling is off. The render device makes the
// one timer with the device and deletes it when the device closes. Sections
// and timestamp queries are pooled: no allocation in steady state.
// Main thread only.

#include "core/renderer/ProfilerCapture.h"
#include "core/system/DynamicArray.h"
#include "core/system/HighResolutionTimer.h"

#include <cstdint>
#include <string>

namespace Tessarine::D3D11 {

class TimeStampQuery;

class GPUTimer {
public:
    static constexpr uint32_t kFrameRecords = 8;

    struct Section {
        Section* m_parent = nullptr;
        TimeStampQuery* m_startTimeStamp = nullptr;
        TimeStampQuery* m_endTimeStamp = nullptr;
        double m_cpuStart = 0.0; // seconds since the frame began
        double m_cpuEnd = 0.0;
        double m_gpuTime = 0.0; // seconds
        void* m_user = nullptr;
        std::string m_name;
    };

    struct Frame {
        DynamicArray<Section*> m_sections; // in the order they ended
        uint32_t m_frameNumber = 0;
    };

    static GPUTimer* m_instance;

    // Seconds between two timestamps; 0 when the frequency is 0 or the end
    // precedes the start (an interval the clock cannot measure).
    static double TicksToSeconds(uint64_t start, uint64_t end, uint64_t frequency);

    GPUTimer();
    ~GPUTimer();
    GPUTimer(const GPUTimer&) = delete;
    GPUTimer& operator=(const GPUTimer&) = delete;

    void BeginFrame();
    void EndFrame();
    void BeginSection(const char* name, void* user);
    void EndSection();

    TimeStampQuery* AcquireTimeStamp();
    void ReleaseTimeStamp(TimeStampQuery* timeStamp);

    void SetProfiling(bool enabled) { m_profiling = enabled; }
    bool IsProfiling() const { return m_profiling; }
    // The last resolved frame (empty while profiling is off and before the
    // ninth frame has ended).
    const Core::ProfilerCapture& GetCapture() const { return m_capture; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    uint32_t GetOpenSectionCount() const { return uint32_t(m_profilerStack.GetCount()); }
    uint32_t GetAllocatedSectionCount() const { return uint32_t(m_allSections.GetCount()); }
    uint32_t GetAllocatedTimeStampCount() const { return uint32_t(m_allTimeStamps.GetCount()); }

private:
    TimeStampQuery* IssueTimeStamp();
    void ResolveSection(Section* section);
    void ResolveFrame(Frame& frame);
    // Returns a record's sections and their timestamps to the pools.
    void RecycleSections(Frame& frame);

    DynamicArray<Section*> m_profilerStack;
    DynamicArray<Section*> m_allSections;
    DynamicArray<Section*> m_freeSections;
    DynamicArray<TimeStampQuery*> m_allTimeStamps;
    DynamicArray<TimeStampQuery*> m_freeTimeStamps;
    Frame* m_currentFrame = nullptr;
    Frame m_frames[kFrameRecords];
    uint32_t m_nextFrame = 0;
    uint32_t m_frameCounter = 0;
    Core::ProfilerCapture m_capture;
    Core::HighResolutionTimer m_timer{false};
    bool m_profiling = false;
};

} // namespace Tessarine::D3D11
