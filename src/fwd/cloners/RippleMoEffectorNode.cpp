/*
 * Feeds the ripple settings to the effector shader and runs its kernel over the clone buffer.
 * Values reach the effect in two ways: the parameter table supplies those that name a shader
 * semantic, and the time and direction are bound by hand. Both happen before the kernel runs,
 * which would otherwise work with whatever the effect held before.
 */
#include "fwd/cloners/RippleMoEffectorNode.h"

#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

#include <utility>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_rippleMoEffectorNodeListed =
        Scenegraph::ListParameterTable("RippleMoEffectorNode", kRippleMoEffectorNodeParameters);

} // namespace

Scenegraph::BaseNode* RippleMoEffectorNode::CreateClone()
{
    auto* copy = new RippleMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void RippleMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    BaseMoEffectorNode::CopyTo(destination);
    auto* d = dynamic_cast<RippleMoEffectorNode*>(destination);
    if (!d || d == this) return;
    d->m_direction = m_direction;
    d->m_updateTimeMode = m_updateTimeMode;
    // The first element spells out std::pair so that the type of the list can be deduced; the bare
    // braces after it could not supply it. A new envelope needs an entry here, or copies of the
    // node lose its setting.
    for (auto [from, to] : {std::pair{&m_animationRate, &d->m_animationRate},
                            {&m_rippleSpeed, &d->m_rippleSpeed},
                            {&m_ripplePeakSharpness, &d->m_ripplePeakSharpness},
                            {&m_rippleScale, &d->m_rippleScale},
                            {&m_rippleRepeatRate, &d->m_rippleRepeatRate}})
        from->ShareTrack(to);
}

RippleMoEffectorNode::RippleMoEffectorNode() { Scenegraph::NameParameters(*this, kRippleMoEffectorNodeParameters); }

void RippleMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                         D3D11::StructuredBuffer* countBuffer,
                                         D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                         const Core::Matrix44& clonerTransform)
{
    if (BaseShader* effect = GetEffect()) {
        FeedParameters(effect, *this, kRippleMoEffectorNodeParameters);
        ObjectCompute::BindFloat(effect, "ANIMATIONTIME", GetAnimationTime(context));
        ObjectCompute::BindUInt(effect, "AFFECTORDIRECTION", uint32_t(m_direction));
    }
    // This runs even without an effect; only the bindings above depend on one.
    ApplyEffectorKernel(context, "ApplyRippleEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
}

} // namespace Tessarine::Fwd
