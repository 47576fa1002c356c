#include "fwd/familybase/LinkedTextures.h"

#include "core/system/NodeInput.h"
#include "fwd/familybase/ImageSource.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/modifiers/BaseResourceModifierNode.h"
#include "scenegraph/shading/ExposedTexture.h"
#include "scenegraph/shading/TextureBlenderNode.h"

namespace Tessarine::Fwd {

void ResolveTextureSlot(D3D11::Texture*& texture, const Core::NodeInput* nodes, bool,
                        Scenegraph::RenderContext* context)
{
    if (!nodes) return;
    for (uint32_t i = 0; i < nodes->GetNumLinks(); ++i) {
        auto* node = static_cast<Scenegraph::BaseNode*>(nodes->GetLink(i).m_node);
        if (!node) continue;
        // A node that hands out an image answers for itself.
        D3D11::Texture* yielded = nullptr;
        ImageSource* source = dynamic_cast<ImageSource*>(node);
        if (source) yielded = source->SlotImage();
        if (!source && context && (node->IsKindOf(Scenegraph::BaseResourceModifierNode::kTypeId) ||
                               node->IsKindOf(TessarineResource::TextureBlenderNode::kTypeId))) {
            // (The blender's type id is not a multiple of the modifiers'.)
            // A slot of our own that the modifier fills as it would the
            // material's; it stays empty when the modifier offers nothing.
            Scenegraph::ExposedTexture slot("Texture");
            static_cast<Scenegraph::BaseResourceModifierNode*>(node)->ApplyToResource(&slot, context);
            yielded = static_cast<D3D11::Texture*>(slot.m_currentTexture);
        }
        if (yielded) texture = yielded;
    }
}

void ResolveMaterialTextures(MaterialShadingState& state, bool processNow, Scenegraph::RenderContext* context)
{
    for (int32_t slot = 0; slot < MaterialShadingState::kTextureSlotCount; ++slot) {
        if (slot == MaterialShadingState::kMetallicnessTexture) continue;
        ResolveTextureSlot(state.m_textures[slot], state.m_textureNodes[slot],
                           slot == MaterialShadingState::kDisplacementTexture ? false : processNow, context);
    }
}

} // namespace Tessarine::Fwd
