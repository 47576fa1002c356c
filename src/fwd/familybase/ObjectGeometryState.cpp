/*
 * Keeps the record of buffers and line settings that a draw reads. Reset gives every field its
 * neutral value, TakeDrawStreams lays an object's own streams over those a geometry has already
 * put in, and SetLineMaterial turns a node's line settings into shader values. The buffer pointers
 * are copied without taking references, so their owners must outlive the draw.
 */
#include "fwd/familybase/ObjectGeometryState.h"

#include "resource/LineMaterial.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

// The constructor relies on this for all initial values, since the fields have no initialisers; a
// new field must be set here too or it starts undefined.
void ObjectGeometryState::Reset()
{
    m_objectPositionBuffer = m_previousPositionBuffer = m_undeformedPositionBuffer = nullptr;
    m_normalBuffer = m_vertexNormalBuffer = nullptr;
    for (auto& uv : m_uvBuffers) uv = nullptr;
    m_tangentBuffer = m_colourBuffer = m_indexBuffer = m_sourceVertexIndexBuffer = nullptr;
    m_levelSelector = 0.0f;
    m_indexColourBuffer = m_bakeColourBuffer = nullptr;
    m_lineNormalDifference = 0.0f;
    m_lineNormalDifferenceFade = 1.0f;
    m_lineZBias = 0.005f;
    m_lineSilhouetteFade = 1000.0f;
    for (float& w : m_lineWeights0) w = 1.0f;
    m_lineMode = m_lineUseVertexColours = m_lineFlag = 0;
    m_subdivisionLevel = 0;
    m_deformed = 0;
    m_perPointGrowTimes = 0;
    m_tessellation = 0;
    m_maxTessellationFactor = 1.0f;
    m_lineThickness = 0.01f;
    m_hasVertexNormals = 0;
    m_hasVertexUVs = 0;
    m_vertexUVBuffer = m_weightMapOffsetBuffer = m_weightMapEntryBuffer = m_wingedEdgeBuffer = nullptr;
    m_pointCountBuffer = m_triangleCountBuffer = m_edgeCountBuffer = m_cornerListBuffer = nullptr;
    m_cornerSliceFirst = m_cornerSliceCount = m_cornerListSliceFirst = m_cornerListSliceCount = 0;
}

void ObjectGeometryState::TakeDrawStreams(const ObjectGeometryState& own)
{
    if (own.m_objectPositionBuffer) m_objectPositionBuffer = own.m_objectPositionBuffer;
    if (own.m_colourBuffer) m_colourBuffer = own.m_colourBuffer;
    // The corner list decides how normals are indexed: with it they are read per triangle corner,
    // without it per point, so the two kinds of stream must not be mixed.
    if (m_cornerListBuffer) {
        // Drawn by triangle corner: the corner streams of this frame (the
        // level's, or the ones the deformation made again) stand in.
        if (own.m_indexBuffer) m_indexBuffer = own.m_indexBuffer;
        if (own.m_normalBuffer) m_normalBuffer = own.m_normalBuffer;
        for (int set = 0; set < 4; ++set)
            if (own.m_uvBuffers[set]) m_uvBuffers[set] = own.m_uvBuffers[set];
        if (own.m_tangentBuffer) m_tangentBuffer = own.m_tangentBuffer;
        // Only set 0 decides the flag; the other sets may be null while it is 1.
        m_hasVertexUVs = m_uvBuffers[0] != nullptr;
    } else if (own.m_vertexNormalBuffer) {
        m_normalBuffer = own.m_vertexNormalBuffer;
    }
    // Derived again after either branch, so the flag matches the buffer finally chosen, even when
    // the object brought no normals.
    m_hasVertexNormals = m_normalBuffer != nullptr;
}

void ObjectGeometryState::SetLineMaterial(const TessarineResource::LineMaterial& lines)
{
    constexpr float kDegreesToRadians = 0.017453292519943295f;
    m_lineThickness = lines.m_thickWidth.GetValue() * 0.01f;
    // Stored as a cosine, which can be compared directly with the dot product of two unit normals:
    // 60 degrees gives 0.5. Negative angles count as 0 and give 1.
    m_lineNormalDifference = std::cos(std::max(0.0f, lines.m_normalDifferenceAngle.GetValue()) * kDegreesToRadians);
    m_lineNormalDifferenceFade = std::max(0.0f, lines.m_normalFadeSharpness.GetValue());
    m_lineSilhouetteFade = std::max(0.0f, lines.m_silhouetteFadeSharpness.GetValue());
    m_lineZBias = lines.m_depthBias.GetValue();
    m_lineWeights0[0] = lines.m_unsharedWeight.GetValue();
    m_lineWeights0[1] = lines.m_silhouetteWeight.GetValue();
    m_lineWeights0[2] = lines.m_normalDifferenceWeight.GetValue();
    m_lineWeights0[3] = lines.m_otherWeight.GetValue();
    m_lineMode = uint32_t(lines.m_lineKindMask);
    m_lineUseVertexColours = lines.m_useVertexColours != 0 ? 1u : 0u;
}

} // namespace Tessarine::Fwd
