#pragma once
// "Invert": replaces the layer's colour buffer by its complement (1 - I on
// all four channels), mixed with the input by the common blend. Every
// instance shares the one effect "InvertPostProcessShader".

#include "fwd/familybase/BasePostProcessNode.h"

namespace Tessarine::Fwd {

class InvertPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "InvertPostProcessShader.fx";
    static constexpr const char* kTechnique = "ApplyInvert";

    InvertPostProcess();
    ~InvertPostProcess() override;

    // Registers only while the node is enabled (and active).
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The class's own effect (one reference held by this node), null while
    // no device could make it.
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

private:
    // Takes the shared effect when the node holds none yet and a device exists.
    BaseShader* AcquireOwnEffect();

    BaseShader* m_ownEffect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
