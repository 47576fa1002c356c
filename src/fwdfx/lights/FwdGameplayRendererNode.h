#pragma once
// "Gameplay Renderer": places the gameplay debug overlay in a document.
// "Debug Rendering" is copied to the run-time node on every update.
// Declared by its catalogue row and rows (LightingTypeOf).

#include "fwd/lights/GameplayRendererNode.h"
#include "fwdfx/lights/LightPropertyNames.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct GameplayRendererValues {
    int32_t m_debugRendering = 1;
};

// A document-side class for an update step of its own, values it keeps itself.
class FwdGameplayRendererNode
    : public LightingTypeOf<FwdGameplayRendererNode, Fwd::GameplayRendererNode, GameplayRendererValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::GameplayRendererNode, GameplayRendererValues>;
    static constexpr const char* kClassId = "8C8CB7FE-0EAD-40bf-A62C-915854A344E0";
    static constexpr int32_t kColour = 0xF5F5F5;
    static constexpr Row kRows[] = {
            Row{LightNames::kAttributes, "Debug Rendering", "1"}
                    .Keeps(&GameplayRendererValues::m_debugRendering)
                    .Widget(LightNames::kCheckBox),
    };

    void Update(FXBase::UpdateContext& context) override;
    Fwd::GameplayRendererNode& GetRendererNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
