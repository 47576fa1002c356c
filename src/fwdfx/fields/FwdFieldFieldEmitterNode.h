#pragma once
// "Field Emitter": the node type of the field-to-field emitter. The output
// switches, blend amount, velocity scale, blend mode and emit once go into
// its run-time emitter, with the colour and the "Shader" (its effect).

#include "fwd/fields/FieldFieldEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

class FwdFieldFieldEmitterNode
    : public FieldTypeOf<FwdFieldFieldEmitterNode, FwdBaseNode, Fwd::FieldFieldEmitterNode, FieldColourOwner> {
public:
    using N = Fwd::FieldFieldEmitterNode;
    static constexpr const char* kClassId = "4F625777-70DD-4285-A658-92E90F0B52C8";
    static constexpr auto kShaderSlot = &N::m_effectInUse;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Output Colours", "1"}.Copies(&N::m_outputColours).Widget(kCheckBox),
            Row{"Attributes", "Output Velocities", "1"}.Copies(&N::m_outputVelocities).Widget(kCheckBox),
            ColourRow("Attributes"),
            Row::Of("Attributes", Fwd::kFieldFieldEmitterParameters, &N::m_blendAmount),
            Row::Of("Attributes", Fwd::kFieldFieldEmitterParameters, &N::m_velocityScale),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kFieldEmitterBlendModes),
            Row{"Attributes", "Emit Once", "0"}.Copies(&N::m_emitOnce).Widget(kCheckBox),
            ShaderRow("Attributes"),
    };

    Fwd::FieldFieldEmitterNode& GetEmitterNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
