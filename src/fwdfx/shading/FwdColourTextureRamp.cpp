#include "fwdfx/shading/FwdColourTextureRamp.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Image.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

// The image resource's texture when it is a 2D texture of the device.
D3D11::Texture* ImageTexture(FXBase::Resource* resource)
{
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace

FwdColourTextureRamp::FwdColourTextureRamp() : FwdBaseModifier("Colour Image Ramp")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Colour Image", "0", &m_colourImage);
    AddFloatProperty(kAttributes, "Colour Selection Position", "0", &m_colourSelectionPosition);
    SetColour(0xE6DC8A);
    SetName("Colour Image Ramp");
}

FwdColourTextureRamp::~FwdColourTextureRamp()
{
    BindSceneNode(nullptr);
}

void FwdColourTextureRamp::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ColourTextureRampNode& node =
        FXBase::ApplyTargetOf<Fwd::ColourTextureRampNode>(target, m_node, Fwd::ColourTextureRampNode::kPrime);
    node.SetRampTexture(ImageTexture(m_colourImage));
    BindEnvelope(kAttributes, "Colour Selection Position", 0, &node.m_colourSelectionPosition);
}

void FwdColourTextureRamp::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    if (m_colourImage) m_node.SetRampTexture(ImageTexture(m_colourImage));
}

bool FwdColourTextureRamp::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Colour Image", 0, {}, {FXBase::Image::kTypeId}},
    };
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
