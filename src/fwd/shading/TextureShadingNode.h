#pragma once
// A shading node whose value is a texture sample: the first two components
// of its transformed coordinate, scaled and offset, address the texture,
// which comes from a linked image node or else from the document's image
// resource. The sample times the intensity is used whole, as one channel,
// as its RGB with opaque alpha or as the plain mean of its RGB. Without any
// texture a shared 1 x 1 transparent black one is bound, so the sample
// reads zero on every driver.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/ShadingBaseNode.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class TextureShadingNode : public Scenegraph::WithParameters<TextureShadingNode, ShadingBaseNode> {
public:
    enum TextureChannel : int32_t { kRGBA, kRed, kGreen, kBlue, kAlpha, kRGB, kLuminance, kTextureChannelCount };

    TextureShadingNode();
    ~TextureShadingNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void SetShaderParameters(RenderContext* context, BaseShader* effect) override;
    void EmitNodeCode(std::string& text, int32_t stage) override;
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override;

    // The document image's texture (not owned), used without a linked node.
    void SetFallbackTexture(D3D11::Texture* texture) { m_fallbackTexture = texture; }
    D3D11::Texture* GetFallbackTexture() const { return m_fallbackTexture; }
    // The texture the next draw binds: the linked node's, else the fallback,
    // else null (the transparent texture is bound in its place).
    D3D11::Texture* FindTexture();
    // The value expression of the node's current settings.
    std::string ValueExpression() const;

    ImageNodeInput m_texture{"Texture"};
    Scenegraph::Envelope m_intensity;
    Scenegraph::Envelope m_uvScaleX;
    Scenegraph::Envelope m_uvScaleY;
    Scenegraph::Envelope m_uvOffsetX;
    Scenegraph::Envelope m_uvOffsetY;
    int32_t m_textureChannel = kRGBA;

    std::string m_transformName, m_intensityName, m_amountName, m_textureName, m_uvScaleName, m_uvOffsetName;

private:
    D3D11::Texture* m_fallbackTexture = nullptr;
    D3D11::Texture* m_emptyTexture = nullptr; // one reference on the shared transparent texture
};

inline constexpr Scenegraph::Parameter<TextureShadingNode> kTextureShadingNodeParameters[] = {
        {&TextureShadingNode::m_intensity, "Intensity", "1"},   {&TextureShadingNode::m_uvScaleX, "UV Scale X", "1"},
        {&TextureShadingNode::m_uvScaleY, "UV Scale Y", "1"},   {&TextureShadingNode::m_uvOffsetX, "UV Offset X"},
        {&TextureShadingNode::m_uvOffsetY, "UV Offset Y"},
};
constexpr const auto& ParametersOf(const TextureShadingNode*) { return kTextureShadingNodeParameters; }

} // namespace Tessarine::Fwd
