/*
 * Implements two effectors that share the base class's kernel call but prepare it differently. The
 * sine effector sets axis weights, time, switches and direction on the effect before its kernel
 * runs. The quantise effector binds nothing itself and instead adjusts the translation, rotation
 * and scale that the base supplies, so that they can serve as step sizes.
 */
#include "fwd/cloners/SineMoEffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_sineMoEffectorNodeListed =
        Scenegraph::ListParameterTable("SineMoEffectorNode", kSineMoEffectorNodeParameters);

} // namespace

SineMoEffectorNode::SineMoEffectorNode() { Scenegraph::NameParameters(*this, kSineMoEffectorNodeParameters); }

void SineMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent)
{
    AddRandomisedValuesOnCpu(records, count, parent);
}

void QuantiseMoEffectorNode::GetKernelEffectorValues(float translation[3], float rotation[3], float scale[3]) const
{
    BaseMoEffectorNode::GetKernelEffectorValues(translation, rotation, scale);
    // The negated comparison also catches NaN, which fails the test against kMinStep just as zero
    // and negative values do; writing it as values[a] <= kMinStep would let NaN through. A
    // translation of (2, 0, -1) becomes (2, kMinStep, kMinStep), so no step is zero or negative as
    // long as kMinStep is positive.
    for (float* values : {translation, rotation, scale})
        for (int a = 0; a < 3; ++a)
            if (!(values[a] > kMinStep)) values[a] = kMinStep;
}

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

Scenegraph::BaseNode* SineMoEffectorNode::CreateClone()
{
    auto* copy = new SineMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void SineMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Scenegraph::SineMoEffectorNode::CopyTo(destination);
    // The base copy has already run by now, so a destination of another type still receives the
    // shared settings; the cast then yields null and the sine settings are skipped. Copying a node
    // onto itself stops here too.
    if (auto* d = dynamic_cast<SineMoEffectorNode*>(destination); d && d != this) {
        d->m_scaleBias = m_scaleBias;
        d->m_absoluteValue = m_absoluteValue;
        d->m_direction = m_direction;
        for (int a = 0; a < 3; ++a) m_axisScale[a].ShareTrack(&d->m_axisScale[a]);
        m_animationRate.ShareTrack(&d->m_animationRate);
    }
}

void SineMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                       D3D11::StructuredBuffer* countBuffer,
                                       D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                       const Core::Matrix44& clonerTransform)
{
    if (BaseShader* effect = GetEffect()) {
        const float weights[3] = {m_axisScale[0].GetValue(), m_axisScale[1].GetValue(), m_axisScale[2].GetValue()};
        // The three axis envelopes travel as one float3. The lookup may return null when the
        // effect has no such variable, and the weights are then left out while the other values
        // are still bound.
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SINEWEIGHTS")) p->SetFloat3(weights);
        ObjectCompute::BindFloat(effect, "SINETIME", GetAnimationTime(context));
        // The switches are stored as integers and reduced to 0 or 1 here, so a stored 2 reaches
        // the shader as 1.
        ObjectCompute::BindUInt(effect, "SINESCALEBIASENABLED", m_scaleBias ? 1u : 0u);
        ObjectCompute::BindUInt(effect, "USEABSVALUEENABLED", m_absoluteValue ? 1u : 0u);
        ObjectCompute::BindUInt(effect, "AFFECTORDIRECTION", uint32_t(m_direction));
    }
    ApplyEffectorKernel(context, "ApplySineEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
}

Scenegraph::BaseNode* QuantiseMoEffectorNode::CreateClone()
{
    // Inside this namespace the name means the renderer's class, so the copy keeps the GPU form.
    auto* copy = new QuantiseMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void QuantiseMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                           D3D11::StructuredBuffer* countBuffer,
                                           D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                           const Core::Matrix44& clonerTransform)
{
    ApplyEffectorKernel(context, "ApplyQuantiseEffector", cloneBuffer, countBuffer, dispatchArguments,
                        clonerTransform);
}

} // namespace Tessarine::Fwd
