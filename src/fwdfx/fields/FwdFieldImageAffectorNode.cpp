#include "fwdfx/fields/FwdFieldImageAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kImageAffectorAttributes = "Attributes";

} // namespace

FwdFieldImageAffectorNode::FwdFieldImageAffectorNode() : FwdBaseNode("Field Image Affector")
{
    BindSceneNode(&m_node);
    SetName("Field Image Affector");
    m_node.SetName("Field Image Affector");
    AddResourceProperty(kImageAffectorAttributes, "Colour Image", "0", &m_colourImage);
    AddFloatProperty(kImageAffectorAttributes, "Amount", "1", &m_amount);
    AddIntProperty(kImageAffectorAttributes, "Blend Mode", "2", &m_blendMode);
    AddIntProperty(kImageAffectorAttributes, "Use As Bump Map", "0", &m_useAsBumpMap);
    AddResourceProperty(kImageAffectorAttributes, "Shader", "0", &m_shader);
}

FwdFieldImageAffectorNode::~FwdFieldImageAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldImageAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldImageAffectorNode& node = FXBase::ApplyTargetOf<Fwd::FieldImageAffectorNode>(target, m_node);
    BindEnvelope(kImageAffectorAttributes, "Amount", 0, &node.m_amount);
    node.m_blendMode = m_blendMode;
    node.m_useAsBumpMap = m_useAsBumpMap;
    node.m_defaultTexture = PostEffectImageTexture(m_colourImage);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
}

bool FwdFieldImageAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Mode",
         Request::WIDGET_DROPDOWN,
         {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}},
         {}},
        {"Use As Bump Map", Request::WIDGET_CHECKBOX, {}, {}},
        {"Colour Image", 0, {}, {kPostEffectImageResourceType}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
