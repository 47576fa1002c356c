#include "fwdfx/shading/FwdColourTextureRamp.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kColourTextureRampAttributes = "Attributes";

// The image resource's texture when it is a 2D texture of the device.
D3D11::Texture* ImageTexture(FXBase::Resource* resource)
{
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

FwdColourTextureRamp::FwdColourTextureRamp() : FwdBaseModifier("Colour Image Ramp")
{
    BindSceneNode(&m_node);
    using N = Fwd::ColourTextureRampNode;
    using T = FwdColourTextureRamp;
    using Row = FXBase::PropertyRow<N, T>;
    static const char* const kImageTypes[] = {FXBase::Image::kTypeId, nullptr};
    static const Row kRows[] = {
            Row{kColourTextureRampAttributes, "Colour Image", "0"}.Keeps(&T::m_colourImage).Accepts(kImageTypes),
            Row::Of(kColourTextureRampAttributes, Fwd::kColourTextureRampNodeParameters, &N::m_colourSelectionPosition),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, N::kPrime);
    SetColour(0xE6DC8A);
    SetName("Colour Image Ramp");
}

FwdColourTextureRamp::~FwdColourTextureRamp()
{
    BindSceneNode(nullptr);
}

void FwdColourTextureRamp::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ColourTextureRampNode& node =
        FXBase::ApplyTargetOf<Fwd::ColourTextureRampNode>(target, m_node, Fwd::ColourTextureRampNode::kPrime);
    node.SetRampTexture(ImageTexture(m_colourImage));
}

void FwdColourTextureRamp::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    if (m_colourImage) m_node.SetRampTexture(ImageTexture(m_colourImage));
}

} // namespace Tessarine::FwdFX
