#include "fwdfx/images/FwdImagePlaneNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/images/PictureRows.h"
#include "fwdfx/video/VideoResource.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kImagePlaneAttributes = "Attributes";

constexpr const char* kImagePlaneColour = "Colour";
constexpr const char* kUberShaderResourceTypes[] = {"E7D95F1F-F293-4266-B369-EC3C5865317C", nullptr};
// Movie kinds that the "Image" property accepts besides the video
// resource's; they resolve as the video resource does.
const char* const kMovieResourceTypes[] = {"0C886B51-8FAF-4820-B536-A50F6966CD31",
                                           "99F00297-D12B-4231-B2FA-D7E088A2C8BF",
                                           "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD"};

constexpr FXBase::PropertyChoice kPlaneBlendModes[] = {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blend"}};
constexpr FXBase::PropertyChoice kBlendFunctions[] = {{0, "Blend"},    {1, "Add"}, {2, "Subtract"}, {3, "Solid"},
                                                      {4, "Multiply"}, {5, "Max"}, {6, "Min"},      {7, "Screen"}};
constexpr FXBase::PropertyChoice kNormalMapModes[] = {
        {0, "Disabled"}, {1, "Normal Mapping"}, {2, "Parallax Mapping"}, {3, "Parallax Occlusion Mapping"}};
using PlaneRow = FwdImagePlaneNode::Row;
using PlaneNode = Fwd::ImagePlaneNode;
constexpr int32_t kImagePlaneCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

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

const PlaneRow FwdImagePlaneNode::kRows[] = {
        PlaneRow{kImagePlaneAttributes, "Image", "0"}.Keeps(&ImagePlaneValues::m_image).Accepts(PictureResourceTypes()),
        PlaneRow{kImagePlaneAttributes, "Normal Map", "0"}
                .Keeps(&ImagePlaneValues::m_normalMap)
                .Accepts(PictureResourceTypes()),
        // Bound channel by channel by the apply step.
        PlaneRow{kImagePlaneAttributes, kImagePlaneColour, "1,1,1,1"}
                .Kind(FXBase::kRowFloat)
                .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
        PlaneRow{kImagePlaneAttributes, "Shader", "0"}.Kind(FXBase::kRowResource).Accepts(kUberShaderResourceTypes),
        PlaneRow{kImagePlaneAttributes, "Aspect-Based Scaling Mode", "0"}
                .Copies(&PlaneNode::m_aspectMode)
                .NumberedChoices(kAspectScalingModes),
        PlaneRow{kImagePlaneAttributes, "Blend Mode", "2"}
                .Copies(&PlaneNode::m_blendMode)
                .NumberedChoices(kPlaneBlendModes),
        PlaneRow{kImagePlaneAttributes, "Blend Function", "0"}
                .Copies(&PlaneNode::m_blendFunction)
                .NumberedChoices(kBlendFunctions),
        PlaneRow{kImagePlaneAttributes, "Normal Map Mode", "0"}
                .Copies(&PlaneNode::m_normalMapMode)
                .NumberedChoices(kNormalMapModes),
        PlaneRow{kImagePlaneAttributes, "Casts Shadows", "0"}
                .Copies(&PlaneNode::m_castsShadows)
                .Widget(kImagePlaneCheckBox)
                .NumberedChoices(kNoYesChoices),
        PlaneRow{kImagePlaneAttributes, "Lit", "0"}
                .Copies(&PlaneNode::m_lit)
                .Widget(kImagePlaneCheckBox)
                .NumberedChoices(kNoYesChoices),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_frame),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_alpha),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_metallicness),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_luminosity),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_specularity),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_roughness),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_displacement),
        PlaneRow{kImagePlaneAttributes, "UV Remap Filtering", "0"}
                .Copies(&PlaneNode::m_uvRemapFiltering)
                .Widget(kImagePlaneCheckBox),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_uvOffsetX),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_uvOffsetY),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_uvScaleX),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_uvScaleY),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_textureMipBias),
        PlaneRow::Of(kImagePlaneAttributes, Fwd::kImagePlaneNodeParameters, &PlaneNode::m_alphaSortBias),
};

FwdImagePlaneNode::FwdImagePlaneNode()
{
    static const FXBase::PropertyRow<PlaneNode> kCropSwitch[] = {
            FXBase::PropertyRow<PlaneNode>{kPictureCrop, "Crop Enabled", "1"}
                    .Copies(&PlaneNode::m_cropEnabled)
                    .Widget(kImagePlaneCheckBox),
    };
    FXBase::AddPropertyRows(*this, kCropSwitch, m_node);
    FXBase::AddPropertyRows(*this, kPictureCropRows<PlaneNode>, m_node);
    SetColour(0xCCAA99);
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
    for (int32_t c = 0; c < 4; ++c) BindEnvelope(kImagePlaneAttributes, kImagePlaneColour, c, &node.m_colourChannels[c]);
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

const char* const* FwdImagePlaneNode::PictureResourceTypes()
{
    static const char* const kinds[] = {FXBase::Image::kTypeId,  kMovieResourceTypes[0], kMovieResourceTypes[1],
                                        kMovieResourceTypes[2],  VideoResource::kTypeId, FwdScreenResource::kTypeId,
                                        nullptr};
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
