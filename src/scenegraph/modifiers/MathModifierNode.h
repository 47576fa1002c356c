#pragma once
// A waveform generator: sine, cosine, square, saw, triangle and three kinds
// of noise, read at the target's time or at a timer of its own, scaled and
// offset, optionally integrated over the frames.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Scenegraph {

// The shared integer hash mapped into [min, max).
float HashToUnit(uint32_t n, float min = 0.0f, float max = 1.0f);

class MathModifierNode : public WithParameters<MathModifierNode, BaseModifierNode> {
public:
    enum Function : int32_t {
        kSine = 0,
        kCosine = 1,
        kInterpolatedNoise = 2,
        kSquare = 3,
        kSquareInverted = 4,
        kRandomNoise = 5,
        kPerlinNoise = 6,
        kSaw = 7,
        kTriangle = 8,
    };
    static constexpr int32_t kRandomTableSize = 4096;

    MathModifierNode();
    ~MathModifierNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    void ResetState();
    // The wave at x with the envelopes' current values.
    float ComputeWave(float x) const;
    // steps values of ComputeWave from `from` to `to` (both included) for a
    // curve preview; the wave keeps no state, so the lead-in changes nothing.
    void SampleCurve(std::vector<float>& out, float from, float to, int32_t steps, float leadIn) const;

    // Entry i of the shared random table (index wrapped into the table).
    static float GetRandomTableEntry(int64_t i);

    Envelope m_scale;
    Envelope m_speed;
    Envelope m_timeOffset;
    Envelope m_resetTimer;
    Envelope m_offset;
    int32_t m_absolute = 1;
    int32_t m_function = kSine;
    int32_t m_octaves = 4;
    double m_timer = 0.0;
    double m_integral = 0.0;
    int32_t m_timeMode = 1; // 0 own timer, 1 the target's time
    int32_t m_direct = 1;   // 0 integrates the wave over the frames
    float m_previousResetTimer = 0.0f;

private:
    void Step(const RenderContext* context);
    float InterpolatedNoise(float t) const;
};

using MathModifierNodeParameter = Parameter<MathModifierNode>;
inline constexpr MathModifierNodeParameter kMathModifierNodeParameters[] = {
        MathModifierNodeParameter{&MathModifierNode::m_scale, "Scale", "1"},
        MathModifierNodeParameter{&MathModifierNode::m_speed, "Speed", "1"},
        MathModifierNodeParameter{&MathModifierNode::m_timeOffset, "Time Offset", "0"},
        MathModifierNodeParameter{&MathModifierNode::m_resetTimer, "Reset Timer", "0"},
        MathModifierNodeParameter{&MathModifierNode::m_offset, "Offset", "0"},
};
constexpr const auto& ParametersOf(const MathModifierNode*) { return kMathModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
