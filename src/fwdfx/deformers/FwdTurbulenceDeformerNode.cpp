#include "fwdfx/deformers/FwdTurbulenceDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

using DeformRow = FXBase::PropertyRow<Fwd::TurbulenceDeformerNode>;

} // namespace

FwdTurbulenceDeformerNode::FwdTurbulenceDeformerNode() : FwdBaseObjectDeformerNode("Turbulence Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::TurbulenceDeformerNode;
    static const DeformRow kRows[] = {
            DeformRow{kAttributes, "Displacement Amount", "0.05"}.Drives(&N::m_displacementAmount),
            DeformRow{kAttributes, "Noise Scale", "1"}.Drives(&N::m_noiseScale),
            DeformRow{kAttributes, "Lacunarity", "2"}.Drives(&N::m_lacunarity),
            DeformRow{kAttributes, "Gain", "0.5"}.Drives(&N::m_gain),
            DeformRow{kAttributes, "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdTurbulenceDeformerNode::~FwdTurbulenceDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdTurbulenceDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::TurbulenceDeformerNode& node = FXBase::ApplyTargetOf<Fwd::TurbulenceDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
