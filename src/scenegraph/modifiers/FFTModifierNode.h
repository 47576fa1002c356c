#pragma once
// Follows a sound's analysis: the overall level or a weighted mix of the
// sixteen bands, sampled in 4 ms slices so that the rates behave alike at
// any frame rate, turned into an attack/decay follower or into a motion
// that grows with every rise in level.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::Scenegraph {

class FFTModifierNode : public WithParameters<FFTModifierNode, BaseModifierNode> {
public:
    static constexpr int32_t kNumBands = 16;
    static constexpr float kSlice = 0.004f;
    // At most this many slices a frame (10 s): a jump of the clock must
    // not stall the frame.
    static constexpr int32_t kMaxSlicesPerFrame = 2500;

    enum Mode : int32_t { kOnsetMotion = 0, kLevelFollower = 1 };

    struct SliceState {
        float lastOnsetLevel = 0.0f;
        float storedEnergy = 0.0f;
        float accumulatedMotion = 0.0f;
        float follower = 0.0f;
        float shapedValue = 0.0f;
        float output = 0.0f;
        float peakOutput = 0.0f;
    };

    FFTModifierNode();
    ~FFTModifierNode() override = default;

    int32_t GetNodeInputs(NodeInputList& out) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void Step(const RenderContext* context);
    void SetBandWeights(const float* values, int32_t count);
    void ResetState() { m_state = SliceState{}; }
    // Outputs at steps times from `from` to `to` (seconds), processed from
    // `from` - leadIn into a state of its own.
    void SampleCurve(std::vector<float>& out, float from, float to, int32_t steps, float leadIn) const;

    // The analysis level at a time in hundredths of a second.
    float SampleLevel(double time) const;
    void ProcessSlice(float level, float slice, SliceState& state) const;

    const Core::AudioAnalysisBuffer* m_soundAnalysis = nullptr;
    int32_t m_soundStart = 0;
    SliceState m_state;
    NodeInput m_sound;
    Envelope m_scale;
    Envelope m_offset;
    Envelope m_attack;
    Envelope m_decay;
    Envelope m_smoothness;
    Envelope m_minValue;
    Envelope m_maxValue;
    Envelope m_maxClamp;
    Envelope m_changeThreshold;
    Envelope m_spikiness;
    Envelope m_timeOffset;
    int32_t m_mode = kOnsetMotion;
    int32_t m_channelSelection = 0; // 0 both, 1 the first, else the second
    int32_t m_band = 0;             // negative: the overall level
    int32_t m_wrap = 1;
    float m_bandWeights[kNumBands] = {1.0f};

private:
    // The analysis and start to read: the linked audio node's start when
    // there is one.
    int32_t GetSourceStart() const;
    uint32_t GetChannelMask() const;
    float SampleLevelFrom(double time, int32_t start) const;
};

using FFTModifierNodeParameter = Parameter<FFTModifierNode>;
inline constexpr FFTModifierNodeParameter kFFTModifierNodeParameters[] = {
        FFTModifierNodeParameter{&FFTModifierNode::m_scale, "Scale", "1"},
        FFTModifierNodeParameter{&FFTModifierNode::m_offset, "Offset", "0"},
        FFTModifierNodeParameter{&FFTModifierNode::m_attack, "Attack", "0"},
        FFTModifierNodeParameter{&FFTModifierNode::m_decay, "Decay", "0"},
        FFTModifierNodeParameter{&FFTModifierNode::m_smoothness, "Smoothness", "0"},
        FFTModifierNodeParameter{&FFTModifierNode::m_minValue, "Min Value", "0"},
        FFTModifierNodeParameter{&FFTModifierNode::m_maxValue, "Max Value", "0"},
        FFTModifierNodeParameter{&FFTModifierNode::m_maxClamp, "Max Clamp", "1"},
        FFTModifierNodeParameter{&FFTModifierNode::m_changeThreshold, "Change Threshold", "0"},
        FFTModifierNodeParameter{&FFTModifierNode::m_spikiness, "Spikiness", "0"},
        FFTModifierNodeParameter{&FFTModifierNode::m_timeOffset, "Time Offset", "0"},
};
constexpr const auto& ParametersOf(const FFTModifierNode*) { return kFFTModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
