/*
 * Resolves the chosen image resource to a 2D device texture and sets it as the run-time node's
 * fallback, once when properties are applied and again on each update.
 */
#include "fwdfx/shading/FwdTextureShadingNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"

namespace Tessarine::FwdFX {

namespace {

// The image resource's texture when it is a 2D texture of the device.
D3D11::Texture* ShadingImageTexture(FXBase::Resource* resource)
{
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

void FwdTextureShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    // A cleared image passes null here, which is how removing the resource reaches the node.
    if (auto* node = dynamic_cast<Fwd::TextureShadingNode*>(&target)) node->SetFallbackTexture(ShadingImageTexture(m_image));
}

void FwdTextureShadingNode::Update(FXBase::UpdateContext& context)
{
    FwdShadingBaseNode::Update(context);
    // With no image chosen the node's fallback is left alone, unlike in the apply step.
    if (m_image) m_node.SetFallbackTexture(ShadingImageTexture(m_image));
}

} // namespace Tessarine::FwdFX
