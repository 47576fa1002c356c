#include "fwdfx/images/FwdImage2DNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/images/FwdImagePlaneNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/video/VideoResource.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "scenegraph/Node.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTransform = "Transform";
const char* const kAttributes = "Attributes";
const char* const kUVTransform = "UV Transform";
const char* const kVideo = "Video";
const char* const kTextureAnimation = "Texture Animation";
const char* const kCrop = "Crop";

const std::vector<PropertyAnswer>& Answers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = [] {
        const std::vector<const char*> masks = {FXBase::Image::kTypeId, FwdScreenResource::kTypeId};
        return std::vector<PropertyAnswer>{
            {"Colour", R::WIDGET_COLOUR, {}, {}},
            {"Is Texture Animation Page", R::WIDGET_CHECKBOX, {}, {}},
            {"UV Remap Filtering", R::WIDGET_CHECKBOX, {}, {}},
            {"Blend Mode", R::WIDGET_DROPDOWN,
             {{0, "Solid"}, {1, "Blend"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}, {5, "Max"},
              {6, "Min"}, {7, "Screen"}, {8, "Light"}, {9, "Pre-Mul Blend"}},
             {}},
            {"Aspect-Based Scaling Mode", R::WIDGET_DROPDOWN,
             {{0, "Disabled"}, {1, "Scale X"}, {2, "Scale Y"}, {3, "Larger"}, {4, "Smaller"}}, {}},
            {"Shader", 0, {}, {ShaderResource::kTypeId}},
            {"Image", 0, {}, FwdImagePlaneNode::PictureResourceTypes()},
            {"Alpha Image", 0, {}, masks},
            {"UV Remap Image", 0, {}, masks},
        };
    }();
    return answers;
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

FwdImage2DNode::FwdImage2DNode() : FwdBaseModifier("Image 2D")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kTransform, "Position X", "0", &m_position[0]);
    AddFloatProperty(kTransform, "Position Y", "0", &m_position[1]);
    AddFloatProperty(kTransform, "Position Z", "0", &m_position[2]);
    AddFloatProperty(kTransform, "Rotation Bank", "0", &m_bank);
    AddFloatProperty(kTransform, "Scale X", "1", &m_scale[0]);
    AddFloatProperty(kTransform, "Scale Y", "1", &m_scale[1]);
    AddResourceProperty(kAttributes, "Image", "0", &m_image);
    AddResourceProperty(kAttributes, "Alpha Image", "0", &m_alphaImage);
    AddResourceProperty(kAttributes, "UV Remap Image", "0", &m_uvRemapImage);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kAttributes, "Blend Mode", "1", &m_blendMode);
    AddFloatProperty(kAttributes, "Frame", "0", &m_frame);
    AddFloatProperty(kAttributes, "Alpha", "1", &m_alpha);
    AddFloatProperty(kAttributes, "Alpha Sort Bias", "0", &m_alphaSortBias);
    AddIntProperty(kAttributes, "Aspect-Based Scaling Mode", "0", &m_aspectMode);
    AddIntProperty(kAttributes, "UV Remap Filtering", "0", &m_uvRemapFiltering);
    AddFloatProperty(kUVTransform, "UV Offset X", "0", &m_uvOffset[0]);
    AddFloatProperty(kUVTransform, "UV Offset Y", "0", &m_uvOffset[1]);
    AddFloatProperty(kUVTransform, "UV Scale X", "1", &m_uvScale[0]);
    AddFloatProperty(kUVTransform, "UV Scale Y", "1", &m_uvScale[1]);
    AddFloatProperty(kVideo, "Frame Offset", "0.0", &m_frameOffset);
    AddFloatProperty(kVideo, "Frame Rate", "25.0", &m_frameRate);
    AddFloatProperty(kVideo, "Loop End Frame", "1000.0", &m_loopEndFrame);
    AddIntProperty(kTextureAnimation, "Is Texture Animation Page", "0", &m_textureAnimationPage);
    AddIntProperty(kTextureAnimation, "Num Frames X", "1", &m_framesX);
    AddIntProperty(kTextureAnimation, "Num Frames Y", "1", &m_framesY);
    AddFloatProperty(kCrop, "Crop Left", "0", &m_crop[0]);
    AddFloatProperty(kCrop, "Crop Right", "1", &m_crop[1]);
    AddFloatProperty(kCrop, "Crop Top", "0", &m_crop[2]);
    AddFloatProperty(kCrop, "Crop Bottom", "1", &m_crop[3]);
    SetColour(0xE6DC8A);
    SetName("Image 2D");
    m_node.SetName("Image 2D");
}

FwdImage2DNode::~FwdImage2DNode()
{
    BindSceneNode(nullptr);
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
    using Channel = Scenegraph::Node::Channel;
    const struct {
        const char* m_group;
        const char* m_name;
        Core::Envelope* m_envelope;
    } kBindings[] = {
        {kTransform, "Position X", node.GetTransformEnvelope(Channel::kPositionX)},
        {kTransform, "Position Y", node.GetTransformEnvelope(Channel::kPositionY)},
        {kTransform, "Position Z", node.GetTransformEnvelope(Channel::kPositionZ)},
        {kTransform, "Rotation Bank", node.GetTransformEnvelope(Channel::kRotationBank)},
        {kTransform, "Scale X", node.GetTransformEnvelope(Channel::kScaleX)},
        {kTransform, "Scale Y", node.GetTransformEnvelope(Channel::kScaleY)},
        {kAttributes, "Alpha", &node.m_alpha},
        {kAttributes, "Frame", &node.m_frame},
        {kAttributes, "Alpha Sort Bias", &node.m_alphaSortBias},
        {kVideo, "Frame Offset", &node.m_frameOffset},
        {kVideo, "Frame Rate", &node.m_frameRate},
        {kVideo, "Loop End Frame", &node.m_loopEndFrame},
        {kUVTransform, "UV Offset X", &node.m_uvOffsetX},
        {kUVTransform, "UV Offset Y", &node.m_uvOffsetY},
        {kUVTransform, "UV Scale X", &node.m_uvScaleX},
        {kUVTransform, "UV Scale Y", &node.m_uvScaleY},
        {kCrop, "Crop Left", &node.m_cropLeft},
        {kCrop, "Crop Right", &node.m_cropRight},
        {kCrop, "Crop Top", &node.m_cropTop},
        {kCrop, "Crop Bottom", &node.m_cropBottom},
    };
    for (const auto& binding : kBindings) BindEnvelope(binding.m_group, binding.m_name, 0, binding.m_envelope);
    for (int32_t c = 0; c < 4; ++c) BindEnvelope(kAttributes, "Colour", c, &node.m_colourChannels[c]);

    node.SetImageSource(nullptr);
    node.SetOwnTexture(nullptr);
    node.SetOwnAlphaTexture(nullptr);
    node.SetOwnRemapTexture(nullptr);
    // A resource of another kind leaves the default effect.
    auto* shader = dynamic_cast<ShaderResource*>(m_shader);
    node.SetEffect(shader ? shader->GetShader() : nullptr);
    node.m_blendMode = m_blendMode;
    node.m_textureAnimationPage = m_textureAnimationPage;
    node.m_framesX = m_framesX;
    node.m_framesY = m_framesY;
    node.m_aspectMode = m_aspectMode;
    node.m_uvRemapFiltering = m_uvRemapFiltering;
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
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

bool FwdImage2DNode::CanConnectFrom(FXBase::Node* other)
{
    return FwdImagePlaneNode::AcceptsPictureFrom(other) && FwdBaseModifier::CanConnectFrom(other);
}

} // namespace Tessarine::FwdFX
