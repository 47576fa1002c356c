#include "fwdfx/layers/FwdRenderToSurfacesNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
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
        {"Use 360 Degree Camera", Request::WIDGET_CHECKBOX, {}, {}},
        {"Background Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdRenderToSurfacesNode::FwdRenderToSurfacesNode() : FwdBaseModifier("Render To Surfaces")
{
    BindSceneNode(&m_node);
    SetName("Render To Texture");
    SetColour(0xF5F5F5);
    SetNodeShape(2);
    AddIntProperty(kAttributes, "Width", "1024", &m_width);
    AddIntProperty(kAttributes, "Height", "1024", &m_height);
    AddFloatProperty(kAttributes, "Background Colour", "0,0,0,0", m_backgroundColour);
    AddIntProperty(kAttributes, "Disable Render To Texture (Pass Through)", "0", &m_passThrough);
    AddIntProperty(kAttributes, "Use 360 Degree Camera", "0", &m_use360);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
}

FwdRenderToSurfacesNode::~FwdRenderToSurfacesNode()
{
    BindSceneNode(nullptr);
}

void FwdRenderToSurfacesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::RenderToSurfacesNode* node = &FXBase::ApplyTargetOf<Fwd::RenderToSurfacesNode>(target, m_node);
    node->m_width = uint32_t(std::max(m_width, 1));
    node->m_height = uint32_t(std::max(m_height, 1));
    node->m_passThrough = m_passThrough;
    std::copy(m_backgroundColour, m_backgroundColour + 4, node->m_backgroundColour);
    node->m_gBufferMode = m_gBufferMode;
    node->m_overrideEffect = ShaderResource::GetShaderOf(m_shader);
    node->m_use360 = m_use360;
}

bool FwdRenderToSurfacesNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
