#pragma once
// "Field Lighting": the document side of the post affector that lights a 3D
// field with the lights linked to "Lights".

#include "fwd/fields/FieldLightingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

// The mixing modes of the field lighting post affectors ("Replace" ...
// "Multiply").
inline constexpr PropertyChoice kFieldPostBlendModes[] = {
        {0, "Replace"}, {1, "Linear Blend"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}};

class FwdFieldLightingNode : public FieldTypeOf<FwdFieldLightingNode, FwdBaseModifier, Fwd::FieldLightingNode> {
public:
    using N = Fwd::FieldLightingNode;
    static constexpr const char* kClassId = "D17CBEB8-06BF-4080-85F1-4252235E26A3";
    static constexpr uint32_t kApplyTypeId = Fwd::FieldAffectorNode::kTypeId;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldLightingParameters, &N::m_blendAmount),
            Row{"Attributes", "Blend Mode", "0"}.Copies(&N::m_blendMode).NumberedChoices(kFieldPostBlendModes),
            Row::Of("Attributes", Fwd::kFieldLightingParameters, &N::m_shadowDensity),
            ShaderRow("Attributes"),
    };

    Fwd::FieldLightingNode& GetLightingNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
