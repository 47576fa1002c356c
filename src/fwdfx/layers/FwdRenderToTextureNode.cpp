#include "fwdfx/layers/FwdRenderToTextureNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
using Request = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Disable Render To Texture (Pass Through)", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Rendered Texture", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Rendered Texture Alpha", Request::WIDGET_CHECKBOX, {}, {}},
        {"Use Main Output Aspect Ratio", Request::WIDGET_CHECKBOX, {}, {}},
        {"Deferred Lighting Enabled", Request::WIDGET_CHECKBOX, {}, {}},
        {"Use Main Output Eye Position", Request::WIDGET_CHECKBOX, {}, {}},
        {"Background Colour", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

// Sizes below 2 reach the run-time node as 1 (which raises them to its own
// minimum when it renders).
uint32_t TextureSize(int32_t value) { return value < 2 ? 1u : uint32_t(value); }

} // namespace

FwdRenderToTextureNode::FwdRenderToTextureNode() : FwdBaseModifier("Render To Texture")
{
    BindSceneNode(&m_node);
    SetColour(0xF5F5F5);
    SetNodeShape(2);
    SetName("Render To Texture");
    AddIntProperty(kAttributes, "Show Rendered Texture", "0", &m_showTexture);
    AddIntProperty(kAttributes, "Show Rendered Texture Alpha", "0", &m_showTextureAlpha);
    AddIntProperty(kAttributes, "Disable Render To Texture (Pass Through)", "0", &m_passThrough);
    AddIntProperty(kAttributes, "Width", "1024", &m_width);
    AddIntProperty(kAttributes, "Height", "1024", &m_height);
    AddFloatProperty(kAttributes, "Background Colour", "0,0,0,0", m_backgroundColour);
    AddIntProperty(kAttributes, "Use Main Output Aspect Ratio", "0", &m_useMainAspect);
    AddFloatProperty(kAttributes, "Rendering Enabled", "1", &m_renderingEnabled);
    AddIntProperty(kAttributes, "Deferred Lighting Enabled", "0", &m_deferredLighting);
    AddIntProperty(kAttributes, "Use Main Output Eye Position", "0", &m_useMainEyePosition);
}

FwdRenderToTextureNode::~FwdRenderToTextureNode()
{
    BindSceneNode(nullptr);
}

void FwdRenderToTextureNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::RenderToTextureNode* node = &FXBase::ApplyTargetOf<Fwd::RenderToTextureNode>(target, m_node);
    node->m_textureWidth = TextureSize(m_width);
    node->m_textureHeight = TextureSize(m_height);
    node->m_useMainAspect = m_useMainAspect;
    node->m_passThrough = m_passThrough;
    node->m_showTexture = m_showTexture;
    node->m_showTextureAlpha = m_showTextureAlpha;
    std::copy(m_backgroundColour, m_backgroundColour + 4, node->m_backgroundColour);
    node->m_deferredLighting = m_deferredLighting;
    node->m_useMainEyePosition = m_useMainEyePosition;
    BindEnvelope(kAttributes, "Rendering Enabled", 0, &node->m_renderingEnabled);
}

bool FwdRenderToTextureNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
