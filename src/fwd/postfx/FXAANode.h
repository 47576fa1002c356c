#pragma once
// "FXAA Antialiasing": anti-aliases a layer's colour image with FXAA 3.11's
// quality path. "NormaliseInput" copies the image with its luma in alpha,
// "RenderFXAA" finds and resamples the edges and puts the original alpha
// back. There is no blend with "Blend Amount": the result replaces the
// layer's image. Every instance shares the one effect "FXAAShader".

#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfx/PostFxShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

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

struct FXAANodeType : Scenegraph::NodeTypeDeclaration<FXAANode> {
    using N = FXAANode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"39E7A804-8F0C-4f5a-A5CA-C566E0F8DF22",
                                                            "FXAA Antialiasing",
                                                            "FXAA Post Process Antialiasing",
                                                            "Post-FX::Antialiasing",
                                                            0x808080,
                                                            "FwdFXAANode"};
    static constexpr const char* kTypeName = "FXAA";
    static constexpr PostFxShape kShape{.m_blend = false, .m_channels = false, .m_active = true, .m_shaderLeads = true};
};

} // namespace Tessarine::Fwd
