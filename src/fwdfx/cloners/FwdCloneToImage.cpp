#include "fwdfx/cloners/FwdCloneToImage.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kCloneToImageAttributes = "Attributes";
constexpr const char* kUVDeltas = "UV Clone Deltas";
// The UV-delta properties in the run-time envelopes' order.
constexpr const char* kCloneImageUVDeltas[8] = {"UV Scale X Delta",  "UV Scale Y Delta", "UV Offset X Delta",
                                                "UV Offset Y Delta", "Crop Left Delta",  "Crop Right Delta",
                                                "Crop Top Delta",    "Crop Bottom Delta"};
constexpr PropertyChoice kBrightnessChannelModes[] = {{0, "Luminance"}, {1, "Alpha"}, {2, "Luminance * Alpha"}};
constexpr PropertyChoice kOutputShapes[] = {{0, "Plane"}, {1, "360 Spherical"}};

using ImageRow = FXBase::PropertyRow<Fwd::CloneToImageNode, FwdCloneToImage>;

// The image resource's texture when it is a 2D texture of the device.
D3D11::Texture* CloneImageTexture(FXBase::Resource* resource)
{
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

FwdCloneToImage::FwdCloneToImage() : FwdClonerBaseNode("Clone To Image")
{
    BindSceneNode(&m_node);
    using N = Fwd::CloneToImageNode;
    using T = FwdCloneToImage;
    constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static const char* const kImageTypes[] = {FXBase::Image::kTypeId, nullptr};
    static const ImageRow kRows[] = {
            ImageRow{kCloneToImageAttributes, "Image", "0"}.Keeps(&T::m_image).Accepts(kImageTypes),
            ImageRow{kCloneToImageAttributes, "Node Spawn Mode", "0"}
                    .Copies(&N::m_spawnMode)
                    .NumberedChoices(kSpawnModes),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_numClonesX).Default("64"),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_numClonesY).Default("64"),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_firstCloneX),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_firstCloneY),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_imageScaleX),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_imageScaleY),
            ImageRow{kCloneToImageAttributes, "Scale Image By Aspect", "0"}
                    .Copies(&N::m_scaleImageByAspect)
                    .Widget(kCheckBox),
            ImageRow{kCloneToImageAttributes, "Scale Clones By Pixel Size", "1"}
                    .Copies(&N::m_scaleByPixelSize)
                    .Widget(kCheckBox),
            ImageRow{kCloneToImageAttributes, "Brightness Channel Mode", "2"}
                    .Copies(&N::m_luminanceMode)
                    .NumberedChoices(kBrightnessChannelModes),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_brightnessThreshold),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_cloneScaleByBrightness),
            ImageRow{kCloneToImageAttributes, "Clone Scale By Brightness Affects X", "1"}
                    .Keeps(&T::m_affectsX)
                    .Widget(kCheckBox),
            ImageRow{kCloneToImageAttributes, "Clone Scale By Brightness Affects Y", "1"}
                    .Keeps(&T::m_affectsY)
                    .Widget(kCheckBox),
            ImageRow{kCloneToImageAttributes, "Clone Scale By Brightness Affects Z", "1"}
                    .Keeps(&T::m_affectsZ)
                    .Widget(kCheckBox),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_cloneOffsetByBrightness),
            ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &N::m_cloneScale),
            ImageRow{kCloneToImageAttributes, "Filter Image", "1"}.Copies(&N::m_filter).Widget(kCheckBox),
            ImageRow{kCloneToImageAttributes, "Colour Clones", "1"}.Copies(&N::m_colourClones).Widget(kCheckBox),
            ImageRow{kCloneToImageAttributes, "Output Shape", "0"}
                    .Copies(&N::m_outputShape)
                    .NumberedChoices(kOutputShapes),
            // Bound by ApplyProperties: the node keeps the eight in one array.
            ImageRow{kUVDeltas, kCloneImageUVDeltas[0], "0"}.Kind(FXBase::kRowFloat),
            ImageRow{kUVDeltas, kCloneImageUVDeltas[1], "0"}.Kind(FXBase::kRowFloat),
            ImageRow{kUVDeltas, kCloneImageUVDeltas[2], "0"}.Kind(FXBase::kRowFloat),
            ImageRow{kUVDeltas, kCloneImageUVDeltas[3], "0"}.Kind(FXBase::kRowFloat),
            ImageRow{kUVDeltas, kCloneImageUVDeltas[4], "0"}.Kind(FXBase::kRowFloat),
            ImageRow{kUVDeltas, kCloneImageUVDeltas[5], "0"}.Kind(FXBase::kRowFloat),
            ImageRow{kUVDeltas, kCloneImageUVDeltas[6], "0"}.Kind(FXBase::kRowFloat),
            ImageRow{kUVDeltas, kCloneImageUVDeltas[7], "0"}.Kind(FXBase::kRowFloat),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Scenegraph::Node::kTypeId);
    m_node.SetName("Clone To Image");
}

FwdCloneToImage::~FwdCloneToImage() { BindSceneNode(nullptr); }

void FwdCloneToImage::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdClonerBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::CloneToImageNode>(target, m_node, Scenegraph::Node::kTypeId);
    node.m_brightnessScaleAxisMask = (m_affectsZ != 0) * 4 + (m_affectsY != 0) * 2 + (m_affectsX != 0);
    node.m_fallbackTexture = CloneImageTexture(m_image);
    for (int i = 0; i < 8; ++i) BindEnvelope(kUVDeltas, kCloneImageUVDeltas[i], 0, &node.m_uvDeltas[i]);
}

void FwdCloneToImage::Update(FXBase::UpdateContext& context)
{
    FwdClonerBaseNode::Update(context);
    if (m_image) m_node.m_fallbackTexture = CloneImageTexture(m_image);
}

} // namespace Tessarine::FwdFX
