#pragma once
// "Final Gathering": the document side of Fwd::FinalGatheringNode. Its
// effect ("Shader"), the grid's effect ("Grid Shader", kept for saved
// projects: the node gathers through its own triangle octree, which takes
// no effect from the document, so a given grid effect is reported once as
// not used), the bounce count (0 to 16), the grid and light-map sizes and
// four envelopes.

#include "fwd/postfx/FinalGatheringNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The values the type's apply step checks before handing them over.
struct FinalGatheringValues : PostFxShaderValue {
    FXBase::Resource* m_gridShader = nullptr;
    bool m_gridShaderReported = false;
    int32_t m_numBounces = 0;
    int32_t m_gridSize = 16;
    int32_t m_lightmapSize = 256;
};

// A document-side class for values it keeps itself.
class FwdFinalGatheringNode
    : public ShadedTypeOf<FwdFinalGatheringNode, FwdBaseModifier, Fwd::FinalGatheringNode, FinalGatheringValues> {
public:
    using N = Fwd::FinalGatheringNode;
    using V = FinalGatheringValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "B79820C6-19C9-41e6-B842-96CCBED3B712";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kGridSizes[] = {{16, "16"}, {32, "32"}, {64, "64"}};
    static constexpr PropertyChoice kLightmapSizes[] = {{128, "128"}, {256, "256"}, {512, "512"}, {1024, "1024"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Grid Shader", "0"}.Keeps(&V::m_gridShader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Num Bounces", "0"}.Keeps(&V::m_numBounces),
            Row{"Attributes", "Grid Size", "16"}.Keeps(&V::m_gridSize).NumberedChoices(kGridSizes),
            Row{"Attributes", "Lightmap Size", "256"}.Keeps(&V::m_lightmapSize).NumberedChoices(kLightmapSizes),
            Row::Of("Attributes", Fwd::kFinalGatheringNodeParameters, &N::m_sssScatterScale)
                    .Named("Single-Sheet Subsurface Scale")
                    .Default("0.7"),
            Row::Of("Attributes", Fwd::kFinalGatheringNodeParameters, &N::m_directIlluminationScale),
            Row::Of("Attributes", Fwd::kFinalGatheringNodeParameters, &N::m_indirectIlluminationScale),
            Row::Of("Attributes", Fwd::kFinalGatheringNodeParameters, &N::m_directRayRandomBias),
    };

    // The bounce count clamped, the sizes checked (a size out of the list
    // is recorded), the unused grid effect reported once.
    void ApplyOwn(Fwd::FinalGatheringNode& node);
    Fwd::FinalGatheringNode& GetGatheringNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
