#pragma once
// Plays a recorded Perception Neuron stream: each frame it finds the
// recording's frame at the stream time and writes one interpolated sample
// (position and three Euler angles in degrees) per bone of the 59-bone
// skeleton, which the Perception Neuron skeleton node reads. Positions are
// interpolated by a cubic through the neighbouring frames; angles the same
// way after each neighbour is brought within half a turn of the current
// frame. Without a recording the samples are zero.

#include "core/system/MocapStreamRecording.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>
#include <limits>

namespace Tessarine::Scenegraph {

class MocapStreamNode : public WithParameters<MocapStreamNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 2333;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);
    static constexpr int32_t kNumBones = Core::MocapStreamRecording::kNumBones;
    static constexpr int32_t kFloatsPerBone = Core::MocapStreamRecording::kFloatsPerBone;

    enum TimeMode : int32_t { kDeltas = 0, kTimecode = 1, kTimecodeAnimatedRate = 2 };

    MocapStreamNode();
    ~MocapStreamNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;

    void Reset()
    {
        m_streamTime = 0.0f;
        m_steppedAt = std::numeric_limits<float>::quiet_NaN();
    }
    // One playback step at context time (seconds) and frame step.
    void Step(float time, float deltaTime);
    // The samples of the recording at a time in seconds (zeros without one).
    void Sample(double time);

    const float* GetBoneSample(int32_t bone) const;

    const Core::MocapStreamRecording* m_recording = nullptr; // not owned
    Envelope m_activeEnvelope;
    Envelope m_playbackRate;
    Envelope m_timeOffset;
    int32_t m_timeMode = kTimecode;
    int32_t m_cubic = 1;
    float m_output[kNumBones][kFloatsPerBone] = {};
    float m_streamTime = 0.0f;

private:
    // Update and ProcessFrame both step: the frame step counts once a frame.
    void StepInFrame(const RenderContext* context);

    float m_steppedAt = std::numeric_limits<float>::quiet_NaN(); // the frame time of the last step
};

using MocapStreamNodeParameter = Parameter<MocapStreamNode>;
inline constexpr MocapStreamNodeParameter kMocapStreamNodeParameters[] = {
        MocapStreamNodeParameter{&MocapStreamNode::m_activeEnvelope, "Active", "1"},
        MocapStreamNodeParameter{&MocapStreamNode::m_playbackRate, "Playback Rate", "1"},
        MocapStreamNodeParameter{&MocapStreamNode::m_timeOffset, "Time Offset", "0"},
};
constexpr const auto& ParametersOf(const MocapStreamNode*) { return kMocapStreamNodeParameters; }

} // namespace Tessarine::Scenegraph
