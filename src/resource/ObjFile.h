#pragma once
// A Wavefront OBJ text file read whole: positions, normals, texture
// coordinates, groups with their material names, corners and vertex keys.
// Materials are matched by name only; material libraries are not read.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {

struct ObjCorner {
    int32_t m_keyId;
    int32_t m_position; // 0-based
    int32_t m_normal;   // 1-based, 0 none
    int32_t m_texture;  // 1-based, 0 none
};

struct ObjVertexKey {
    int32_t m_normal;
    int32_t m_texture;
    int32_t m_group;
    int32_t m_next; // next key of the same position, -1 ends
};

struct ObjFace {
    int32_t m_numCorners;
    int32_t m_firstCorner;
};

// A face of more than ObjFile::kMaxFaceCorners corners, kept as the faces
// m_firstFace on of its group: fans when it is convex, its triangles when
// it is concave. Its pieces share the whole face's normal (as read, unit
// length; zero for a face without area).
struct ObjSplitFace {
    uint32_t m_group;
    uint32_t m_firstFace;
    uint32_t m_numFaces;
    float m_normal[3];
};

struct ObjGroup {
    std::vector<ObjFace> m_faces;
    std::string m_materialName = "DefaultMaterial"; // until a "usemtl" line names another
};

class ObjFile {
public:
    static constexpr uint32_t kMaxNumberLength = 127;
    static constexpr uint32_t kMaxFieldLength = 255;
    // The most corners one face keeps whole, as many as a LightWave polygon
    // holds. A longer face is triangulated once, whole, and kept as pieces
    // that give those very triangles, so that no pass over a polygon's
    // corners grows with the file: fans of at most this many corners around
    // its first corner when it is convex, its triangles when it is concave.
    static constexpr uint32_t kMaxFaceCorners = 1023;

    // False when the file does not open (a file without faces loads).
    bool Load(const std::string& path);
    // The same on text in memory.
    void Parse(const char* text, size_t size);
    // Up to three floats of the space-separated range; missing ones are 0.
    static void ParseFloats(const char* begin, const char* end, float out[3]);

    uint32_t GetNumPositions() const { return uint32_t(m_positions.size() / 3); }
    // Faces whose position indices lie outside the positions read before
    // them, and so were left out.
    uint32_t GetNumRejectedFaces() const { return m_numRejectedFaces; }
    // Faces of more than kMaxFaceCorners corners, each kept in pieces; of
    // them the concave ones, kept as their triangles.
    uint32_t GetNumSplitFaces() const { return m_numSplitFaces; }
    uint32_t GetNumClippedFaces() const { return m_numClippedFaces; }
    // Lines of the text parsed last, as an editor counts them.
    uint32_t GetNumLines() const { return m_numLines; }
    // Why Load failed; empty when it did not.
    const std::string& GetFailure() const { return m_failure; }

    std::string m_path;
    std::string m_failure;
    uint32_t m_numLines = 0;
    std::vector<ObjGroup> m_groups;
    std::vector<std::string> m_materialNames;
    std::vector<float> m_positions;        // 3 per position
    std::vector<int32_t> m_positionKeyHeads;
    std::vector<float> m_normals;          // 3 per normal; entry 0 is (0, 0, 0)
    std::vector<float> m_textureCoords;    // 2 per coordinate; entry 0 is (0, 0)
    std::vector<ObjCorner> m_corners;
    std::vector<ObjVertexKey> m_vertexKeys;
    std::vector<ObjSplitFace> m_splitFaces; // in the order of their groups and faces

private:
    void ParseFace(const char* begin, const char* end, uint32_t line);
    void AddFace(const ObjCorner* corners, uint32_t count, int32_t groupNumber);
    void AddGroup();
    // A "usemtl" line: the faces after it use the material.
    void UseMaterial(const std::string& name);
    void Seed(const char* text, size_t size);

    uint32_t m_numRejectedFaces = 0;
    uint32_t m_numSplitFaces = 0;
    uint32_t m_firstSplitLine = 0;      // the line of the first split face
    uint32_t m_firstSplitCorners = 0;   // and its corner count
    uint32_t m_numClippedFaces = 0;
    uint32_t m_firstClippedLine = 0;    // the line of the first concave split face
    uint32_t m_firstClippedCorners = 0; // and its corner count
    size_t m_faceReserve = 0;
    std::vector<ObjCorner> m_faceCorners; // the face being read
};

} // namespace Tessarine::TessarineResource
