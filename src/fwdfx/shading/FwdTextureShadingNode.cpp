#include "fwdfx/shading/FwdTextureShadingNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/PropertyRows.h"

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

FwdTextureShadingNode::FwdTextureShadingNode() : FwdShadingBaseNode("Texture", m_node, false)
{
    using N = Fwd::TextureShadingNode;
    using T = FwdTextureShadingNode;
    using Row = FXBase::PropertyRow<N, T>;
    static const char* const kImageTypes[] = {FXBase::Image::kTypeId, nullptr};
    static constexpr PropertyChoice kChannels[] = {
            {0, "RGBA"}, {1, "Red"}, {2, "Green"}, {3, "Blue"}, {4, "Alpha"}, {5, "RGB"}, {6, "Luminance"},
    };
    static const Row kRows[] = {
            Row{kAttributes, "Texture", "0"}.Keeps(&T::m_image).Accepts(kImageTypes),
            Row{kAttributes, "Texture Channel", "0"}.Copies(&N::m_textureChannel).NumberedChoices(kChannels),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_intensity).Default("1"),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_uvScaleX).Default("1"),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_uvScaleY).Default("1"),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_uvOffsetX),
            Row::Of(kAttributes, Fwd::kTextureShadingNodeParameters, &N::m_uvOffsetY),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Texture");
}

FwdTextureShadingNode::~FwdTextureShadingNode() = default;

void FwdTextureShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    if (auto* node = dynamic_cast<Fwd::TextureShadingNode*>(&target)) node->SetFallbackTexture(ShadingImageTexture(m_image));
}

void FwdTextureShadingNode::Update(FXBase::UpdateContext& context)
{
    FwdShadingBaseNode::Update(context);
    if (m_image) m_node.SetFallbackTexture(ShadingImageTexture(m_image));
}

} // namespace Tessarine::FwdFX
