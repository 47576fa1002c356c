#pragma once
// "Displacement Deformer": pushes the points of the object (or particles)
// it hangs below along their normals, away from the deformer or along its
// Z axis by a random value per point, animated fractal noise, a grid
// pattern and a texture. The node type pushes its properties into its
// embedded run-time deformer.

#include "fwd/deformers/DisplacementDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

// The image a displacement deformer or map reads (kept for the apply step).
struct DeformerImageValue {
    FXBase::Resource* m_image = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdDisplacementDeformerNode
    : public DeformerTypeOf<FwdDisplacementDeformerNode, Fwd::DisplacementDeformerNode, DeformerImageValue> {
public:
    using N = Fwd::DisplacementDeformerNode;
    using Row = FXBase::PropertyRow<N, DeformerImageValue>;
    static constexpr const char* kClassId = "77389B50-F424-4cb6-A80B-AC8A17246723";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kDisplacementDeformerParameters, &N::m_displacementAmount).Default("0.05"),
            Row::Of("Attributes", Fwd::kDisplacementDeformerParameters, &N::m_noiseAmount).Default("1"),
            Row::Of("Attributes", Fwd::kDisplacementDeformerParameters, &N::m_fractalNoiseAmount).Default("1"),
            Row::Of("Attributes", Fwd::kDisplacementDeformerParameters, &N::m_fractalNoiseScale).Default("1"),
            Row::Of("Attributes", Fwd::kDisplacementDeformerParameters, &N::m_fractalNoiseThreshold),
            Row::Of("Attributes", Fwd::kDisplacementDeformerParameters, &N::m_gridAmount),
            Row::Of("Attributes", Fwd::kDisplacementDeformerParameters, &N::m_textureAmount),
            Row::Of("Attributes", Fwd::kDisplacementDeformerParameters, &N::m_maxDisplacement),
            Row{"Attributes", "Animation Rate", "0"}.Drives(&N::m_animationRate),
            Row{"Attributes", "Image", "0"}.Keeps(&DeformerImageValue::m_image).Accepts(kDeformerImageTypes),
            Row{"Attributes", "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };

    // The family's, then the image into the deformer the values went to.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
