#include "fwdfx/geometry/FwdRayTestVisualiser.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kRayTestAttributes = "Attributes";
using RayTestRequest = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& RayTestAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Roughness", RayTestRequest::WIDGET_NUMBER, {}, {}},
        {"Num Samples", RayTestRequest::WIDGET_NUMBER, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}
} // namespace

FwdRayTestVisualiser::FwdRayTestVisualiser() : FwdBaseNode("Ray Test Visualiser")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kRayTestAttributes, "Roughness", "0.5", &m_roughness);
    AddIntProperty(kRayTestAttributes, "Num Samples", "16", &m_numSamples);
    AddResourceProperty(kRayTestAttributes, "Shader", "0", &m_shader);
    SetColour(0x808080);
    SetName("Ray Test Visualiser");
}

FwdRayTestVisualiser::~FwdRayTestVisualiser()
{
    BindSceneNode(nullptr);
}

void FwdRayTestVisualiser::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node = dynamic_cast<Fwd::RayTestVisualiserNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kRayTestAttributes, "Roughness", 0, &node->m_roughness);
    node->m_sampleCount = ClampSamples(m_numSamples);
    node->SetActiveShader(ShaderResource::GetShaderOf(m_shader));
}

bool FwdRayTestVisualiser::DescribeProperty(FXBase::PropertyRequest& request)
{
    const FXBase::PropertyGroup* group = request.m_property ? request.m_property->GetParentGroup() : nullptr;
    if (group && group->GetName() == kRayTestAttributes && AnswerFromTable(request, RayTestAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdRayTestVisualiser::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
