#pragma once
// The user's import options of one object load. The model importers own one,
// show its fields as resource properties and hand it to the loader handler,
// from which every builder reads it.

#include <cstdint>

namespace Tessarine::TessarineResource {

class ObjectImportProperties {
public:
    ObjectImportProperties() = default;
    virtual ~ObjectImportProperties() = default;

    uint32_t m_retainVertexData = 1;     // "Retain Vertex Data"
    uint32_t m_compressTextures = 0;     // "Compress Textures"
    uint32_t m_fixUpRotationKeys = 0;    // "Fix Up Rotation Keys"
    uint32_t m_unweldVertices = 0;       // "Unweld Vertices"
    uint32_t m_convertEdgesToQuads = 0;  // "Convert Edges To Quads"
    uint32_t m_tangentUvChannel = 0;     // "Tangent Uv Channel"
    uint32_t m_flipUVs = 0;              // "Flip UVs"
    uint32_t m_flipZAxis = 0;            // "Flip Z Axis"
    uint32_t m_triangulate = 1;          // "Triangulate"
    float m_sceneScale = 1.0f;           // "Scene Scale"
};

} // namespace Tessarine::TessarineResource
