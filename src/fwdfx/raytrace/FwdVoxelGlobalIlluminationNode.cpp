/*
 * Hands the shader and requested resolution to the voxel illumination node, recording the
 * requested size against the usable one, and releases the node's frame resources on out-of-range
 * or reset events.
 */
#include "fwdfx/raytrace/FwdVoxelGlobalIlluminationNode.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdVoxelGlobalIlluminationNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::VoxelGlobalIlluminationNode& node = FXBase::ApplyTargetOf<Fwd::VoxelGlobalIlluminationNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    // Zero and negative resolutions become 0 before the unsigned cast, so -128 does not turn into
    // a huge request.
    const uint32_t requested = m_resolution > 0 ? uint32_t(m_resolution) : 0;
    RecordListedSize(*this, kResolution, m_resolution,
                     int32_t(Fwd::VoxelGlobalIlluminationNode::UsableResolution(requested)), "a supported resolution");
    // The node gets the request itself, not the size UsableResolution returned for the record
    // above.
    node.m_requestedResolution = requested;
}

void FwdVoxelGlobalIlluminationNode::OnEvent(FXBase::Event& event)
{
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
