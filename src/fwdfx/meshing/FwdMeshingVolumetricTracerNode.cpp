/*
 * Pushes the document's shaders, colours and shadow-volume size into the run-time tracer, and runs
 * the baked-shader helper after the base's update but before the base's property handling.
 */
#include "fwdfx/meshing/FwdMeshingVolumetricTracerNode.h"

#include "fwdfx/resources/ShaderResource.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdMeshingVolumetricTracerNode::ApplyOwn(N& node)
{
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    node.SetRenderShader(ShaderResource::GetShaderOf(m_renderShader));
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_volumeColour, m_volumeColour + 4, node.m_colour);
    std::copy(m_ambientTintColour, m_ambientTintColour + 4, node.m_ambientTintColour);
    // A value outside the range goes to its nearer end: a size of 2000 is pushed as 1024. The
    // document's own value is left unchanged.
    node.m_shadowMapSize = std::clamp(m_shadowMapSize, 64, 1024);
    node.m_shadowMapSlices = std::clamp(m_shadowMapSlices, 32, 512);
}

void FwdMeshingVolumetricTracerNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_bakedShader.Update(m_node.GetGenerator());
}

int FwdMeshingVolumetricTracerNode::OnPropertyChanged(FXBase::Property* property)
{
    // The helper's answer is dropped, so the base is told of the baked-shader property too.
    m_bakedShader.OnPropertyChanged(property, m_node.GetGenerator());
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
