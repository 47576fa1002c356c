/*
 * Declares the properties of the field shadow modifier and applies them to its run-time node. The
 * constructor binds m_node and registers the rows with it under the affector type id. Two colours,
 * the light direction and the shader are kept on this object instead of being copied by their
 * rows, and ApplyProperties forwards them after the base step, limiting the direction on the way.
 */
#include "fwdfx/fields/FwdFieldShadowNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/fields/FwdFieldLightingNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using ShadowRequest = FXBase::PropertyRequest;
constexpr const char* kShadowAttributes = "Attributes";
// These six numbers match the clamp to 0 through 5 in ApplyProperties: a stored 9 is applied as 5,
// "-Z", and -2 as 0, "+X". A further direction would need that upper bound raised too.
constexpr FXBase::PropertyChoice kLightDirections[] = {{0, "+X"}, {1, "-X"}, {2, "+Y"},
                                                       {3, "-Y"}, {4, "+Z"}, {5, "-Z"}};
using ShadowRow = FXBase::PropertyRow<Fwd::FieldShadowNode, FwdFieldShadowNode>;

} // namespace

FwdFieldShadowNode::FwdFieldShadowNode() : FwdBaseModifier("Field Shadow")
{
    BindSceneNode(&m_node);
    SetName("Field Shadow");
    m_node.SetName("Field Shadow");
    using N = Fwd::FieldShadowNode;
    using T = FwdFieldShadowNode;
    constexpr const char* g = kShadowAttributes;
    static const ShadowRow kRows[] = {
            ShadowRow::Of(g, Fwd::kFieldShadowParameters, &N::m_blendAmount),
            ShadowRow{g, "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kFieldPostBlendModes),
            ShadowRow::Of(g, Fwd::kFieldShadowParameters, &N::m_shadowDensity),
            ShadowRow::Of(g, Fwd::kFieldShadowParameters, &N::m_scatterAmount),
            ShadowRow{g, "Tint Colour", "0.5,0.5,0.5,0"}.Keeps(&T::m_tintColour).Widget(ShadowRequest::WIDGET_COLOUR),
            ShadowRow{g, "Apply To Solid Objects", "0"}
                    .Copies(&N::m_applyToSolidObjects)
                    .Widget(ShadowRequest::WIDGET_CHECKBOX),
            ShadowRow{g, "Light Direction", "3"}.Keeps(&T::m_lightDirection).NumberedChoices(kLightDirections),
            ShadowRow::Of(g, Fwd::kFieldShadowParameters, &N::m_temperatureIntensity).Default("5"),
            ShadowRow::Of(g, Fwd::kFieldShadowParameters, &N::m_temperatureFadePower),
            ShadowRow{g, "Temperature Emissive Colour", "1,1,1,1"}
                    .Keeps(&T::m_temperatureColour)
                    .Widget(ShadowRequest::WIDGET_COLOUR),
            ShadowRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FieldAffectorNode::kTypeId);
}

FwdFieldShadowNode::~FwdFieldShadowNode()
{
    // Unbinds m_node before it is destroyed, matching the bind in the constructor.
    BindSceneNode(nullptr);
}

void FwdFieldShadowNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // The lookup uses the same affector id as the row registration; the two have to change
    // together.
    Fwd::FieldShadowNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldShadowNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    // The length comes from the source array, so the node's colour arrays must be at least as long
    // as the ones kept here.
    std::copy(std::begin(m_tintColour), std::end(m_tintColour), node.m_tintColour);
    std::copy(std::begin(m_temperatureColour), std::end(m_temperatureColour), node.m_temperatureColour);
    // Out-of-range directions fall back to the nearest one.
    node.m_lightDirection = std::clamp(m_lightDirection, 0, 5);
}

} // namespace Tessarine::FwdFX
