#include "fwdfx/fields/FwdFieldMeshingEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kProceduralEmitterAttributes = "Attributes";

const std::vector<PropertyAnswer>& ProceduralEmitterAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Mode", Request::WIDGET_DROPDOWN, {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}},
         {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
        {"Baked Shader", Request::WIDGET_NONE, {}, {"122FCA58-07E9-4190-A387-54E9AC92CD4B"}},
    };
    return answers;
}

} // namespace

const char* const FwdFieldMeshingEmitterNode::kClassId = "7399F61A-54A1-4B0D-B1A2-22794F86D3DE";

FwdFieldMeshingEmitterNode::FwdFieldMeshingEmitterNode()
{
    AddResourceProperty(kProceduralEmitterAttributes, "Shader", "0", &m_shader);
    AddFloatProperty(kProceduralEmitterAttributes, "Distance To Alpha Scale", "2", &m_distanceToAlpha);
    AddFloatProperty(kProceduralEmitterAttributes, "Blend Amount", "1", &m_blendAmount);
    AddIntProperty(kProceduralEmitterAttributes, "Blend Mode", "1", &m_blendMode);
    m_bakedShader.AddProperty();
    NameAfterType();
}

void FwdFieldMeshingEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldMeshingEmitterNode& node = ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    node.m_blendMode = std::max(m_blendMode, 0);
    BindEnvelope(kProceduralEmitterAttributes, "Distance To Alpha Scale", 0, &node.m_distanceToAlpha);
    BindEnvelope(kProceduralEmitterAttributes, "Blend Amount", 0, &node.m_blendAmount);
}

bool FwdFieldMeshingEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, ProceduralEmitterAnswers()) || FwdBaseNode::DescribeProperty(request);
}

void FwdFieldMeshingEmitterNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

int FwdFieldMeshingEmitterNode::OnPropertyChanged(FXBase::Property* property)
{
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdFieldMeshingEmitterNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
