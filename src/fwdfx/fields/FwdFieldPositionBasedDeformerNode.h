#pragma once
// "Position-Based Deformer": the document side of the deformer that carries
// an image or a volume along the flow of linked fields. The five float
// properties drive its envelopes, "Width" and "Height" its size overrides
// (each kept within [0, 8192]) and "Shader" replaces its own effect.

#include "fwd/fields/FieldPositionBasedDeformerNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

struct FieldPositionBasedDeformerValues : FieldShaderOwner {
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// A class of its own: values it keeps and pushes in its own apply step.
class FwdFieldPositionBasedDeformerNode
    : public FieldTypeOf<FwdFieldPositionBasedDeformerNode, FwdBaseNode, Fwd::FieldPositionBasedDeformerNode,
                         FieldPositionBasedDeformerValues> {
public:
    using N = Fwd::FieldPositionBasedDeformerNode;
    using V = FieldPositionBasedDeformerValues;
    static constexpr const char* kClassId = "55A40D38-66A9-4C28-8C0E-065C499AF914";
    static constexpr const char* kTypeName = "Field Position-Based Deformer";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldPositionBasedDeformerParameters, &N::m_simulationSpeed),
            Row::Of("Attributes", Fwd::kFieldPositionBasedDeformerParameters, &N::m_velocityScale),
            Row::Of("Attributes", Fwd::kFieldPositionBasedDeformerParameters, &N::m_displacementScale),
            Row::Of("Attributes", Fwd::kFieldPositionBasedDeformerParameters, &N::m_velocityDampening),
            Row::Of("Attributes", Fwd::kFieldPositionBasedDeformerParameters, &N::m_brightness),
            Row{"Attributes", "Width", "0"}.Keeps(&V::m_width),
            Row{"Attributes", "Height", "0"}.Keeps(&V::m_height),
            ShaderRow("Attributes"),
    };

    static void HandShader(N& node, Fwd::BaseShader* shader) { node.SetEffect(shader); }
    void ApplyOwn(N& node) const
    {
        node.m_widthOverride = N::ClampSizeOverride(m_width);
        node.m_heightOverride = N::ClampSizeOverride(m_height);
    }

    Fwd::FieldPositionBasedDeformerNode& GetDeformer() { return m_node; }
};

} // namespace Tessarine::FwdFX
