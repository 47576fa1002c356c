#pragma once
// "Voronoi 2D": the document side of the 2D Voronoi node. Registers the
// node's settings and pushes them into its embedded run-time node (or the
// Voronoi 2D node it is applied to): the eight animatable values drive the
// run-time envelopes, "Shader" and "Render Shader" replace the generator
// and render effects, and the skip count, alpha-cull flag and colour source
// are copied. Declared by its catalogue row and rows (NodeTypeOf).

#include "fwd/postfx/Voronoi2DNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The two effects and the skip count the type hands over.
struct Voronoi2DValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_renderShader = nullptr;
    int32_t m_particlesToSkip = 0;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdVoronoi2DNode : public NodeTypeOf<FwdVoronoi2DNode, FwdBaseNode, Fwd::Voronoi2DNode, Voronoi2DValues> {
public:
    using N = Fwd::Voronoi2DNode;
    using V = Voronoi2DValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "3AC0807C-B7D8-4c9f-B77C-B219CEEDA84E";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr PropertyChoice kColourSources[] = {{0, "Source Points"}, {1, "Video Texture"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Render Shader", "0"}.Keeps(&V::m_renderShader).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kVoronoi2DNodeParameters, &N::m_edgeLengthThreshold),
            Row::Of("Attributes", Fwd::kVoronoi2DNodeParameters, &N::m_updateTessellationTime),
            Row::Of("Attributes", Fwd::kVoronoi2DNodeParameters, &N::m_subdivisionAmount),
            Row::Of("Attributes", Fwd::kVoronoi2DNodeParameters, &N::m_alphaThreshold),
            Row::Of("Attributes", Fwd::kVoronoi2DNodeParameters, &N::m_lineAlpha),
            Row::Of("Attributes", Fwd::kVoronoi2DNodeParameters, &N::m_constantColourBlend),
            Row::Of("Attributes", Fwd::kVoronoi2DNodeParameters, &N::m_depthDisplaceAmount),
            Row::Of("Attributes", Fwd::kVoronoi2DNodeParameters, &N::m_opticalFlowAmount),
            Row{"Attributes", "Particles To Skip", "0"}.Keeps(&V::m_particlesToSkip),
            Row{"Attributes", "Colour Source", "0"}.Copies(&N::m_colourSource).NumberedChoices(kColourSources),
            Row{"Attributes", "Cull Triangles By Alpha", "0"}
                    .Copies(&N::m_cullAlphaTriangles)
                    .NumberedChoices(kNoYesChoices),
    };

    // The generator and render effects and the skip count (not below 0).
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::Voronoi2DNode& GetVoronoiNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
