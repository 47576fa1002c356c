#pragma once
// "Fog Scattering": the document side of the height fog: its two colours
// (copied), its eight animatable values and "Blend Amount" (bound to the
// run-time envelopes), "Shader". The fog blends by itself, so the type has
// none of the common blend properties.

#include "fwd/postfx/FogScatteringPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdFogScatteringPostProcess : public FwdBasePostProcessNode {
public:
    FwdFogScatteringPostProcess();
    ~FwdFogScatteringPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FogScatteringPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::FogScatteringPostProcess m_node;
    float m_fogColour[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    float m_sunColour[4] = {1.0f, 0.8f, 0.5f, 1.0f};
};

} // namespace Tessarine::FwdFX
