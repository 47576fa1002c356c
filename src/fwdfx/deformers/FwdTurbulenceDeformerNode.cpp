/*
 * Registers the turbulence deformer's rows on its embedded run-time node and sets the document's
 * shader after the base apply. The node stays bound from the constructor to the destructor.
 */
#include "fwdfx/deformers/FwdTurbulenceDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kTurbulenceAttributes = "Attributes";

using TurbulenceDeformRow = FXBase::PropertyRow<Fwd::TurbulenceDeformerNode>;

} // namespace

FwdTurbulenceDeformerNode::FwdTurbulenceDeformerNode() : FwdBaseObjectDeformerNode("Turbulence Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::TurbulenceDeformerNode;
    // The rows are shared by all instances and name fields by member pointer; AddPropertyRows
    // supplies the node they belong to. The displacement amount sets its own default of 0.05, and
    // the animation rate is written out in full with a default of 1.
    static const TurbulenceDeformRow kRows[] = {
            TurbulenceDeformRow::Of(kTurbulenceAttributes, Fwd::kTurbulenceDeformerParameters, &N::m_displacementAmount)
                    .Default("0.05"),
            TurbulenceDeformRow::Of(kTurbulenceAttributes, Fwd::kTurbulenceDeformerParameters, &N::m_noiseScale),
            TurbulenceDeformRow::Of(kTurbulenceAttributes, Fwd::kTurbulenceDeformerParameters, &N::m_lacunarity),
            TurbulenceDeformRow::Of(kTurbulenceAttributes, Fwd::kTurbulenceDeformerParameters, &N::m_gain),
            TurbulenceDeformRow{kTurbulenceAttributes, "Animation Rate", "1"}.Drives(&N::m_animationRate),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdTurbulenceDeformerNode::~FwdTurbulenceDeformerNode()
{
    // Must stay in the destructor body, where m_node has not yet been destroyed.
    BindSceneNode(nullptr);
}

void FwdTurbulenceDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    // Picks the target when it is a turbulence deformer and m_node otherwise, so the call below
    // needs no null check on target.
    Fwd::TurbulenceDeformerNode& node = FXBase::ApplyTargetOf<Fwd::TurbulenceDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
