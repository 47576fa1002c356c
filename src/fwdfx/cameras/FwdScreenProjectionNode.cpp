#include "fwdfx/cameras/FwdScreenProjectionNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kProjectionAttributes = "Attributes";
const char* const kProjectionOutput = "Output";

const std::vector<PropertyAnswer>& ProjectionAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Output Enabled", R::WIDGET_CHECKBOX, {}, {}},
        {"Show Geometry", R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", R::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdScreenProjectionNode::FwdScreenProjectionNode() : FwdBaseNode("Screen Projection")
{
    BindSceneNode(&m_node);
    AddIntProperty(kProjectionAttributes, "Output Enabled", "1", &m_outputEnabled);
    AddIntProperty(kProjectionAttributes, "Show Geometry", "1", &m_showGeometry);
    AddResourceProperty(kProjectionAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kProjectionAttributes, "Border Size", "0.05", &m_borderSize);
    AddFloatProperty(kProjectionOutput, "Output X0", "-1", &m_outputX0);
    AddFloatProperty(kProjectionOutput, "Output Y0", "-1", &m_outputY0);
    AddFloatProperty(kProjectionOutput, "Output X1", "1", &m_outputX1);
    AddFloatProperty(kProjectionOutput, "Output Y1", "1", &m_outputY1);
    AddFloatProperty(kProjectionOutput, "Output Rotation", "0", &m_outputRotation);
    SetColour(0xCCAA99);
    SetName("Screen Projection");
    m_node.SetName("Screen Projection");
}

FwdScreenProjectionNode::~FwdScreenProjectionNode()
{
    BindSceneNode(nullptr);
}

void FwdScreenProjectionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ScreenProjectionNode& node = FXBase::ApplyTargetOf<Fwd::ScreenProjectionNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.m_outputEnabled = m_outputEnabled;
    node.m_showGeometry = m_showGeometry;
    BindEnvelope(kProjectionAttributes, "Border Size", 0, &node.m_borderSize);
    const struct {
        const char* m_name;
        Core::Envelope* m_envelope;
    } kBindings[] = {
        {"Output X0", &node.m_outputX0}, {"Output Y0", &node.m_outputY0},         {"Output X1", &node.m_outputX1},
        {"Output Y1", &node.m_outputY1}, {"Output Rotation", &node.m_outputRotation},
    };
    for (const auto& binding : kBindings) BindEnvelope(kProjectionOutput, binding.m_name, 0, binding.m_envelope);
}

bool FwdScreenProjectionNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ProjectionAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
