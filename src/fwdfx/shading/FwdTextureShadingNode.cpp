#include "fwdfx/shading/FwdTextureShadingNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"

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
    AddResourceProperty(kAttributes, "Texture", "0", &m_image);
    AddIntProperty(kAttributes, "Texture Channel", "0", &m_textureChannel);
    AddFloatProperty(kAttributes, "Intensity", "1", &m_intensity);
    AddFloatProperty(kAttributes, "UV Scale X", "1", &m_uvScaleX);
    AddFloatProperty(kAttributes, "UV Scale Y", "1", &m_uvScaleY);
    AddFloatProperty(kAttributes, "UV Offset X", "0", &m_uvOffsetX);
    AddFloatProperty(kAttributes, "UV Offset Y", "0", &m_uvOffsetY);
    SetName("Texture");
}

FwdTextureShadingNode::~FwdTextureShadingNode() = default;

void FwdTextureShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    auto* found = dynamic_cast<Fwd::TextureShadingNode*>(&target);
    if (!found) return;
    Fwd::TextureShadingNode& node = *found;
    node.m_textureChannel = m_textureChannel;
    for (const auto& [name, envelope] :
         {std::pair{"UV Scale X", &node.m_uvScaleX}, std::pair{"UV Scale Y", &node.m_uvScaleY},
          std::pair{"UV Offset X", &node.m_uvOffsetX}, std::pair{"UV Offset Y", &node.m_uvOffsetY},
          std::pair{"Intensity", &node.m_intensity}})
        BindEnvelope(kAttributes, name, 0, envelope);
    node.SetFallbackTexture(ShadingImageTexture(m_image));
}

void FwdTextureShadingNode::Update(FXBase::UpdateContext& context)
{
    FwdShadingBaseNode::Update(context);
    if (m_image) m_node.SetFallbackTexture(ShadingImageTexture(m_image));
}

bool FwdTextureShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Texture", 0, {}, {FXBase::Image::kTypeId}},
        {"Texture Channel",
         FXBase::PropertyRequest::WIDGET_DROPDOWN,
         {{0, "RGBA"}, {1, "Red"}, {2, "Green"}, {3, "Blue"}, {4, "Alpha"}, {5, "RGB"}, {6, "Luminance"}},
         {}},
    };
    return AnswerFromTable(request, answers) || FwdShadingBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
