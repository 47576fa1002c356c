// The facial-tracking geometry: landmarks fed directly (the tracker comes
// later), the buffers and geometries they give, the face mask drawn by the
// face effect against a CPU rasterisation of the face mesh, and the OBJ
// file, read back by assimp.
#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwd/geometry/ObjWriter.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/FwdTestSupport.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace Tessarine;

namespace {

using Face = Fwd::FacialTrackingGeometryNode;

// Landmarks spread over the face region by a fixed hash, so that every
// triangle has its own shape.
std::vector<std::array<float, 2>> FtLandmarks(float scale = 0.8f)
{
    // The vector has its full length from the start, and callers rely on that: they pass only its
    // data pointer on, without a count. Landmarks come out in [-scale, scale).
    std::vector<std::array<float, 2>> points(Face::kLandmarkCount);
    // The fixed start value gives the same shape on each call, so the 0.8 and 0.9 faces differ
    // only in size.
    uint32_t h = 12345u;
    for (auto& p : points) {
        for (float& v : p) {
            // Unsigned arithmetic wraps at 32 bits, which is well defined and is what keeps the
            // sequence going.
            h = h * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly. Divided
            // by 2^24 it lies in [0, 1), then in [-1, 1). For example, h >> 8 == 1 << 23 gives
            // 0.5, which becomes 0 before scaling.
            v = (float(h >> 8) / float(1u << 24) * 2.0f - 1.0f) * scale;
        }
    }
    return points;
}

// Adds nothing to the base fixture. These tests read buffers or pixels straight after calling the
// node, with no frame begun or run.
class FacialTrackingGeometryGpuTest : public TessTest::FwdDirectDrawFixture {};

// Frames through the render manager, the face in front of the camera.
class FacialTrackingFrameGpuTest : public TessTest::FwdGpuFixture {};

TEST(FacialTrackingTablesTest, OutlineAndMeshTablesNameEveryLandmarkInRange)
{
    std::set<uint32_t> named;
    std::set<std::pair<uint32_t, uint32_t>> pairs;
    for (const auto& line : Face::kLines) {
        EXPECT_LT(line[0], 68u);
        EXPECT_LT(line[1], 68u);
        EXPECT_NE(line[0], line[1]);
        EXPECT_TRUE(pairs.insert({line[0], line[1]}).second) << line[0] << " " << line[1];
        named.insert(line[0]), named.insert(line[1]);
    }
    // The jaw leaves out 6-7.
    EXPECT_EQ(pairs.count({6, 7}), 0u);
    // The first and last entries are pinned because order matters further on: the index buffer and
    // the OBJ file are checked for the same ends, 67 and 60, in their last places.
    EXPECT_EQ(Face::kLines[0][0], 0u);
    EXPECT_EQ(Face::kLines[63][0], 67u);
    EXPECT_EQ(Face::kLines[63][1], 60u);
    // With each index already below 68, 68 distinct values mean that no landmark is left out of
    // the outline.
    EXPECT_EQ(named.size(), 68u);
    for (const auto& t : Face::kTriangles) {
        for (uint32_t c : t) EXPECT_LT(c, 68u);
        // A repeated corner would make a triangle without area, which draws nothing whatever the
        // landmarks are.
        EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
    }
}

TEST_F(FacialTrackingGeometryGpuTest, FedLandmarksFillThePositionsAndFixedGeometry)
{
    Fwd::FacialTrackingGeometryNode node;
    // Before any update nothing is made, and there is no object to take.
    EXPECT_EQ(node.GetPositionBuffer(), nullptr);
    Fwd::ObjectInstanceData none;
    EXPECT_FALSE(node.FillObjectInstance(none, *m_context, false, 0.0f));
    float bounds[6];
    // Bounds can be asked for before any landmarks exist, so a caller need not wait for the first
    // update.
    node.GetGeometryBounds(bounds);
    EXPECT_FLOAT_EQ(bounds[0], -1.0f);
    EXPECT_FLOAT_EQ(bounds[5], 1.0f);

    const auto points = FtLandmarks();
    // An array of two floats has the layout of float[2], so the points can be passed as they lie.
    // The cast drops the length, so the vector must hold all 68 landmarks.
    node.UpdateFacePoints(reinterpret_cast<const float(*)[2]>(points.data()));
    ASSERT_NE(node.GetPositionBuffer(), nullptr);
    const std::vector<float> positions = TessTest::ReadBack<float>(node.GetPositionBuffer());
    // Each landmark takes four floats: x, y, 0, 1. Landmark 30 therefore starts at float 120.
    ASSERT_EQ(positions.size(), 68u * 4u);
    for (uint32_t i = 0; i < 68; ++i) {
        EXPECT_FLOAT_EQ(positions[i * 4], points[i][0]) << i;
        EXPECT_FLOAT_EQ(positions[i * 4 + 1], points[i][1]) << i;
        EXPECT_FLOAT_EQ(positions[i * 4 + 2], 0.0f);
        EXPECT_FLOAT_EQ(positions[i * 4 + 3], 1.0f);
    }
    const Fwd::BaseGeometry* lines = node.GetLineGeometry();
    const Fwd::BaseGeometry* triangles = node.GetTriangleGeometry();
    EXPECT_EQ(lines->m_vertexCount, 68u);
    EXPECT_EQ(lines->m_primitiveCount, 64u);
    // Two indices for each of the 64 lines make 128, and three for each of the 107 triangles make
    // 321.
    EXPECT_EQ(lines->m_indexCount, 128u);
    EXPECT_EQ(triangles->m_primitiveCount, 107u);
    EXPECT_EQ(triangles->m_indexCount, 321u);
    // Bounds are fixed whatever the landmarks.
    node.GetGeometryBounds(bounds);
    const float expected[6] = {-1, -1, -0.01f, 1, 1, 0.01f};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(bounds[k], expected[k]);
    const std::vector<uint32_t> indices = TessTest::ReadBack<uint32_t>(lines->m_indices);
    ASSERT_EQ(indices.size(), 128u);
    EXPECT_EQ(indices[126], 67u);
    EXPECT_EQ(indices[127], 60u);

    // A node taking the face as an object gets its points, outline and mesh.
    node.SetEndTime(100000);
    Fwd::ObjectNodeInput input("Object", 1);
    input.AddLink(&node);
    Fwd::ObjectInstanceData record;
    ASSERT_TRUE(input.GetObjectInstance(record, *m_context, true, 0));
    // Pointer equality shows that the record refers to the node's own buffer and holds no copy of
    // the points.
    EXPECT_EQ(record.m_vertexBuffer, node.GetPositionBuffer());
    EXPECT_EQ(record.m_vertexCount, 68u);
    EXPECT_EQ(record.m_triangleCount, 107u);
    EXPECT_EQ(record.m_wingedEdgeCount, 64u);
    EXPECT_EQ(record.m_triangleIndexBuffer, triangles->m_indices);
    EXPECT_FLOAT_EQ(record.m_bounds[2], -0.01f);

    // A second update moves the points; the buffers stay.
    D3D11::StructuredBuffer* before = node.GetPositionBuffer();
    auto moved = points;
    moved[30] = {0.0f, 0.0f};
    node.UpdateFacePoints(reinterpret_cast<const float(*)[2]>(moved.data()));
    EXPECT_EQ(node.GetPositionBuffer(), before);
    EXPECT_FLOAT_EQ(TessTest::ReadBack<float>(node.GetPositionBuffer())[30 * 4], 0.0f);
}

// Whether the pixel centre lies inside the triangle by more than `margin`
// pixels (positive) or outside by more than -margin (negative margin).
float FtEdgeDistance(float px, float py, const std::array<float, 2>& a, const std::array<float, 2>& b,
                     const std::array<float, 2>& c)
{
    // Signed distance in pixels from the pixel centre to the line through p and q: the cross
    // product divided by the edge's length. The sign tells the side.
    auto side = [&](const std::array<float, 2>& p, const std::array<float, 2>& q) {
        const float ex = q[0] - p[0], ey = q[1] - p[1];
        const float length = std::sqrt(ex * ex + ey * ey);
        return length > 0 ? ((px - p[0]) * ey - (py - p[1]) * ex) / length : -1e9f;
    };
    // Inside a triangle all three distances share a sign, so their sum tells the winding. For
    // (0,0), (4,0), (0,4) and the point (1,1) they are -1, -1.41 and -1; the sum is negative, all
    // three are flipped, and the result is 1.
    float d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
    // Either winding.
    if (d0 + d1 + d2 < 0) d0 = -d0, d1 = -d1, d2 = -d2;
    // The smallest distance decides: one edge with the point on its outer side is enough to make
    // the result negative.
    return std::min(d0, std::min(d1, d2));
}

TEST_F(FacialTrackingGeometryGpuTest, MaskCoversTheFaceMeshAsTheCpuRasterises)
{
    Fwd::FacialTrackingGeometryNode node;
    // Without landmarks there is nothing to draw.
    EXPECT_FALSE(node.RenderMask(m_context.get(), nullptr));
    const auto points = FtLandmarks(0.9f);
    node.UpdateFacePoints(reinterpret_cast<const float(*)[2]>(points.data()));
    ASSERT_TRUE(node.RenderMask(m_context.get(), nullptr));
    const std::vector<TessTest::Rgba> pixels = ReadPixels();

    // The landmarks in pixels, y down.
    std::vector<std::array<float, 2>> screen(points.size());
    // Maps -1..1 to 0..kSize and turns y over, since pixel rows count downwards. A landmark at
    // (-0.5, 0.5) lands a quarter of the way in from the left and from the top.
    for (size_t i = 0; i < points.size(); ++i)
        screen[i] = {(points[i][0] * 0.5f + 0.5f) * kSize, (0.5f - points[i][1] * 0.5f) * kSize};
    size_t inside = 0, wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // The mesh is the union of its triangles, so the largest value over all of them
            // counts: a pixel is covered as soon as one triangle holds it.
            float best = -1e9f;
            for (const auto& t : Face::kTriangles)
                best = std::max(best, FtEdgeDistance(x + 0.5f, y + 0.5f, screen[t[0]], screen[t[1]], screen[t[2]]));
            const bool white = pixels[y * kSize + x].r > 200;
            // Pixels within 0.75 of an edge are not judged either way, so rounding there cannot
            // fail the test. The margin is just over the 0.71 from a pixel's centre to its corner.
            if (best > 0.75f) ++inside, wrong += !white;
            if (best < -0.75f) wrong += white;
        }
    // Guards the check below: if the mesh covered almost nothing, finding no wrong pixels would
    // prove little.
    EXPECT_GT(inside, 500u);
    EXPECT_EQ(wrong, 0u);
}

// The node goes before the fixture resets the last frame, whose
// pre-render list still holds the node's tracker job: the job must outlive it.
TEST_F(FacialTrackingFrameGpuTest, ShowSwitchesDrawTheMeshAndTheOutlineInTheirColours)
{
    Fwd::FacialTrackingGeometryNode node;
    const auto points = FtLandmarks(0.9f);
    node.UpdateFacePoints(reinterpret_cast<const float(*)[2]>(points.data()));
    node.SetEndTime(100000);
    // The own material: unlit green; the outline red.
    using P = Tessarine::TessarineResource::MaterialParameters;
    node.m_material.m_modes[P::kLit] = 0;
    const float green[4] = {0, 1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        // The four colour channels have consecutive parameter indices from kColourR on, so k steps
        // through red, green, blue and alpha.
        node.m_material.GetEnvelope(P::EnvelopeIndex(P::kColourR + k)).SetValue(green[k]);
        node.m_material.GetEnvelope(P::EnvelopeIndex(P::kColourR + k)).SetDefault(green[k]);
    }
    const float red[4] = {1, 0, 0, 1};
    std::copy(red, red + 4, node.m_lineColour);
    // Uses the same mapping as the mask test, so it holds only while the camera and the node's
    // depth put x and y of -1 and 1 on the borders of the frame.
    std::vector<std::array<float, 2>> screen(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        screen[i] = {(points[i][0] * 0.5f + 0.5f) * kSize, (0.5f - points[i][1] * 0.5f) * kSize};

    // The minimums are floors, not exact counts. A pixel counts as green or red but not both, so
    // with both switches on the outline can take pixels from the mesh, and the green floor drops
    // from 500 to 300.
    struct Case {
        int polygons, lines;
        size_t greenMin, redMin;
        bool redOnlyNearOutline;
    } cases[] = {
        {1, 0, 500, 0, true},
        {0, 1, 0, 40, true},
        {1, 1, 300, 40, true},
        {0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.polygons) + " " + std::to_string(c.lines));
        node.m_showPolygons = c.polygons;
        node.m_showLines = c.lines;
        // Black passes neither colour test, so uncovered pixels add to no count.
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        // One unit in front of the camera's near plane.
        node.m_worldMatrix.SetIdentity();
        node.m_worldMatrix.m[3][2] = 1.0f;
        // Equal current and previous matrices mean the node has not moved since the last frame.
        node.m_previousWorldMatrix = node.m_worldMatrix;
        node.Render(m_context.get(), m_manager);
        RunFrame();
        const std::vector<TessTest::Rgba> pixels = ReadPixels();
        size_t greens = 0, reds = 0, wrongGreen = 0, farRed = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const TessTest::Rgba& p = pixels[y * kSize + x];
                // Only nearly pure colours count. A blend such as (128, 128, 0) is neither green
                // nor red.
                const bool isGreen = p.g > 200 && p.r < 50, isRed = p.r > 200 && p.g < 50;
                greens += isGreen, reds += isRed;
                float inside = -1e9f, nearLine = 1e9f;
                for (const auto& t : Face::kTriangles)
                    inside = std::max(inside, FtEdgeDistance(x + 0.5f, y + 0.5f, screen[t[0]], screen[t[1]],
                                                             screen[t[2]]));
                for (const auto& l : Face::kLines) {
                    const auto &a = screen[l[0]], &b = screen[l[1]];
                    const float ex = b[0] - a[0], ey = b[1] - a[1], len2 = ex * ex + ey * ey;
                    // Position of the nearest point along the segment, clamped to its ends. For
                    // (0,0) to (10,0) and the point (13,4) it is 1.3, clamped to 1, so the
                    // distance is 5. A segment without length uses its start, which avoids
                    // dividing by 0.
                    const float t = len2 > 0 ? std::clamp(((x + 0.5f - a[0]) * ex + (y + 0.5f - a[1]) * ey) / len2,
                                                          0.0f, 1.0f)
                                             : 0.0f;
                    nearLine = std::min(nearLine, std::hypot(a[0] + t * ex - x - 0.5f, a[1] + t * ey - y - 0.5f));
                }
                // Only stray green is counted here. Missing green is left to the floor, as the
                // outline may lie over the mesh.
                wrongGreen += isGreen && inside < -0.75f;
                farRed += isRed && nearLine > 1.5f;
            }
        EXPECT_GE(greens, c.greenMin);
        if (c.polygons == 0) {
            EXPECT_EQ(greens, 0u);
        }
        EXPECT_GE(reds, c.redMin);
        if (c.lines == 0) {
            EXPECT_EQ(reds, 0u);
        }
        EXPECT_EQ(wrongGreen, 0u) << "the mesh only where the CPU puts it";
        EXPECT_EQ(farRed, 0u) << "the outline only along its segments";
    }
}

std::string FtReadFile(const std::string& path)
{
    // Binary mode keeps each "\r\n" as written, which the comparisons below need. A file that does
    // not open gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FacialTrackingGeometryGpuTest, ObjFileHoldsTheFaceAndAssimpReadsIt)
{
    TessTest::TempFolder folder;
    Fwd::FacialTrackingGeometryNode node;
    // Before any update the vertices are all at 0.
    const std::string empty = node.ObjText();
    EXPECT_NE(empty.find("v 0.000000 0.000000 0.000000\r\n"), std::string::npos);

    auto points = FtLandmarks();
    // Both values are exact in binary, so their six printed decimals are certain.
    points[0] = {0.25f, -0.5f};
    node.UpdateFacePoints(reinterpret_cast<const float(*)[2]>(points.data()));
    const std::string path = folder.Disk("face.obj");
    ASSERT_TRUE(node.SaveObj(path));
    const std::string text = FtReadFile(path);
    EXPECT_EQ(text, node.ObjText());
    EXPECT_EQ(text.find('\0'), std::string::npos) << "no NUL byte";
    EXPECT_EQ(text.rfind("####\r\n#\r\n#    OBJ File Generated by Tessarine Loomwright\r\n#\r\n####\r\n", 0), 0u);
    // The header's own "OBJ File" starts at character 14, so a search from 20 can only find a
    // second one.
    EXPECT_EQ(text.find("OBJ File", 20), std::string::npos) << "one header";
    EXPECT_NE(text.find("\r\no FaceTracker\r\ng layer\r\nv 0.250000 -0.500000 0.000000\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\nf "), std::string::npos) << "edges are not faces";
    EXPECT_NE(text.find("\r\nl 1 2\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\nl 67 68\r\nl 68 61\r\n\r\n")) << text.substr(text.size() - 30);
    size_t lines = 0, vertices = 0;
    // Looks at the two characters after each line end. After the final one, at + 2 equals the
    // text's length, where compare is still allowed and finds nothing.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) {
        vertices += text.compare(at + 2, 2, "v ") == 0;
        lines += text.compare(at + 2, 2, "l ") == 0;
    }
    EXPECT_EQ(vertices, 68u);
    EXPECT_EQ(lines, 64u);

    // assimp's own count of what it read.
    const std::string info = TessTest::Capture("assimp info " + path);
    std::smatch m;
    // The match refers into info, so info has to stay alive and unchanged while m is read.
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Vertices:\\s+(\\d+)"))) << info;
    EXPECT_EQ(m[1].str(), "68") << info;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Faces:\\s+(\\d+)"))) << info;
    // assimp counts each line segment as a face with two indices, hence 64 faces although the file
    // has no "f" entries.
    EXPECT_EQ(m[1].str(), "64") << info;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Primitive Types:\\s+(\\w+)"))) << info;
    EXPECT_EQ(m[1].str(), "lines") << info;

    // A file that cannot be made.
    EXPECT_FALSE(node.SaveObj(folder.Disk("missing/face.obj")));
}

TEST(ObjWriterTest, FacesAndEdgesNeedCornersAmongTheVertices)
{
    struct Case {
        // Counted from 0, while the written text counts from 1. With four vertices, 3 is the last
        // valid corner and 4 the first refused one. 0xFFFFFFFF is tried because adding 1 wraps it
        // to 0, which a check made after the addition would let through.
        std::vector<uint32_t> corners;
        std::vector<uint32_t> texCoords; // empty: plain corners
        bool written;
        const char* line;
    } cases[] = {
        {{0, 1, 2}, {}, true, "f 1 2 3"},
        {{0, 1, 2, 3}, {}, true, "f 1 2 3 4"},
        {{0, 1}, {}, false, nullptr},       // two corners: not a face
        {{}, {}, false, nullptr},
        {{0, 1, 4}, {}, false, nullptr},    // past the vertices
        {{0, 1, 2, 0xFFFFFFFFu}, {}, false, nullptr},
        {{3, 0, 1, 2}, {1, 0, 1, 0}, true, "f 4/2 1/1 2/2 3/1"},
        {{0, 1, 2}, {0, 1, 2}, false, nullptr},    // past the texture coordinates
        {{0, 1}, {0, 1}, false, nullptr},
    };
    for (const Case& c : cases) {
        // A new writer for each case, so no case sees text left by another.
        Tessarine::Fwd::ObjWriter obj;
        for (int i = 0; i < 4; ++i) obj.Vertex(float(i), 0, 0);
        obj.TexCoord(0, 0), obj.TexCoord(1, 0.5f);
        const std::string before = obj.GetText();
        // A null texture pointer selects plain corners; otherwise each corner is written as
        // vertex/texture, so corner 3 with coordinate 1 gives "4/2".
        EXPECT_EQ(obj.Face(c.corners.data(), uint32_t(c.corners.size()), c.texCoords.empty() ? nullptr : c.texCoords.data()),
                  c.written)
            << c.corners.size();
        // An accepted face adds exactly one line. A refused one must leave the text untouched,
        // without a half-written line.
        if (c.line) EXPECT_EQ(obj.GetText(), before + c.line + "\r\n");
        else EXPECT_EQ(obj.GetText(), before);
    }
    Tessarine::Fwd::ObjWriter obj;
    obj.Vertex(0, 0, 0), obj.Vertex(1, 1, 1);
    // The ends keep the order given: 1, 0 becomes "l 2 1" and is not sorted.
    EXPECT_TRUE(obj.Edge(1, 0));
    EXPECT_FALSE(obj.Edge(0, 2));
    EXPECT_NE(obj.GetText().find("\r\nl 2 1\r\n"), std::string::npos);
    EXPECT_EQ(obj.GetText().find("l 1 3"), std::string::npos);
}

} // namespace
