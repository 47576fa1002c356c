/*
 * Builds the sine deformer's rows over its embedded run-time node and carries the document's
 * values across on each apply. Construction binds the node and registers the rows, destruction
 * unbinds it, and ApplyProperties adds the effect after the base step.
 */
#include "fwdfx/deformers/FwdSineDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSineAttributes = "Attributes";

using SineDeformRow = FXBase::PropertyRow<Fwd::SineDeformerNode>;

} // namespace

FwdSineDeformerNode::FwdSineDeformerNode() : FwdBaseObjectDeformerNode("Sine Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::SineDeformerNode;
    // Rows made with Of take their description from the shared parameter list, while the two
    // written out in full give name and default here. The rate is driven as an animatable value
    // and starts at 0; the direction is copied as a plain number and starts at choice 2.
    static const SineDeformRow kRows[] = {
            SineDeformRow::Of(kSineAttributes, Fwd::kSineDeformerParameters, &N::m_sineScaleMajorAxis),
            SineDeformRow::Of(kSineAttributes, Fwd::kSineDeformerParameters, &N::m_sineScaleMinorAxis),
            SineDeformRow::Of(kSineAttributes, Fwd::kSineDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            SineDeformRow::Of(kSineAttributes, Fwd::kSineDeformerParameters, &N::m_noiseAmount).Default("1"),
            SineDeformRow::Of(kSineAttributes, Fwd::kSineDeformerParameters, &N::m_maxDisplacement),
            SineDeformRow{kSineAttributes, "Animation Rate", "0"}.Drives(&N::m_animationRate),
            SineDeformRow{kSineAttributes, "Displacement Direction", "2"}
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
    // A target of another type is not written to: the reference then names the embedded m_node,
    // which receives the effect instead.
    Fwd::SineDeformerNode& node = FXBase::ApplyTargetOf<Fwd::SineDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
