/*
 * Joins the trail renderer's own rows with a material group: property requests, changes and
 * applied values each pass through both m_material and the renderer base class.
 */
#include "fwdfx/particles/FwdParticleGPUTrailRenderNode.h"

#include "fwdfx/particles/FwdParticleScreenRenderShared.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

FwdParticleGPUTrailRenderNode::FwdParticleGPUTrailRenderNode()
{
    AddGroupAlias(kTrail, kAttributes);
    AddGroupAlias(kRendering, kAttributes);
    AddPropertyAlias(kRendering, kPrimitiveType, "Thick Lines");
    m_material.AddProperties(this, "Material", nullptr, nullptr);
}

bool FwdParticleGPUTrailRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The base class is asked only when the material group returns false.
    return m_material.DescribeProperty(request) || FwdParticleGPURenderNodeBase::DescribeProperty(request);
}

int FwdParticleGPUTrailRenderNode::OnPropertyChanged(FXBase::Property* property)
{
    // The group's result is not used; the caller gets the base class's return value.
    m_material.OnPropertyChanged(property);
    return FwdParticleGPURenderNodeBase::OnPropertyChanged(property);
}

void FwdParticleGPUTrailRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdParticleGPURenderNodeBase::ApplyProperties(target);
    R& r = RendererTarget(target, m_node, kApplyTypeId);
    ApplyRendererBase(r);
    // Cast directly, a negative count would turn into a huge unsigned one (-1 into 4294967295), so
    // it becomes 0 instead.
    r.m_radialSegments = m_radialSegments < 0 ? 0u : uint32_t(m_radialSegments);
    MaterialParametersTarget material(r.m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
}

} // namespace Tessarine::FwdFX
