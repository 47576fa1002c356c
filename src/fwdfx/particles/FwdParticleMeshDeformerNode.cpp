/*
 * Hands two shaders to the run-time deformer after the base apply step, and fills the "Weightmap"
 * drop-down from the linked object instead of a fixed list.
 */
#include "fwdfx/particles/FwdParticleMeshDeformerNode.h"

#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

void FwdParticleMeshDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node);
    node.SetActiveShader(ShaderResource::GetShaderOf(m_shader));
    node.SetEmitterShader(ShaderResource::GetShaderOf(m_emitterShader));
}

bool FwdParticleMeshDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // m_property is tested before its name is read, since a request may carry none. Other requests
    // about "Weightmap", not just other properties, still go to the base.
    if (request.m_code == FXBase::PropertyRequest::REQUEST_LIST_ENTRIES && request.m_property
        && request.m_property->GetName() == kWeightmap) {
        request.m_listEntries = LinkedObjectWeightMapEntries(*this);
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
