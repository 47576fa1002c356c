#pragma once
// "Invert": replaces the layer's colour buffer by its complement (1 - I on
// all four channels), mixed with the input by the common blend. Every
// instance shares the one effect "InvertPostProcessShader".

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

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

// Its one own property is "Active"; no "Shader": the run-time node always
// draws with its built-in effect.
struct InvertPostProcessType : Scenegraph::NodeTypeDeclaration<InvertPostProcess> {
    using N = InvertPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{
            "00AF17FE-0CC4-4867-92BF-E5BA21C222D4", "Invert", "Invert",
            "Post-FX::Colour Processing",           0x808080, "FwdInvertPostProcess"};
    static constexpr PostFxShape kShape{.m_active = true, .m_shader = false};
};

} // namespace Tessarine::Fwd
