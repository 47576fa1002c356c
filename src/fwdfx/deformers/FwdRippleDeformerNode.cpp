/*
 * Declares the ripple deformer's property table, ties it to the embedded run-time node and applies
 * it. The constructor binds that node and then registers the rows against it. An apply runs the
 * base step first, then sets the effect on the target, or on the embedded node when the target is
 * not a ripple deformer.
 */
#include "fwdfx/deformers/FwdRippleDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

using DeformRow = FXBase::PropertyRow<Fwd::RippleDeformerNode>;

} // namespace

FwdRippleDeformerNode::FwdRippleDeformerNode() : FwdBaseObjectDeformerNode("Ripple Deformer", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::RippleDeformerNode;
    // Static, so the table is built on the first construction and shared by later instances; it
    // holds member pointers, not addresses within one node. "Displacment Direction" is the
    // property's name as documents spell it, so changing it would break the match.
    static const DeformRow kRows[] = {
            DeformRow::Of(kAttributes, Fwd::kRippleDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            DeformRow::Of(kAttributes, Fwd::kRippleDeformerParameters, &N::m_maxDisplacement),
            DeformRow::Of(kAttributes, Fwd::kRippleDeformerParameters, &N::m_rippleSpeed),
            DeformRow::Of(kAttributes, Fwd::kRippleDeformerParameters, &N::m_ripplePeakSharpness),
            DeformRow::Of(kAttributes, Fwd::kRippleDeformerParameters, &N::m_rippleScale),
            DeformRow::Of(kAttributes, Fwd::kRippleDeformerParameters, &N::m_rippleRepeatRate),
            DeformRow{kAttributes, "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdRippleDeformerNode::~FwdRippleDeformerNode()
{
    // The body runs before members are destroyed, so m_node is still alive while it is unbound.
    BindSceneNode(nullptr);
}

void FwdRippleDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::RippleDeformerNode& node = FXBase::ApplyTargetOf<Fwd::RippleDeformerNode>(target, m_node);
    // The document's "Shader" replaces the class's effect here as on every
    // other deformer.
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

} // namespace Tessarine::FwdFX
