/*
 * Declares the scale affector's properties and hands the shared shader and life curve to the
 * run-time node. The constructor binds m_node before adding the rows that refer to its members.
 * Afterwards the update step refreshes the life curve in the embedded node, and the apply step
 * sets shader and curve on the node resolved from the target.
 */
#include "fwdfx/particles/FwdParticleGPUScaleAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
constexpr FXBase::PropertyChoice kScaleBlendModes[] = {
        {0, "Blend"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}};
using ScaleRow = FXBase::PropertyRow<Fwd::ParticleGPUScaleAffectorNode, FwdParticleGPUScaleAffectorNode>;
} // namespace

FwdParticleGPUScaleAffectorNode::FwdParticleGPUScaleAffectorNode() : FwdBaseNode("Scale Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUScaleAffectorNode;
    // Built on the first construction and reused by later nodes; m_node, passed below, is what
    // ties the shared rows to this instance.
    static const ScaleRow kRows[] = {
            ScaleRow::Of(kAttributes, Fwd::kParticleGPUScaleAffectorNodeParameters, &N::m_scaleAmount).Default("1.0"),
            ScaleRow::Of(kAttributes, Fwd::kParticleGPUScaleAffectorNodeParameters, &N::m_radius).Default("10.0"),
            ScaleRow::Of(kAttributes, Fwd::kParticleGPUScaleAffectorNodeParameters, &N::m_innerRadius),
            ScaleRow::Of(kAttributes, Fwd::kParticleGPUScaleAffectorNodeParameters, &N::m_randomness),
            ScaleRow{kAttributes, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kScaleBlendModes),
            ScaleRow{kAttributes, "Falloff Shape", "0"}.Copies(&N::m_falloffShape).NumberedChoices(kFalloffShapes),
            LifeEffectRow<ScaleRow>(),
            ShaderRow<ScaleRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Clears the base's binding before the embedded node goes away.
FwdParticleGPUScaleAffectorNode::~FwdParticleGPUScaleAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUScaleAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUScaleAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUScaleAffectorNode>(target, m_node);
    // The shader is set only here, unlike the life curve, which Update also copies.
    node.m_overrideShader = GetShader();
    CopyLifeEffect(node);
}

bool FwdParticleGPUScaleAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
