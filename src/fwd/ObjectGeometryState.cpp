/*
 * Holds the buffers and settings that one object is drawn with. Reset puts them back to their
 * starting values, and TakeDrawStreams lays the streams of another state over this one, replacing
 * only those the other state has.
 */
#include "fwd/ObjectGeometryState.h"

namespace Tessarine::Fwd {

void ObjectGeometryState::Reset()
{
    // A field added to the state needs a line in this method, or its value from an earlier use
    // would survive.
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
    m_pointCountBuffer = m_triangleCountBuffer = m_edgeCountBuffer = m_cornerListBuffer = nullptr;
}

void ObjectGeometryState::TakeDrawStreams(const ObjectGeometryState& own)
{
    if (own.m_objectPositionBuffer) m_objectPositionBuffer = own.m_objectPositionBuffer;
    // Tests this state's corner list, not the one in own, so it has to be set before the call.
    if (m_cornerListBuffer) {
        // Drawn by triangle corner: the corner streams of this frame (the
        // level's, or the ones the deformation made again) stand in.
        if (own.m_indexBuffer) m_indexBuffer = own.m_indexBuffer;
        if (own.m_normalBuffer) m_normalBuffer = own.m_normalBuffer;
        for (int set = 0; set < 4; ++set)
            if (own.m_uvBuffers[set]) m_uvBuffers[set] = own.m_uvBuffers[set];
        if (own.m_tangentBuffer) m_tangentBuffer = own.m_tangentBuffer;
        m_hasVertexUVs = m_uvBuffers[0] != nullptr;
    } else if (own.m_vertexNormalBuffer) {
        // Drawn by vertex: only the per-vertex normals are taken over, while indices, UVs and
        // tangents stay as they were.
        m_normalBuffer = own.m_vertexNormalBuffer;
    }
    // Worked out after both branches, so it also covers a normal buffer this state already had.
    m_hasVertexNormals = m_normalBuffer != nullptr;
}

} // namespace Tessarine::Fwd
