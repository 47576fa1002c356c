#include "fwdfx/modifiers/FwdReplaceTextureNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kReplaceTextureGroup = "Attributes";

} // namespace

FwdReplaceTextureNode::FwdReplaceTextureNode() : FwdBaseModifier("Replace Texture")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kReplaceTextureGroup, "Image", "0", &m_image);
    AddFloatProperty(kReplaceTextureGroup, "Blend", "1", &m_blend);
    AddFloatProperty(kReplaceTextureGroup, "Brightness", "1", &m_brightness);
    AddFloatProperty(kReplaceTextureGroup, "Contrast", "1", &m_contrast);
    SetName("Replace Texture");
}

FwdReplaceTextureNode::~FwdReplaceTextureNode()
{
    BindSceneNode(nullptr);
}

void FwdReplaceTextureNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    auto* image = dynamic_cast<FXBase::Image*>(m_image);
    m_node.m_texture.m_pendingTexture = image ? static_cast<void*>(image->GetTexture()) : nullptr;
    BindEnvelope(kReplaceTextureGroup, "Blend", 0, &m_node.m_blend);
    BindEnvelope(kReplaceTextureGroup, "Brightness", 0, &m_node.m_brightness);
    BindEnvelope(kReplaceTextureGroup, "Contrast", 0, &m_node.m_contrast);
}

bool FwdReplaceTextureNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Image", 0, {}, {FXBase::Image::kTypeId, "EC3727C4-3318-4a9d-81E5-BE1D25BC4259"}},
    };
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
