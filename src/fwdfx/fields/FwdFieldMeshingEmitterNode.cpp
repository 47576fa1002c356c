/*
 * Keeps the baked shader in step with the node's generator, which it is handed on each update and
 * property change; the base class does its own part of both steps. Property questions are answered
 * here only for the resource types the baked shader accepts.
 */
#include "fwdfx/fields/FwdFieldMeshingEmitterNode.h"

#include "fxbase/application/Event.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

bool FwdFieldMeshingEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The baked shader declares its property itself.
    if (FXBase::PropertyChoices::Asks(request, FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES,
                                      MeshingBakedShader::kProperty)) {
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
    // Evaluated before the event is passed on, so that the base class handles it with the
    // properties' values at 0 in place.
    EvaluateProperties(0.0f, 0.0f);
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
