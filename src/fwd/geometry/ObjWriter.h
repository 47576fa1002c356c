#pragma once
// Wavefront OBJ text for every mesh writer: one header, "o" and "g" lines,
// vertices ("v"), texture coordinates ("vt"), polygons ("f", with "a/b"
// corners when texture coordinates are named) and edges ("l"), every line
// ending in CR LF. Indices are given 0-based and written 1-based. A polygon
// is written only with at least three corners, all naming vertices (and
// texture coordinates) written before it; an edge only when both ends do
// (-1 marks an unused corner and so leaves its face out). Nothing follows
// the last line: no terminator byte.

#include <cstdint>
#include <string>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::Fwd {

class ObjWriter {
public:
    // Starts the text with the header comment and keeps it (GetText, Save).
    ObjWriter();
    // The same text written to the stream in large pieces; Finish writes the
    // rest.
    explicit ObjWriter(Core::Stream& stream);
    ~ObjWriter();

    ObjWriter(const ObjWriter&) = delete;
    ObjWriter& operator=(const ObjWriter&) = delete;
    ObjWriter(ObjWriter&& other) noexcept;

    void Object(const std::string& name);
    void Group(const std::string& name);
    // "v x y z", six decimals.
    void Vertex(float x, float y, float z);
    // "vt u v", six decimals.
    void TexCoord(float u, float v);
    // False (nothing written) for fewer than three corners or a corner
    // outside the vertices. With texCoords (one for each corner) the corners
    // are written "vertex/texcoord", and one outside the texture coordinates
    // leaves the face out too.
    bool Face(const uint32_t* corners, uint32_t count, const uint32_t* texCoords = nullptr);
    // False (nothing written) when an end lies outside the vertices.
    bool Edge(uint32_t a, uint32_t b);
    void BlankLine();

    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetTexCoordCount() const { return m_texCoordCount; }
    // The text so far (of a writer without a stream).
    const std::string& GetText() const { return m_text; }
    // Writes the text to the path (created or truncated); false, logged,
    // when the file cannot be created or written.
    bool Save(const std::string& path) const;
    // Writes what is left to the stream; true when every byte reached it.
    bool Finish();

private:
    void Line(const std::string& text);
    void Flush();

    Core::Stream* m_stream = nullptr;
    std::string m_text;
    uint32_t m_vertexCount = 0;
    uint32_t m_texCoordCount = 0;
    bool m_written = true;
};

// A mesh read back from the GPU as one object of group "layer".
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

// Vertices, texture coordinates, triangles, then edges. True when every
// byte reached the stream.
bool WriteObj(Core::Stream& stream, const ObjMeshData& mesh);

} // namespace Tessarine::Fwd
