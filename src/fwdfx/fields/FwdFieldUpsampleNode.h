#pragma once
// "Field Upsample": the document side of the post affector that doubles a
// field's output. "Turbulence Amount" drives the detail envelope and
// "Shader" replaces the affector's own effect.

#include "fwd/fields/FieldUpsampleNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

class FwdFieldUpsampleNode : public FieldTypeOf<FwdFieldUpsampleNode, FwdBaseModifier, Fwd::FieldUpsampleNode> {
public:
    using N = Fwd::FieldUpsampleNode;
    static constexpr const char* kClassId = "EC703B5B-7AB4-4C20-B3EC-670987966AC0";
    static constexpr uint32_t kApplyTypeId = Fwd::FieldAffectorNode::kTypeId;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldUpsampleParameters, &N::m_turbulenceAmount),
            ShaderRow("Attributes"),
    };

    Fwd::FieldUpsampleNode& GetUpsample() { return m_node; }
};

} // namespace Tessarine::FwdFX
