#pragma once
// Image affector of 2D fields and flow fields: writes an image into the
// velocity. The image's red and green, or the gradient of its luminance
// ("Use As Bump Map"), become velocity x and y, scaled by "Amount" and mixed
// in with one of the render manager's blend states. The image is that of
// the last node linked to "Image Node" that is in its time range and yields
// one (a video-processing node, a render-to-texture node, a field root's
// output copy, an image plane), else the default texture. The affector's
// own transform places the image: its inverse maps the field square into the
// image's [-1, 1] square. Nothing happens in a 3D field.

#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/fields/FieldAffectorNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;

class FieldImageAffectorNode : public Scenegraph::WithParameters<FieldImageAffectorNode, FieldAffectorNode> {
public:
    static constexpr const char* kEffectName = "FieldImageAffectorShader.fx";
    static constexpr uint32_t kVideoProcessingPrime = 577;
    static constexpr uint32_t kRenderToTexturePrime = Fwd::kRenderToTexturePrime;
    static constexpr uint32_t kFieldRootPrime = Fwd::kFieldPrime;
    static constexpr uint32_t kImagePlanePrime = Fwd::kImagePlanePrime;
    // Blend states of the render manager; modes outside 0..9 use the last.
    static constexpr int32_t kLastBlendState = 10;

    FieldImageAffectorNode();
    ~FieldImageAffectorNode() override;

    // "Image Node", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Asks the linked video-processing nodes in range for their output.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** density, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;

    // The texture of the last link in range at time t that yields one.
    D3D11::Texture* GetImageTexture(float time) const;
    static int32_t BlendStateIndex(int32_t mode) { return mode >= 0 && mode < 10 ? mode : kLastBlendState; }

    Scenegraph::NodeInput m_imageNode{"Image Node", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_amount;
    // Not owned: the document's "Colour Image".
    D3D11::Texture* m_defaultTexture = nullptr;
    int32_t m_blendMode = 1;
    int32_t m_useAsBumpMap = 0;
    // The document's "Shader" or null; the class effect is taken when null.
    BaseShader* m_shaderInUse = nullptr;

private:
    BaseShader* m_classEffect = nullptr; // one reference on the shared one
};

using FieldImageAffectorParameter = Scenegraph::Parameter<FieldImageAffectorNode>;
inline constexpr FieldImageAffectorParameter kFieldImageAffectorParameters[] = {
        FieldImageAffectorParameter{&FieldImageAffectorNode::m_amount, "Amount", "1"}.Feeds("AMOUNT"),
};
constexpr const auto& ParametersOf(const FieldImageAffectorNode*) { return kFieldImageAffectorParameters; }

} // namespace Tessarine::Fwd
