/*
 * Declares a resource modifier that holds a texture slot and three envelopes. The slot reaches
 * other code through GetExposedResources, while the envelopes get their names from the parameter
 * table. ApplyToResource passes on the texture alone, without the blend, brightness or contrast
 * values.
 */
#pragma once
// Offers one texture of its own ("Texture") and hands it to the texture
// slots it is applied to; also a layer of the texture blender.

#include "scenegraph/modifiers/BaseResourceModifierNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/shading/ExposedTexture.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class TextureResourceModifierNode
    : public WithParameters<TextureResourceModifierNode, BaseResourceModifierNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 1487;
    // Built from the base class's id and this class's prime, so a change to either changes the id
    // that GetTypeId reports.
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseResourceModifierNode::kTypeId, kPrime);

    TextureResourceModifierNode();
    ~TextureResourceModifierNode() override = default;

    uint32_t GetTypeId() const override;
    int32_t GetExposedResources(ExposedResourceList& out) override;
    void ApplyToResource(ExposedResource* target, RenderContext* context) override;

    ExposedTexture m_texture;
    // These three are public so that code which layers textures can read them from the node; each
    // is listed with "1" in the table below.
    Envelope m_blend;
    Envelope m_brightness;
    Envelope m_contrast;
};

using TextureResourceModifierNodeParameter = Parameter<TextureResourceModifierNode>;
inline constexpr TextureResourceModifierNodeParameter kTextureResourceModifierNodeParameters[] = {
        TextureResourceModifierNodeParameter{&TextureResourceModifierNode::m_blend, "Blend", "1"},
        TextureResourceModifierNodeParameter{&TextureResourceModifierNode::m_brightness, "Brightness", "1"},
        TextureResourceModifierNodeParameter{&TextureResourceModifierNode::m_contrast, "Contrast", "1"},
};
constexpr const auto& ParametersOf(const TextureResourceModifierNode*)
{
    return kTextureResourceModifierNodeParameters;
}

} // namespace Tessarine::Scenegraph
