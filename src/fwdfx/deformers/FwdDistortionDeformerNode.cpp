#include "fwdfx/deformers/FwdDistortionDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

using DeformRow = FXBase::PropertyRow<Fwd::DistortionDeformerNode>;

} // namespace

FwdDistortionDeformerNode::FwdDistortionDeformerNode() : FwdBaseObjectDeformerNode("Distortion Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::DistortionDeformerNode;
    static const DeformRow kRows[] = {
            DeformRow{kAttributes, "Displacement Amount", "0.05"}.Drives(&N::m_displacementAmount),
            DeformRow{kAttributes, "Noise Scale", "1"}.Drives(&N::m_noiseScale),
            DeformRow{kAttributes, "Sine Scale", "1"}.Drives(&N::m_sineScale),
            DeformRow{kAttributes, "Distort Y Scale", "1"}.Drives(&N::m_distortYScale),
            DeformRow{kAttributes, "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdDistortionDeformerNode::~FwdDistortionDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdDistortionDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::DistortionDeformerNode& node = FXBase::ApplyTargetOf<Fwd::DistortionDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
