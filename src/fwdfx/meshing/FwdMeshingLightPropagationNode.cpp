/*
 * Hands the kept shaders, colours and volume size to the run-time node on apply; the size and
 * slice count go through that node's own clamps rather than over as typed.
 */
#include "fwdfx/meshing/FwdMeshingLightPropagationNode.h"

#include "fwdfx/resources/ShaderResource.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdMeshingLightPropagationNode::ApplyOwn(N& node)
{
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    node.SetRenderShader(ShaderResource::GetShaderOf(m_renderShader));
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_volumeColour, m_volumeColour + 4, node.m_colour);
    node.m_shadowResolution = N::ClampShadowSize(m_shadowMapSize);
    node.m_shadowDepth = N::ClampShadowSlices(m_shadowMapSlices);
}

} // namespace Tessarine::FwdFX
