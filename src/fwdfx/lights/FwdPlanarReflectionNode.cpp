#include "fwdfx/lights/FwdPlanarReflectionNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kReflectionGroup = "Attributes";

const std::vector<PropertyAnswer>& ReflectionAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Colour", FXBase::PropertyRequest::WIDGET_COLOUR, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

int32_t ReflectionTargetSize(int32_t value) { return value < 2 ? 1 : value; }

} // namespace

FwdPlanarReflectionNode::FwdPlanarReflectionNode() : FwdBaseNode("Planar Reflection")
{
    BindSceneNode(&m_node);
    SetColour(0xF5F5F5);
    SetName("Planar Reflection");
    AddFloatProperty(kReflectionGroup, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kReflectionGroup, "Reflection Blend Amount", "0.9", &m_blendAmount);
    AddIntProperty(kReflectionGroup, "Width", "1024", &m_width);
    AddIntProperty(kReflectionGroup, "Height", "1024", &m_height);
    AddResourceProperty(kReflectionGroup, "Shader", "0", &m_shader);
}

FwdPlanarReflectionNode::~FwdPlanarReflectionNode()
{
    BindSceneNode(nullptr);
}

void FwdPlanarReflectionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::PlanarReflectionNode& node = FXBase::ApplyTargetOf<Fwd::PlanarReflectionNode>(target, m_node);
    node.m_reflectionWidth = ReflectionTargetSize(m_width);
    node.m_reflectionHeight = ReflectionTargetSize(m_height);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    std::copy(m_colour, m_colour + 4, node.m_colour);
    BindEnvelope(kReflectionGroup, "Reflection Blend Amount", 0, &node.m_reflectionBlendAmount);
}

bool FwdPlanarReflectionNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ReflectionAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
