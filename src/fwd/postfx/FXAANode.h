#pragma once
// "FXAA Antialiasing": anti-aliases a layer's colour image with FXAA 3.11's
// quality path. "NormaliseInput" copies the image with its luma in alpha,
// "RenderFXAA" finds and resamples the edges and puts the original alpha
// back. There is no blend with "Blend Amount": the result replaces the
// layer's image. Every instance shares the one effect "FXAAShader".

#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::Fwd {

class FXAANode : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "FXAAShader.fx";

    FXAANode();
    ~FXAANode() override;

    // Registers only while the node is enabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect; }

private:
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
