/*
 * Exposes the wave amounts, animation rate and direction of an embedded run-time deformer as
 * properties, and sets its effect from the shader resource. The constructor binds the node before
 * registering the rows; ApplyProperties lets the base apply first and then sets the effect on the
 * node that ApplyTargetOf picks.
 */
#include "fwdfx/deformers/FwdOceanWaveDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kOceanAttributes = "Attributes";

using OceanWaveDeformRow = FXBase::PropertyRow<Fwd::OceanWaveDeformerNode>;

} // namespace

FwdOceanWaveDeformerNode::FwdOceanWaveDeformerNode() : FwdBaseObjectDeformerNode("Ocean Wave Deformer", true)
{
    BindSceneNode(&m_node);
    SetName("Ocean Wave Deformer");
    using N = Fwd::OceanWaveDeformerNode;
    // One table serves all instances, since its rows name members of the node type and not of a
    // particular node. The direction starts at choice 2, whereas both amounts start at 0.05.
    static const OceanWaveDeformRow kRows[] = {
            OceanWaveDeformRow::Of(kOceanAttributes, Fwd::kOceanWaveDeformerParameters, &N::m_displacementAmount)
                    .Default("0.05"),
            OceanWaveDeformRow::Of(kOceanAttributes, Fwd::kOceanWaveDeformerParameters, &N::m_choppyDisplacementAmount)
                    .Default("0.05"),
            OceanWaveDeformRow{kOceanAttributes, "Animation Rate", "1"}.Drives(&N::m_animationRate),
            OceanWaveDeformRow{kOceanAttributes, "Displacement Direction", "2"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };
    // The type id passed here is the same one ApplyProperties gives to ApplyTargetOf; keep the two
    // alike so that row values and effect reach the same node.
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
}

// Unbinds while m_node is still alive, so the base is not left with a dangling pointer.
FwdOceanWaveDeformerNode::~FwdOceanWaveDeformerNode() { BindSceneNode(nullptr); }

void FwdOceanWaveDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::OceanWaveDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::OceanWaveDeformerNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
