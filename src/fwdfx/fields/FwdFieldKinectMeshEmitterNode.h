#pragma once
// "Kinect Mesh Emitter": the node type of the field depth-camera mesh
// emitter. Amount, depth thickness and blend mode go into its run-time
// emitter, with the colour and the "Shader" (its effect).

#include "fwd/fields/FieldKinectMeshEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

class FwdFieldKinectMeshEmitterNode : public FieldTypeOf<FwdFieldKinectMeshEmitterNode, FwdBaseNode,
                                                         Fwd::FieldKinectMeshEmitterNode, FieldColourOwner> {
public:
    using N = Fwd::FieldKinectMeshEmitterNode;
    static constexpr const char* kClassId = "2336B6A2-9ED9-4B5C-8AAC-1BBC960FB069";
    static constexpr bool kNamedByDescription = true;
    static constexpr auto kShaderSlot = &N::m_effectInUse;
    static constexpr Row kRows[] = {
            ColourRow("Attributes"),
            Row::Of("Attributes", Fwd::kFieldKinectMeshEmitterParameters, &N::m_amount),
            Row::Of("Attributes", Fwd::kFieldKinectMeshEmitterParameters, &N::m_depthThickness),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kFieldEmitterBlendModes),
            ShaderRow("Attributes"),
    };

    Fwd::FieldKinectMeshEmitterNode& GetEmitterNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
