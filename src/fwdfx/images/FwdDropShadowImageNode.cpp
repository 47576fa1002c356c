#include "fwdfx/images/FwdDropShadowImageNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kShadowAttributes = "Attributes";
const char* const kShadowUV = "UV Transform";
const char* const kShadowVideo = "Video";
const char* const kShadowAnimation = "Texture Animation";

const std::vector<PropertyAnswer>& DropShadowAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Colour", R::WIDGET_COLOUR, {}, {}},
        {"Is Texture Animation Page", R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Image", 0, {}, {FXBase::Image::kTypeId, "0C886B51-8FAF-4820-B536-A50F6966CD31",
                          "99F00297-D12B-4231-B2FA-D7E088A2C8BF"}},
    };
    return answers;
}

} // namespace

FwdDropShadowImageNode::FwdDropShadowImageNode() : FwdBaseNode("Drop Shadow Image")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kShadowAttributes, "Image", "0", &m_image);
    AddFloatProperty(kShadowAttributes, "Colour", "0,0,0,1", m_colour);
    AddResourceProperty(kShadowAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kShadowAttributes, "Alpha", "1", &m_alpha);
    AddFloatProperty(kShadowAttributes, "Alpha Sort Bias", "0", &m_alphaSortBias);
    AddFloatProperty(kShadowUV, "UV Offset X", "0", &m_uvOffset[0]);
    AddFloatProperty(kShadowUV, "UV Offset Y", "0", &m_uvOffset[1]);
    AddFloatProperty(kShadowUV, "UV Scale X", "1", &m_uvScale[0]);
    AddFloatProperty(kShadowUV, "UV Scale Y", "1", &m_uvScale[1]);
    AddFloatProperty(kShadowVideo, "Frame Offset", "0.0", &m_frameOffset);
    AddFloatProperty(kShadowVideo, "Frame Rate", "25.0", &m_frameRate);
    AddFloatProperty(kShadowVideo, "Loop End Frame", "1000.0", &m_loopEndFrame);
    AddIntProperty(kShadowAnimation, "Is Texture Animation Page", "0", &m_textureAnimationPage);
    AddIntProperty(kShadowAnimation, "Num Frames X", "1", &m_framesX);
    AddIntProperty(kShadowAnimation, "Num Frames Y", "1", &m_framesY);
    SetColour(0x808080);
    SetName("Drop Shadow Image");
    m_node.SetName("Drop Shadow Image");
}

FwdDropShadowImageNode::~FwdDropShadowImageNode()
{
    BindSceneNode(nullptr);
}

void FwdDropShadowImageNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::DropShadowImageNode& node = FXBase::ApplyTargetOf<Fwd::DropShadowImageNode>(target, m_node);
    std::copy(m_colour, m_colour + 4, node.m_colour);
    const struct {
        const char* m_group;
        const char* m_name;
        Core::Envelope* m_envelope;
    } kBindings[] = {
        {kShadowAttributes, "Alpha", &node.m_alpha},
        {kShadowAttributes, "Alpha Sort Bias", &node.m_alphaSortBias},
        {kShadowVideo, "Frame Offset", &node.m_frameOffset},
        {kShadowVideo, "Frame Rate", &node.m_frameRate},
        {kShadowVideo, "Loop End Frame", &node.m_loopEndFrame},
        {kShadowUV, "UV Offset X", &node.m_uvOffsetX},
        {kShadowUV, "UV Offset Y", &node.m_uvOffsetY},
        {kShadowUV, "UV Scale X", &node.m_uvScaleX},
        {kShadowUV, "UV Scale Y", &node.m_uvScaleY},
    };
    for (const auto& binding : kBindings) BindEnvelope(binding.m_group, binding.m_name, 0, binding.m_envelope);
    node.m_textureAnimationPage = m_textureAnimationPage;
    node.m_framesX = m_framesX;
    node.m_framesY = m_framesY;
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

bool FwdDropShadowImageNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, DropShadowAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
