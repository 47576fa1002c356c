/*
 * Hands a node's texture to another node's exposed slot; the base itself puts nothing in.
 */
#include "scenegraph/modifiers/BaseResourceModifierNode.h"

#include "scenegraph/shading/ExposedTexture.h"

namespace Tessarine::Scenegraph {

uint32_t BaseResourceModifierNode::GetTypeId() const { return kTypeId; }

void BaseResourceModifierNode::ApplyToResource(ExposedResource*, RenderContext*) {}

void BaseResourceModifierNode::ApplyTexture(ExposedResource* target, RenderContext* context, void* const& texture)
{
    // The kind check is what makes the cast below valid.
    if (!target || target->GetKind() != ExposedTexture::kKind)
        return;
    UpdateExposedResources(context);
    PrepareRender(context);
    // A null texture leaves the target's current one in place.
    if (texture)
        static_cast<ExposedTexture*>(target)->m_currentTexture = texture;
}

} // namespace Tessarine::Scenegraph
