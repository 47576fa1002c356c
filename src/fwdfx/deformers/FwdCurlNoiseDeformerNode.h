#pragma once
// "Curl Noise Deformer": the node type of the curl noise deformer. It
// embeds one run-time deformer and pushes the amount, noise scale,
// simulation speed and displacement direction into it. "Noise Scale" is
// still read from documents that call it "Noise Size".

#include "fwd/deformers/CurlNoiseDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

// A document-side class for the old name "Noise Size" it still reads.
class FwdCurlNoiseDeformerNode : public DeformerTypeOf<FwdCurlNoiseDeformerNode, Fwd::CurlNoiseDeformerNode> {
public:
    using N = Fwd::CurlNoiseDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "A13E3238-40E3-4FAA-855F-1E3F63CB1C23";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kCurlNoiseDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", Fwd::kCurlNoiseDeformerParameters, &N::m_noiseSize).Named("Noise Scale"),
            Row::Of("Attributes", Fwd::kCurlNoiseDeformerParameters, &N::m_simulationSpeed),
            // The name is spelled so in documents.
            Row{"Attributes", "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };

    // Documents that call "Noise Scale" "Noise Size" still load it.
    FwdCurlNoiseDeformerNode();
};

} // namespace Tessarine::FwdFX
