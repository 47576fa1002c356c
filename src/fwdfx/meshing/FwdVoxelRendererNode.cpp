/*
 * Gives both voxel renderer types their shared apply and event handling, written once as template
 * members over the run-time class.
 */
#include "fwdfx/meshing/FwdVoxelRendererNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

template <class Self, class Runtime>
void VoxelRendererTypeOf<Self, Runtime>::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    FXBase::ApplyTargetOf<Runtime>(target, this->m_node).SetEffect(ShaderResource::GetShaderOf(this->m_shader));
}

template <class Self, class Runtime> void VoxelRendererTypeOf<Self, Runtime>::OnEvent(FXBase::Event& event)
{
    this->EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) this->m_node.ReleaseFrameResources();
    FwdBaseModifier::OnEvent(event);
}

// The member bodies are visible only in this file, so a further renderer type needs its own
// instantiation here or its users fail to link.
template class VoxelRendererTypeOf<FwdVoxelRendererNode, Fwd::VoxelRendererNode>;
template class VoxelRendererTypeOf<FwdVoxelShadowRendererNode, Fwd::VoxelShadowRendererNode>;

} // namespace Tessarine::FwdFX
