#include "scenegraph/devices/MocapStreamNode.h"

#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_mocapStreamNodeListed = ListParameterTable("MocapStreamNode", kMocapStreamNodeParameters);

} // namespace

namespace {

float Cubic(float y0, float y1, float y2, float y3, float u)
{
    const float a0 = y3 - y2 - y0 + y1;
    const float a1 = y0 - y1 - a0;
    const float a2 = y2 - y0;
    return ((a0 * u + a1) * u + a2) * u + y1;
}

// The angle a within half a turn of the reference, by one wrap step.
float Unwrapped(float a, float reference)
{
    float d = a - reference;
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return reference + d;
}

} // namespace

MocapStreamNode::MocapStreamNode() { NameParameters(*this, kMocapStreamNodeParameters); }

MocapStreamNode::~MocapStreamNode() = default;

void MocapStreamNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    // The base starts the node's frame (its instance paths) and updates
    // its children.
    BaseNode::Update(parent, context, manager);
    StepInFrame(context);
}

void MocapStreamNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    StepInFrame(context);
}

void MocapStreamNode::StepInFrame(const RenderContext* context)
{
    if (!context) return;
    // A scene-level node is both processed and updated in a frame, and a
    // node under several parents is updated once for each: the frame's
    // step is taken by the first of them, so that a stream following the
    // deltas plays at its rate. The others sample the same stream time.
    const bool again = context->m_absoluteTime == m_steppedAt;
    m_steppedAt = context->m_absoluteTime;
    Step(context->m_time, again ? 0.0f : context->m_deltaTime);
}

void MocapStreamNode::Step(float time, float deltaTime)
{
    const float rate = m_playbackRate.GetValue();
    switch (m_timeMode) {
    case kTimecode: m_streamTime = rate * time; break;
    case kDeltas: m_streamTime += rate * deltaTime; break;
    case kTimecodeAnimatedRate: {
        // The integral of the rate envelope over [0, b], in steps of 0.1 s.
        const float b = std::min(time, float(m_endTime - m_startTime) * 0.01f);
        float d = 0.0f, sum = 0.0f;
        while (d < b) {
            m_playbackRate.Evaluate(d);
            sum += m_playbackRate.GetValue() * 0.1f;
            d += 0.1f;
        }
        m_playbackRate.Evaluate(d);
        m_streamTime = sum + (b - d) * m_playbackRate.GetValue();
        m_playbackRate.SetValue(rate);
        break;
    }
    default: break;
    }
    Sample(double(m_timeOffset.GetValue()) + double(m_streamTime));
}

void MocapStreamNode::Sample(double time)
{
    const Core::MocapStreamRecording* recording = m_recording;
    const int32_t count = recording ? recording->GetNumFrames() : 0;
    if (count <= 0) {
        for (auto& bone : m_output) std::fill(bone, bone + kFloatsPerBone, 0.0f);
        return;
    }
    // Negative times wrap into [0, duration); a recording whose frames all
    // stand at time 0 holds frame 0.
    const double f = recording->WrapTime(time);
    const int32_t g = recording->FindFrame(f);
    const int32_t p = g > 0 ? g - 1 : 0;
    const int32_t n = (g + 1) % count;
    const int32_t m = (n + 1) % count;
    const double tg = recording->GetFrameTime(g), tn = recording->GetFrameTime(n);
    const float u = tn > tg ? float((f - tg) / (tn - tg)) : 0.0f;

    float yp[kFloatsPerBone], yg[kFloatsPerBone], yn[kFloatsPerBone], ym[kFloatsPerBone];
    for (int32_t bone = 0; bone < kNumBones; ++bone) {
        recording->GetBoneSample(p, bone, yp);
        recording->GetBoneSample(g, bone, yg);
        recording->GetBoneSample(n, bone, yn);
        recording->GetBoneSample(m, bone, ym);
        for (int32_t c = 0; c < kFloatsPerBone; ++c) {
            float y0 = yp[c], y1 = yg[c], y2 = yn[c], y3 = ym[c];
            if (c >= 3) {
                y0 = Unwrapped(y0, y1);
                y2 = Unwrapped(y2, y1);
                y3 = Unwrapped(y3, y1);
            }
            m_output[bone][c] = m_cubic ? Cubic(y0, y1, y2, y3, u) : y1 + (y2 - y1) * u;
        }
    }
}

const float* MocapStreamNode::GetBoneSample(int32_t bone) const
{
    static const float kZero[kFloatsPerBone] = {};
    return bone >= 0 && bone < kNumBones ? m_output[bone] : kZero;
}

} // namespace Tessarine::Scenegraph
