#pragma once
// "Viewport Path Tracer": the document side of the viewport path tracer,
// declared by its catalogue row and rows (NodeTypeOf). Its integers set
// the path tracer's lighting mode and the refinement rules; its floats
// drive the run-time node's envelopes; "Shader" and "Path Tracer Shader"
// replace the built-in effects.

#include "fwd/raytrace/ViewportPathTracerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The shaders, modes and counts the type hands over itself.
struct ViewportPathTracerValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_pathTracerShader = nullptr;
    int32_t m_lightingMode = 0;
    int32_t m_raysPerPixel = 2;
    int32_t m_refinementMode = 0;
    int32_t m_maxIterations = 100;
    int32_t m_minVisibleIterations = 0;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, events it handles.
class FwdViewportPathTracerNode : public NodeTypeOf<FwdViewportPathTracerNode, FwdBaseModifier,
                                                    Fwd::ViewportPathTracerNode, ViewportPathTracerValues> {
public:
    using N = Fwd::ViewportPathTracerNode;
    using V = ViewportPathTracerValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "B1D46F30-E1C3-4D5F-BDDF-D0D5E10A036E";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr const char* kMaxIterations = "Max Refinement Iterations";
    static constexpr FXBase::PropertyChoice kLightingModes[] = {{0, "Bidirectional Path Trace"},
                                                                {1, "Ambient Occlusion"},
                                                                {3, "Final Gathering"},
                                                                {4, "Path Trace to Skybox"}};
    static constexpr FXBase::PropertyChoice kRefinementModes[] = {
            {0, "Infinite - Continuously Refine"}, {1, "Fixed Iteration Count"}, {2, "Fixed Iterations Then Reset"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Path Tracer Shader", "0"}.Keeps(&V::m_pathTracerShader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Lighting Mode", "0"}.Keeps(&V::m_lightingMode).NumberedChoices(kLightingModes),
            Row{"Attributes", "Num Rays Per Pixel", "2"}.Keeps(&V::m_raysPerPixel),
            Row{"Attributes", "Refinement Mode", "0"}.Keeps(&V::m_refinementMode).NumberedChoices(kRefinementModes),
            Row{"Attributes", kMaxIterations, "100"}.Keeps(&V::m_maxIterations),
            Row{"Attributes", "Min Visible Refinement Iterations", "0"}.Keeps(&V::m_minVisibleIterations),
            Row::Of("Attributes", Fwd::kViewportPathTracerNodeParameters, &N::m_directScale),
            Row::Of("Attributes", Fwd::kViewportPathTracerNodeParameters, &N::m_indirectScale),
            Row::Of("Attributes", Fwd::kViewportPathTracerNodeParameters, &N::m_previousFrameBlend),
            Row::Of("Attributes", Fwd::kViewportPathTracerNodeParameters, &N::m_emissiveScale),
    };

    // The family colour.
    FwdViewportPathTracerNode() { SetColour(0x808080); }

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::ViewportPathTracerNode& GetTracerNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
