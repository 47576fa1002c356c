/*
 * Feeds a run-time projector from the document's properties in two steps. The rows keep the
 * picture, tint and shader in ProjectImageValues and copy the switches straight into the
 * projector; ApplyProperties then turns the kept resources into a shader and a texture, and Update
 * sends the tint on every frame. Both steps share ResolvePicture, which sets a texture but does
 * not clear one first, so an empty own texture doubles as the sign that the picture is still to be
 * fetched.
 */
#include "fwdfx/images/FwdProjectImageNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kProjectAttributes = "Attributes";

// The numbers, not the names, reach m_blendFunction, so a renumbered entry changes what the
// projector is told. The row's default "1" picks "Blend".
constexpr FXBase::PropertyChoice kProjectBlends[] = {
        {0, "Solid"}, {1, "Blend"}, {2, "Add"}, {3, "Subtract"}, {4, "Multiply"}};
constexpr FXBase::PropertyChoice kWrapModes[] = {{0, "Clamp"}, {1, "Wrap"}};
using ProjectRow = FwdProjectImageNode::Row;
using ProjectorNode = Fwd::ProjectImageNode;
constexpr int32_t kProjectImageCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;

// The list ends in nullptr because it is handed on without a length. A kind added here also needs
// a branch in ResolvePicture, or its resource can be picked but never gives a texture.
const char* const* ProjectedPictureTypes()
{
    static const char* const kinds[] = {FXBase::Image::kTypeId, FwdScreenResource::kTypeId, nullptr};
    return kinds;
}

} // namespace

const ProjectRow FwdProjectImageNode::kRows[] = {
        ProjectRow{kProjectAttributes, "Image", "0"}
                .Keeps(&ProjectImageValues::m_image)
                .Accepts(ProjectedPictureTypes()),
        // Copied into the projector every frame.
        ProjectRow{kProjectAttributes, "Colour", "1,1,1,1"}
                .Keeps(&ProjectImageValues::m_colour)
                .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
        ProjectRow{kProjectAttributes, "Shader", "0"}
                .Keeps(&ProjectImageValues::m_shader)
                .Accepts(kShaderResourceTypes),
        ProjectRow{kProjectAttributes, "Blend Function", "1"}
                .Copies(&ProjectorNode::m_blendFunction)
                .NumberedChoices(kProjectBlends),
        ProjectRow{kProjectAttributes, "Flip Image", "1"}
                .Copies(&ProjectorNode::m_flipImage)
                .Widget(kProjectImageCheckBox),
        ProjectRow::Of(kProjectAttributes, Fwd::kProjectImageNodeParameters, &ProjectorNode::m_alpha),
        ProjectRow::Of(kProjectAttributes, Fwd::kProjectImageNodeParameters, &ProjectorNode::m_uvOffsetX),
        ProjectRow::Of(kProjectAttributes, Fwd::kProjectImageNodeParameters, &ProjectorNode::m_uvOffsetY),
        ProjectRow::Of(kProjectAttributes, Fwd::kProjectImageNodeParameters, &ProjectorNode::m_uvScaleX),
        ProjectRow::Of(kProjectAttributes, Fwd::kProjectImageNodeParameters, &ProjectorNode::m_uvScaleY),
        ProjectRow{kProjectAttributes, "Wrap Mode U", "0"}
                .Copies(&ProjectorNode::m_wrapModeU)
                .NumberedChoices(kWrapModes),
        ProjectRow{kProjectAttributes, "Wrap Mode V", "0"}
                .Copies(&ProjectorNode::m_wrapModeV)
                .NumberedChoices(kWrapModes),
        ProjectRow{kProjectAttributes, "UV Crop Enabled", "0"}
                .Copies(&ProjectorNode::m_uvCropEnabled)
                .Widget(kProjectImageCheckBox),
};

FwdProjectImageNode::FwdProjectImageNode() { SetColour(0x808080); }

void FwdProjectImageNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ProjectImageNode& node = FXBase::ApplyTargetOf<Fwd::ProjectImageNode>(target, m_node);
    // Cleared first because ResolvePicture leaves the texture alone when there is no picture or it
    // is not ready. Without this the projector would keep showing the previous picture, and the
    // retry in Update, which waits for an empty texture, would not run.
    node.SetOwnTexture(nullptr);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    ResolvePicture(node);
}

// Takes the node as a parameter because ApplyProperties may resolve into another target than the
// embedded node.
void FwdProjectImageNode::ResolvePicture(Fwd::ProjectImageNode& node) const
{
    if (!m_image) return;
    const std::string type = m_image->GetTypeId();
    if (type == FXBase::Image::kTypeId) {
        auto* image = dynamic_cast<FXBase::Image*>(m_image);
        Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
        // A cube or volume texture is passed over, and so is an image whose texture is still null;
        // the node then stays without a picture and Update asks again next frame.
        if (texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D)
            node.SetOwnTexture(dynamic_cast<D3D11::Texture*>(texture));
    } else if (type == FwdScreenResource::kTypeId) {
        auto* screen = dynamic_cast<FwdScreenResource*>(m_image);
        // A screen without a render target yet is left for a later Update in the same way.
        if (D3D11::RenderTarget* capture = screen ? screen->GetRenderTarget() : nullptr)
            node.SetOwnTexture(capture->GetTexture());
    }
}

void FwdProjectImageNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // The tint is a kept value, so no row carries it to the projector; all four channels are
    // copied into the embedded node here.
    std::copy(ProjectImageValues::m_colour, ProjectImageValues::m_colour + 4, m_node.m_colour);
    // A picture still loading when the properties were applied is taken
    // as soon as its resource has it.
    if (m_image && !m_node.GetOwnTexture()) ResolvePicture(m_node);
}

} // namespace Tessarine::FwdFX
