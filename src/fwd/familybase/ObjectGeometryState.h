#pragma once
// The GPU buffers of the object being drawn, read by vertex index in the
// shaders: positions, normals, UV sets, tangents, colours and indices
// (structured buffers of float4, indices of uint), with the flags that say
// which exist. Object nodes and render elements set it before a draw and
// reset it afterwards.

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}
namespace Tessarine::TessarineResource {
class LineMaterial;
}

namespace Tessarine::Fwd {

struct ObjectGeometryState {
    ObjectGeometryState() { Reset(); }
    void Reset();
    // The line words from a node's line settings at their current values.
    void SetLineMaterial(const TessarineResource::LineMaterial& lines);
    // After a geometry put its own streams in: the streams of an object's
    // draw (its deformed positions, and per corner or per point its normals,
    // UV sets and tangents of this frame) and its vertex colours stand in
    // where they are set.
    void TakeDrawStreams(const ObjectGeometryState& own);

    D3D11::StructuredBuffer* m_objectPositionBuffer;
    D3D11::StructuredBuffer* m_previousPositionBuffer;
    D3D11::StructuredBuffer* m_undeformedPositionBuffer;
    D3D11::StructuredBuffer* m_normalBuffer;
    D3D11::StructuredBuffer* m_vertexNormalBuffer;
    D3D11::StructuredBuffer* m_uvBuffers[4];
    D3D11::StructuredBuffer* m_tangentBuffer;
    D3D11::StructuredBuffer* m_colourBuffer;
    D3D11::StructuredBuffer* m_indexBuffer;
    // Replaces a mesh block's own source-vertex indices when set.
    D3D11::StructuredBuffer* m_sourceVertexIndexBuffer;
    // Picks a mesh's level of detail: 0 the finest (the last level).
    float m_levelSelector;
    D3D11::StructuredBuffer* m_indexColourBuffer; // one colour per index
    D3D11::StructuredBuffer* m_bakeColourBuffer;
    // Line rendering.
    float m_lineNormalDifference;
    float m_lineZBias;
    float m_lineNormalDifferenceFade;
    float m_lineSilhouetteFade;
    float m_lineWeights0[4];
    uint32_t m_lineMode;
    uint32_t m_lineUseVertexColours;
    uint32_t m_lineFlag; // copied into line render elements
    int32_t m_subdivisionLevel;
    int32_t m_deformed;
    // Set by a deformer that gives every point its own grow time: the
    // drawing elements then grow per point.
    int32_t m_perPointGrowTimes;
    int32_t m_tessellation;
    float m_maxTessellationFactor;
    float m_lineThickness;
    uint32_t m_hasVertexNormals;
    uint32_t m_hasVertexUVs;
    // The object's level being drawn: per-point UVs (else UV channel 0 is
    // bound), weight maps, winged edges (line rendering) and the count buffers of points, triangles and edges.
    D3D11::StructuredBuffer* m_vertexUVBuffer;
    D3D11::StructuredBuffer* m_weightMapOffsetBuffer;
    D3D11::StructuredBuffer* m_weightMapEntryBuffer;
    D3D11::StructuredBuffer* m_wingedEdgeBuffer;
    D3D11::StructuredBuffer* m_pointCountBuffer;
    D3D11::StructuredBuffer* m_triangleCountBuffer;
    D3D11::StructuredBuffer* m_edgeCountBuffer;
    // Drawn vertex -> triangle corner: set, the draw reads the point through
    // the triangle indices and the normals and UV sets by corner.
    D3D11::StructuredBuffer* m_cornerListBuffer;
    // A draw by corner whose corner streams are wider than one
    // storage-buffer view binds them a slice at a time: the slice's first
    // triangle corner and corner count, and the first entry and entry count
    // of the corner list it draws (counts 0: the whole buffers).
    uint32_t m_cornerSliceFirst, m_cornerSliceCount, m_cornerListSliceFirst, m_cornerListSliceCount;
};

} // namespace Tessarine::Fwd
