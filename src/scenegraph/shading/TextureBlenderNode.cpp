/*
 * Picks up to two textures from the linked layers, passes them on for blending and offers the
 * output texture to resources and children. ProcessFrame runs the base class first and then
 * Render, which feeds the result of SelectTextures to BlendTextures. ApplyToResource and
 * RenderChildren both hand out m_outputTexture.
 */
#include "scenegraph/shading/TextureBlenderNode.h"

#include "scenegraph/RenderContext.h"
#include "scenegraph/modifiers/TextureResourceModifierNode.h"

namespace Tessarine::TessarineResource {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_textureBlenderNodeListed =
        Scenegraph::ListParameterTable("TextureBlenderNode", kTextureBlenderNodeParameters);

} // namespace

using Scenegraph::TextureResourceModifierNode;

TextureBlenderNode::TextureBlenderNode() : m_textures("Textures"), m_projectionCamera("Projection Camera")
{
    Scenegraph::NameParameters(*this, kTextureBlenderNodeParameters);
    m_textures.AddAcceptedType(TextureResourceModifierNode::kPrime);
}

uint32_t TextureBlenderNode::GetTypeId() const { return kTypeId; }

int32_t TextureBlenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_textures);
    out.PushBack(&m_projectionCamera);
    // The 2 must match the number of inputs pushed above.
    return 2 + BaseResourceModifierNode::GetNodeInputs(out);
}

// Keeps the last two usable layers by shifting: for A, B and C it ends with B first, C second and
// C's blend and brightness.
TextureBlenderNode::Selection TextureBlenderNode::SelectTextures(const Scenegraph::RenderContext* context)
{
    Selection s;
    for (uint32_t i = 0; i < m_textures.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_textures.GetNode(i);
        if (!node || !node->IsKindOf(TextureResourceModifierNode::kPrime))
            continue;
        auto* layer = static_cast<TextureResourceModifierNode*>(node);
        // Written as a negated comparison, the blend test also rejects NaN.
        if (!layer->m_texture.m_pendingTexture || !layer->IsInRangeAt(context->m_absoluteTime) ||
            !layer->m_active || !(layer->m_blend.GetValue() > 0.0001f))
            continue;
        s.first = s.second;
        s.firstBrightness = s.secondBrightness;
        s.second = layer->m_texture.m_pendingTexture;
        s.blend = layer->m_blend.GetValue();
        s.secondBrightness = layer->m_brightness.GetValue();
    }
    // With a single usable layer only second is filled, so it moves to first with a blend of 1.
    // With no usable layer both textures stay null.
    if (!s.first) {
        s.first = s.second;
        s.second = nullptr;
        s.blend = 1.0f;
        s.firstBrightness = s.secondBrightness;
    }
    return s;
}

void TextureBlenderNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!m_active)
        return;
    const Selection s = SelectTextures(context);
    // Also reached when no layer qualifies, so the blending has to accept null textures.
    BlendTextures(context, s.first, s.second, s.blend, s.firstBrightness, s.secondBrightness);
}

void TextureBlenderNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    BaseResourceModifierNode::ProcessFrame(context, manager);
    Render(context, manager);
}

// The body is empty: the code here chooses the inputs but draws nothing itself.
void TextureBlenderNode::BlendTextures(Scenegraph::RenderContext*, void*, void*, float, float, float) {}

void TextureBlenderNode::ApplyToResource(Scenegraph::ExposedResource* target, Scenegraph::RenderContext* context)
{
    ApplyTexture(target, context, m_outputTexture);
}

void TextureBlenderNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                        Scenegraph::BaseRenderManager* manager)
{
    // The context is shared with nodes outside this subtree, so the earlier texture is put back
    // once the children are done. When inactive, or in a mode other than the two tested, the
    // children inherit it unchanged.
    void* const saved = context->m_subtreeTexture;
    if (m_active && m_childrenTextureMode == kChildrenOutput)
        context->m_subtreeTexture = m_outputTexture;
    else if (m_active && m_childrenTextureMode == kChildrenNone)
        context->m_subtreeTexture = nullptr;
    BaseResourceModifierNode::RenderChildren(parent, context, manager);
    context->m_subtreeTexture = saved;
}

} // namespace Tessarine::TessarineResource
