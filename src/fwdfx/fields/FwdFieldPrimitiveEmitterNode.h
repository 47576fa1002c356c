#pragma once
// "Primitive Emitter": the node type of the field primitive emitter. The
// shape, its seven envelopes, emit once and blend mode go into its run-time
// emitter, with the colour and the "Shader" (its effect).

#include "fwd/fields/FieldPrimitiveEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

class FwdFieldPrimitiveEmitterNode
    : public FieldTypeOf<FwdFieldPrimitiveEmitterNode, FwdBaseNode, Fwd::FieldPrimitiveEmitterNode, FieldColourOwner> {
public:
    using N = Fwd::FieldPrimitiveEmitterNode;
    static constexpr const char* kClassId = "9DDB0A05-01DB-492F-8C11-F28359DFD452";
    static constexpr const char* kTypeName = "Field Primitive Emitter";
    static constexpr const char* kNodeName = "Primitive Emitter";
    static constexpr uint32_t kApplyTypeId = Fwd::FieldEmitterNode::kTypeId;
    static constexpr FXBase::PropertyChoice kShapeTypes[] = {{0, "Circle"}, {1, "Sphere"}, {2, "Ring"},
                                                             {3, "Torus"},  {4, "Box"},    {7, "Fan"},
                                                             {5, "Plane"},  {6, "Line"},   {8, "Gradient"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shape Type", "0"}.Copies(&N::m_shapeType).NumberedChoices(kShapeTypes),
            ColourRow("Attributes"),
            Row::Of("Attributes", Fwd::kFieldPrimitiveEmitterParameters, &N::m_amount),
            Row::Of("Attributes", Fwd::kFieldPrimitiveEmitterParameters, &N::m_hardness),
            Row::Of("Attributes", Fwd::kFieldPrimitiveEmitterParameters, &N::m_radiusOuter),
            Row::Of("Attributes", Fwd::kFieldPrimitiveEmitterParameters, &N::m_radiusInner),
            Row::Of("Attributes", Fwd::kFieldPrimitiveEmitterParameters, &N::m_angle),
            Row::Of("Attributes", Fwd::kFieldPrimitiveEmitterParameters, &N::m_fanBladeWidth),
            Row::Of("Attributes", Fwd::kFieldPrimitiveEmitterParameters, &N::m_colourRampAngleScale),
            Row{"Attributes", "Emit Once", "0"}.Copies(&N::m_emitOnce).Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kFieldEmitterBlendModes),
            ShaderRow("Attributes"),
    };

    Fwd::FieldPrimitiveEmitterNode& GetEmitterNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
