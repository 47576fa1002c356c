#include "fwdfx/postfx/FwdTiltShift.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
constexpr const char* kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

const std::vector<PropertyAnswer>& Answers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Sprite Texture", 0, {}, {kImageResourceType}},
        {"Apply To Opaque Objects Only", Request::WIDGET_CHECKBOX, {}, {}},
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Blur"}, {1, "Sprites"}, {2, "Show Gradient Only"}}, {}},
    };
    return answers;
}

// The image resource's picture when it is a 2D texture of the device.
D3D11::Texture* ImageTextureOf(FXBase::Resource* resource)
{
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

FwdTiltShift::FwdTiltShift() : FwdBasePostProcessNode("Tilt Shift", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Mode", "1", &m_mode);
    AddFloatProperty(kAttributes, "Blur Size", "0.05", &m_blurSize);
    AddFloatProperty(kAttributes, "Max Sprite Size", "0.1", &m_maxSpriteSize);
    AddFloatProperty(kAttributes, "Colour Difference Threshold", "0.05", &m_colourDifferenceThreshold);
    AddResourceProperty(kAttributes, "Sprite Texture", "0", &m_spriteTexture);
    AddIntProperty(kAttributes, "Apply To Opaque Objects Only", "0", &m_opaqueOnly);
    AddShaderProperty();
}

FwdTiltShift::~FwdTiltShift()
{
    BindSceneNode(nullptr);
}

void FwdTiltShift::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::TiltShiftPostProcess& node = OwnTarget(target, m_node);
    BindEnvelope(kAttributes, "Blur Size", 0, &node.m_blurSize);
    BindEnvelope(kAttributes, "Max Sprite Size", 0, &node.m_maxSpriteSize);
    BindEnvelope(kAttributes, "Colour Difference Threshold", 0, &node.m_colourDifferenceThreshold);
    HandOverShader(node);
    node.m_spriteTexture = ImageTextureOf(m_spriteTexture);
    node.m_mode = m_mode;
    node.m_solidGeometryOnly = false;
}

bool FwdTiltShift::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
