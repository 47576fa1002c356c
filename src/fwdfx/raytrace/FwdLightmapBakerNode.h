#pragma once
// "Lightmap Baker": the document side of the lightmap baker, declared by
// its catalogue row and rows (NodeTypeOf). Its integers choose where the
// accumulators live, the downsampling, the lighting and the
// ambient-occlusion rays; two floats drive the run-time envelopes;
// "Shader" and "Octree Shader" replace the built-in effects.

#include "fwd/raytrace/LightmapBaker.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The two shaders the type hands over itself.
struct LightmapBakerShaders {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_octreeShader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own,
// events it handles.
class FwdLightmapBakerNode
    : public NodeTypeOf<FwdLightmapBakerNode, FwdBaseModifier, Fwd::LightmapBaker, LightmapBakerShaders> {
public:
    using N = Fwd::LightmapBaker;
    using V = LightmapBakerShaders;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "852A2A5B-40E5-43b2-8910-B08B47EBDCE0";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr FXBase::PropertyChoice kSamplingModes[] = {
            {0, "Viewport Pixels"}, {1, "Triangle Facets"}, {2, "Vertex Colours"}};
    static constexpr FXBase::PropertyChoice kLightingModes[] = {{0, "Bidirectional Path Trace"},
                                                                {1, "Ambient Occlusion Only"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Octree Shader", "0"}.Keeps(&V::m_octreeShader).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kLightmapBakerParameters, &N::m_temporalWeighting).Default("0.9"),
            Row::Of("Attributes", Fwd::kLightmapBakerParameters, &N::m_directBlend),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_samplingMode).NumberedChoices(kSamplingModes),
            Row{"Attributes", "Downsample Amount", "0"}.Copies(&N::m_downsampleShift),
            Row{"Attributes", "Lighting Mode", "0"}.Copies(&N::m_lightingMode).NumberedChoices(kLightingModes),
            Row{"Attributes", "Num Ambient Occlusion Rays Per Pixel", "8"}.Copies(&N::m_ambientOcclusionRays),
    };

    // The family colour.
    FwdLightmapBakerNode() { SetColour(0x808080); }

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::LightmapBaker& GetBaker() { return m_node; }
};

} // namespace Tessarine::FwdFX
