/*
 * Averages frame timings over short rings and offers the result as a modifier value. Render and
 * ProcessFrame both feed TakeSample, which fills the rings and works out the value for the current
 * counter mode. ApplyToEnvelope takes no sample itself: it stores the last computed value and
 * leaves the combine to the base class. The fixed lap is shared by all instances.
 */
#include "fwd/modifiers/FPSValueModifierNode.h"

#include "d3d11/RenderDevice.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <atomic>

namespace Tessarine::Fwd {

namespace {

// Atomic, so one thread may set it while another samples; 0 means that no fixed lap is set.
std::atomic<double> g_fixedLap{0.0};

} // namespace

FPSValueModifierNode::FPSValueModifierNode(Core::TimeSource* source) : m_timer(true, source) {}

uint32_t FPSValueModifierNode::GetTypeId() const { return kTypeId; }

void FPSValueModifierNode::SetFixedLap(double seconds) { g_fixedLap.store(std::max(seconds, 0.0)); }

double FPSValueModifierNode::GetFixedLap() { return g_fixedLap.load(); }

double FPSValueModifierNode::GetDeviceGpuFrameRate()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetAverageFrameRate() : 0.0;
}

void FPSValueModifierNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (m_enabled && context) TakeSample(context->m_deltaTime, GetDeviceGpuFrameRate());
}

void FPSValueModifierNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!context) return;
    if (!m_enabled || !IsInRangeAt(context->m_absoluteTime)) ReleaseFrameResources();
    if (m_enabled) TakeSample(context->m_deltaTime, GetDeviceGpuFrameRate());
}

double FPSValueModifierNode::RingMean(const double* ring, uint32_t count)
{
    // Until the ring is full only the written slots count: after 3 samples the sum is divided by
    // 3, not 10.
    const uint32_t n = std::min(count, kRingSize);
    if (n == 0) return 0.0;
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) sum += ring[i];
    return sum / double(n);
}

void FPSValueModifierNode::TakeSample(float frameStep, double gpuFrameRate)
{
    // Sampled before the step is tested, so the lap after a run of zero steps does not span the
    // whole pause.
    m_timer.Sample();
    if (frameStep != 0.0f) {
        const double fixed = GetFixedLap();
        // The count keeps growing and its remainder picks the slot: at count 12 the entry in slot
        // 2 is overwritten.
        m_frameTimes[m_sampleCount % kRingSize] = fixed > 0.0 ? fixed : m_timer.GetLapSeconds();
        ++m_sampleCount;
        // Without a GPU measurement there is no GPU time to average: a rate
        // of 0 would otherwise stand for a frame of 100,000 seconds.
        if (gpuFrameRate > 0.0) {
            m_gpuTimes[m_gpuSampleCount % kRingSize] = 1.0 / std::max(gpuFrameRate, kMinimumGpuRate);
            ++m_gpuSampleCount;
        }
    }
    const double frameTime = RingMean(m_frameTimes, m_sampleCount);
    const double gpuTime = RingMean(m_gpuTimes, m_gpuSampleCount);
    switch (m_counterMode) {
    // The inverse of the mean time, not the mean of the rates: laps of 0.01 and 0.03 seconds
    // average 0.02 and give 50.
    case kFramesPerSecond: m_counterValue = frameTime > 0.0 ? float(1.0 / frameTime) : 0.0f; break;
    case kCpuMilliseconds: m_counterValue = float(frameTime * 1000.0); break;
    case kGpuMilliseconds: m_counterValue = float(gpuTime * 1000.0); break;
    default: break; // an unknown mode keeps the value
    }
}

void FPSValueModifierNode::ApplyToEnvelope(Scenegraph::RenderContext* context, Scenegraph::BaseNode* owner,
                                           Scenegraph::Envelope* envelope, float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(m_counterValue);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Fwd
