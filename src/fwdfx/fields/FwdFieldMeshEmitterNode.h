#pragma once
// "3D Object Emitter": the node type of the field mesh emitter. Amount,
// threshold, blend mode, the voxel-mode switches, filled mode and emit once
// go into its run-time emitter, with the colour and the "Shader" (its
// effect); it has a source while its "Object" input has a link.

#include "fwd/fields/FieldMeshEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

struct FieldMeshEmitterValues : FieldColourOwner {
    int32_t m_filled = 0; // read by the enabled answers
};

// A class of its own: answers of its own and whether an object is linked (IsSourceAvailable).
class FwdFieldMeshEmitterNode
    : public FieldTypeOf<FwdFieldMeshEmitterNode, FwdBaseNode, Fwd::FieldMeshEmitterNode, FieldMeshEmitterValues> {
public:
    using N = Fwd::FieldMeshEmitterNode;
    static constexpr const char* kClassId = "E96DA935-5EC5-4601-BD05-B39B04F0DB84";
    static constexpr const char* kTypeName = "Field Mesh Emitter";
    static constexpr const char* kNodeName = "3D Object Emitter";
    static constexpr auto kShaderSlot = &N::m_effectInUse;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            ColourRow("Attributes"),
            Row::Of("Attributes", Fwd::kFieldMeshEmitterParameters, &N::m_amount),
            Row::Of("Attributes", Fwd::kFieldMeshEmitterParameters, &N::m_threshold),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kObjectEmitterBlendModes),
            Row{"Attributes", "Object Colours", "1"}.Copies(&N::m_objectColours).Widget(kCheckBox),
            Row{"Attributes", "Object Lighting", "0"}.Copies(&N::m_objectLighting).Widget(kCheckBox),
            Row{"Attributes", "Wireframe", "0"}.Copies(&N::m_wireframe).Widget(kCheckBox),
            Row{"Attributes", "Filled", "0"}
                    .Copies(&N::m_filled)
                    .Keeps(&FieldMeshEmitterValues::m_filled)
                    .Widget(kCheckBox),
            Row{"Attributes", "Emit Once", "0"}.Copies(&N::m_emitOnce).Widget(kCheckBox),
            ShaderRow("Attributes"),
    };

    // The voxel-mode switches and the threshold are off while filled.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool IsSourceAvailable() const override { return m_node.HasSource(); }

    Fwd::FieldMeshEmitterNode& GetEmitterNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
