/*
 * Sets up the properties of the position-based deformer and hands their values to its run-time
 * node. The constructor binds m_node as the scene node and registers the row table against it, so
 * the apply step here doesn't run the rows itself. It only forwards what the rows keep on this
 * object: the shader and the two size overrides. The destructor undoes the binding.
 */
#include "fwdfx/fields/FwdFieldPositionBasedDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kPositionAttributes = "Attributes";
using PositionDeformerRow = FXBase::PropertyRow<Fwd::FieldPositionBasedDeformerNode, FwdFieldPositionBasedDeformerNode>;

} // namespace

FwdFieldPositionBasedDeformerNode::FwdFieldPositionBasedDeformerNode() : FwdBaseNode("Field Position-Based Deformer")
{
    BindSceneNode(&m_node);
    SetName("Field Position-Based Deformer");
    m_node.SetName("Field Position-Based Deformer");
    using N = Fwd::FieldPositionBasedDeformerNode;
    using T = FwdFieldPositionBasedDeformerNode;
    constexpr const char* g = kPositionAttributes;
    // Rows made with Of take their description from the run-time parameter table; Default then
    // sets the starting text, here "1" for the velocity and displacement scales.
    static const PositionDeformerRow kRows[] = {
            PositionDeformerRow::Of(g, Fwd::kFieldPositionBasedDeformerParameters, &N::m_simulationSpeed),
            PositionDeformerRow::Of(g, Fwd::kFieldPositionBasedDeformerParameters, &N::m_velocityScale).Default("1"),
            PositionDeformerRow::Of(g, Fwd::kFieldPositionBasedDeformerParameters, &N::m_displacementScale).Default("1"),
            PositionDeformerRow::Of(g, Fwd::kFieldPositionBasedDeformerParameters, &N::m_velocityDampening),
            PositionDeformerRow::Of(g, Fwd::kFieldPositionBasedDeformerParameters, &N::m_brightness),
            PositionDeformerRow{g, "Width", "0"}.Keeps(&T::m_width),
            PositionDeformerRow{g, "Height", "0"}.Keeps(&T::m_height),
            PositionDeformerRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFieldPositionBasedDeformerNode::~FwdFieldPositionBasedDeformerNode()
{
    // Drops the pointer set in the constructor while m_node is still alive, so the base part
    // doesn't keep the address of a destroyed member.
    BindSceneNode(nullptr);
}

void FwdFieldPositionBasedDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldPositionBasedDeformerNode& node = FXBase::ApplyTargetOf<Fwd::FieldPositionBasedDeformerNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    // The limit is applied to the value handed over, while m_width and m_height keep what was
    // entered.
    node.m_widthOverride = Fwd::FieldPositionBasedDeformerNode::ClampSizeOverride(m_width);
    node.m_heightOverride = Fwd::FieldPositionBasedDeformerNode::ClampSizeOverride(m_height);
}

} // namespace Tessarine::FwdFX
