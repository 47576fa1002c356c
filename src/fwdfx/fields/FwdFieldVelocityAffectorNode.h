#pragma once
// "Velocity Affector" of fields: amount, spread, radii and randomness
// through envelopes, "Mode" (directional, repel, attract) and "Falloff
// Shape" (point, line, plane) as values, and the "Shader" that replaces the
// affector's effect. Older documents name "Velocity Amount" "Velocity Scale".

#include "fwd/fields/FieldVelocityAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

// A class of its own: older documents name "Velocity Amount" "Velocity Scale" (an alias it adds).
class FwdFieldVelocityAffectorNode
    : public FieldTypeOf<FwdFieldVelocityAffectorNode, FwdBaseNode, Fwd::FieldVelocityAffectorNode> {
public:
    using N = Fwd::FieldVelocityAffectorNode;
    static constexpr const char* kClassId = "E5F4C33B-AEAB-49E1-A6EB-8CAF11BA7F6A";
    static constexpr FXBase::PropertyChoice kModes[] = {{0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}};
    static constexpr FXBase::PropertyChoice kFalloffShapes[] = {{0, "Point"}, {1, "Line"}, {2, "Plane"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldVelocityAffectorParameters, &N::m_velocityAmount),
            Row::Of("Attributes", Fwd::kFieldVelocityAffectorParameters, &N::m_spreadAngle).Default("0"),
            Row::Of("Attributes", Fwd::kFieldVelocityAffectorParameters, &N::m_radius),
            Row::Of("Attributes", Fwd::kFieldVelocityAffectorParameters, &N::m_innerRadius),
            Row::Of("Attributes", Fwd::kFieldVelocityAffectorParameters, &N::m_randomness),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_velocityMode).NumberedChoices(kModes),
            Row{"Attributes", "Falloff Shape", "0"}.Copies(&N::m_falloffShape).NumberedChoices(kFalloffShapes),
            ShaderRow("Attributes"),
    };

    FwdFieldVelocityAffectorNode()
    {
        SetColour(0x508AFF);
        AddPropertyAlias("Attributes", kRows[0].m_name, "Velocity Scale");
    }

    Fwd::FieldVelocityAffectorNode& GetAffector() { return m_node; }
};

} // namespace Tessarine::FwdFX
