/*
 * Ties each property of the field's self-shadowing affector to the run-time node through a
 * constexpr row table. Rows that copy, or that take a shared parameter, point straight at run-time
 * members, while the two colours and the light direction are first kept in the values base.
 * ApplyOwn then carries those kept values over, so a newly kept value needs both a row and a line
 * there.
 */
#pragma once
// "Field Shadow": the document side of the post affector that self-shadows
// a field along an axis and, optionally, casts the shadow onto the scene's
// solid objects.

#include "fwd/fields/FieldShadowNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/fields/FieldTypeOf.h"
#include "fwdfx/fields/FwdFieldLightingNode.h"

#include <algorithm>

namespace Tessarine::FwdFX {

// These defaults repeat the default strings of the matching rows in kRows, so change the two
// together.
struct FieldShadowValues : FieldShaderOwner {
    float m_tintColour[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    // A number from kLightDirections; 3 is "-Y".
    int32_t m_lightDirection = 3;
    float m_temperatureColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A class of its own: values it keeps and pushes in its own apply step.
class FwdFieldShadowNode
    : public FieldTypeOf<FwdFieldShadowNode, FwdBaseModifier, Fwd::FieldShadowNode, FieldShadowValues> {
public:
    using N = Fwd::FieldShadowNode;
    using V = FieldShadowValues;
    static constexpr const char* kClassId = "5208CD61-ABBA-4A09-BDA8-C0D079034049";
    static constexpr const char* kTypeName = "Field Shadow";
    // The id of FieldAffectorNode, not one of the shadow node's own.
    static constexpr uint32_t kApplyTypeId = Fwd::FieldAffectorNode::kTypeId;
    static constexpr FXBase::PropertyChoice kLightDirections[] = {{0, "+X"}, {1, "-X"}, {2, "+Y"},
                                                                  {3, "-Y"}, {4, "+Z"}, {5, "-Z"}};
    static constexpr int32_t kColourWidget = FXBase::PropertyRequest::WIDGET_COLOUR;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldShadowParameters, &N::m_blendAmount),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kFieldPostBlendModes),
            Row::Of("Attributes", Fwd::kFieldShadowParameters, &N::m_shadowDensity),
            Row::Of("Attributes", Fwd::kFieldShadowParameters, &N::m_scatterAmount),
            Row{"Attributes", "Tint Colour", "0.5,0.5,0.5,0"}.Keeps(&V::m_tintColour).Widget(kColourWidget),
            Row{"Attributes", "Apply To Solid Objects", "0"}
                    .Copies(&N::m_applyToSolidObjects)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Light Direction", "3"}.Keeps(&V::m_lightDirection).NumberedChoices(kLightDirections),
            Row::Of("Attributes", Fwd::kFieldShadowParameters, &N::m_temperatureIntensity),
            Row::Of("Attributes", Fwd::kFieldShadowParameters, &N::m_temperatureFadePower),
            Row{"Attributes", "Temperature Emissive Colour", "1,1,1,1"}
                    .Keeps(&V::m_temperatureColour)
                    .Widget(kColourWidget),
            ShaderRow("Attributes"),
    };

    // The clamp acts only on the way out, so the document keeps the number it was given: a kept 9
    // reaches the node as 5 and a -2 as 0.
    void ApplyOwn(N& node) const
    {
        std::copy(std::begin(m_tintColour), std::end(m_tintColour), node.m_tintColour);
        std::copy(std::begin(m_temperatureColour), std::end(m_temperatureColour), node.m_temperatureColour);
        // Out-of-range directions fall back to the nearest one.
        node.m_lightDirection = std::clamp(m_lightDirection, 0, 5);
    }

    Fwd::FieldShadowNode& GetShadowNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
