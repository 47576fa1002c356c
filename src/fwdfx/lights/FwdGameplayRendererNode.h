#pragma once
// "Gameplay Renderer": places the gameplay debug overlay in a document.
// "Debug Rendering" is copied to the run-time node on every update.

#include "fwd/lights/GameplayRendererNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FwdFX {

class FwdGameplayRendererNode : public FwdBaseModifier {
public:
    FwdGameplayRendererNode();
    ~FwdGameplayRendererNode() override;

    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Gameplay Renderer"; }

    Fwd::GameplayRendererNode& GetRendererNode() { return m_node; }

private:
    Fwd::GameplayRendererNode m_node;
    int32_t m_debugRendering = 1;
};

} // namespace Tessarine::FwdFX
