#include "fwdfx/meshing/FwdMeshingProceduralShadingNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const char* const kPsAttributes = "Attributes";

const std::vector<PropertyAnswer>& ProceduralShadingAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Apply To Colour", Request::WIDGET_CHECKBOX, {}, {}},
            {"Apply To Normal", Request::WIDGET_CHECKBOX, {}, {}},
            {"Baked Shader", 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
    };
    return answers;
}

} // namespace

FwdMeshingProceduralShadingNode::FwdMeshingProceduralShadingNode()
{
    AddResourceProperty(kPsAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kPsAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kPsAttributes, "Inner Fade Distance", "0.0", &m_innerFadeDistance);
    AddFloatProperty(kPsAttributes, "Outer Fade Distance", "1.0", &m_outerFadeDistance);
    AddFloatProperty(kPsAttributes, "Colour Affect Amount", "1.0", &m_colourAffectAmount);
    AddFloatProperty(kPsAttributes, "Normal Affect Amount", "1.0", &m_normalAffectAmount);
    AddIntProperty(kPsAttributes, "Apply To Colour", "0", &m_applyToColour);
    AddIntProperty(kPsAttributes, "Apply To Normal", "1", &m_applyToNormal);
    m_bakedShader.AddProperty();
    SetNodeShape(kMeshingRootNodeShape);
    NameAfterType();
}

void FwdMeshingProceduralShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::MeshingProceduralShadingNode& node = ApplyTarget(target);
    // A shader resource whose shader failed to load leaves the class shader.
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    node.m_applyToColour = m_applyToColour ? 1 : 0;
    node.m_applyToNormal = m_applyToNormal ? 1 : 0;
    BindEnvelope(kPsAttributes, "Inner Fade Distance", 0, &node.m_innerFadeDistance);
    BindEnvelope(kPsAttributes, "Outer Fade Distance", 0, &node.m_outerFadeDistance);
    BindEnvelope(kPsAttributes, "Colour Affect Amount", 0, &node.m_colourAffectAmount);
    BindEnvelope(kPsAttributes, "Normal Affect Amount", 0, &node.m_normalAffectAmount);
    for (int i = 0; i < 4; ++i) node.m_effectColour[i] = m_colour[i];
}

void FwdMeshingProceduralShadingNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

bool FwdMeshingProceduralShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ProceduralShadingAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

int FwdMeshingProceduralShadingNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    return FwdBaseModifier::OnPropertyChanged(property);
}

void FwdMeshingProceduralShadingNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
