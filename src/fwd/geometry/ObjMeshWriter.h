#pragma once
// Wavefront OBJ text for meshes read back from the GPU: one header, the
// object and group names, "v" lines, optional "vt" lines, then "f" lines of
// triangles and "l" lines of edges. Indices are written 1-based. A triangle
// is written only when its three corners are valid vertex indices (below the
// vertex count; -1 marks an unused corner): a face of fewer corners or with
// an index outside the vertices is left out, as is an edge with an invalid
// end. The text ends with the last line's "\r\n"; no terminator byte.

#include <cstdint>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::Fwd {

struct ObjMeshData {
    const char* m_objectName = "";
    // 16-byte elements: x, y, z and an unused fourth float.
    const float* m_positions = nullptr;
    uint32_t m_vertexCount = 0;
    // Two floats each; null for none. Per vertex (m_vertexCount of them) or,
    // in corner mode, per triangle corner (3 x m_triangleCount).
    const float* m_texCoords = nullptr;
    bool m_texCoordsPerCorner = false;
    // Three per triangle.
    const uint32_t* m_indices = nullptr;
    uint32_t m_triangleCount = 0;
    // Two per edge, written as "l a b".
    const uint32_t* m_edges = nullptr;
    uint32_t m_edgeCount = 0;
};

// True when every byte reached the stream.
bool WriteObj(Core::Stream& stream, const ObjMeshData& mesh);

// The form the exporter calls: triangles only.
bool WriteObj(Core::Stream& stream, const char* objectName, const float* positions, const float* texCoords,
              const uint32_t* indices, uint32_t vertexCount, uint32_t triangleCount, bool texCoordsPerCorner);

} // namespace Tessarine::Fwd
