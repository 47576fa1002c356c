#include "fwdfx/images/FwdImagePlaneNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/BasePostProcessNode.h"
#include "fwd/video/VideoProcessingBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/video/VideoResource.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kVideo = "Video";
const char* const kTextureAnimation = "Texture Animation";
const char* const kCrop = "Crop";

const char* const kUberShaderResourceType = "E7D95F1F-F293-4266-B369-EC3C5865317C";
// Movie kinds that the "Image" property accepts besides the video
// resource's; they resolve as the video resource does.
const char* const kMovieResourceTypes[] = {"0C886B51-8FAF-4820-B536-A50F6966CD31",
                                           "99F00297-D12B-4231-B2FA-D7E088A2C8BF",
                                           "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD"};

const std::vector<PropertyAnswer>& Answers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = [] {
        const std::vector<PropertyChoice> noYes = {{0, "No"}, {1, "Yes"}};
        const std::vector<const char*>& pictures = FwdImagePlaneNode::PictureResourceTypes();
        return std::vector<PropertyAnswer>{
            {"Colour", R::WIDGET_COLOUR, {}, {}},
            {"Casts Shadows", R::WIDGET_CHECKBOX, noYes, {}},
            {"Lit", R::WIDGET_CHECKBOX, noYes, {}},
            {"Is Texture Animation Page", R::WIDGET_CHECKBOX, {}, {}},
            {"Crop Enabled", R::WIDGET_CHECKBOX, {}, {}},
            {"UV Remap Filtering", R::WIDGET_CHECKBOX, {}, {}},
            {"Blend Mode", R::WIDGET_DROPDOWN, {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blend"}}, {}},
            {"Blend Function", R::WIDGET_DROPDOWN,
             {{0, "Blend"}, {1, "Add"}, {2, "Subtract"}, {3, "Solid"}, {4, "Multiply"}, {5, "Max"}, {6, "Min"},
              {7, "Screen"}},
             {}},
            {"Normal Map Mode", R::WIDGET_DROPDOWN,
             {{0, "Disabled"}, {1, "Normal Mapping"}, {2, "Parallax Mapping"}, {3, "Parallax Occlusion Mapping"}}, {}},
            {"Aspect-Based Scaling Mode", R::WIDGET_DROPDOWN,
             {{0, "Disabled"}, {1, "Scale X"}, {2, "Scale Y"}, {3, "Larger"}, {4, "Smaller"}}, {}},
            {"Shader", 0, {}, {kUberShaderResourceType}},
            {"Image", 0, {}, pictures},
            {"Normal Map", 0, {}, pictures},
        };
    }();
    return answers;
}

// The resource's texture when it is a 2D texture of the device.
D3D11::Texture* TwoDimensionalTexture(Core::BaseTexture* texture)
{
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

bool IsMovieKind(const std::string& type)
{
    for (const char* kind : kMovieResourceTypes)
        if (type == kind) return true;
    return type == VideoResource::kTypeId;
}

} // namespace

const char* const FwdImagePlaneNode::kClassId = "240B6939-D204-40EF-83EF-DAC9AAFE79C5";

FwdImagePlaneNode::FwdImagePlaneNode() : FwdBaseNode("Image Plane")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Image", "0", &m_image);
    AddResourceProperty(kAttributes, "Normal Map", "0", &m_normalMap);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kAttributes, "Aspect-Based Scaling Mode", "0", &m_aspectMode);
    AddIntProperty(kAttributes, "Blend Mode", "2", &m_blendMode);
    AddIntProperty(kAttributes, "Blend Function", "0", &m_blendFunction);
    AddIntProperty(kAttributes, "Normal Map Mode", "0", &m_normalMapMode);
    AddIntProperty(kAttributes, "Casts Shadows", "0", &m_castsShadows);
    AddIntProperty(kAttributes, "Lit", "0", &m_lit);
    AddFloatProperty(kAttributes, "Frame", "0", &m_frame);
    AddFloatProperty(kAttributes, "Alpha", "1", &m_alpha);
    AddFloatProperty(kAttributes, "Metallicness", "0", &m_metallicness);
    AddFloatProperty(kAttributes, "Luminosity", "0", &m_luminosity);
    AddFloatProperty(kAttributes, "Specularity", "0", &m_specularity);
    AddFloatProperty(kAttributes, "Roughness", "0", &m_roughness);
    AddFloatProperty(kAttributes, "Displacement", "0.5", &m_displacement);
    AddIntProperty(kAttributes, "UV Remap Filtering", "0", &m_uvRemapFiltering);
    AddFloatProperty(kAttributes, "UV Offset X", "0", &m_uvOffset[0]);
    AddFloatProperty(kAttributes, "UV Offset Y", "0", &m_uvOffset[1]);
    AddFloatProperty(kAttributes, "UV Scale X", "1", &m_uvScale[0]);
    AddFloatProperty(kAttributes, "UV Scale Y", "1", &m_uvScale[1]);
    AddFloatProperty(kAttributes, "Texture Mip Bias", "0", &m_textureMipBias);
    AddFloatProperty(kAttributes, "Alpha Sort Bias", "0", &m_alphaSortBias);
    AddFloatProperty(kVideo, "Frame Offset", "0.0", &m_frameOffset);
    AddFloatProperty(kVideo, "Frame Rate", "25.0", &m_frameRate);
    AddFloatProperty(kVideo, "Loop End Frame", "1000.0", &m_loopEndFrame);
    AddIntProperty(kTextureAnimation, "Is Texture Animation Page", "0", &m_textureAnimationPage);
    AddIntProperty(kTextureAnimation, "Num Frames X", "1", &m_framesX);
    AddIntProperty(kTextureAnimation, "Num Frames Y", "1", &m_framesY);
    AddIntProperty(kCrop, "Crop Enabled", "1", &m_cropEnabled);
    AddFloatProperty(kCrop, "Crop Left", "0", &m_crop[0]);
    AddFloatProperty(kCrop, "Crop Right", "1", &m_crop[1]);
    AddFloatProperty(kCrop, "Crop Top", "0", &m_crop[2]);
    AddFloatProperty(kCrop, "Crop Bottom", "1", &m_crop[3]);
    SetColour(0xCCAA99);
    SetName("Image Plane");
    m_node.SetName("Image Plane");
}

FwdImagePlaneNode::~FwdImagePlaneNode()
{
    BindSceneNode(nullptr);
}

void FwdImagePlaneNode::ResolveImageResource(FXBase::Resource* resource, Fwd::ImagePlaneNode& plane)
{
    if (!resource) return;
    const std::string type = resource->GetTypeId();
    if (type == FXBase::Image::kTypeId) {
        auto* image = dynamic_cast<FXBase::Image*>(resource);
        if (D3D11::Texture* texture = image ? TwoDimensionalTexture(image->GetTexture()) : nullptr) {
            plane.SetImageSource(nullptr);
            plane.SetOwnTexture(texture);
        }
    } else if (type == FwdScreenResource::kTypeId) {
        auto* screen = dynamic_cast<FwdScreenResource*>(resource);
        if (D3D11::RenderTarget* target = screen ? screen->GetRenderTarget() : nullptr) {
            plane.SetImageSource(nullptr);
            plane.SetOwnTexture(target->GetTexture());
        }
    } else if (IsMovieKind(type)) {
        auto* video = dynamic_cast<VideoResource*>(resource);
        plane.SetImageSource(video ? video->GetPlayableVideo() : nullptr);
    }
}

void FwdImagePlaneNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ImagePlaneNode& node = FXBase::ApplyTargetOf<Fwd::ImagePlaneNode>(target, m_node);
    for (int32_t c = 0; c < 4; ++c) BindEnvelope(kAttributes, "Colour", c, &node.m_colourChannels[c]);
    const struct {
        const char* m_group;
        const char* m_name;
        Core::Envelope* m_envelope;
    } kBindings[] = {
        {kAttributes, "Alpha", &node.m_alpha},
        {kAttributes, "Frame", &node.m_frame},
        {kAttributes, "UV Offset X", &node.m_uvOffsetX},
        {kAttributes, "UV Offset Y", &node.m_uvOffsetY},
        {kAttributes, "UV Scale X", &node.m_uvScaleX},
        {kAttributes, "UV Scale Y", &node.m_uvScaleY},
        {kAttributes, "Specularity", &node.m_specularity},
        {kAttributes, "Roughness", &node.m_roughness},
        {kAttributes, "Displacement", &node.m_displacement},
        {kAttributes, "Metallicness", &node.m_metallicness},
        {kAttributes, "Luminosity", &node.m_luminosity},
        {kAttributes, "Alpha Sort Bias", &node.m_alphaSortBias},
        {kAttributes, "Texture Mip Bias", &node.m_textureMipBias},
        {kVideo, "Frame Offset", &node.m_frameOffset},
        {kVideo, "Frame Rate", &node.m_frameRate},
        {kVideo, "Loop End Frame", &node.m_loopEndFrame},
        {kCrop, "Crop Left", &node.m_cropLeft},
        {kCrop, "Crop Right", &node.m_cropRight},
        {kCrop, "Crop Top", &node.m_cropTop},
        {kCrop, "Crop Bottom", &node.m_cropBottom},
    };
    for (const auto& binding : kBindings) BindEnvelope(binding.m_group, binding.m_name, 0, binding.m_envelope);
    node.m_cropEnabled = m_cropEnabled;
    node.m_blendMode = m_blendMode;
    node.m_blendFunction = m_blendFunction;
    node.m_castsShadows = m_castsShadows;
    node.m_lit = m_lit;
    node.m_normalMapMode = m_normalMapMode;
    node.m_uvRemapFiltering = m_uvRemapFiltering;
    node.m_textureAnimationPage = m_textureAnimationPage;
    node.m_framesX = m_framesX;
    node.m_framesY = m_framesY;
    node.m_aspectMode = m_aspectMode;

    node.SetImageSource(nullptr);
    node.SetOwnTexture(nullptr);
    node.SetNormalMapTexture(nullptr);
    // Uber-shader resources carry no shader the plane can take yet: every
    // plane draws with the default uber shader.
    node.SetShader(nullptr);
    ResolveImageResource(m_image, node);
    if (auto* image = dynamic_cast<FXBase::Image*>(m_normalMap))
        node.SetNormalMapTexture(TwoDimensionalTexture(image->GetTexture()));
}

void FwdImagePlaneNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    if (m_image && !m_node.GetOwnTexture() && !m_node.GetImageSource()) ResolveImageResource(m_image, m_node);
}

bool FwdImagePlaneNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

const std::vector<const char*>& FwdImagePlaneNode::PictureResourceTypes()
{
    static const std::vector<const char*> kinds = {FXBase::Image::kTypeId,  kMovieResourceTypes[0],
                                                   kMovieResourceTypes[1],  kMovieResourceTypes[2],
                                                   VideoResource::kTypeId, FwdScreenResource::kTypeId};
    return kinds;
}

bool FwdImagePlaneNode::AcceptsPictureFrom(FXBase::Node* other)
{
    const Scenegraph::BaseNode* sceneNode = other ? FXBase::SceneNodeOf(other->GetSceneNode()) : nullptr;
    return !sceneNode || !(sceneNode->IsKindOf(Fwd::BasePostProcessNode::kTypeId) ||
                           sceneNode->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
}

bool FwdImagePlaneNode::CanConnectFrom(FXBase::Node* other)
{
    return AcceptsPictureFrom(other) && FwdBaseNode::CanConnectFrom(other);
}

} // namespace Tessarine::FwdFX
