/*
 * Extrapolates a position from a ring of recent velocity samples. Each Step locates the followed
 * node, or else the parent, records the movement since the previous step, and adds the mean
 * velocity times the prediction amount. The result goes through m_channels, so later envelope
 * evaluations keep it.
 */
#include "scenegraph/rigs/MotionPredictorNode.h"

#include "scenegraph/rigs/FollowerSupport.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_motionPredictorNodeListed =
        ListParameterTable("MotionPredictorNode", kMotionPredictorNodeParameters);

} // namespace

MotionPredictorNode::MotionPredictorNode() : m_followingNode("Following Node")
{
    NameParameters(*this, kMotionPredictorNodeParameters);
}

int32_t MotionPredictorNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_followingNode);
    return 1 + Node::GetNodeInputs(out);
}

void MotionPredictorNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    Step(context, parent);
}

void MotionPredictorNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context, nullptr); }

Core::Vector3 MotionPredictorNode::GetMeanVelocity() const
{
    const int32_t count = std::min(m_sampleCount, kNumSamples);
    // Each older sample counts `age` times the one after it: a smoothing of 0.5 gives 0.95, so the
    // factors run 1, 0.95, 0.9025. At 0 all samples keep their full weight; from 10 upwards only
    // the newest counts.
    const double age = std::clamp(1.0 - double(m_smoothing.GetValue()) * 0.1, 0.0, 1.0);
    double sum[3] = {0, 0, 0}, weights = 0.0, factor = 1.0;
    for (int32_t k = 0; k < count; ++k, factor *= age) {
        const VelocitySample& sample = m_samples[(m_sampleCount - 1 - k) % kNumSamples];
        const double w = double(sample.weight) * factor;
        for (int c = 0; c < 3; ++c)
            sum[c] += w * sample.velocity[c];
        weights += w;
    }
    // Reached with no samples or when every weight is zero; the sums are then zero too, and the
    // division is avoided.
    if (weights == 0.0)
        return Core::Vector3(float(sum[0]), float(sum[1]), float(sum[2]));
    return Core::Vector3(float(sum[0] / weights), float(sum[1] / weights), float(sum[2] / weights));
}

void MotionPredictorNode::Step(RenderContext* context, BaseNode* parent)
{
    Core::Vector3 position(0, 0, 0);
    bool followed = false;
    if (context->m_nodePath.GetCount() > 0) {
        BaseNode* node = m_followingNode.GetNumLinks() > 0 ? m_followingNode.GetNode(0) : nullptr;
        if (node) {
            BringUpToDate(context, node);
            position = WorldPosition(*node);
            followed = true;
        } else {
            BringUpToDate(context, this);
        }
    }
    if (!followed && parent)
        position = WorldPosition(*parent);

    const float dt = context->m_deltaTime;
    const float maxStep = m_maxStepDistance.GetValue();
    // Both values are divisors below. A step with no elapsed time records no sample, but
    // m_lastPosition still moves on.
    if (dt > 0.0f && maxStep > 0.0f) {
        Core::Vector3 step = position - Core::Vector3(m_lastPosition[0], m_lastPosition[1], m_lastPosition[2]);
        const float l = step.Length();
        float weight = 1.0f;
        if (l > maxStep) {
            // With a maximum of 0.2, a move of 0.3 is shortened to 0.2 and weighs 0.5; from 0.4 on
            // the weight is 0, though the sample still takes a slot.
            weight = 1.0f - std::clamp((l - maxStep) / maxStep, 0.0f, 1.0f);
            step *= maxStep / l;
        }
        // At 128 the count goes to 65 instead of 129: both select slot 1, and staying above 64
        // keeps the whole ring in the mean.
        VelocitySample& sample = m_samples[m_sampleCount % kNumSamples];
        sample.velocity[0] = step.x / dt;
        sample.velocity[1] = step.y / dt;
        sample.velocity[2] = step.z / dt;
        sample.weight = weight;
        // The ring index only needs the count modulo the ring.
        m_sampleCount = m_sampleCount >= kNumSamples * 2 ? m_sampleCount - kNumSamples + 1 : m_sampleCount + 1;
    }
    m_lastPosition[0] = position.x;
    m_lastPosition[1] = position.y;
    m_lastPosition[2] = position.z;

    // Without a followed node the base is zero, so the channels hold only the predicted offset. A
    // move of 0.1 in a delta time of 0.02 is a velocity of 5; a prediction amount of 0.1 then adds
    // 0.5.
    const Core::Vector3 base = followed ? position : Core::Vector3(0, 0, 0);
    const Core::Vector3 result = m_sampleCount > 0 ? base + GetMeanVelocity() * m_predictAmount.GetValue() : base;
    m_channels.SetPosition(result);
    SetWorldTransform(context, parent);
}

} // namespace Tessarine::Scenegraph
