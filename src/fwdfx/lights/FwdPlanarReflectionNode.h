#pragma once
// "Planar Reflection": the document side of the planar mirror. Its
// transform places the mirror; "Colour" tints it, "Reflection Blend
// Amount" (animatable) mixes reflection and tint, "Width"/"Height" size
// the reflection target (below 2 written as 1) and "Shader" replaces the
// built-in mirror effect. Declared by its catalogue row and rows
// (LightingTypeOf).

#include "fwd/images/PlanarReflectionNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the apply step hands the mirror, as the document gives it.
struct PlanarReflectionValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    float m_tint[4] = {1, 1, 1, 1};
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdPlanarReflectionNode
    : public LightingTypeOf<FwdPlanarReflectionNode, Fwd::PlanarReflectionNode, PlanarReflectionValues, FwdBaseNode> {
public:
    using V = PlanarReflectionValues;
    using Row = FXBase::PropertyRow<Fwd::PlanarReflectionNode, V>;
    static constexpr const char* kClassId = "6901BD6E-D3CB-4265-91D7-798912F04107";
    static constexpr int32_t kColour = 0xF5F5F5;
    static constexpr const char* kAttributes = LightNames::kAttributes;
    static constexpr Row kRows[] = {
            Row{kAttributes, "Colour", "1,1,1,1"}.Keeps(&V::m_tint).Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row{kAttributes, "Reflection Blend Amount", "0.9"}.Drives(
                    &Fwd::PlanarReflectionNode::m_reflectionBlendAmount),
            Row{kAttributes, "Width", "1024"}.Keeps(&V::m_width),
            Row{kAttributes, "Height", "1024"}.Keeps(&V::m_height),
            Row{kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::PlanarReflectionNode& GetReflectionNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
