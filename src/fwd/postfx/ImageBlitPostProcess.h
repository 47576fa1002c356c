#pragma once
// "ImageBlit": lays the image of the node linked to "Image" (a video, an
// image file, a render target, a video-processing result) over the layer's
// colour buffer, stretched to the whole buffer whatever its size or aspect.
// Unlike the common blend, one weight serves all four channels: the
// "Blend Amount", times the image's alpha when "Use Image Alpha" is on (so
// transparent parts of the image leave the buffer untouched in every blend
// mode). Without a linked image the image reads as transparent black. A
// multisampled buffer stays multisampled, each sample blended with its own
// input sample. Every instance shares the effect "ImageBlitShader".

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class ImageBlitPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kEffectName = "ImageBlitShader.fx";
    static constexpr const char* kTechnique = "ApplyImageBlit";

    ImageBlitPostProcess();
    ~ImageBlitPostProcess() override;

    // Registers only while the node is enabled.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    ImageNodeInput m_image{"Image", 1};
    // Non-zero weighs the blend by the image's alpha.
    int32_t m_useAlpha = 0;

private:
    ClassEffectHolder m_ownEffect;
};

// The common blend and channel properties, "Use Image Alpha" and "Shader".
struct ImageBlitPostProcessType : Scenegraph::NodeTypeDeclaration<ImageBlitPostProcess> {
    using N = ImageBlitPostProcess;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"320F39E7-0E60-4064-912D-91A0CC7D2C9F", "ImageBlit",
                                                            "ImageBlit", "WIP", 0x808080, "FwdImageBlitPostProcess"};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Use Image Alpha", "0"}
                    .Copies(&N::m_useAlpha)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
