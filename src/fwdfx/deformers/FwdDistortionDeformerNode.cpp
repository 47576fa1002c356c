/*
 * Declares the distortion deformer's animatable values as property rows over an embedded run-time
 * node, and hands that node the shader's effect. The constructor binds the node and then registers
 * the rows, ApplyProperties runs the base step before setting the effect, and the destructor
 * undoes the binding.
 */
#include "fwdfx/deformers/FwdDistortionDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDistortionAttributes = "Attributes";

using DistortionDeformRow = FXBase::PropertyRow<Fwd::DistortionDeformerNode>;

} // namespace

FwdDistortionDeformerNode::FwdDistortionDeformerNode() : FwdBaseObjectDeformerNode("Distortion Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::DistortionDeformerNode;
    // Built once and shared by every instance: the rows hold member pointers, not addresses inside
    // one node, so m_node has to be passed along with them when they are registered.
    static const DistortionDeformRow kRows[] = {
            DistortionDeformRow::Of(kDistortionAttributes, Fwd::kDistortionDeformerParameters, &N::m_displacementAmount)
                    .Default("0.05"),
            DistortionDeformRow::Of(kDistortionAttributes, Fwd::kDistortionDeformerParameters, &N::m_noiseScale),
            DistortionDeformRow::Of(kDistortionAttributes, Fwd::kDistortionDeformerParameters, &N::m_sineScale),
            DistortionDeformRow::Of(kDistortionAttributes, Fwd::kDistortionDeformerParameters, &N::m_distortYScale)
                    .Default("1"),
            DistortionDeformRow{kDistortionAttributes, "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdDistortionDeformerNode::~FwdDistortionDeformerNode()
{
    // The base was given a pointer to m_node, so it is cleared here while m_node still exists.
    BindSceneNode(nullptr);
}

void FwdDistortionDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::DistortionDeformerNode& node = FXBase::ApplyTargetOf<Fwd::DistortionDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
