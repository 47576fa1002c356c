#include "fwdfx/cloners/FwdCloneToImage.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kAttributes = "Attributes";
const char* const kUVDeltas = "UV Clone Deltas";

// The float properties of "Attributes" in m_values' order, with their
// defaults; each is bound to the run-time envelope of the same name.
struct CloneImageValue {
    const char* m_name;
    const char* m_default;
};
const CloneImageValue kCloneImageValues[10] = {
    {"Num Clones X", "64"},   {"Num Clones Y", "64"},   {"First Clone X", "0"},
    {"First Clone Y", "0"},   {"Image Scale X", "1"},   {"Image Scale Y", "1"},
    {"Brightness Threshold", "0"}, {"Clone Scale By Brightness", "0"}, {"Clone Offset By Brightness", "0"},
    {"Clone Scale", "1"},
};
// The UV-delta properties in the run-time envelopes' order.
const char* const kCloneImageUVDeltas[8] = {"UV Scale X Delta",  "UV Scale Y Delta", "UV Offset X Delta",
                                            "UV Offset Y Delta", "Crop Left Delta",  "Crop Right Delta",
                                            "Crop Top Delta",    "Crop Bottom Delta"};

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
    AddResourceProperty(kAttributes, "Image", "0", &m_image);
    AddPropertyAnswer({"Image", 0, {}, {FXBase::Image::kTypeId}});
    AddSpawnModeProperty(kAttributes, "0", &m_spawnMode);
    for (int i = 0; i < 6; ++i)
        AddFloatProperty(kAttributes, kCloneImageValues[i].m_name, kCloneImageValues[i].m_default, &m_values[i]);
    AddCheckboxProperty(kAttributes, "Scale Image By Aspect", "0", &m_scaleImageByAspect);
    AddCheckboxProperty(kAttributes, "Scale Clones By Pixel Size", "1", &m_scaleByPixelSize);
    AddIntProperty(kAttributes, "Brightness Channel Mode", "2", &m_brightnessChannelMode);
    AddPropertyAnswer({"Brightness Channel Mode",
                       Request::WIDGET_DROPDOWN,
                       {{0, "Luminance"}, {1, "Alpha"}, {2, "Luminance * Alpha"}},
                       {}});
    AddFloatProperty(kAttributes, "Brightness Threshold", "0", &m_values[6]);
    AddFloatProperty(kAttributes, "Clone Scale By Brightness", "0", &m_values[7]);
    AddCheckboxProperty(kAttributes, "Clone Scale By Brightness Affects X", "1", &m_affects[0]);
    AddCheckboxProperty(kAttributes, "Clone Scale By Brightness Affects Y", "1", &m_affects[1]);
    AddCheckboxProperty(kAttributes, "Clone Scale By Brightness Affects Z", "1", &m_affects[2]);
    AddFloatProperty(kAttributes, "Clone Offset By Brightness", "0", &m_values[8]);
    AddFloatProperty(kAttributes, "Clone Scale", "1", &m_values[9]);
    AddCheckboxProperty(kAttributes, "Filter Image", "1", &m_filterImage);
    AddCheckboxProperty(kAttributes, "Colour Clones", "1", &m_colourClones);
    AddIntProperty(kAttributes, "Output Shape", "0", &m_outputShape);
    AddPropertyAnswer({"Output Shape", Request::WIDGET_DROPDOWN, {{0, "Plane"}, {1, "360 Spherical"}}, {}});
    for (int i = 0; i < 8; ++i) AddFloatProperty(kUVDeltas, kCloneImageUVDeltas[i], "0", &m_uvDeltas[i]);
    m_node.SetName("Clone To Image");
}

FwdCloneToImage::~FwdCloneToImage() { BindSceneNode(nullptr); }

void FwdCloneToImage::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdClonerBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::CloneToImageNode>(target, m_node, Scenegraph::Node::kTypeId);
    node.m_spawnMode = m_spawnMode;
    node.m_scaleImageByAspect = m_scaleImageByAspect;
    node.m_scaleByPixelSize = m_scaleByPixelSize;
    node.m_luminanceMode = m_brightnessChannelMode;
    for (int32_t& flag : m_affects) flag = flag != 0 ? 1 : 0;
    node.m_brightnessScaleAxisMask = m_affects[2] * 4 + m_affects[1] * 2 + m_affects[0];
    node.m_filter = m_filterImage;
    node.m_colourClones = m_colourClones;
    node.m_outputShape = m_outputShape;
    node.m_fallbackTexture = CloneImageTexture(m_image);
    Scenegraph::Envelope* envelopes[10] = {&node.m_numClonesX,
                                           &node.m_numClonesY,
                                           &node.m_firstCloneX,
                                           &node.m_firstCloneY,
                                           &node.m_imageScaleX,
                                           &node.m_imageScaleY,
                                           &node.m_brightnessThreshold,
                                           &node.m_cloneScaleByBrightness,
                                           &node.m_cloneOffsetByBrightness,
                                           &node.m_cloneScale};
    for (int i = 0; i < 10; ++i) BindEnvelope(kAttributes, kCloneImageValues[i].m_name, 0, envelopes[i]);
    for (int i = 0; i < 8; ++i) BindEnvelope(kUVDeltas, kCloneImageUVDeltas[i], 0, &node.m_uvDeltas[i]);
}

void FwdCloneToImage::Update(FXBase::UpdateContext& context)
{
    FwdClonerBaseNode::Update(context);
    if (m_image) m_node.m_fallbackTexture = CloneImageTexture(m_image);
}

} // namespace Tessarine::FwdFX
