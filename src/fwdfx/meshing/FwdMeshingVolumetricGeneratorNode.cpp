/*
 * Copies the two shaders, the colours and the grid to the run-time node, turning voxels into
 * blocks on the way.
 */
#include "fwdfx/meshing/FwdMeshingVolumetricGeneratorNode.h"

#include "fwdfx/resources/ShaderResource.h"

#include <algorithm>

namespace Tessarine::FwdFX {

int32_t FwdMeshingVolumetricGeneratorNode::BlocksOf(int32_t voxels)
{
    // The division rounds down: 100 voxels give 6 blocks, 2048 give 128. As unsigned, a negative
    // count becomes huge and ends at 256.
    const uint32_t blocks = uint32_t(voxels) / 16;
    return int32_t(std::min(blocks > 4 ? blocks : 4u, 256u));
}

void FwdMeshingVolumetricGeneratorNode::ApplyOwn(N& node)
{
    node.SetDocumentShader(ShaderResource::GetShaderOf(m_generatorShader));
    node.SetRenderShader(ShaderResource::GetShaderOf(m_renderShader));
    std::copy(m_shadowTintColour, m_shadowTintColour + 4, node.m_shadowTintColour);
    std::copy(m_volumeColour, m_volumeColour + 4, node.m_colour);
    node.m_gridWidth = BlocksOf(m_gridWidth);
    node.m_gridHeight = BlocksOf(m_gridHeight);
    node.m_gridDepth = BlocksOf(m_gridDepth);
}

} // namespace Tessarine::FwdFX
