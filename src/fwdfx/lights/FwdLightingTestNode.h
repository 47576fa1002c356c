#pragma once
// "Lighting Test": a development node that runs an author's light-evaluation
// compute effect (its "Shader") over the first render layer after the
// G-buffer pass, for the lights linked to "Light Nodes". Declared by its
// catalogue row and rows (LightingTypeOf).

#include "fwd/lights/LightingTestNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/lights/LightingTypeOf.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct LightingTestValues {
    FXBase::Resource* m_shader = nullptr;
};

// A document-side class for events of its own, values it keeps itself, an apply step of its own.
class FwdLightingTestNode : public LightingTypeOf<FwdLightingTestNode, Fwd::LightingTestNode, LightingTestValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::LightingTestNode, LightingTestValues>;
    static constexpr const char* kClassId = "0CEE8C71-0824-4808-B20B-779BDDFFC87E";
    static constexpr int32_t kColour = 0xAAEEEE;
    static constexpr Row kRows[] = {
            Row{LightNames::kAttributes, "Shader", "0"}
                    .Keeps(&LightingTestValues::m_shader)
                    .Accepts(kShaderResourceTypes),
            // Kept as written; nothing reads it.
            Row{LightNames::kAttributes, "Gradient Test", "0,0, 0.5,0.2, 1,0.8"}
                    .Kind(FXBase::kRowFloat)
                    .Widget(FXBase::PropertyRequest::WIDGET_GRADIENT),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    Fwd::LightingTestNode& GetLightingTestNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
