/*
 * Declares the image cloner's property rows and does the apply work that plain rows cannot
 * express. Rows that copy name a field of the run-time node; the image and the three axis switches
 * are kept in the document node, and ApplyProperties turns them into a texture and a bit mask. The
 * eight UV deltas are declared without a field and bound by name to an array of envelopes. Update
 * then repeats the texture step, so the embedded node follows its image between applies.
 */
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
// Used both to declare the UV-delta rows and to bind them in ApplyProperties, which finds them by
// this group name.
constexpr const char* kUVDeltas = "UV Clone Deltas";
// The UV-delta properties in the run-time envelopes' order.
constexpr const char* kCloneImageUVDeltas[8] = {"UV Scale X Delta",  "UV Scale Y Delta", "UV Offset X Delta",
                                                "UV Offset Y Delta", "Crop Left Delta",  "Crop Right Delta",
                                                "Crop Top Delta",    "Crop Bottom Delta"};
constexpr PropertyChoice kBrightnessChannelModes[] = {{0, "Luminance"}, {1, "Alpha"}, {2, "Luminance * Alpha"}};
constexpr PropertyChoice kOutputShapes[] = {{0, "Plane"}, {1, "360 Spherical"}};

using ImageRow = FwdCloneToImage::Row;
using ImageClonerNode = Fwd::CloneToImageNode;
constexpr int32_t kImageClonerCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
// The list of accepted resource types ends with a null pointer in place of a count, so a further
// type goes before it.
const char* const kImageClonerImageTypes[] = {FXBase::Image::kTypeId, nullptr};

// The image resource's texture when it is a 2D texture of the device.
D3D11::Texture* CloneImageTexture(FXBase::Resource* resource)
{
    // A dynamic_cast of null gives null, so an unset image, a resource that is not an image and an
    // image without a texture all end in a null result.
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    // A texture of another dimension kind is turned down before the cast, since the class alone
    // would not tell a 2D texture from the others.
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

// A row with Copies names a field of the run-time node, one with Keeps a field of
// ImageClonerValues. A kept value has no effect on the cloner until ApplyProperties passes it on,
// so a new Keeps row needs a matching step there. Rows made with Of refer to the run-time node's
// parameter table, and a Default after it sets this type's own starting value, as with the 64 by
// 64 grid.
const ImageRow FwdCloneToImage::kRows[] = {
        ImageRow{kCloneToImageAttributes, "Image", "0"}
                .Keeps(&ImageClonerValues::m_image)
                .Accepts(kImageClonerImageTypes),
        ImageRow{kCloneToImageAttributes, "Node Spawn Mode", "0"}
                .Copies(&ImageClonerNode::m_spawnMode)
                .NumberedChoices(kSpawnModes),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &ImageClonerNode::m_numClonesX)
                .Default("64"),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &ImageClonerNode::m_numClonesY)
                .Default("64"),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &ImageClonerNode::m_firstCloneX),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &ImageClonerNode::m_firstCloneY),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &ImageClonerNode::m_imageScaleX),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &ImageClonerNode::m_imageScaleY),
        ImageRow{kCloneToImageAttributes, "Scale Image By Aspect", "0"}
                .Copies(&ImageClonerNode::m_scaleImageByAspect)
                .Widget(kImageClonerCheckBox),
        ImageRow{kCloneToImageAttributes, "Scale Clones By Pixel Size", "1"}
                .Copies(&ImageClonerNode::m_scaleByPixelSize)
                .Widget(kImageClonerCheckBox),
        ImageRow{kCloneToImageAttributes, "Brightness Channel Mode", "2"}
                .Copies(&ImageClonerNode::m_luminanceMode)
                .NumberedChoices(kBrightnessChannelModes),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters,
                     &ImageClonerNode::m_brightnessThreshold),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters,
                     &ImageClonerNode::m_cloneScaleByBrightness),
        ImageRow{kCloneToImageAttributes, "Clone Scale By Brightness Affects X", "1"}
                .Keeps(&ImageClonerValues::m_affectsX)
                .Widget(kImageClonerCheckBox),
        ImageRow{kCloneToImageAttributes, "Clone Scale By Brightness Affects Y", "1"}
                .Keeps(&ImageClonerValues::m_affectsY)
                .Widget(kImageClonerCheckBox),
        ImageRow{kCloneToImageAttributes, "Clone Scale By Brightness Affects Z", "1"}
                .Keeps(&ImageClonerValues::m_affectsZ)
                .Widget(kImageClonerCheckBox),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters,
                     &ImageClonerNode::m_cloneOffsetByBrightness),
        ImageRow::Of(kCloneToImageAttributes, Fwd::kCloneToImageNodeParameters, &ImageClonerNode::m_cloneScale),
        ImageRow{kCloneToImageAttributes, "Filter Image", "1"}
                .Copies(&ImageClonerNode::m_filter)
                .Widget(kImageClonerCheckBox),
        ImageRow{kCloneToImageAttributes, "Colour Clones", "1"}
                .Copies(&ImageClonerNode::m_colourClones)
                .Widget(kImageClonerCheckBox),
        ImageRow{kCloneToImageAttributes, "Output Shape", "0"}
                .Copies(&ImageClonerNode::m_outputShape)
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

FwdCloneToImage::FwdCloneToImage() = default;

void FwdCloneToImage::ApplyProperties(FXBase::RuntimeNode* target)
{
    // The base's step comes first, so the mask, texture and envelopes set below are the last word
    // and cannot be overwritten by it.
    FwdClonerBaseNode::ApplyProperties(target);
    // The reference may be the given target or m_node, so the writes below must go through it.
    auto& node = FXBase::ApplyTargetOf<Fwd::CloneToImageNode>(target, m_node, Scenegraph::Node::kTypeId);
    // Bit 0 is X, bit 1 is Y and bit 2 is Z: X and Z without Y give 4 + 0 + 1 = 5. Comparing with
    // zero first makes any non-zero switch count as exactly one.
    node.m_brightnessScaleAxisMask = (m_affectsZ != 0) * 4 + (m_affectsY != 0) * 2 + (m_affectsX != 0);
    // Assigned even without an image: the result is then null, which clears a texture left from an
    // earlier apply.
    node.m_fallbackTexture = CloneImageTexture(m_image);
    // The array index ties name and envelope together: index 4 binds "Crop Left Delta" to
    // m_uvDeltas[4]. Reordering the names without the run-time array would feed the wrong delta.
    for (int i = 0; i < 8; ++i) BindEnvelope(kUVDeltas, kCloneImageUVDeltas[i], 0, &node.m_uvDeltas[i]);
}

// Refreshes only the embedded m_node; another node that was given to ApplyProperties keeps the
// texture it got there until the next apply.
void FwdCloneToImage::Update(FXBase::UpdateContext& context)
{
    FwdClonerBaseNode::Update(context);
    // An image whose texture is not there yet stores null, and a later update puts the texture in.
    // With no image the field is left as the last apply set it.
    if (m_image) m_node.m_fallbackTexture = CloneImageTexture(m_image);
}

} // namespace Tessarine::FwdFX
