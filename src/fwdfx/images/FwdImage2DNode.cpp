#include "fwdfx/images/FwdImage2DNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/images/FwdImagePlaneNode.h"
#include "fwdfx/images/PictureRows.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/video/VideoResource.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "scenegraph/Node.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kTransform = "Transform";
const char* const kAttributes = "Attributes";
const char* const kUVTransform = "UV Transform";

constexpr const char* kColour = "Colour";
using Image2DRow = FwdImage2DNode::Row;
using Image2DRuntime = Fwd::Image2DNode;
constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
// The transform channels of the image's first rows, in row order: the
// image lies in the view's plane.
constexpr int32_t kTransformChannels[] = {
        Scenegraph::Node::Channel::kPositionX,    Scenegraph::Node::Channel::kPositionY,
        Scenegraph::Node::Channel::kPositionZ,    Scenegraph::Node::Channel::kRotationBank,
        Scenegraph::Node::Channel::kScaleX,       Scenegraph::Node::Channel::kScaleY};

const char* const* MaskResourceTypes()
{
    static const char* const kinds[] = {FXBase::Image::kTypeId, FwdScreenResource::kTypeId, nullptr};
    return kinds;
}

// An image's 2D texture or a screen's target texture; null for other kinds.
D3D11::Texture* MaskTexture(FXBase::Resource* resource)
{
    if (auto* image = dynamic_cast<FXBase::Image*>(resource)) {
        Core::BaseTexture* texture = image->GetTexture();
        if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
        return dynamic_cast<D3D11::Texture*>(texture);
    }
    if (auto* screen = dynamic_cast<FwdScreenResource*>(resource))
        if (D3D11::RenderTarget* target = screen->GetRenderTarget()) return target->GetTexture();
    return nullptr;
}

} // namespace

const Image2DRow FwdImage2DNode::kRows[] = {
        // Bound to kTransformChannels by the apply step.
        Image2DRow{kTransform, "Position X", "0"}.Kind(FXBase::kRowFloat),
        Image2DRow{kTransform, "Position Y", "0"}.Kind(FXBase::kRowFloat),
        Image2DRow{kTransform, "Position Z", "0"}.Kind(FXBase::kRowFloat),
        Image2DRow{kTransform, "Rotation Bank", "0"}.Kind(FXBase::kRowFloat),
        Image2DRow{kTransform, "Scale X", "1"}.Kind(FXBase::kRowFloat),
        Image2DRow{kTransform, "Scale Y", "1"}.Kind(FXBase::kRowFloat),
        Image2DRow{kAttributes, "Image", "0"}
                .Keeps(&Image2DValues::m_image)
                .Accepts(FwdImagePlaneNode::PictureResourceTypes()),
        Image2DRow{kAttributes, "Alpha Image", "0"}.Keeps(&Image2DValues::m_alphaImage).Accepts(MaskResourceTypes()),
        Image2DRow{kAttributes, "UV Remap Image", "0"}
                .Keeps(&Image2DValues::m_uvRemapImage)
                .Accepts(MaskResourceTypes()),
        // Bound channel by channel by the apply step.
        Image2DRow{kAttributes, kColour, "1,1,1,1"}
                .Kind(FXBase::kRowFloat)
                .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
        Image2DRow{kAttributes, "Shader", "0"}.Keeps(&Image2DValues::m_shader).Accepts(kShaderResourceTypes),
        Image2DRow{kAttributes, "Blend Mode", "1"}.Copies(&Image2DRuntime::m_blendMode).NumberedChoices(kBlendModes),
        Image2DRow{kAttributes, "Frame", "0"}.Drives(&Image2DRuntime::m_frame),
        Image2DRow{kAttributes, "Alpha", "1"}.Drives(&Image2DRuntime::m_alpha),
        Image2DRow{kAttributes, "Alpha Sort Bias", "0"}.Drives(&Image2DRuntime::m_alphaSortBias),
        Image2DRow{kAttributes, "Aspect-Based Scaling Mode", "0"}
                .Copies(&Image2DRuntime::m_aspectMode)
                .NumberedChoices(kAspectScalingModes),
        Image2DRow{kAttributes, "UV Remap Filtering", "0"}
                .Copies(&Image2DRuntime::m_uvRemapFiltering)
                .Widget(kCheckBox),
        Image2DRow{kUVTransform, "UV Offset X", "0"}.Drives(&Image2DRuntime::m_uvOffsetX),
        Image2DRow{kUVTransform, "UV Offset Y", "0"}.Drives(&Image2DRuntime::m_uvOffsetY),
        Image2DRow{kUVTransform, "UV Scale X", "1"}.Drives(&Image2DRuntime::m_uvScaleX),
        Image2DRow{kUVTransform, "UV Scale Y", "1"}.Drives(&Image2DRuntime::m_uvScaleY),
};

FwdImage2DNode::FwdImage2DNode()
{
    FXBase::AddPropertyRows(*this, kPictureCropRows<Fwd::Image2DNode>, m_node);
    SetColour(0xE6DC8A);
}

void FwdImage2DNode::ResolvePictures(Fwd::Image2DNode& node)
{
    FwdImagePlaneNode::ResolveImageResource(m_image, node);
    node.SetOwnAlphaTexture(MaskTexture(m_alphaImage));
    node.SetOwnRemapTexture(MaskTexture(m_uvRemapImage));
}

void FwdImage2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::Image2DNode& node = FXBase::ApplyTargetOf<Fwd::Image2DNode>(target, m_node);
    for (size_t i = 0; i < std::size(kTransformChannels); ++i)
        BindEnvelope(kTransform, kRows[i].m_name, 0, node.GetTransformEnvelope(kTransformChannels[i]));
    for (int32_t c = 0; c < 4; ++c) BindEnvelope(kAttributes, kColour, c, &node.m_colourChannels[c]);

    node.SetImageSource(nullptr);
    node.SetOwnTexture(nullptr);
    node.SetOwnAlphaTexture(nullptr);
    node.SetOwnRemapTexture(nullptr);
    // A resource of another kind leaves the default effect.
    auto* shader = dynamic_cast<ShaderResource*>(m_shader);
    node.SetEffect(shader ? shader->GetShader() : nullptr);
    ResolvePictures(node);
}

void FwdImage2DNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    const bool missingPicture = m_image && !m_node.GetOwnTexture() && !m_node.GetImageSource();
    const bool missingMask = (m_alphaImage && !m_node.GetOwnAlphaTexture()) ||
                             (m_uvRemapImage && !m_node.GetOwnRemapTexture());
    if (missingPicture || missingMask) ResolvePictures(m_node);
}

bool FwdImage2DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using R = FXBase::PropertyRequest;
    if (request.m_property && request.m_code == R::REQUEST_CHANNEL_NAMES) {
        const std::string& name = request.m_property->GetName();
        if (name == "Position" || name == "Scale") {
            request.m_channelNames = {"X", "Y"};
            return true;
        }
    }
    if (request.m_property && request.m_code == R::REQUEST_ANGLE && request.m_property->GetName() == "Rotation") {
        request.m_angle = true;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

bool FwdImage2DNode::CanConnectFrom(FXBase::Node* other)
{
    return FwdImagePlaneNode::AcceptsPictureFrom(other) && FwdBaseModifier::CanConnectFrom(other);
}

} // namespace Tessarine::FwdFX
