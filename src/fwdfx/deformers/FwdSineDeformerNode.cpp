#include "fwdfx/deformers/FwdSineDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

using DeformRow = FXBase::PropertyRow<Fwd::SineDeformerNode>;

} // namespace

FwdSineDeformerNode::FwdSineDeformerNode() : FwdBaseObjectDeformerNode("Sine Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::SineDeformerNode;
    static const DeformRow kRows[] = {
            DeformRow{kAttributes, "Sine Scale Major Axis", "1"}.Drives(&N::m_sineScaleMajorAxis),
            DeformRow{kAttributes, "Sine Scale Minor Axis", "1"}.Drives(&N::m_sineScaleMinorAxis),
            DeformRow{kAttributes, "Displacement Amount", "0.05"}.Drives(&N::m_displacementAmount),
            DeformRow{kAttributes, "Noise Amount", "1"}.Drives(&N::m_noiseAmount),
            DeformRow{kAttributes, "Max Displacement", "10"}.Drives(&N::m_maxDisplacement),
            DeformRow{kAttributes, "Animation Rate", "0"}.Drives(&N::m_animationRate),
            DeformRow{kAttributes, "Displacement Direction", "2"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdSineDeformerNode::~FwdSineDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdSineDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::SineDeformerNode& node = FXBase::ApplyTargetOf<Fwd::SineDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
