#include "scenegraph/modifiers/TextureResourceModifierNode.h"

namespace Tessarine::Scenegraph {

TextureResourceModifierNode::TextureResourceModifierNode()
    : m_texture("Texture"), m_blend("Blend", 1.0f), m_brightness("Brightness", 1.0f), m_contrast("Contrast", 1.0f)
{
}

uint32_t TextureResourceModifierNode::GetTypeId() const { return kTypeId; }

int32_t TextureResourceModifierNode::GetEnvelopes(EnvelopeList& out)
{
    out.PushBack(&m_blend);
    out.PushBack(&m_brightness);
    out.PushBack(&m_contrast);
    return 3;
}

int32_t TextureResourceModifierNode::GetExposedResources(ExposedResourceList& out)
{
    out.PushBack(&m_texture);
    return 1;
}

void TextureResourceModifierNode::ApplyToResource(ExposedResource* target, RenderContext* context)
{
    ApplyTexture(target, context, m_texture.m_currentTexture);
}

} // namespace Tessarine::Scenegraph
