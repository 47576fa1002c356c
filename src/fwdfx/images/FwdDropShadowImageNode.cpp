#include "fwdfx/images/FwdDropShadowImageNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/images/PictureRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kShadowAttributes = "Attributes";
const char* const kShadowUV = "UV Transform";

using ShadowRow = FwdDropShadowImageNode::Row;
using ShadowNode = Fwd::DropShadowImageNode;

// A still image or a movie; only a still image gives the shadow a picture.
const char* const* ShadowPictureTypes()
{
    static const char* const kinds[] = {FXBase::Image::kTypeId, "0C886B51-8FAF-4820-B536-A50F6966CD31",
                                        "99F00297-D12B-4231-B2FA-D7E088A2C8BF", nullptr};
    return kinds;
}

} // namespace

const ShadowRow FwdDropShadowImageNode::kRows[] = {
        ShadowRow{kShadowAttributes, "Image", "0"}.Keeps(&DropShadowValues::m_image).Accepts(ShadowPictureTypes()),
        ShadowRow{kShadowAttributes, "Colour", "0,0,0,1"}
                .Keeps(&DropShadowValues::m_colour)
                .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
        ShadowRow{kShadowAttributes, "Shader", "0"}.Keeps(&DropShadowValues::m_shader).Accepts(kShaderResourceTypes),
        ShadowRow::Of(kShadowAttributes, Fwd::kDropShadowImageNodeParameters, &ShadowNode::m_alpha),
        ShadowRow::Of(kShadowAttributes, Fwd::kDropShadowImageNodeParameters, &ShadowNode::m_alphaSortBias),
        ShadowRow::Of(kShadowUV, Fwd::kDropShadowImageNodeParameters, &ShadowNode::m_uvOffsetX),
        ShadowRow::Of(kShadowUV, Fwd::kDropShadowImageNodeParameters, &ShadowNode::m_uvOffsetY),
        ShadowRow::Of(kShadowUV, Fwd::kDropShadowImageNodeParameters, &ShadowNode::m_uvScaleX),
        ShadowRow::Of(kShadowUV, Fwd::kDropShadowImageNodeParameters, &ShadowNode::m_uvScaleY),
};

FwdDropShadowImageNode::FwdDropShadowImageNode() { SetColour(0x808080); }

void FwdDropShadowImageNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::DropShadowImageNode& node = FXBase::ApplyTargetOf<Fwd::DropShadowImageNode>(target, m_node);
    std::copy(DropShadowValues::m_colour, DropShadowValues::m_colour + 4, node.m_colour);
    node.SetOwnTexture(nullptr);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    ResolvePicture(node);
}

void FwdDropShadowImageNode::ResolvePicture(Fwd::DropShadowImageNode& node) const
{
    // Only a still image gives a picture: movies, videos and screens none.
    auto* image = m_image && m_image->GetTypeId() == FXBase::Image::kTypeId ? dynamic_cast<FXBase::Image*>(m_image)
                                                                              : nullptr;
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D)
        node.SetOwnTexture(dynamic_cast<D3D11::Texture*>(texture));
}

void FwdDropShadowImageNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // A picture still loading when the properties were applied is taken
    // as soon as its resource has it.
    if (m_image && !m_node.GetOwnTexture()) ResolvePicture(m_node);
}

} // namespace Tessarine::FwdFX
