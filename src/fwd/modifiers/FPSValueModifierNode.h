#pragma once
// A value modifier that measures the player itself: frames per second, the
// mean time between frames or the mean GPU frame time, each averaged over
// the last ten samples (one sample per frame with a non-zero step).
//
// The time between samples comes from a timer on the given time source
// (tests give their own); a player that steps its clock by a fixed amount
// per frame (automated testing) installs that step with SetFixedLap, and
// every sample then reads it instead of the wall clock.

#include "core/system/HighResolutionTimer.h"
#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Core {
class TimeSource;
}

namespace Tessarine::Fwd {

class FPSValueModifierNode : public Scenegraph::BaseModifierNode {
public:
    static constexpr uint32_t kPrime = 2267;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseModifierNode::kTypeId, kPrime);
    static constexpr uint32_t kRingSize = 10;
    // A GPU frame rate is taken as at least this (1 / rate stays finite).
    static constexpr double kMinimumGpuRate = 0.00001;

    enum CounterMode : int32_t { kFramesPerSecond = 0, kCpuMilliseconds = 1, kGpuMilliseconds = 2 };

    // A null source reads the system's monotonic clock.
    explicit FPSValueModifierNode(Core::TimeSource* source = nullptr);
    ~FPSValueModifierNode() override = default;

    uint32_t GetTypeId() const override;
    // A sample per call while the node is enabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Frame resources go when the node is out of range or disabled; then a
    // sample as Render takes it.
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The counter's value, with no scale or offset, then the combine.
    void ApplyToEnvelope(Scenegraph::RenderContext* context, Scenegraph::BaseNode* owner,
                         Scenegraph::Envelope* envelope, float ownerTime, bool flag) override;

    // One sample: the timer's lap (the fixed lap when one is set) into the
    // frame-time ring and, when the device measured its GPU frame rate
    // (gpuFrameRate > 0), the GPU frame time into the GPU ring; nothing is
    // stored for a step of 0. Then the value is computed from the rings.
    void TakeSample(float frameStep, double gpuFrameRate);
    // The device's averaged GPU frame rate; 0 without a device.
    static double GetDeviceGpuFrameRate();

    // The lap every sample reads instead of the timer's (seconds; 0: the
    // timer's own).
    static void SetFixedLap(double seconds);
    static double GetFixedLap();

    // The mean of the first min(count, kRingSize) entries; 0 for none.
    static double RingMean(const double* ring, uint32_t count);

    uint32_t m_sampleCount = 0;
    uint32_t m_gpuSampleCount = 0;
    int32_t m_counterMode = kFramesPerSecond;
    double m_frameTimes[kRingSize] = {};
    double m_gpuTimes[kRingSize] = {};
    Core::HighResolutionTimer m_timer;
    float m_counterValue = 0.0f;
};

} // namespace Tessarine::Fwd
