/*
 * Registers the properties of the affector that pushes, repels or attracts a field's velocity, and
 * passes its shader on. Amounts, radii and the two modes are tied directly to run-time members;
 * the shader is kept as a resource and resolved in ApplyProperties. The constructor also adds an
 * alias for a renamed property.
 */
#include "fwdfx/fields/FwdFieldVelocityAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVelocityAttributes = "Attributes";
constexpr const char* kVelocityAmount = "Velocity Amount";
// These numbers are copied unchanged into m_velocityMode, so they must agree with what the
// run-time node expects.
constexpr FXBase::PropertyChoice kVelocityModes[] = {{0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}};
constexpr FXBase::PropertyChoice kFalloffShapes[] = {{0, "Point"}, {1, "Line"}, {2, "Plane"}};
using VelocityRow = FXBase::PropertyRow<Fwd::FieldVelocityAffectorNode, FwdFieldVelocityAffectorNode>;
constexpr int32_t kVelocityAffectorColour = 0x508AFF;

} // namespace

FwdFieldVelocityAffectorNode::FwdFieldVelocityAffectorNode() : FwdBaseNode("Velocity Affector")
{
    BindSceneNode(&m_node);
    SetName("Velocity Affector");
    m_node.SetName("Velocity Affector");
    SetColour(kVelocityAffectorColour);
    using N = Fwd::FieldVelocityAffectorNode;
    constexpr const char* g = kVelocityAttributes;
    static const VelocityRow kRows[] = {
            VelocityRow::Of(g, Fwd::kFieldVelocityAffectorParameters, &N::m_velocityAmount),
            VelocityRow::Of(g, Fwd::kFieldVelocityAffectorParameters, &N::m_spreadAngle).Default("0"),
            VelocityRow::Of(g, Fwd::kFieldVelocityAffectorParameters, &N::m_radius).Default("1000.0"),
            VelocityRow::Of(g, Fwd::kFieldVelocityAffectorParameters, &N::m_innerRadius),
            VelocityRow::Of(g, Fwd::kFieldVelocityAffectorParameters, &N::m_randomness),
            VelocityRow{g, "Mode", "0"}.Copies(&N::m_velocityMode).NumberedChoices(kVelocityModes),
            VelocityRow{g, "Falloff Shape", "0"}.Copies(&N::m_falloffShape).NumberedChoices(kFalloffShapes),
            VelocityRow{g, "Shader", "0"}.Keeps(&FwdFieldVelocityAffectorNode::m_shader).Accepts(kShaderResourceTypes),
    };
    // Unlike the sine, upsample and fluid affectors, no type id is passed here, and
    // ApplyProperties passes none either; keep the two calls alike.
    FXBase::AddPropertyRows(*this, kRows, m_node);
    // The alias refers to the property by group and current name. The amount's row is given no
    // name in this table, so kVelocityAmount has to match the one its parameter supplies.
    AddPropertyAlias(kVelocityAttributes, kVelocityAmount, "Velocity Scale");
}

FwdFieldVelocityAffectorNode::~FwdFieldVelocityAffectorNode()
{
    // Must come before m_node is destroyed, which happens after this body.
    BindSceneNode(nullptr);
}

void FwdFieldVelocityAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldVelocityAffectorNode& node = FXBase::ApplyTargetOf<Fwd::FieldVelocityAffectorNode>(target, m_node);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

} // namespace Tessarine::FwdFX
