/*
 * Feeds an image resource's texture to a run-time ramp, once when properties are applied and again
 * on each update. Both paths go through ImageTexture, which gives null for anything but a 2D
 * device texture.
 */
#include "fwdfx/shading/FwdColourTextureRamp.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

// The image resource's texture when it is a 2D texture of the device.
D3D11::Texture* ImageTexture(FXBase::Resource* resource)
{
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

void FwdColourTextureRamp::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node, kApplyTypeId);
    node.SetRampTexture(ImageTexture(m_colourImage));
}

void FwdColourTextureRamp::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    // With no image chosen the ramp is left alone here; ApplyProperties is what clears its
    // texture.
    if (m_colourImage) m_node.SetRampTexture(ImageTexture(m_colourImage));
}

} // namespace Tessarine::FwdFX
