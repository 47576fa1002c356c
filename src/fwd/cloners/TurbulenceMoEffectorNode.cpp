/*
 * Feeds an animated noise effector to the GPU clone kernel. The parameter table ties the envelopes
 * to names, defaults and shader semantics, and both constructors, the copy and ApplyToClones work
 * from the same fields. ApplyToClones binds switches, octaves, envelopes and time first and starts
 * the kernel last, so the kernel sees this frame's values. The CPU path uses the base's randomised
 * values instead of noise.
 */
#include "fwd/cloners/TurbulenceMoEffectorNode.h"

#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_turbulenceMoEffectorNodeListed =
        Scenegraph::ListParameterTable("TurbulenceMoEffectorNode", kTurbulenceMoEffectorNodeParameters);

} // namespace

TurbulenceMoEffectorNode::TurbulenceMoEffectorNode() { NameParameters(*this, kTurbulenceMoEffectorNodeParameters); }

void TurbulenceMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count,
                                                  const Core::Matrix44& parent)
{
    AddRandomisedValuesOnCpu(records, count, parent);
}

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

TurbulenceMoEffectorNode::TurbulenceMoEffectorNode()
{
    Scenegraph::DeclareParameters<Scenegraph::TurbulenceMoEffectorNode>(
            *this, Scenegraph::kTurbulenceMoEffectorNodeParameters);
}

Scenegraph::BaseNode* TurbulenceMoEffectorNode::CreateClone()
{
    auto* copy = new TurbulenceMoEffectorNode();
    // CopyTo is virtual, so this one call copies the base's fields as well as the noise settings.
    CopyTo(copy);
    return copy;
}

void TurbulenceMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Scenegraph::TurbulenceMoEffectorNode::CopyTo(destination);
    // A destination of another type gets the base's fields alone, and copying onto itself is
    // skipped. The two integers are copied by value, while the envelopes share their tracks with
    // the copy.
    if (auto* d = dynamic_cast<TurbulenceMoEffectorNode*>(destination); d && d != this) {
        d->m_uniformScale = m_uniformScale;
        d->m_octaves = m_octaves;
        m_animationRate.ShareTrack(&d->m_animationRate);
        m_gain.ShareTrack(&d->m_gain);
        m_lacunarity.ShareTrack(&d->m_lacunarity);
        m_noiseScale.ShareTrack(&d->m_noiseScale);
    }
}

void TurbulenceMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                             D3D11::StructuredBuffer* countBuffer,
                                             D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                             const Core::Matrix44& clonerTransform)
{
    if (BaseShader* effect = GetEffect()) {
        ObjectCompute::BindUInt(effect, "USEUNIFORMSCALE", m_uniformScale ? 1u : 0u);
        // Limited here and not in the field: 0 octaves are sent as 1 and 12 as 8, while m_octaves
        // keeps what was set.
        ObjectCompute::BindUInt(effect, "NUMOCTAVES", uint32_t(std::clamp(m_octaves, 1, kMaxOctaves)));
        FeedParameters<Scenegraph::TurbulenceMoEffectorNode>(effect, *this,
                                                             Scenegraph::kTurbulenceMoEffectorNodeParameters);
        // Time isn't a row of the parameter table, so FeedParameters doesn't send it and it is
        // bound by hand.
        ObjectCompute::BindFloat(effect, "ANIMATIONTIME", GetAnimationTime(context));
    }
    ApplyEffectorKernel(context, "ApplyTurbulenceEffector", cloneBuffer, countBuffer, dispatchArguments,
                        clonerTransform);
}

} // namespace Tessarine::Fwd
