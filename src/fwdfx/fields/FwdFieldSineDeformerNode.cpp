/*
 * Registers the sine deformer's properties and keeps its run-time shader up to date. The
 * constructor binds the embedded run-time node and adds rows that mostly point at that node's
 * members; the shader alone is kept on the document side. ApplyProperties runs the base step, then
 * resolves the kept shader for the node being applied to.
 */
#include "fwdfx/fields/FwdFieldSineDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kSineAttributes = "Attributes";
// Numbering starts at 1, so 0 is no choice here; the row's default "2" is Planar.
constexpr FXBase::PropertyChoice kDisplacementDirections[] = {{1, "Spherical"}, {2, "Planar"}};
using SineRow = FXBase::PropertyRow<Fwd::FieldSineDeformerNode, FwdFieldSineDeformerNode>;

} // namespace

FwdFieldSineDeformerNode::FwdFieldSineDeformerNode() : FwdBaseNode("Field Sine Deformer")
{
    BindSceneNode(&m_node);
    SetName("Field Sine Deformer");
    m_node.SetName("Field Sine Deformer");
    using N = Fwd::FieldSineDeformerNode;
    constexpr const char* g = kSineAttributes;
    // Static, so the table is built once by the first node and shared by later ones; it may hold
    // member pointers and constants, but nothing that belongs to one instance.
    static const SineRow kRows[] = {
            SineRow::Of(g, Fwd::kFieldSineDeformerParameters, &N::m_sineScaleMajorAxis),
            SineRow::Of(g, Fwd::kFieldSineDeformerParameters, &N::m_sineScaleMinorAxis),
            SineRow::Of(g, Fwd::kFieldSineDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            SineRow::Of(g, Fwd::kFieldSineDeformerParameters, &N::m_noiseAmount).Default("1"),
            SineRow::Of(g, Fwd::kFieldSineDeformerParameters, &N::m_falloffRange).Default("1000"),
            SineRow::Of(g, Fwd::kFieldSineDeformerParameters, &N::m_maxDisplacement),
            SineRow::Of(g, Fwd::kFieldSineDeformerParameters, &N::m_animationRate),
            SineRow{g, "Displacment Direction", "2"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
            SineRow{g, "Update Time Mode", "1"}.Copies(&N::m_updateTimeMode).NumberedChoices(kUpdateTimeModes),
            SineRow{g, "Shader", "0"}.Keeps(&FwdFieldSineDeformerNode::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FieldAffectorNode::kTypeId);
}

FwdFieldSineDeformerNode::~FwdFieldSineDeformerNode()
{
    // This body runs before m_node is destroyed, so the base never holds a pointer to a dead node.
    BindSceneNode(nullptr);
}

void FwdFieldSineDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldSineDeformerNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldSineDeformerNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    // The row keeps only the resource; the shader behind it is looked up again on each apply.
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
