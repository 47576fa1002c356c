#include "fwdfx/images/FwdProjectImageNode.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kProjectAttributes = "Attributes";

const std::vector<PropertyAnswer>& ProjectAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = [] {
        const std::vector<PropertyChoice> blends = {
            {0, "Solid"}, {1, "Blend"}, {2, "Add"}, {3, "Subtract"}, {4, "Multiply"}};
        const std::vector<PropertyChoice> wraps = {{0, "Clamp"}, {1, "Wrap"}};
        return std::vector<PropertyAnswer>{
            {"Colour", R::WIDGET_COLOUR, {}, {}},
            {"Flip Image", R::WIDGET_CHECKBOX, {}, {}},
            {"UV Crop Enabled", R::WIDGET_CHECKBOX, {}, {}},
            {"Blend Function", R::WIDGET_DROPDOWN, blends, {}},
            {"Wrap Mode U", R::WIDGET_DROPDOWN, wraps, {}},
            {"Wrap Mode V", R::WIDGET_DROPDOWN, wraps, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Image", 0, {}, {FXBase::Image::kTypeId, FwdScreenResource::kTypeId}},
        };
    }();
    return answers;
}

} // namespace

FwdProjectImageNode::FwdProjectImageNode() : FwdBaseNode("Project Image")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kProjectAttributes, "Image", "0", &m_image);
    AddFloatProperty(kProjectAttributes, "Colour", "1,1,1,1", m_colour);
    AddResourceProperty(kProjectAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kProjectAttributes, "Blend Function", "1", &m_blendFunction);
    AddIntProperty(kProjectAttributes, "Flip Image", "1", &m_flipImage);
    AddFloatProperty(kProjectAttributes, "Alpha", "1", &m_alpha);
    AddFloatProperty(kProjectAttributes, "UV Offset X", "0", &m_uvOffset[0]);
    AddFloatProperty(kProjectAttributes, "UV Offset Y", "0", &m_uvOffset[1]);
    AddFloatProperty(kProjectAttributes, "UV Scale X", "1", &m_uvScale[0]);
    AddFloatProperty(kProjectAttributes, "UV Scale Y", "1", &m_uvScale[1]);
    AddIntProperty(kProjectAttributes, "Wrap Mode U", "0", &m_wrapModeU);
    AddIntProperty(kProjectAttributes, "Wrap Mode V", "0", &m_wrapModeV);
    AddIntProperty(kProjectAttributes, "UV Crop Enabled", "0", &m_uvCropEnabled);
    SetColour(0x808080);
    SetName("Project Image");
    m_node.SetName("Project Image");
}

FwdProjectImageNode::~FwdProjectImageNode()
{
    BindSceneNode(nullptr);
}

void FwdProjectImageNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ProjectImageNode& node = FXBase::ApplyTargetOf<Fwd::ProjectImageNode>(target, m_node);
    const struct {
        const char* m_name;
        Core::Envelope* m_envelope;
    } kBindings[] = {
        {"Alpha", &node.m_alpha},         {"UV Offset X", &node.m_uvOffsetX}, {"UV Offset Y", &node.m_uvOffsetY},
        {"UV Scale X", &node.m_uvScaleX}, {"UV Scale Y", &node.m_uvScaleY},
    };
    for (const auto& binding : kBindings) BindEnvelope(kProjectAttributes, binding.m_name, 0, binding.m_envelope);
    node.m_flipImage = m_flipImage;
    node.m_blendFunction = m_blendFunction;
    node.m_wrapModeU = m_wrapModeU;
    node.m_wrapModeV = m_wrapModeV;
    node.m_uvCropEnabled = m_uvCropEnabled;
    node.SetOwnTexture(nullptr);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    ResolvePicture(node);
}

void FwdProjectImageNode::ResolvePicture(Fwd::ProjectImageNode& node) const
{
    if (!m_image) return;
    const std::string type = m_image->GetTypeId();
    if (type == FXBase::Image::kTypeId) {
        auto* image = dynamic_cast<FXBase::Image*>(m_image);
        Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
        if (texture && texture->GetDimensionKind() == Core::BaseTexture::kDimension2D)
            node.SetOwnTexture(dynamic_cast<D3D11::Texture*>(texture));
    } else if (type == FwdScreenResource::kTypeId) {
        auto* screen = dynamic_cast<FwdScreenResource*>(m_image);
        if (D3D11::RenderTarget* capture = screen ? screen->GetRenderTarget() : nullptr)
            node.SetOwnTexture(capture->GetTexture());
    }
}

void FwdProjectImageNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_colour, m_colour + 4, m_node.m_colour);
    // A picture still loading when the properties were applied is taken
    // as soon as its resource has it.
    if (m_image && !m_node.GetOwnTexture()) ResolvePicture(m_node);
}

bool FwdProjectImageNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ProjectAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
