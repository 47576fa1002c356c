#include "fwdfx/meshing/FwdMeshingProceduralShadingNode.h"

#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kPsAttributes = "Attributes";

} // namespace

FwdMeshingProceduralShadingNode::FwdMeshingProceduralShadingNode()
{
    using N = Fwd::MeshingProceduralShadingNode;
    using T = FwdMeshingProceduralShadingNode;
    using Row = FXBase::PropertyRow<N, T>;
    using Request = FXBase::PropertyRequest;
    static const Row kRows[] = {
            Row{kPsAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{kPsAttributes, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(Request::WIDGET_COLOUR),
            Row::Of(kPsAttributes, Fwd::kMeshingProceduralShadingNodeParameters, &N::m_innerFadeDistance),
            Row::Of(kPsAttributes, Fwd::kMeshingProceduralShadingNodeParameters, &N::m_outerFadeDistance),
            Row::Of(kPsAttributes, Fwd::kMeshingProceduralShadingNodeParameters, &N::m_colourAffectAmount),
            Row::Of(kPsAttributes, Fwd::kMeshingProceduralShadingNodeParameters, &N::m_normalAffectAmount),
            Row{kPsAttributes, "Apply To Colour", "0"}.Copies(&N::m_applyToColour).Widget(Request::WIDGET_CHECKBOX),
            Row{kPsAttributes, "Apply To Normal", "1"}.Copies(&N::m_applyToNormal).Widget(Request::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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
    for (int i = 0; i < 4; ++i) node.m_effectColour[i] = m_colour[i];
}

void FwdMeshingProceduralShadingNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

bool FwdMeshingProceduralShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kBakedShaderAnswer = {
            {MeshingBakedShader::kProperty, 0, {}, {FXBase::NodeGeneratedResource::kTypeId}},
    };
    return AnswerFromTable(request, kBakedShaderAnswer) || FwdBaseModifier::DescribeProperty(request);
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
