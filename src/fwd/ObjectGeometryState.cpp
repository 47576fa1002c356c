#include "fwd/ObjectGeometryState.h"

namespace Tessarine::Fwd {

void ObjectGeometryState::Reset()
{
    m_objectPositionBuffer = m_previousPositionBuffer = m_undeformedPositionBuffer = nullptr;
    m_normalBuffer = m_vertexNormalBuffer = nullptr;
    for (auto& uv : m_uvBuffers) uv = nullptr;
    m_tangentBuffer = m_colourBuffer = m_indexBuffer = m_sourceVertexIndexBuffer = nullptr;
    m_levelSelector = 0.0f;
    m_indexColourBuffer = m_bakeColourBuffer = nullptr;
    m_lineNormalDifference = m_lineZBias = m_lineNormalDifferenceFade = m_lineSilhouetteFade = 0.0f;
    for (float& w : m_lineWeights0) w = 0.0f;
    m_lineMode = m_lineUseVertexColours = 0;
    m_subdivisionLevel = 0;
    m_deformed = 0;
    m_tessellation = 0;
    m_maxTessellationFactor = 1.0f;
    m_lineThickness = 0.01f;
    m_hasVertexNormals = 0;
    m_hasVertexUVs = 0;
    m_vertexUVBuffer = m_weightMapOffsetBuffer = m_weightMapEntryBuffer = m_wingedEdgeBuffer = nullptr;
    m_pointCountBuffer = m_triangleCountBuffer = m_edgeCountBuffer = nullptr;
}

} // namespace Tessarine::Fwd
