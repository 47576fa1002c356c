#include "fwdfx/fields/FwdFieldMeshingEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using FieldMeshingEmitterNodeRequest = FXBase::PropertyRequest;

constexpr const char* kProceduralEmitterAttributes = "Attributes";

constexpr FXBase::PropertyChoice kProceduralBlendModes[] = {
        {0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}};
using ProceduralEmitterRow = FXBase::PropertyRow<Fwd::FieldMeshingEmitterNode, FwdFieldMeshingEmitterNode>;

} // namespace

const char* const FwdFieldMeshingEmitterNode::kClassId = "7399F61A-54A1-4B0D-B1A2-22794F86D3DE";

FwdFieldMeshingEmitterNode::FwdFieldMeshingEmitterNode()
{
    using N = Fwd::FieldMeshingEmitterNode;
    using T = FwdFieldMeshingEmitterNode;
    constexpr const char* g = kProceduralEmitterAttributes;
    static const ProceduralEmitterRow kRows[] = {
            ProceduralEmitterRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            ProceduralEmitterRow::Of(g, Fwd::kFieldMeshingEmitterParameters, &N::m_distanceToAlpha).Named("Distance To Alpha Scale"),
            ProceduralEmitterRow::Of(g, Fwd::kFieldMeshingEmitterParameters, &N::m_blendAmount),
            ProceduralEmitterRow{g, "Blend Mode", "1"}.Keeps(&T::m_blendMode).NumberedChoices(kProceduralBlendModes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    m_bakedShader.AddProperty();
    NameAfterType();
}

void FwdFieldMeshingEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldMeshingEmitterNode& node = ApplyTarget(target);
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
    node.m_blendMode = std::max(m_blendMode, 0);
}

bool FwdFieldMeshingEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The baked shader declares its property itself.
    if (FXBase::PropertyChoices::Asks(request, FieldMeshingEmitterNodeRequest::REQUEST_RESOURCE_TYPES, MeshingBakedShader::kProperty)) {
        request.m_allowedResourceTypes = {FXBase::NodeGeneratedResource::kTypeId};
        return true;
    }
    return FwdBaseNode::DescribeProperty(request);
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
