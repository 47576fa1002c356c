/*
 * Exposes the node's own texture slot and passes that slot's current texture on to whichever
 * resource the node is applied to.
 */
#include "scenegraph/modifiers/TextureResourceModifierNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_textureResourceModifierNodeListed =
        ListParameterTable("TextureResourceModifierNode", kTextureResourceModifierNodeParameters);

} // namespace

TextureResourceModifierNode::TextureResourceModifierNode() : m_texture("Texture")
{
    NameParameters(*this, kTextureResourceModifierNodeParameters);
}

uint32_t TextureResourceModifierNode::GetTypeId() const { return kTypeId; }

int32_t TextureResourceModifierNode::GetExposedResources(ExposedResourceList& out)
{
    // The list receives a pointer to the member, so the node still owns the slot and must outlive
    // the use of that pointer.
    out.PushBack(&m_texture);
    return 1;
}

void TextureResourceModifierNode::ApplyToResource(ExposedResource* target, RenderContext* context)
{
    // The texture is read at the time of the call, so a change in the slot shows at the next
    // application.
    ApplyTexture(target, context, m_texture.m_currentTexture);
}

} // namespace Tessarine::Scenegraph
