/*
 * Holds what clone effectors have in common: a running clock, falloff settings, and the lists of
 * inputs and envelopes reported to the node system. GetCpuFalloffWeight turns a position relative
 * to the effector into a strength from 0 to 1, using the falloff mode and the current falloff
 * envelope value. CopyTo carries the settings to another effector and shares animation tracks with
 * it.
 */
#include "fwd/BaseMoEffectorNode.h"

#include "core/math/Matrix44.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

BaseMoEffectorNode::BaseMoEffectorNode()
{
    m_proceduralFalloff.AddAcceptedType(kMeshingBaseRootPrime);
}

BaseMoEffectorNode::~BaseMoEffectorNode() = default;

void BaseMoEffectorNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    // The clock runs at the node's own rate: rate 0.5 and a 0.02 step add 0.01. Without a context
    // it stands still.
    if (context) m_runningClock += GetAnimationRate() * double(context->m_deltaTime);
}

void BaseMoEffectorNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    if (context) m_runningClock += GetAnimationRate() * double(context->m_deltaTime);
}

int32_t BaseMoEffectorNode::GetNodeInputs(NodeInputList& out)
{
    // The own input goes in before the inherited ones, the reverse of GetEnvelopes, and the return
    // value counts both.
    out.PushBack(&m_proceduralFalloff);
    return 1 + Node::GetNodeInputs(out);
}

int32_t BaseMoEffectorNode::GetEnvelopes(EnvelopeList& out)
{
    const int32_t base = Node::GetEnvelopes(out);
    for (Envelope* e : {&m_falloff, &m_innerFalloff, &m_falloffPower, &m_blendAmount}) out.PushBack(e);
    for (Envelope& e : m_effectorEnvelopes) out.PushBack(&e);
    // The 4 must match the number of envelopes pushed by the first loop.
    return base + 4 + int32_t(m_effectorEnvelopes.size());
}

void BaseMoEffectorNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    auto* d = dynamic_cast<BaseMoEffectorNode*>(destination);
    // A destination of another type keeps just what Node::CopyTo gave it.
    if (!d || d == this) return;
    d->m_falloffMode = m_falloffMode;
    d->m_linearFalloffAxis = m_linearFalloffAxis;
    std::copy(std::begin(m_falloffSize), std::end(m_falloffSize), d->m_falloffSize);
    d->m_activeChannels = m_activeChannels;
    d->m_spaceMode = m_spaceMode;
    m_falloff.ShareTrack(&d->m_falloff);
    m_innerFalloff.ShareTrack(&d->m_innerFalloff);
    m_falloffPower.ShareTrack(&d->m_falloffPower);
    // Indexes the destination by this node's count, so it must hold at least as many effector
    // envelopes.
    for (size_t i = 0; i < m_effectorEnvelopes.size(); ++i) m_effectorEnvelopes[i].ShareTrack(&d->m_effectorEnvelopes[i]);
}

void BaseMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord*, uint32_t, const Core::Matrix44&) {}

float BaseMoEffectorNode::GetCpuFalloffWeight(const float q[3]) const
{
    const float falloff = m_falloff.GetValue();
    if (m_falloffMode == kFalloffSphere) {
        const float distance = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        // Full weight at the centre, fading to zero at the falloff radius: radius 2 and distance
        // 0.5 give 0.75. The floor on the radius avoids dividing by zero.
        return std::clamp(1.0f - distance / std::max(falloff, 0.00001f), 0.0f, 1.0f);
    }
    if (m_falloffMode == kFalloffLinear) {
        // Axes come in pairs: axis / 2 picks x, y or z and an odd number flips the direction, so 3
        // means negative y.
        const int32_t axis = std::clamp(m_linearFalloffAxis, 0, 5);
        const float sign = (axis & 1) ? -1.0f : 1.0f;
        const float size = m_falloffSize[axis / 2] * falloff;
        // A size near zero becomes a hard step: the huge inverse sends points just past the origin
        // to 0, while those at or behind it stay at 1.
        const float inverse = size > 0.0001f ? 1.0f / size : 1000000.0f;
        return std::clamp(1.0f - sign * q[axis / 2] * inverse, 0.0f, 1.0f);
    }
    return 1.0f;
}

Fwd::BaseShader* BaseMoEffectorNode::GetEffect() { return m_effect; }

void BaseMoEffectorNode::ApplyEffectorKernel(Fwd::RenderContext*, const char*, D3D11::StructuredBuffer*,
                                             D3D11::StructuredBuffer*, D3D11::DrawIndirectArgumentBuffer*,
                                             const Core::Matrix44&)
{
}

} // namespace Tessarine::Scenegraph
