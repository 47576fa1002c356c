#pragma once
// "Glossy Reflection Raytracer": the document side of the glossy reflection
// node, declared by its catalogue row and rows (NodeTypeOf). "Shader"
// replaces the built-in effect, "Num Samples" and "Downsample 2x2 Enabled"
// go to the embedded run-time node, "Brightness" and "Envmap Brightness"
// drive its envelopes.

#include "fwd/raytrace/GlossyReflectionRaytraceNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The shader and sample count the type hands over itself.
struct GlossyReflectionValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_numSamples = 8;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdGlossyReflectionRaytraceNode : public NodeTypeOf<FwdGlossyReflectionRaytraceNode, FwdBaseModifier,
                                                          Fwd::GlossyReflectionRaytraceNode, GlossyReflectionValues> {
public:
    using N = Fwd::GlossyReflectionRaytraceNode;
    using V = GlossyReflectionValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "ED007E76-154A-4F13-8454-AF603E1BE69D";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Num Samples", "8"}.Keeps(&V::m_numSamples),
            Row{"Attributes", "Downsample 2x2 Enabled", "1"}
                    .Copies(&N::m_downsample)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row::Of("Attributes", Fwd::kGlossyReflectionRaytraceNodeParameters, &N::m_brightness),
            Row::Of("Attributes", Fwd::kGlossyReflectionRaytraceNodeParameters, &N::m_envmapBrightness),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::GlossyReflectionRaytraceNode& GetRaytraceNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
