/*
 * Turns sound levels into a smoothed follower value or an accumulating motion. Update and
 * ProcessFrame both run Step, which cuts the frame into slices, looks up a level for each and
 * feeds it to ProcessSlice. ProcessSlice changes nothing but the state passed to it, so
 * SampleCurve can run the same processing on a private state without disturbing m_state.
 * ApplyToEnvelope only hands on the output that the latest Step left behind.
 */
#include "scenegraph/modifiers/FFTModifierNode.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "scenegraph/devices/AudioNode.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_fFTModifierNodeListed = ListParameterTable("FFTModifierNode", kFFTModifierNodeParameters);

} // namespace

FFTModifierNode::FFTModifierNode() : m_sound("Sound", 1) { NameParameters(*this, kFFTModifierNodeParameters); }

int32_t FFTModifierNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_sound);
    return 1 + BaseModifierNode::GetNodeInputs(out);
}

// Fewer than sixteen values leave the remaining weights as they were; extra values are ignored,
// and a count of zero or less changes nothing.
void FFTModifierNode::SetBandWeights(const float* values, int32_t count)
{
    if (!values)
        return;
    for (int32_t i = 0; i < std::min(count, kNumBands); ++i)
        m_bandWeights[i] = values[i];
}

void FFTModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context);
}

void FFTModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context); }

// The start is in hundredths of a second, the unit SampleLevelFrom subtracts it in. A linked node
// that is not an audio node falls back to m_soundStart.
int32_t FFTModifierNode::GetSourceStart() const
{
    // The audio node's sound will hand its own analysis here once sounds
    // exist; its start already counts.
    if (m_sound.GetNumLinks() > 0)
        if (const BaseNode* node = m_sound.GetNode(0); node && node->IsKindOf(AudioNode::kTypeId))
            return node->m_startTime;
    return m_soundStart;
}

uint32_t FFTModifierNode::GetChannelMask() const
{
    // One bit per channel: 0 gives both (3), 1 the first (1), and any other selection the second
    // (2).
    return m_channelSelection == 0 ? 3u : m_channelSelection == 1 ? 1u : 2u;
}

void FFTModifierNode::Step(const RenderContext* context)
{
    const float dt = context->m_deltaTime;
    if (!(dt > 0.0f))
        return;
    const int32_t start = GetSourceStart();
    int32_t i = 0;
    do {
        const double c = double(i) * double(kSlice);
        const double time = (double(context->m_time2) + c) * 100.0 + double(m_timeOffset.GetValue()) * 100.0;
        ProcessSlice(SampleLevelFrom(time, start), kSlice, m_state);
        // Slices run at least once, then as long as a whole one remains: a frame of 16.7 ms gets
        // four, starting at 0, 4, 8 and 12 ms.
        ++i;
    } while (double(dt) - double(i) * double(kSlice) >= double(kSlice) && i < kMaxSlicesPerFrame);
}

float FFTModifierNode::SampleLevel(double time) const { return SampleLevelFrom(time, GetSourceStart()); }

float FFTModifierNode::SampleLevelFrom(double time, int32_t start) const
{
    const Core::AudioAnalysisBuffer* analysis = m_soundAnalysis;
    if (!analysis)
        return 0.0f;
    const double d = time - double(start);
    // Written as a negated test so that NaN is rejected along with times before the sound starts.
    if (!(d >= 0.0) || d > 9.0e15)
        return 0.0f;
    const double whole = std::floor(d);
    const int64_t n = int64_t(whole) + (d - whole >= 0.49998998641967773 ? 1 : 0);
    // 512-sample analysis blocks: hundredths x rate / 100 / 512.
    const int64_t frame = n * int64_t(analysis->GetSampleRate()) / 51200;
    // The limit leaves room for the + 4 added to the frame below.
    if (!analysis->HasData() || frame > INT32_MAX - 4)
        return 0.0f;
    const uint32_t mask = GetChannelMask();
    // Only the sign of m_band matters here: zero and above use the weighted mix, whatever the
    // number.
    if (m_band < 0)
        return analysis->GetLevel(m_band, 2, 0.2f, 0, int32_t(frame) + 4, mask, m_wrap != 0);
    return analysis->GetWeightedBandLevel(2, 0.2f, 0, int32_t(frame) + 4, mask, m_bandWeights, m_wrap != 0);
}

void FFTModifierNode::ProcessSlice(float c, float s, SliceState& state) const
{
    const float scale = m_scale.GetValue();
    const float minValue = m_minValue.GetValue();
    const float maxValue = m_maxValue.GetValue();
    const float range = std::max(maxValue - minValue, 0.0001f);
    const float threshold = m_changeThreshold.GetValue();
    const bool follower = m_mode != kOnsetMotion;

    float g;
    if (follower) {
        // Smoothness has opposite scales in the two modes. Here a higher rate means more of the
        // old value is kept; in the other branch g falls from about 1 to about 0.003 as smoothness
        // rises, so stored energy is released more slowly.
        g = std::max(m_smoothness.GetValue(), 0.0f) * 240.0f;
    } else {
        const double f = std::clamp(double(m_smoothness.GetValue()), 0.0001, 0.99);
        g = float(std::pow(2.0, std::pow(2.0, std::pow(2.0, 1.0 - f) - 1.0) - 1.0) - 1.0);
    }
    const float r = std::max(m_attack.GetValue(), 0.001f) * 240.0f;
    float u = std::max(m_decay.GetValue(), 0.001f);

    float v;
    if (follower) {
        u *= 240.0f;
        if (c < threshold)
            c = 0.0f;
        // Min and Max may cross: the range test keeps the clamp defined.
        c = std::max(std::min(c, maxValue), minValue);
        const float w = (c - minValue) / range;
        const float k = 1.0f - std::exp(-r * s);
        // Holds the peak and lets it sink by the attack share k, while a louder level replaces it
        // at once. With Attack 1 and a 4 ms slice, k = 1 - exp(-0.96), about 0.62. The onset mode
        // uses the same field for energy still to be released.
        state.storedEnergy = std::max((1.0f - k) * state.storedEnergy, w);
        if (state.storedEnergy > state.follower)
            state.follower += k * (state.storedEnergy - state.follower);
        else
            state.follower = std::exp(-u * s) * state.follower;
        // The exponent's floor matters in silence: pow(0, 0) is 1, so a spikiness of 0 would turn
        // a follower at rest into full output. Exponents above 1 push down middling levels: 0.5
        // with spikiness 2 gives 0.25.
        const float shaped =
            std::max(std::pow(state.follower, std::max(m_spikiness.GetValue(), 0.02f)), 0.0f) * scale;
        // The peak is recorded before Max Clamp and smoothing, so it can exceed the output.
        state.peakOutput = std::max(state.peakOutput, shaped);
        const float clamped = shaped < 0.0f ? 0.0f : std::min(shaped, m_maxClamp.GetValue());
        const float j = 1.0f - std::exp(-g * s);
        // Smoothness 0 makes j zero, and the clamped value passes through at once.
        state.shapedValue = (1.0f - j) * clamped + j * state.shapedValue;
        v = state.shapedValue;
    } else {
        const float diff = c - state.lastOnsetLevel;
        if (diff < 0.0f) {
            // After a fall the reference is 0, so the next slice measures its whole level as a
            // rise.
            state.lastOnsetLevel = 0.0f;
        } else if (diff > threshold) {
            // Smaller rises leave the reference alone, so a slow climb still adds up: with a
            // threshold of 0.1 and a reference of 0.2, 0.25 does nothing but 0.32 stores 0.12.
            state.storedEnergy += diff;
            state.lastOnsetLevel = (std::max(std::min(c, maxValue), minValue) - minValue) / range;
        }
        if (state.storedEnergy > 0.0f) {
            // With g near 1 a 4 ms slice releases 40% of the store: 1.0 gives b = 0.4 and leaves
            // 0.6. The upper limit stops a long slice from releasing more than is there.
            const float b = std::min(state.storedEnergy * g * s * 100.0f, state.storedEnergy);
            state.storedEnergy = std::max(state.storedEnergy - b, 0.0f);
            state.accumulatedMotion += b * scale * s;
        } else {
            state.storedEnergy = 0.0f;
        }
        v = state.accumulatedMotion;
    }
    // The offset is added after smoothing, so changing it takes effect on the next slice without a
    // glide.
    state.output = m_offset.GetValue() + v;
}

void FFTModifierNode::SampleCurve(std::vector<float>& out, float from, float to, int32_t steps, float leadIn) const
{
    out.clear();
    if (steps <= 0)
        return;
    SliceState state;
    const int32_t start = GetSourceStart();
    const double timeOffset = double(m_timeOffset.GetValue()) * 100.0;
    // The lead-in lets the follower settle before the first output; without it the first entry is
    // the fresh state's 0.
    double t = double(from) - std::max(double(leadIn), 0.0);
    for (int32_t i = 0; i < steps; ++i) {
        const double target = double(from) + (double(to) - double(from)) * (steps > 1 ? double(i) / (steps - 1) : 0.0);
        // t carries on from step to step, so each target runs just the slices since the last one:
        // 0.25 s apart takes about 63. Steps more than 2500 slices apart leave t behind its
        // target.
        for (int32_t n = 0; t < target && n < kMaxSlicesPerFrame; ++n, t += double(kSlice))
            ProcessSlice(SampleLevelFrom(t * 100.0 + timeOffset, start), kSlice, state);
        out.push_back(state.output);
    }
}

void FFTModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                                      bool flag)
{
    // No slice is processed here, so modifying several envelopes in a frame does not advance the
    // follower.
    StoreValue(m_state.output);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
