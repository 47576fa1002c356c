/*
 * Lets the nodes linked to a material's inputs supply the textures of its slots.
 * ResolveMaterialTextures walks the slots of a shading state and passes them, metallicness
 * excepted, to ResolveTextureSlot, which asks each linked node in the way its kind requires.
 * Asking can change the node: a colour ramp is updated, and video and generator nodes are flagged
 * as having their output requested.
 */
#include "fwd/shading/LinkedTextures.h"

#include "core/system/NodeInput.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"
#include "fwd/images/Image2DNode.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/shading/MaterialShadingState.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/video/VideoProcessingBaseNode.h"
#include "scenegraph/modifiers/BaseResourceModifierNode.h"
#include "scenegraph/shading/ExposedTexture.h"
#include "scenegraph/shading/TextureBlenderNode.h"

namespace Tessarine::Fwd {

// The texture argument is both fallback and result: it arrives holding the material's own texture
// and is replaced when a link yields one. Later links win, so links yielding A, null and B leave
// B.
void ResolveTextureSlot(D3D11::Texture*& texture, const Core::NodeInput* nodes, bool,
                        Scenegraph::RenderContext* context)
{
    if (!nodes) return;
    for (uint32_t i = 0; i < nodes->GetNumLinks(); ++i) {
        auto* node = static_cast<Scenegraph::BaseNode*>(nodes->GetLink(i).m_node);
        if (!node) continue;
        D3D11::Texture* yielded = nullptr;
        if (node->IsKindOf(RenderToTextureNode::kTypeId)) {
            auto* rtt = static_cast<RenderToTextureNode*>(node);
            // A pass-through node yields nothing, which leaves the slot as the links before it set
            // it.
            if (!rtt->m_passThrough) yielded = rtt->GetOutputTexture();
        } else if (node->IsKindOf(ColourRampNode::kPrime)) {
            auto* ramp = static_cast<ColourRampNode*>(node);
            // The qualified name runs ColourRampTexture's own Update, without virtual dispatch,
            // before the ramp's texture is read.
            ramp->ColourRampTexture::Update();
            yielded = ramp->GetRampTexture();
        } else if (node->IsKindOf(ColourTextureRampNode::kPrime)) {
            yielded = static_cast<ColourTextureRampNode*>(node)->GetRampTexture();
        } else if (node->IsKindOf(ImagePlaneNode::kTypeId) || node->IsKindOf(Image2DNode::kTypeId)) {
            // The image of its own input, else its own texture.
            yielded = static_cast<ImagePlaneNode*>(node)->GetTexture();
        } else if (node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
            auto* video = static_cast<VideoProcessingBaseNode*>(node);
            // Requested before the output is fetched; if there is no output yet, the slot keeps
            // its present texture.
            video->m_outputRequested = 1;
            yielded = video->GetOutputTexture();
        } else if (BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node)) {
            generator->m_outputRequested = true;
            yielded = generator->GetOutputTexture();
        } else if (context && (node->IsKindOf(Scenegraph::BaseResourceModifierNode::kTypeId) ||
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
        // Links on the metallicness input are not followed here, so that slot keeps the texture it
        // came with.
        if (slot == MaterialShadingState::kMetallicnessTexture) continue;
        ResolveTextureSlot(state.m_textures[slot], state.m_textureNodes[slot],
                           slot == MaterialShadingState::kDisplacementTexture ? false : processNow, context);
    }
}

} // namespace Tessarine::Fwd
