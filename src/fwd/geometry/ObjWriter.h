#pragma once
// Wavefront OBJ text for the mesh writers: one header, "o" and "g" lines,
// vertices, polygons ("f") and edges ("l"), every line ending in CR LF.
// Indices are given 0-based and written 1-based. A polygon is written only
// with at least three corners, all naming vertices written before it; an
// edge only when both ends do. Nothing follows the last line.

#include <cstdint>
#include <string>

namespace Tessarine::Fwd {

class ObjWriter {
public:
    // Starts the text with the header comment.
    ObjWriter();

    void Object(const std::string& name);
    void Group(const std::string& name);
    // "v x y z", six decimals.
    void Vertex(float x, float y, float z);
    // False (nothing written) for fewer than three corners or a corner
    // outside the vertices.
    bool Face(const uint32_t* corners, uint32_t count);
    // False (nothing written) when an end lies outside the vertices.
    bool Edge(uint32_t a, uint32_t b);
    void BlankLine();

    uint32_t GetVertexCount() const { return m_vertexCount; }
    const std::string& GetText() const { return m_text; }
    // Writes the text to the path (created or truncated); false, logged,
    // when the file cannot be created or written.
    bool Save(const std::string& path) const;

private:
    void Line(const std::string& text);

    std::string m_text;
    uint32_t m_vertexCount = 0;
};

} // namespace Tessarine::Fwd
