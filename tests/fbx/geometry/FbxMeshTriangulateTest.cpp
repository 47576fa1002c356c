#include <gtest/gtest.h>

#include "FbxMeshTestSupport.h"
#include "animation/FbxAnimNodeTestSupport.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <vector>

#include "platform/os/QuitRequest.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxLogListeners.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxMeshInternal.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;

namespace {

using Mapping = FbxLayerChannel::MappingInformationType;
using Reference = FbxLayerChannel::ReferenceInformationType;

struct TriVec {
    double x, y, z;
};
TriVec TriSub(const TriVec& a, const TriVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TriVec TriCross(const TriVec& a, const TriVec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double TriDot(const TriVec& a, const TriVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TriVec TriPoint(const FbxMesh& mesh, int32_t index)
{
    const FbxVec4d p = mesh.GetControlPointAt(index);
    return {p.x, p.y, p.z};
}

// Twice the vector area of a polygon (Newell).
TriVec TriPolygonArea2(const std::vector<TriVec>& points)
{
    TriVec sum{0, 0, 0};
    for (size_t i = 0; i < points.size(); ++i) {
        const TriVec c = TriCross(points[i], points[(i + 1) % points.size()]);
        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
    }
    return sum;
}

// A random simple polygon of n corners in a random (or a given axis-aligned) plane: convex on a circle, or concave
// (star-shaped around its centre). The winding is random.
std::vector<TriVec> TriRandomPolygon(std::mt19937& random, int32_t n, bool concave, int32_t orientation)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> angles(n);
    for (int32_t i = 0; i < n; ++i) angles[i] = (i + 0.15 + 0.7 * unit(random)) * 2.0 * M_PI / n;
    std::vector<std::array<double, 2>> flat(n);
    for (int32_t i = 0; i < n; ++i) {
        const double radius = concave ? 0.35 + 0.65 * unit(random) : 1.0;
        flat[i] = {radius * std::cos(angles[i]), radius * std::sin(angles[i])};
    }
    if (unit(random) < 0.5) std::reverse(flat.begin(), flat.end());
    // A frame: the six axis-aligned planes, each facing both ways through the winding, or a random rotation.
    TriVec e1, e2;
    if (orientation < 6) {
        const TriVec axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        e1 = axes[orientation % 3];
        e2 = axes[(orientation + 1) % 3];
        if (orientation >= 3) e1 = {-e1.x, -e1.y, -e1.z};
    } else {
        std::normal_distribution<double> gauss;
        TriVec a{gauss(random), gauss(random), gauss(random)};
        TriVec b{gauss(random), gauss(random), gauss(random)};
        const double la = std::sqrt(TriDot(a, a));
        a = {a.x / la, a.y / la, a.z / la};
        const double d = TriDot(a, b);
        b = {b.x - d * a.x, b.y - d * a.y, b.z - d * a.z};
        const double lb = std::sqrt(TriDot(b, b));
        e1 = a;
        e2 = {b.x / lb, b.y / lb, b.z / lb};
    }
    const TriVec offset{unit(random) * 10 - 5, unit(random) * 10 - 5, unit(random) * 10 - 5};
    const double scale = 0.5 + 3.0 * unit(random);
    std::vector<TriVec> out(n);
    for (int32_t i = 0; i < n; ++i) {
        const double u = flat[i][0] * scale, v = flat[i][1] * scale;
        out[i] = {offset.x + u * e1.x + v * e2.x, offset.y + u * e1.y + v * e2.y, offset.z + u * e1.z + v * e2.z};
    }
    return out;
}

class TriangulateTest : public MeshTest::MeshEnv {
protected:
    void SetUp() override
    {
        MeshTest::MeshEnv::SetUp();
        converter = std::make_unique<FbxMeshConversion>(manager);
    }

    template <typename T>
    static T ValueAt(const FbxLayerChannelArray* array, int32_t index, int32_t code)
    {
        T value{};
        array->GetAt(index, &value, code);
        return value;
    }

    // UVs by polygon vertex (IndexToDirect, index 7 pv mod 11 into the UVs (i, -i), 11 of them).
    static void AddIndexedUVs(FbxGeometryLayer* layer, int32_t vertices)
    {
        auto* uvs = static_cast<FbxUVChannel*>(layer->CreateElementOfType(kFbxLayerTextureDiffuse, true));
        uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int32_t i = 0; i < 11; ++i) {
            const FbxVec2d uv(i, -i);
            uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
        }
        for (int32_t v = 0; v < vertices; ++v) {
            const int32_t index = (7 * v) % 11;
            uvs->GetIndexArray()->Add(&index, kFbxInt32Type);
        }
    }

    // Vertex colours by control point (Direct, r = point).
    static void AddPointColours(FbxGeometryLayer* layer, int32_t points)
    {
        auto* colours = layer->CreateElementOfType(kFbxLayerVertexColor);
        colours->SetMappingMode(FbxLayerChannel::eByVertice);
        colours->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int32_t c = 0; c < points; ++c) {
            const FbxRgbaValue colour(c, 0, 0, 1);
            colours->GetDirectArray()->Add(&colour, kFbxDouble4Type);
        }
    }

    // Holes by polygon (Direct, odd polygons) and visibility by polygon vertex (Direct, pv mod 3 != 0).
    static void AddHolesAndVisibility(FbxGeometryLayer* layer, int32_t polygons, int32_t vertices)
    {
        auto* holes = layer->CreateElementOfType(kFbxLayerHole);
        holes->SetMappingMode(FbxLayerChannel::eByPolygon);
        holes->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int32_t p = 0; p < polygons; ++p) {
            const bool hole = p % 2 == 1;
            holes->GetDirectArray()->Add(&hole, kFbxBoolType);
        }
        auto* visibility = layer->CreateElementOfType(kFbxLayerVisibility);
        visibility->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        visibility->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int32_t v = 0; v < vertices; ++v) {
            const bool visible = v % 3 != 0;
            visibility->GetDirectArray()->Add(&visible, kFbxBoolType);
        }
    }

    // A mesh of the polygons (each with its own control points) carrying, in layer 0: normals by polygon vertex
    // (Direct, x = polygon vertex), UVs by polygon vertex (IndexToDirect, index 7 pv mod 11), materials by polygon
    // (IndexToDirect, polygon mod 3), polygon groups by polygon (Direct, 100 + polygon), vertex colours by control
    // point (Direct, r = point), holes by polygon, visibility by polygon vertex.
    FbxMesh* MakeMesh(const std::vector<std::vector<TriVec>>& polygons)
    {
        FbxMesh* mesh = FbxMesh::Create(manager, "source");
        int32_t points = 0;
        for (const auto& polygon : polygons) points += int32_t(polygon.size());
        mesh->InitControlPoints(points);
        int32_t next = 0;
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (const TriVec& p : polygon) {
                mesh->SetControlPointAt(FbxVec4d(p.x, p.y, p.z), next);
                mesh->AddPolygon(next++);
            }
            mesh->EndPolygon();
        }
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        FbxGeometryLayer* layer = mesh->GetLayer(0);
        const int32_t vertices = mesh->GetPolygonVertexCount();
        const int32_t count = mesh->GetPolygonCount();

        auto* normals = static_cast<FbxVec4dChannel*>(layer->CreateElementOfType(kFbxLayerNormal));
        normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        normals->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int32_t v = 0; v < vertices; ++v) {
            const FbxVec4d n(v, 0, 1, 0);
            normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
        }
        AddIndexedUVs(layer, vertices);
        auto* materials = static_cast<FbxMaterialChannel*>(layer->CreateElementOfType(kFbxLayerMaterial));
        materials->SetMappingMode(FbxLayerChannel::eByPolygon);
        materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int32_t p = 0; p < count; ++p) {
            const int32_t index = p % 3;
            materials->GetIndexArray()->Add(&index, kFbxInt32Type);
        }
        auto* groups = layer->CreateElementOfType(kFbxLayerPolygonGroup);
        groups->SetMappingMode(FbxLayerChannel::eByPolygon);
        groups->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int32_t p = 0; p < count; ++p) {
            const int32_t value = 100 + p;
            groups->GetDirectArray()->Add(&value, kFbxInt32Type);
        }
        AddPointColours(layer, points);
        AddHolesAndVisibility(layer, count, vertices);
        return mesh;
    }

    // Checks a triangulation of `source` against the source polygons: n - 2 triangles each, area kept, winding kept
    // (each triangle when `eachTriangleFacing`), and every carried value at its corner.
    void CheckTriangulation(const FbxMesh& source, const FbxMesh& result, bool eachTriangleFacing)
    {
        const FbxGeometryLayer* from = source.GetLayer(0);
        const FbxGeometryLayer* to = result.GetLayer(0);
        ASSERT_NE(to, nullptr);
        ASSERT_TRUE(result.IsTriangleMesh());
        int32_t triangle = 0;
        for (int32_t p = 0; p < source.GetPolygonCount(); ++p) {
            const int32_t n = source.PolygonSize(p);
            const int32_t start = source.PolygonFirstVertexIndex(p);
            std::vector<TriVec> corners;
            for (int32_t i = 0; i < n; ++i) corners.push_back(TriPoint(source, source.GetPolygonVertex(p, i)));
            const TriVec area2 = TriPolygonArea2(corners);
            const double length = std::sqrt(TriDot(area2, area2));
            const TriVec normal{area2.x / length, area2.y / length, area2.z / length};
            double sum = 0.0;
            for (int32_t t = 0; t < n - 2; ++t, ++triangle) {
                ASSERT_LT(triangle, result.GetPolygonCount()) << "polygon " << p << " of " << n;
                std::vector<TriVec> tri;
                for (int32_t q = 0; q < 3; ++q) {
                    const int32_t corner = 3 * triangle + q;
                    const int32_t point = result.GetPolygonVertex(triangle, q);
                    tri.push_back(TriPoint(result, point));
                    // The normal's x names the source polygon vertex the corner came from.
                    const FbxVec4d value = to->GetNormals()->GetDirectArray()->GetVec4dAt(corner);
                    const int32_t sourceVertex = int32_t(value.x);
                    ASSERT_GE(sourceVertex, start);
                    ASSERT_LT(sourceVertex, start + n);
                    ASSERT_EQ(source.GetPolygonVertices()[sourceVertex], point);
                    EXPECT_EQ(ValueAt<int32_t>(to->GetUVs()->GetIndexArray(), corner, kFbxInt32Type),
                              (7 * sourceVertex) % 11);
                    EXPECT_EQ(ValueAt<bool>(to->VisibilityElement()->GetDirectArray(), corner, kFbxBoolType),
                              sourceVertex % 3 != 0);
                }
                EXPECT_EQ(ValueAt<int32_t>(to->GetMaterials()->GetIndexArray(), triangle, kFbxInt32Type), p % 3);
                EXPECT_EQ(ValueAt<int32_t>(to->PolygonGroupElement()->GetDirectArray(), triangle, kFbxInt32Type),
                          100 + p);
                EXPECT_EQ(ValueAt<bool>(to->HoleElement()->GetDirectArray(), triangle, kFbxBoolType), p % 2 == 1);
                const double facing = TriDot(TriCross(TriSub(tri[1], tri[0]), TriSub(tri[2], tri[0])), normal);
                if (eachTriangleFacing) {
                    EXPECT_GT(facing, -1e-9 * length) << "polygon " << p << " of " << n;
                }
                sum += facing;
            }
            EXPECT_NEAR(sum, length, 1e-7 * length) << "polygon " << p << " of " << n;
        }
        EXPECT_EQ(triangle, result.GetPolygonCount());
        // Per-control-point values and the UV values stay as they were.
        EXPECT_TRUE(
                to->VertexColorElement()->GetDirectArray()->SameContent(*from->VertexColorElement()->GetDirectArray()));
        EXPECT_TRUE(to->GetUVs()->GetDirectArray()->SameContent(*from->GetUVs()->GetDirectArray()));
        EXPECT_EQ(to->GetNormals()->GetDirectArray()->GetCount(), 3 * result.GetPolygonCount());
    }

    std::unique_ptr<FbxMeshConversion> converter;
};

TEST_F(TriangulateTest, StripPatternOfAnNGon)
{
    std::vector<int32_t> out(3 * 8, -9);
    EXPECT_EQ(FbxMeshConversion::FanTriangulationPattern(out.data(), 6), 12);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 12),
              (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5}));
    EXPECT_EQ(FbxMeshConversion::FanTriangulationPattern(out.data(), 4), 6);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 6), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(FbxMeshConversion::FanTriangulationPattern(out.data(), 3), 3);
    EXPECT_EQ(FbxMeshConversion::FanTriangulationPattern(out.data(), 2), 0);
    EXPECT_EQ(FbxMeshConversion::FanTriangulationPattern(nullptr, 6), 0);
}

// Random convex and concave planar polygons of 3 to 200 corners in every orientation, by both methods.
TEST_F(TriangulateTest, RandomPolygonsKeepCountAreaWindingAndValues)
{
    std::mt19937 random(112);
    std::uniform_int_distribution<int32_t> sizes(3, 200);
    for (const bool concave : {false, true}) {
        std::vector<std::vector<TriVec>> polygons;
        for (int32_t i = 0; i < 36; ++i) {
            const int32_t n = i < 6 ? 3 + 7 * i : (i < 8 ? 200 : (i < 14 ? 4 : sizes(random)));
            polygons.push_back(TriRandomPolygon(random, n, concave, i % 12));
        }
        FbxMesh* source = MakeMesh(polygons);
        for (const bool legacy : {false, true}) {
            SCOPED_TRACE(std::string(concave ? "concave" : "convex") + (legacy ? " strip" : " projection"));
            FbxMesh* result = legacy ? converter->TriangulateMeshLegacy(source) : converter->TriangulateMesh(source);
            ASSERT_NE(result, nullptr);
            ASSERT_NE(result, source);
            // The strip pattern can fold over a concave polygon; the projection method never does.
            CheckTriangulation(*source, *result, !(legacy && concave));
            result->Destroy();
        }
        // The source is untouched.
        EXPECT_FALSE(source->IsTriangleMesh());
        source->Destroy();
    }
}

// The triangulation's short road for quadrilaterals (and whatever it leaves to the general one) gives the general
// road's triangles, diagonal and corner order included: in every orientation and its mirror, on the ties between
// two axes, for concave, degenerate, twisted and tiny or huge quadrilaterals, and for the polygons it does not take.
TEST_F(TriangulateTest, QuickQuadsGiveTheGeneralTriangles)
{
    struct Case {
        const char* name;
        std::vector<TriVec> corners;
    };
    const std::vector<Case> table = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"square seen from below", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
        {"square facing x", {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}},
        {"square facing -y", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
        {"long thin kite", {{0, 0, 0}, {5, -0.1, 0}, {10, 0, 0}, {5, 0.1, 0}}},
        {"normal between x and y", {{0, 0, 0}, {1, -1, 0}, {1, -1, 1}, {0, 0, 1}}},
        {"normal between all three", {{1, 0, 0}, {0, 1, 0}, {-1, 1, 1}, {0, 0, 1}}},
        {"concave dart", {{0, 0, 0}, {2, 1, 0}, {0, 0.5, 0}, {-2, 1, 0}}},
        {"three corners in a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
        {"all in a line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
        {"one point four times", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"twisted", {{0, 0, 0}, {1, 0, 0.4}, {1, 1, 0}, {0, 1, 0.4}}},
        {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"tiny", {{0, 0, 0}, {1e-110, 0, 0}, {1e-110, 1e-110, 0}, {0, 1e-110, 0}}},
        {"huge", {{0, 0, 0}, {1e110, 0, 0}, {1e110, 1e110, 1e100}, {0, 1e110, 0}}},
        {"cocircular square at a slant", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}},
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"pentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}},
        {"concave hexagon", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}, {-1, 2, 0}}},
    };
    const auto compare = [](const std::vector<TriVec>& corners, const std::string& name) {
        std::vector<FbxVec4d> points;
        for (const TriVec& c : corners) points.emplace_back(c.x, c.y, c.z);
        const auto n = static_cast<int32_t>(corners.size());
        std::vector<int32_t> vertices(corners.size());
        for (int32_t i = 0; i < n; ++i) vertices[size_t(i)] = i;
        for (const bool mirrored : {false, true}) {
            if (mirrored) {
                for (FbxVec4d& p : points) p.x = -p.x;
            }
            std::vector<int32_t> quick(size_t(3 * (n - 2)), -1), general(quick.size(), -2);
            FbxProjectionTriangles(points.data(), n, vertices.data(), n, true, quick.data());
            FbxProjectionTriangles(points.data(), n, vertices.data(), n, false, general.data());
            EXPECT_EQ(quick, general) << name << (mirrored ? ", mirrored" : "");
        }
    };
    for (const Case& c : table) compare(c.corners, c.name);
    // Random quadrilaterals, planar and not, convex and not, in every orientation; a third of them turned so that
    // their normal lies on a tie of two axes.
    std::mt19937 random(1927);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int32_t i = 0; i < 3000; ++i) {
        std::vector<TriVec> corners;
        const bool planar = i % 2 == 0;
        for (int32_t k = 0; k < 4; ++k) {
            const double angle = 0.5 * M_PI * k + (i % 5 == 0 ? 1.4 * unit(random) : 0.3 * unit(random));
            const double radius = 1.0 + 0.5 * unit(random);
            corners.push_back({radius * std::cos(angle), radius * std::sin(angle), planar ? 0.0 : 0.3 * unit(random)});
        }
        const double a = M_PI * unit(random), b = i % 3 == 0 ? M_PI / 4 : M_PI * unit(random);
        for (TriVec& c : corners) {
            const TriVec t{c.x, c.y * std::cos(a) - c.z * std::sin(a), c.y * std::sin(a) + c.z * std::cos(a)};
            c = {t.x * std::cos(b) - t.y * std::sin(b), t.x * std::sin(b) + t.y * std::cos(b), t.z};
        }
        compare(corners, "random " + std::to_string(i));
    }
}

// Collinear corners give the planar triangulator nothing to work with: the strip pattern takes over.
TEST_F(TriangulateTest, DegeneratePolygonFallsBackToStrip)
{
    FbxMesh* mesh = Make(5, {{0, 1, 2, 3, 4}});
    for (int32_t i = 0; i < 5; ++i) mesh->SetControlPointAt(FbxVec4d(i, 2 * i, 0), i);
    FbxMesh* result = converter->TriangulateMesh(mesh);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetPolygonCount(), 3);
    const std::vector<int32_t> expected{0, 1, 2, 2, 3, 0, 0, 3, 4};
    EXPECT_EQ(std::vector<int32_t>(result->GetPolygonVertices(), result->GetPolygonVertices() + 9), expected);
}

// A mesh of bad polygons only keeps what is left of them; without control points it gives null.
TEST_F(TriangulateTest, BadMeshesKeepWhatIsLeftAndTriangleMeshesComeBackUnchanged)
{
    // Fewer than three corners, a repeated control point, a corner outside the control points, a triangle naming a
    // point twice; what is left of each.
    const std::vector<std::vector<int32_t>> bad[] = {{{0, 1}}, {{0, 1, 1, 2}}, {{0, 1, 2, 9}}, {{0, 1, 1}, {0, 2, 3}}};
    const std::vector<int32_t> left[] = {{}, {0, 1, 2}, {}, {0, 2, 3}};
    for (size_t i = 0; i < std::size(bad); ++i) {
        FbxMesh* mesh = FbxMesh::Create(manager, "bad");
        mesh->InitControlPoints(4);
        for (const auto& polygon : bad[i]) {
            mesh->BeginPolygon();
            for (int32_t point : polygon) mesh->AddPolygon(point);
            mesh->EndPolygon();
        }
        for (const bool legacy : {false, true}) {
            FbxMesh* result = legacy ? converter->TriangulateMeshLegacy(mesh) : converter->TriangulateMesh(mesh);
            ASSERT_NE(result, nullptr) << i;
            const int32_t* corners = result->GetPolygonVertices();
            EXPECT_EQ(std::vector<int32_t>(corners, corners + result->GetPolygonVertexCount()), left[i]) << i;
            result->Destroy();
        }
        EXPECT_EQ(mesh->GetPolygonCount(), int32_t(bad[i].size()));
        auto* replaced = converter->Triangulate(mesh, true, false);
        ASSERT_NE(replaced, nullptr);
        EXPECT_NE(replaced, mesh);
    }
    FbxMesh* empty = Make(0, {{0, 1, 2, 3}});
    EXPECT_EQ(converter->Triangulate(empty, false, false), nullptr);
    EXPECT_EQ(converter->Triangulate(nullptr, true, false), nullptr);
    EXPECT_FALSE(converter->TriangulateScene(nullptr, true, false));

    FbxMesh* triangles = Make(4, {{0, 1, 2}, {0, 2, 3}});
    EXPECT_EQ(converter->Triangulate(triangles, true, false), triangles);
    EXPECT_EQ(converter->Triangulate(triangles, true, true), triangles);
    FbxMesh* none = Make(4, {});
    EXPECT_EQ(converter->Triangulate(none, true, false), none);
}

// The ring of the peers' concave polygon: 32 points on the unit circle and 32 on the circle of radius 0.5 (points
// 32..63), as one polygon of 66 corners that walks the outer circle, crosses to the inner one along a slit and walks
// it back the other way, naming the slit's two points twice (never in a row).
std::vector<int32_t> TriRingCorners(int32_t offset)
{
    std::vector<int32_t> corners;
    for (int32_t i = 0; i <= 32; ++i) corners.push_back(offset + i % 32);
    for (int32_t i = 0; i <= 32; ++i) corners.push_back(offset + 32 + (32 - i) % 32);
    return corners;
}

void TriReceive(FbxMessage* message, void* records)
{
    FbxText text;
    if (message != nullptr && message->IsOfClass("Warning") && message->GetTextField(kFbxLogMsgRawMessageField, text)) {
        static_cast<std::vector<std::string>*>(records)->push_back(text.GetChars());
    }
}

// The rings' mesh of the polygons listed in `which` (indices into `polygons`, corners naming the 74 control points
// of two circles, a square and an L): normals by polygon vertex whose x names the polygon vertex, materials by
// polygon (the polygon's number in `polygons`).
FbxMesh* TriRingsMesh(FbxManager* manager, const std::vector<std::vector<int32_t>>& polygons,
                      const std::vector<int32_t>& which, FbxScene* scene = nullptr)
{
    FbxMesh* mesh = scene != nullptr ? FbxMesh::CreateIn(scene, "rings") : FbxMesh::Create(manager, "rings");
    mesh->InitControlPoints(74);
    for (int32_t i = 0; i < 32; ++i) {
        const double a = 2.0 * M_PI * i / 32.0;
        mesh->SetControlPointAt(FbxVec4d(std::cos(a), std::sin(a), 0.0), i);
        mesh->SetControlPointAt(FbxVec4d(0.5 * std::cos(a), 0.5 * std::sin(a), 0.0), 32 + i);
    }
    const double square[4][2] = {{3, 0}, {4, 0}, {4, 1}, {3, 1}};
    for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(FbxVec4d(square[i][0], square[i][1], 0.0), 64 + i);
    const double shape[6][2] = {{0, 3}, {2, 3}, {2, 4}, {1, 4}, {1, 5}, {0, 5}};
    for (int32_t i = 0; i < 6; ++i) mesh->SetControlPointAt(FbxVec4d(shape[i][0], shape[i][1], 0.0), 68 + i);
    for (int32_t p : which) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t point : polygons[p]) mesh->AddPolygon(point);
        mesh->EndPolygon();
    }
    // Normals by polygon vertex whose x names the polygon vertex, materials by polygon (the polygon's number).
    mesh->CreateLayer();
    auto* normals = static_cast<FbxVec4dChannel*>(mesh->GetLayer(0)->CreateElementOfType(kFbxLayerNormal));
    normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    normals->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int32_t v = 0; v < mesh->GetPolygonVertexCount(); ++v) {
        const FbxVec4d n(v, 0, 1, 0);
        normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
    }
    auto* materials = static_cast<FbxMaterialChannel*>(mesh->GetLayer(0)->CreateElementOfType(kFbxLayerMaterial));
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    for (int32_t p : which) materials->GetIndexArray()->Add(&p, kFbxInt32Type);
    return mesh;
}

// Polygons that repeat a corner in a row lose the repeat, those with fewer than three corners or a corner outside
// the control points are dropped, one record says so, and the other polygons are triangulated as they would be
// without them: the ring that names its slit's points twice gives 64 triangles covering the ring and nothing of the
// hole.
TEST_F(TriangulateTest, BadPolygonsAreCleanedOrDroppedWhileTheOthersAreTriangulated)
{
    const std::vector<std::vector<int32_t>> polygons = {
            {68, 69, 70, 71, 72, 73}, // an L: good
            {64, 65, 65, 66, 67},     // a square with a corner repeated in a row: the square
            {0, 1},                   // two corners: dropped
            {64, 65, 66, 999},        // a corner outside the points: dropped
            TriRingCorners(0),        // the ring: good
            {64, 66, 67, 67, 64},     // repeats in a row, one across the polygon's end: a triangle
            {5, 5, 5},                // one point: dropped
    };
    const int32_t kept[] = {6, 4, 0, 0, 66, 3, 0}; // corner count triangulated
    auto make = [&](const std::vector<int32_t>& which, FbxScene* scene = nullptr) {
        return TriRingsMesh(manager, polygons, which, scene);
    };
    std::vector<std::string> records;
    FbxCallbackLogListener listener;
    listener.SetCallback(TriReceive, &records);
    manager->GetMessageEmitter()->AddListener(&listener);

    FbxMesh* source = make({0, 1, 2, 3, 4, 5, 6});
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "strip" : "projection");
        records.clear();
        FbxMesh* result = legacy ? converter->TriangulateMeshLegacy(source) : converter->TriangulateMesh(source);
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(result->IsTriangleMesh());
        EXPECT_FALSE(result->HasBadPolygons());
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].find("mesh \"rings\": polygons cleaned of a corner repeated in a row: 2; polygons "
                                  "dropped for fewer than three corners or a corner outside the 74 control points: 3; "
                                  "the first is polygon 1 of 5 corners"),
                  std::string::npos)
                << records[0];
        const FbxGeometryLayer* layer = result->GetLayer(0);
        int32_t triangle = 0;
        for (int32_t p = 0; p < source->GetPolygonCount(); ++p) {
            SCOPED_TRACE("polygon " + std::to_string(p));
            const int32_t start = source->PolygonFirstVertexIndex(p);
            const int32_t n = source->PolygonSize(p);
            std::vector<TriVec> corners;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t point = source->GetPolygonVertex(p, i);
                if (point < 74) corners.push_back(TriPoint(*source, point));
            }
            const double area = std::sqrt(TriDot(TriPolygonArea2(corners), TriPolygonArea2(corners)));
            double sum = 0.0;
            for (int32_t t = 0; t < std::max(0, kept[p] - 2); ++t, ++triangle) {
                ASSERT_LT(triangle, result->GetPolygonCount());
                EXPECT_EQ(ValueAt<int32_t>(layer->GetMaterials()->GetIndexArray(), triangle, kFbxInt32Type), p);
                std::vector<TriVec> tri;
                for (int32_t q = 0; q < 3; ++q) {
                    const int32_t point = result->GetPolygonVertex(triangle, q);
                    tri.push_back(TriPoint(*result, point));
                    const int32_t from = int32_t(layer->GetNormals()->GetDirectArray()->GetVec4dAt(3 * triangle + q).x);
                    ASSERT_GE(from, start);
                    ASSERT_LT(from, start + n);
                    EXPECT_EQ(source->GetPolygonVertices()[from], point);
                }
                const double facing = TriCross(TriSub(tri[1], tri[0]), TriSub(tri[2], tri[0])).z;
                if (!legacy) {
                    EXPECT_GT(facing, -1e-12);
                }
                sum += facing;
            }
            // Without the slit the ring's two walks cancel inside the hole: its area is the ring's.
            if (kept[p] > 0) {
                EXPECT_NEAR(sum, area, 1e-9);
            }
        }
        EXPECT_EQ(triangle, result->GetPolygonCount());
        EXPECT_EQ(triangle, 4 + 2 + 64 + 1);
        // The good polygons' triangles are those they give without the bad ones.
        FbxMesh* good = make({0, 4});
        FbxMesh* alone = legacy ? converter->TriangulateMeshLegacy(good) : converter->TriangulateMesh(good);
        ASSERT_NE(alone, nullptr);
        const int32_t* all = result->GetPolygonVertices();
        const int32_t* own = alone->GetPolygonVertices();
        EXPECT_EQ(std::vector<int32_t>(all, all + 12), std::vector<int32_t>(own, own + 12));
        EXPECT_EQ(std::vector<int32_t>(all + 18, all + 18 + 3 * 64), std::vector<int32_t>(own + 12, own + 12 + 3 * 64));
        alone->Destroy();
        good->Destroy();
        result->Destroy();
    }

    // A scene's mesh with bad polygons takes its triangles' place on its node; the answer stays true.
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxMesh* inScene = make({1, 2, 4}, scene);
    FbxNode* node = FbxNode::CreateIn(scene, "node");
    scene->GetRootNode()->AddChild(node);
    node->AddNodeAttribute(inScene);
    records.clear();
    EXPECT_TRUE(converter->TriangulateScene(scene, true, false));
    ASSERT_NE(node->GetMesh(), nullptr);
    EXPECT_TRUE(node->GetMesh()->IsTriangleMesh());
    EXPECT_EQ(node->GetMesh()->GetPolygonCount(), 2 + 64);
    EXPECT_EQ(records.size(), 1u);
    manager->GetMessageEmitter()->RemoveListener(&listener);
}

// Polygons of the rings' mesh, one of each kind: an L, a square with a corner repeated in a row (cleaned), two
// corners (dropped), a square, a triangle and the ring naming its slit's points twice.
std::vector<std::vector<int32_t>> TriMixedPolygons()
{
    return {{68, 69, 70, 71, 72, 73}, {64, 65, 65, 66, 67}, {0, 1}, {64, 65, 66, 67}, {68, 69, 70}, TriRingCorners(0)};
}

// A large mesh is triangulated in ranges of polygons side by side, the polygons touching themselves (which share
// one ear-clipping budget) after them in order: every polygon's triangles and values are those it gets in a mesh of
// a few polygons, triangulated in one walk.
TEST_F(TriangulateTest, LargeMeshInRangesGivesEachPolygonItsOwnTriangles)
{
    const std::vector<std::vector<int32_t>> polygons = TriMixedPolygons();
    const std::vector<int32_t> plain = {0, 1, 2, 3, 4};
    const std::vector<int32_t> ringed = {0, 1, 2, 3, 4, 5};
    // Past four ranges of the smallest size; the ring in one copy of 64.
    constexpr int32_t kCopies = 4 * 65536 / 5 + 64;
    std::vector<int32_t> which;
    for (int32_t copy = 0; copy < kCopies; ++copy) {
        const std::vector<int32_t>& one = copy % 64 == 0 ? ringed : plain;
        which.insert(which.end(), one.begin(), one.end());
    }
    FbxMesh* large = TriRingsMesh(manager, polygons, which);
    FbxMesh* result = converter->TriangulateMesh(large);
    ASSERT_NE(result, nullptr);
    struct Alone {
        std::vector<int32_t> corners;
        std::vector<int32_t> from; // the source polygon vertex of every corner
        std::vector<int32_t> materials;
        int32_t sourceVertices = 0;
    };
    auto alone = [&](const std::vector<int32_t>& one) {
        FbxMesh* mesh = TriRingsMesh(manager, polygons, one);
        FbxMesh* triangles = converter->TriangulateMesh(mesh);
        Alone out;
        out.sourceVertices = mesh->GetPolygonVertexCount();
        if (triangles != nullptr) {
            const FbxGeometryLayer* layer = triangles->GetLayer(0);
            for (int32_t c = 0; c < triangles->GetPolygonVertexCount(); ++c) {
                out.corners.push_back(triangles->GetPolygonVertices()[c]);
                out.from.push_back(int32_t(layer->GetNormals()->GetDirectArray()->GetVec4dAt(c).x));
            }
            for (int32_t t = 0; t < triangles->GetPolygonCount(); ++t)
                out.materials.push_back(ValueAt<int32_t>(layer->GetMaterials()->GetIndexArray(), t, kFbxInt32Type));
            triangles->Destroy();
        }
        mesh->Destroy();
        return out;
    };
    const Alone plainAlone = alone(plain);
    const Alone ringedAlone = alone(ringed);
    ASSERT_EQ(ringedAlone.corners.size(), plainAlone.corners.size() + 3 * 64);

    const FbxGeometryLayer* layer = result->GetLayer(0);
    const int32_t* corners = result->GetPolygonVertices();
    int32_t corner = 0;
    int32_t sourceVertex = 0;
    int32_t mismatches = 0;
    for (int32_t copy = 0; copy < kCopies; ++copy) {
        const Alone& expected = copy % 64 == 0 ? ringedAlone : plainAlone;
        ASSERT_LE(size_t(corner) + expected.corners.size(), size_t(result->GetPolygonVertexCount()));
        for (size_t c = 0; c < expected.corners.size(); ++c, ++corner) {
            const int32_t from = int32_t(layer->GetNormals()->GetDirectArray()->GetVec4dAt(corner).x);
            mismatches += corners[corner] != expected.corners[c] || from != sourceVertex + expected.from[c];
            if (c % 3 == 0) {
                mismatches += ValueAt<int32_t>(layer->GetMaterials()->GetIndexArray(), corner / 3, kFbxInt32Type)
                              != expected.materials[c / 3];
            }
        }
        sourceVertex += expected.sourceVertices;
    }
    EXPECT_EQ(corner, result->GetPolygonVertexCount());
    EXPECT_EQ(mismatches, 0);

    // A scene's mesh replaced by its triangles (its values freed once carried) gets the same triangles and values.
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxNode* node = FbxNode::CreateIn(scene, "node");
    scene->GetRootNode()->AddChild(node);
    node->AddNodeAttribute(TriRingsMesh(manager, polygons, which, scene));
    ASSERT_TRUE(converter->TriangulateScene(scene, true, false));
    const FbxMesh* replaced = node->GetMesh();
    ASSERT_NE(replaced, nullptr);
    ASSERT_EQ(replaced->GetPolygonVertexCount(), result->GetPolygonVertexCount());
    const FbxGeometryLayer* replacedLayer = replaced->GetLayer(0);
    mismatches = 0;
    for (int32_t c = 0; c < result->GetPolygonVertexCount(); ++c) {
        mismatches += replaced->GetPolygonVertices()[c] != corners[c]
                      || replacedLayer->GetNormals()->GetDirectArray()->GetVec4dAt(c).x
                                 != layer->GetNormals()->GetDirectArray()->GetVec4dAt(c).x;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(replacedLayer->GetMaterials()->GetIndexArray()->SameContent(*layer->GetMaterials()->GetIndexArray()));
    result->Destroy();
    large->Destroy();
}

// A mesh replaced by its triangles has their values written over its own in the same blocks when every polygon's
// triangles start past the values of the polygons before it, and beside them otherwise (a dropped polygon first):
// either way the triangles, their edges and every value of every kind and size (by corner and by polygon, direct
// and indexed, 32, 4 and 1 bytes) are those of a triangulation that keeps its source. By both methods, and with a
// value by edge (whose old edges are looked up in the source after its own values went) or without.
TEST_F(TriangulateTest, ReplacedMeshGetsTheTrianglesAndValuesOfAKeptOne)
{
    const std::vector<std::vector<int32_t>> polygons = TriMixedPolygons();
    const struct {
        const char* name;
        std::vector<int32_t> which;
    } cases[] = {
            {"triangles, squares, an L, a ring, a cleaned and a dropped polygon", {4, 3, 0, 5, 1, 4, 2, 3, 4}},
            {"a dropped polygon first", {2, 4, 3, 0, 5, 1}},
            {"triangles and a square", {4, 4, 3}},
    };
    const auto make = [&](const std::vector<int32_t>& which, bool byEdge) {
        FbxMesh* mesh = TriRingsMesh(manager, polygons, which);
        mesh->BuildEdgeArray();
        FbxGeometryLayer* layer = mesh->GetLayer(0);
        const int32_t vertices = mesh->GetPolygonVertexCount();
        AddIndexedUVs(layer, vertices);
        AddHolesAndVisibility(layer, mesh->GetPolygonCount(), vertices);
        AddPointColours(layer, mesh->GetControlPointsCount());
        if (byEdge) {
            FbxDoubleChannel* creases = mesh->AddEdgeCreaseElement();
            creases->SetMappingMode(FbxLayerChannel::eByEdge);
            for (int32_t e = 0; e < mesh->EdgeCount(); ++e) {
                const double value = 1.0 + e;
                creases->GetDirectArray()->Add(&value, kFbxDoubleType);
            }
        }
        return mesh;
    };
    for (const auto& c : cases)
    for (const bool legacy : {false, true})
    for (const bool byEdge : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (legacy ? ", strips" : ", projection") + (byEdge ? ", by edge" : ""));
        FbxMesh* source = make(c.which, byEdge);
        FbxMesh* kept = legacy ? converter->TriangulateMeshLegacy(source) : converter->TriangulateMesh(source);
        ASSERT_NE(kept, nullptr);
        auto* replaced = FbxDeformCast<FbxMesh>(converter->Triangulate(make(c.which, byEdge), true, legacy));
        ASSERT_NE(replaced, nullptr);
        ASSERT_TRUE(replaced->IsTriangleMesh());
        const int32_t* a = kept->GetPolygonVertices();
        const int32_t* b = replaced->GetPolygonVertices();
        EXPECT_EQ(std::vector<int32_t>(b, b + replaced->GetPolygonVertexCount()),
                  std::vector<int32_t>(a, a + kept->GetPolygonVertexCount()));
        const int32_t* edgesA = kept->EdgeArrayData();
        const int32_t* edgesB = replaced->EdgeArrayData();
        EXPECT_EQ(std::vector<int32_t>(edgesB, edgesB + replaced->EdgeCount()),
                  std::vector<int32_t>(edgesA, edgesA + kept->EdgeCount()));
        const FbxGeometryLayer* from = kept->GetLayer(0);
        const FbxGeometryLayer* to = replaced->GetLayer(0);
        const std::pair<const char*, std::pair<const FbxLayerChannelArray*, const FbxLayerChannelArray*>> arrays[] = {
                {"normals", {from->GetNormals()->GetDirectArray(), to->GetNormals()->GetDirectArray()}},
                {"UV indices", {from->GetUVs()->GetIndexArray(), to->GetUVs()->GetIndexArray()}},
                {"UVs", {from->GetUVs()->GetDirectArray(), to->GetUVs()->GetDirectArray()}},
                {"visibility",
                 {from->VisibilityElement()->GetDirectArray(), to->VisibilityElement()->GetDirectArray()}},
                {"materials", {from->GetMaterials()->GetIndexArray(), to->GetMaterials()->GetIndexArray()}},
                {"holes", {from->HoleElement()->GetDirectArray(), to->HoleElement()->GetDirectArray()}},
                {"colours by control point",
                 {from->VertexColorElement()->GetDirectArray(), to->VertexColorElement()->GetDirectArray()}},
        };
        for (const auto& [name, pair] : arrays) {
            EXPECT_EQ(pair.second->GetCount(), pair.first->GetCount()) << name;
            EXPECT_TRUE(pair.second->SameContent(*pair.first)) << name;
        }
        ASSERT_EQ(to->EdgeCreaseElement() != nullptr, byEdge);
        if (byEdge) {
            EXPECT_TRUE(to->EdgeCreaseElement()->GetDirectArray()->SameContent(
                    *from->EdgeCreaseElement()->GetDirectArray()));
        }
        EXPECT_EQ(replaced->GetControlPointsCount(), kept->GetControlPointsCount());
        EXPECT_EQ(std::memcmp(replaced->GetControlPoints(), kept->GetControlPoints(),
                              sizeof(FbxVec4d) * size_t(kept->GetControlPointsCount())),
                  0);
        replaced->Destroy();
        kept->Destroy();
        source->Destroy();
    }
}

// An index array shorter than the corners (or polygons) it maps leaves the triangles past its end without a value
// (-1), not with the first value, and the triangulation says how many; a short material index keeps the first
// material. Kept and replaced meshes (the values carried beside or over their source), both methods.
TEST_F(TriangulateTest, AnIndexArrayShortOfItsCornersNamesNoValuePastItsEnd)
{
    const std::vector<std::vector<int32_t>> polygons = TriMixedPolygons();
    const std::vector<int32_t> which = {4, 3, 0, 5, 3, 4};
    // UVs by polygon vertex whose index array names corner v's own value v, `uvIndices` entries of it; colours by
    // polygon whose index names polygon p's value p, `colourIndices` of them; materials by polygon, all index 1.
    const auto make = [&](int32_t uvShort, int32_t colourShort, int32_t materialShort) {
        FbxMesh* mesh = TriRingsMesh(manager, polygons, which);
        FbxGeometryLayer* layer = mesh->GetLayer(0);
        const int32_t vertices = mesh->GetPolygonVertexCount();
        auto* uvs = static_cast<FbxUVChannel*>(layer->CreateElementOfType(kFbxLayerTextureDiffuse, true));
        uvs->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        uvs->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int32_t v = 0; v < vertices; ++v) {
            const FbxVec2d uv(v, 0.5);
            uvs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
            if (v < vertices - uvShort) uvs->GetIndexArray()->Add(&v, kFbxInt32Type);
        }
        auto* colours = layer->CreateElementOfType(kFbxLayerVertexColor);
        colours->SetMappingMode(FbxLayerChannel::eByPolygon);
        colours->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) {
            const FbxRgbaValue colour(p, 0, 0, 1);
            colours->GetDirectArray()->Add(&colour, kFbxDouble4Type);
            if (p < mesh->GetPolygonCount() - colourShort) colours->GetIndexArray()->Add(&p, kFbxInt32Type);
        }
        FbxLayerChannelArray* materials = layer->GetMaterials()->GetIndexArray();
        materials->Clear();
        const int32_t one = 1;
        for (int32_t p = 0; p < mesh->GetPolygonCount() - materialShort; ++p) materials->Add(&one, kFbxInt32Type);
        return mesh;
    };
    const auto indices = [](const FbxLayerChannelArray* array) {
        std::vector<int32_t> values(size_t(array->GetCount()));
        for (int32_t i = 0; i < array->GetCount(); ++i) array->GetAt(i, &values[size_t(i)], kFbxInt32Type);
        return values;
    };
    std::vector<std::string> records;
    FbxCallbackLogListener listener;
    listener.SetCallback(TriReceive, &records);
    manager->GetMessageEmitter()->AddListener(&listener);
    for (const bool legacy : {false, true})
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(std::string(legacy ? "strips" : "projection") + (replace ? ", replaced" : ", kept"));
        const auto triangulate = [&](FbxMesh* source) {
            return replace ? FbxDeformCast<FbxMesh>(converter->Triangulate(source, true, legacy))
                           : legacy ? converter->TriangulateMeshLegacy(source) : converter->TriangulateMesh(source);
        };
        // The whole arrays name each triangle's source corner and polygon.
        records.clear();
        FbxMesh* wholeSource = make(0, 0, 0);
        const int32_t vertices = wholeSource->GetPolygonVertexCount();
        const int32_t polygonCount = wholeSource->GetPolygonCount();
        FbxMesh* whole = triangulate(wholeSource);
        ASSERT_NE(whole, nullptr);
        EXPECT_TRUE(records.empty());
        const std::vector<int32_t> corner = indices(whole->GetLayer(0)->GetUVs()->GetIndexArray());
        const std::vector<int32_t> polygon = indices(whole->GetLayer(0)->VertexColorElement()->GetIndexArray());

        records.clear();
        FbxMesh* shortSource = make(5, 2, 3);
        FbxMesh* triangles = triangulate(shortSource);
        ASSERT_NE(triangles, nullptr);
        const std::vector<int32_t> uvIndices = indices(triangles->GetLayer(0)->GetUVs()->GetIndexArray());
        const std::vector<int32_t> colourIndices =
                indices(triangles->GetLayer(0)->VertexColorElement()->GetIndexArray());
        const std::vector<int32_t> materialIndices = indices(triangles->GetLayer(0)->GetMaterials()->GetIndexArray());
        ASSERT_EQ(uvIndices.size(), corner.size());
        ASSERT_EQ(colourIndices.size(), polygon.size());
        int64_t unvalued = 0;
        for (size_t c = 0; c < corner.size(); ++c) {
            const bool past = corner[c] >= vertices - 5;
            EXPECT_EQ(uvIndices[c], past ? -1 : corner[c]) << "corner " << c;
            unvalued += past;
        }
        for (size_t t = 0; t < polygon.size(); ++t) {
            const bool past = polygon[t] >= polygonCount - 2;
            EXPECT_EQ(colourIndices[t], past ? -1 : polygon[t]) << "triangle " << t;
            unvalued += past;
            EXPECT_EQ(materialIndices[t], polygon[t] >= polygonCount - 3 ? 0 : 1) << "triangle " << t;
        }
        ASSERT_GT(unvalued, 0);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].find("Triangulating mesh \"rings\": entries of its triangles past the end of an index "
                                  "array of its elements (its UVs, normals or colours), which name no value: " +
                                  std::to_string(unvalued)),
                  std::string::npos)
                << records[0];
        triangles->Destroy();
        whole->Destroy();
        if (!replace) {
            shortSource->Destroy();
            wholeSource->Destroy();
        }
    }
    manager->GetMessageEmitter()->RemoveListener(&listener);
}

// Asks the program to quit at the n-th reallocation of the library from now on (0: never; they are only counted).
class TriQuitAtReallocation {
public:
    explicit TriQuitAtReallocation(int64_t n)
    {
        At() = n;
        Count() = 0;
        MemSetReallocateHandler(&Reallocate);
    }
    ~TriQuitAtReallocation()
    {
        MemSetReallocateHandler(MemGetDefaultReallocateHandler());
        Tessarine::Platform::ClearQuitRequest();
    }
    TriQuitAtReallocation(const TriQuitAtReallocation&) = delete;
    TriQuitAtReallocation& operator=(const TriQuitAtReallocation&) = delete;
    static int64_t Made() { return Count(); }

private:
    static int64_t& At()
    {
        static int64_t at = 0;
        return at;
    }
    static int64_t& Count()
    {
        static int64_t count = 0;
        return count;
    }
    static void* Reallocate(void* block, size_t size)
    {
        if (++Count() == At()) Tessarine::Platform::RequestQuit(0);
        return MemGetDefaultReallocateHandler()(block, size);
    }
};

// A mesh to be replaced whose triangulation is asked to quit, at each of the reallocations it makes in turn, is
// left on its node as it was when the triangulation stops: the control points, edges and values it handed to its
// triangles come back to it.
TEST_F(TriangulateTest, ReplacementStoppedByAQuitLeavesTheSourceWhole)
{
    const std::vector<std::vector<int32_t>> polygons = TriMixedPolygons();
    const std::vector<int32_t> which = {4, 3, 0, 5, 4, 3};
    const auto make = [&] {
        FbxMesh* mesh = TriRingsMesh(manager, polygons, which);
        mesh->BuildEdgeArray();
        FbxGeometryLayer* layer = mesh->GetLayer(0);
        AddIndexedUVs(layer, mesh->GetPolygonVertexCount());
        AddPointColours(layer, mesh->GetControlPointsCount());
        return mesh;
    };
    const auto arrays = [](const FbxMesh* mesh) {
        const FbxGeometryLayer* layer = mesh->GetLayer(0);
        return std::vector<const FbxLayerChannelArray*>{
                layer->GetNormals()->GetDirectArray(), layer->GetUVs()->GetDirectArray(),
                layer->GetUVs()->GetIndexArray(), layer->GetMaterials()->GetIndexArray(),
                layer->VertexColorElement()->GetDirectArray()};
    };
    FbxMesh* reference = make();
    int64_t reallocations = 0;
    {
        FbxScene* scene = FbxScene::Create(manager, "counted");
        FbxNode* node = FbxNode::CreateIn(scene, "node");
        node->AddNodeAttribute(make());
        TriQuitAtReallocation counting(0);
        ASSERT_NE(converter->Triangulate(node->GetMesh(), true, false), nullptr);
        reallocations = TriQuitAtReallocation::Made();
    }
    ASSERT_GT(reallocations, 0);
    int64_t stopped = 0;
    for (int64_t n = 1; n <= reallocations; ++n) {
        SCOPED_TRACE("reallocation " + std::to_string(n));
        FbxScene* scene = FbxScene::Create(manager, "scene");
        FbxNode* node = FbxNode::CreateIn(scene, "node");
        FbxMesh* source = make();
        node->AddNodeAttribute(source);
        FbxNodeAttribute* result = nullptr;
        {
            TriQuitAtReallocation quitting(n);
            result = converter->Triangulate(source, true, false);
        }
        if (result != nullptr) continue;
        ++stopped;
        ASSERT_EQ(node->GetMesh(), source);
        EXPECT_EQ(source->GetControlPointsCount(), reference->GetControlPointsCount());
        EXPECT_EQ(std::memcmp(source->GetControlPoints(), reference->GetControlPoints(),
                              sizeof(FbxVec4d) * size_t(reference->GetControlPointsCount())),
                  0);
        ASSERT_EQ(source->EdgeCount(), reference->EdgeCount());
        EXPECT_EQ(std::memcmp(source->EdgeArrayData(), reference->EdgeArrayData(),
                              sizeof(int32_t) * size_t(reference->EdgeCount())),
                  0);
        ASSERT_EQ(source->GetPolygonVertexCount(), reference->GetPolygonVertexCount());
        const std::vector<const FbxLayerChannelArray*> got = arrays(source);
        const std::vector<const FbxLayerChannelArray*> want = arrays(reference);
        for (size_t a = 0; a < want.size(); ++a) EXPECT_TRUE(got[a]->SameContent(*want[a])) << "array " << a;
    }
    // Some of the requests land after the source handed its arrays over.
    EXPECT_GT(stopped, 0);
    reference->Destroy();
}

// A mesh shared by three nodes is replaced on all of them; a triangle mesh stays; a mesh without control points
// makes the scene's answer false while the others are still converted.
// A mesh replaced by its triangles with its normals set apart holds no normals of its own: each of its corners names,
// through the corner table, the source value the carry gives the same corner, with its triangles, materials and the
// polygons cleaned, dropped or touching themselves as the carry's; in ranges of a large mesh as in a small one, and
// with edges (rebuilt in the corner table's block, the normals' table then in one of its own). Normals that leave a
// source corner without a value are carried as before. The index arrays of UV sets by polygon vertex are set apart
// beside them, their triangles' mesh's own left empty, each corner naming through the table the index the carry
// gives it; an index array that leaves a source corner without an entry is carried.
TEST_F(TriangulateTest, NormalsSetApartNameTheValuesTheCarryGives)
{
    const std::vector<std::vector<int32_t>> polygons = TriMixedPolygons();
    std::vector<int32_t> small = {0, 1, 2, 3, 4, 5};
    std::vector<int32_t> large;
    for (int32_t copy = 0; copy < 2 * 65536 / 5 + 64; ++copy) {
        for (int32_t p = 0; p < 5; ++p) large.push_back(p);
        if (copy % 64 == 0) large.push_back(5);
    }
    struct Case {
        const char* name;
        const std::vector<int32_t>* which;
        bool edges;
        bool fewerValues;
        bool fewerIndices = false; // the first UV set's index array an entry short
    };
    const Case cases[] = {{"small", &small, false, false},
                          {"small with edges", &small, true, false},
                          {"large", &large, false, false},
                          {"large with edges", &large, true, false},
                          {"a value short", &small, false, true},
                          {"a UV index short", &small, false, false, true}};
    // The UV sets of layers 0 and 1, by polygon vertex through index arrays.
    const auto uvElement = [](const FbxMesh& mesh, int32_t layer) -> const FbxLayerChannel* {
        const FbxGeometryLayer* l = mesh.GetLayer(layer);
        return l != nullptr ? l->ElementOfType(kFbxLayerTextureDiffuse, true) : nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FbxMesh* made[2] = {};
        for (const bool apart : {false, true}) {
            FbxScene* scene = FbxScene::Create(manager, "scene");
            FbxNode* node = FbxNode::CreateIn(scene, "node");
            scene->GetRootNode()->AddChild(node);
            FbxMesh* mesh = TriRingsMesh(manager, polygons, *c.which, scene);
            if (c.edges) mesh->BuildEdgeArray();
            if (c.fewerValues) {
                FbxLayerChannelArray* values = mesh->GetLayer(0)->GetNormals()->GetDirectArray();
                ASSERT_TRUE(values->Resize(values->GetCount() - 1));
            }
            AddIndexedUVs(mesh->GetLayer(0), mesh->GetPolygonVertexCount() - (c.fewerIndices ? 1 : 0));
            mesh->CreateLayer();
            AddIndexedUVs(mesh->GetLayer(1), mesh->GetPolygonVertexCount());
            node->AddNodeAttribute(mesh);
            FbxMeshConversion conversion(manager);
            conversion.SetNormalsApart(apart);
            ASSERT_TRUE(conversion.TriangulateScene(scene, true, false));
            made[apart] = node->GetMesh();
            ASSERT_NE(made[apart], nullptr);
        }
        const FbxMesh& carried = *made[0];
        const FbxMesh& triangles = *made[1];
        EXPECT_EQ(carried.GetNormalsApart(), nullptr);
        ASSERT_EQ(triangles.GetPolygonVertexCount(), carried.GetPolygonVertexCount());
        EXPECT_TRUE(std::equal(carried.GetPolygonVertices(), carried.GetPolygonVertices() + carried.GetPolygonVertexCount(),
                               triangles.GetPolygonVertices()));
        EXPECT_TRUE(triangles.GetLayer(0)->GetMaterials()->GetIndexArray()->SameContent(
                *carried.GetLayer(0)->GetMaterials()->GetIndexArray()));
        const FbxLayerChannelArray* carriedNormals = carried.GetLayer(0)->GetNormals()->GetDirectArray();
        const FbxMesh::NormalsApart* apart = triangles.GetNormalsApart();
        if (c.fewerValues) {
            EXPECT_EQ(apart, nullptr);
            ASSERT_NE(triangles.GetLayer(0)->GetNormals(), nullptr);
            EXPECT_TRUE(triangles.GetLayer(0)->GetNormals()->GetDirectArray()->SameContent(*carriedNormals));
            continue;
        }
        EXPECT_EQ(triangles.GetLayer(0)->GetNormals(), nullptr);
        ASSERT_NE(apart, nullptr);
        ASSERT_EQ(apart->corners.GetCount(), triangles.GetPolygonVertexCount());
        EXPECT_EQ(apart->largestPolygon, 66); // the ring
        EXPECT_TRUE(apart->cornersInOrder);
        int32_t mismatches = 0;
        for (int32_t corner = 0; corner < triangles.GetPolygonVertexCount(); ++corner) {
            const int32_t from = apart->corners[corner];
            if (from < 0 || from >= apart->values->GetCount()) {
                ++mismatches;
                continue;
            }
            const FbxVec4d expected = carriedNormals->GetVec4dAt(corner);
            const FbxVec4d value = apart->values->GetVec4dAt(from);
            mismatches += std::memcmp(&expected, &value, sizeof value) != 0;
        }
        EXPECT_EQ(mismatches, 0);
        for (int32_t layer = 0; layer < 2; ++layer) {
            SCOPED_TRACE("UV set of layer " + std::to_string(layer));
            const FbxLayerChannelArray* carriedIndices = uvElement(carried, layer)->GetIndexArray();
            const FbxLayerChannelArray* own = uvElement(triangles, layer)->GetIndexArray();
            const FbxLayerChannelArray* indicesApart = apart->UVIndicesOf(uvElement(triangles, layer));
            EXPECT_TRUE(uvElement(triangles, layer)->GetDirectArray()->SameContent(
                    *uvElement(carried, layer)->GetDirectArray()));
            if (c.fewerIndices && layer == 0) {
                EXPECT_EQ(indicesApart, nullptr);
                EXPECT_TRUE(own->SameContent(*carriedIndices));
                continue;
            }
            ASSERT_NE(indicesApart, nullptr);
            EXPECT_EQ(own->GetCount(), 0);
            ASSERT_EQ(carriedIndices->GetCount(), triangles.GetPolygonVertexCount());
            int32_t differ = 0;
            for (int32_t corner = 0; corner < triangles.GetPolygonVertexCount(); ++corner)
                differ += indicesApart->GetIntAt(apart->corners[corner]) != carriedIndices->GetIntAt(corner);
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST_F(TriangulateTest, SceneReplacesSharedAttributesOnEveryNode)
{
    FbxScene* scene = FbxScene::Create(manager, "scene");
    ASSERT_NE(scene, nullptr);
    FbxMesh* shared = FbxMesh::CreateIn(scene, "shared");
    shared->InitControlPoints(4);
    MeshTest::AddPolygons(*shared, {{0, 1, 2, 3}});
    FbxMesh* triangles = FbxMesh::CreateIn(scene, "triangles");
    triangles->InitControlPoints(3);
    MeshTest::AddPolygons(*triangles, {{0, 1, 2}});
    FbxMesh* bad = FbxMesh::CreateIn(scene, "bad");
    MeshTest::AddPolygons(*bad, {{0, 1, 2, 3}});
    std::vector<FbxNode*> nodes;
    for (int32_t i = 0; i < 5; ++i) {
        FbxNode* node = FbxNode::CreateIn(scene, "node");
        scene->GetRootNode()->AddChild(node);
        nodes.push_back(node);
    }
    for (int32_t i = 0; i < 3; ++i) nodes[i]->AddNodeAttribute(shared);
    nodes[3]->AddNodeAttribute(triangles);
    nodes[4]->AddNodeAttribute(bad);

    EXPECT_FALSE(converter->TriangulateScene(scene, true, false));
    FbxMesh* converted = nodes[0]->GetMesh();
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetPolygonCount(), 2);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(nodes[i]->GetNodeAttribute(), converted) << i;
        EXPECT_EQ(nodes[i]->AttributeCount(), 1) << i;
    }
    EXPECT_EQ(nodes[3]->GetNodeAttribute(), triangles);
    EXPECT_EQ(nodes[4]->GetNodeAttribute(), bad);
    EXPECT_EQ(converted->GetScene(), scene);
    EXPECT_EQ(bad->GetPolygonCount(), 1);

    // Without replace the new mesh joins the node as its default attribute, after the old one.
    FbxMesh* quad = FbxMesh::CreateIn(scene, "quad");
    quad->InitControlPoints(4);
    MeshTest::AddPolygons(*quad, {{0, 1, 2, 3}});
    nodes[3]->AddNodeAttribute(quad);
    auto* kept = converter->Triangulate(quad, false, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(nodes[3]->AttributeCount(), 3);
    EXPECT_EQ(nodes[3]->GetNodeAttribute(), kept);
    EXPECT_EQ(nodes[3]->GetNodeAttributeByIndex(1), quad);
}

// Patches and NURBS surfaces are tessellated into triangle meshes that take their place on their nodes.
TEST_F(TriangulateTest, SurfacesBecomeTriangleMeshesOnTheirNodes)
{
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxPatch* patch = FbxPatch::CreateIn(scene, "patch");
    ASSERT_TRUE(patch->InitControlPoints(3, FbxPatch::eLinear, 3, FbxPatch::eLinear));
    patch->SetStep(1, 1);
    for (int32_t i = 0; i < 9; ++i) patch->SetControlPointAt(FbxVec4d(i % 3, i / 3, 0), i);
    FbxNurbsSurface* surface = FbxNurbsSurface::CreateIn(scene, "surface");
    surface->SetOrder(2, 2);
    ASSERT_TRUE(surface->InitControlPoints(2, FbxNurbsSurface::eOpen, 2, FbxNurbsSurface::eOpen));
    const double knots[4] = {0, 0, 1, 1};
    std::copy(knots, knots + 4, surface->UKnotArray());
    std::copy(knots, knots + 4, surface->VKnotArray());
    surface->SetStep(1, 1);
    for (int32_t i = 0; i < 4; ++i) surface->SetControlPointAt(FbxVec4d(i % 2, i / 2, 0, 1), i);
    FbxNode* patchNode = FbxNode::CreateIn(scene, "patchNode");
    FbxNode* surfaceNode = FbxNode::CreateIn(scene, "surfaceNode");
    scene->GetRootNode()->AddChild(patchNode);
    scene->GetRootNode()->AddChild(surfaceNode);
    patchNode->AddNodeAttribute(patch);
    surfaceNode->AddNodeAttribute(surface);

    EXPECT_TRUE(converter->TriangulateScene(scene, true, false));
    FbxMesh* patchMesh = patchNode->GetMesh();
    ASSERT_NE(patchMesh, nullptr);
    EXPECT_EQ(patchNode->AttributeCount(), 1);
    EXPECT_TRUE(patchMesh->IsTriangleMesh());
    EXPECT_EQ(patchMesh->GetPolygonCount(), 8);
    FbxMesh* surfaceMesh = surfaceNode->GetMesh();
    ASSERT_NE(surfaceMesh, nullptr);
    EXPECT_EQ(surfaceNode->AttributeCount(), 1);
    EXPECT_TRUE(surfaceMesh->IsTriangleMesh());
    EXPECT_GT(surfaceMesh->GetPolygonCount(), 0);
}

// The strip method keeps the source's edges (each still joins the same control points) and adds n - 3 diagonals per
// polygon; by-edge values follow (diagonals get zero). The projection method rebuilds the edges; by-edge values
// follow the control points. Without edges, a by-edge element has nothing to describe and goes.
TEST_F(TriangulateTest, EdgesAndByEdgeValuesFollowTheTriangles)
{
    for (const bool legacy : {true, false}) {
        FbxMesh* mesh = Make(10, {{0, 1, 2, 3, 4, 5}, {5, 4, 6, 7}, {7, 6, 8}, {0, 5, 7, 9}});
        const double xy[10][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {1, 2}, {0, 2}, {1, 3}, {-1, 1}};
        for (int32_t i = 0; i < 10; ++i) mesh->SetControlPointAt(FbxVec4d(xy[i][0], xy[i][1], 0), i);
        mesh->BuildEdgeArray();
        const int32_t edges = mesh->EdgeCount();
        FbxDoubleChannel* creases = mesh->AddEdgeCreaseElement();
        ASSERT_NE(creases, nullptr);
        creases->SetMappingMode(FbxLayerChannel::eByEdge);
        std::vector<std::pair<int32_t, int32_t>> ends;
        for (int32_t e = 0; e < edges; ++e) {
            int32_t a, b;
            mesh->EdgeVertices(e, a, b);
            ends.emplace_back(a, b);
            const double value = 1.0 + e;
            creases->GetDirectArray()->Add(&value, kFbxDoubleType);
        }
        FbxMesh* result = legacy ? converter->TriangulateMeshLegacy(mesh) : converter->TriangulateMesh(mesh);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetPolygonCount(), 4 + 2 + 1 + 2);
        ASSERT_EQ(result->EdgeCount(), edges + 3 + 1 + 0 + 1);
        const FbxDoubleChannel* carried = result->GetLayer(0)->EdgeCreaseElement();
        ASSERT_NE(carried, nullptr);
        ASSERT_EQ(carried->GetDirectArray()->GetCount(), result->EdgeCount());
        for (int32_t e = 0; e < result->EdgeCount(); ++e) {
            int32_t a, b;
            result->EdgeVertices(e, a, b);
            int32_t old = -1;
            for (int32_t k = 0; k < edges; ++k) {
                if ((ends[k].first == a && ends[k].second == b) || (ends[k].first == b && ends[k].second == a)) old = k;
            }
            if (legacy && e < edges) {
                EXPECT_EQ(std::make_pair(a, b), ends[e]) << e;
            }
            EXPECT_EQ(carried->GetDirectArray()->GetDoubleAt(e), old >= 0 ? 1.0 + old : 0.0) << e;
        }
        result->Destroy();

        // The same mesh without edges loses its by-edge element.
        mesh->SetEdgeCount(0);
        result = legacy ? converter->TriangulateMeshLegacy(mesh) : converter->TriangulateMesh(mesh);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->EdgeCount(), 0);
        EXPECT_EQ(result->GetLayer(0)->EdgeCreaseElement(), nullptr);
    }
}

// Edge smoothing becomes smoothing groups before the edges change; the groups then follow the polygons.
TEST_F(TriangulateTest, EdgeSmoothingBecomesGroupsOfTheTriangles)
{
    for (const int32_t variant : {0, 1, 2, 3}) {
        const bool legacy = variant & 1;
        const bool edges = variant & 2;
        FbxMesh* mesh = Make(6, {{0, 1, 4, 3}, {1, 2, 5, 4}});
        for (int32_t i = 0; i < 6; ++i) mesh->SetControlPointAt(FbxVec4d(i % 3, i / 3, 0), i);
        mesh->BuildEdgeArray();
        const int32_t edgeCount = mesh->EdgeCount();
        if (!edges) mesh->SetEdgeCount(0);
        FbxIntChannel* smoothing = mesh->AddSmoothingElement();
        ASSERT_NE(smoothing, nullptr);
        smoothing->SetMappingMode(FbxLayerChannel::eByEdge);
        smoothing->SetReferenceMode(FbxLayerChannel::eDirect);
        for (int32_t e = 0; e < edgeCount; ++e) {
            const int32_t smooth = 1;
            smoothing->GetDirectArray()->Add(&smooth, kFbxInt32Type);
        }
        FbxMesh* result = legacy ? converter->TriangulateMeshLegacy(mesh) : converter->TriangulateMesh(mesh);
        ASSERT_NE(result, nullptr);
        const FbxIntChannel* groups = result->GetLayer(0)->SmoothingElement();
        ASSERT_NE(groups, nullptr);
        EXPECT_EQ(groups->GetMappingMode(), FbxLayerChannel::eByPolygon);
        ASSERT_EQ(groups->GetDirectArray()->GetCount(), 4);
        for (int32_t t = 0; t < 4; ++t) EXPECT_EQ(groups->GetDirectArray()->GetIntAt(t), 1) << t;
        // Edges only where the source had them.
        EXPECT_EQ(result->EdgeCount(), edges ? edgeCount + 2 : 0);
        // The source keeps its edge smoothing.
        EXPECT_EQ(mesh->GetLayer(0)->SmoothingElement()->GetMappingMode(), FbxLayerChannel::eByEdge);
    }
}

// User data by polygon vertex follows its corners; a vertex crease (by control point) keeps its values.
TEST_F(TriangulateTest, UserDataAndCreasesMatchTheTriangles)
{
    FbxMesh* mesh = Make(5, {{0, 1, 2, 3, 4}});
    const double xy[5][2] = {{0, 0}, {2, 0}, {2, 2}, {1, 0.5}, {0, 2}};
    for (int32_t i = 0; i < 5; ++i) mesh->SetControlPointAt(FbxVec4d(xy[i][0], xy[i][1], 0), i);
    if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
    const FbxValueType types[1] = {FbxDataTypeHandle(FbxDataTypeIndex::Float)};
    const char* names[1] = {"weight"};
    FbxUserDataChannel* data = CreateUserDataChannel(mesh, "data", 7, types, names, 1);
    ASSERT_NE(data, nullptr);
    data->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    data->ResizeAllFields(5);
    for (int32_t v = 0; v < 5; ++v) {
        const float value = 10.0f + float(v);
        data->GetFieldArray(0)->SetAt(v, &value, kFbxFloatType);
    }
    mesh->GetLayer(0)->StoreUserDataElement(data);
    FbxDoubleChannel* creases = mesh->AddVertexCreaseElement();
    ASSERT_NE(creases, nullptr);
    creases->SetMappingMode(FbxLayerChannel::eByVertice);
    for (int32_t c = 0; c < 5; ++c) {
        const double value = 0.5 * c;
        creases->GetDirectArray()->Add(&value, kFbxDoubleType);
    }
    ASSERT_EQ(mesh->GetVertexCrease(3), 1.5);

    for (const bool legacy : {false, true}) {
        FbxMesh* result = legacy ? converter->TriangulateMeshLegacy(mesh) : converter->TriangulateMesh(mesh);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetPolygonCount(), 3);
        const FbxUserDataChannel* carried = result->GetLayer(0)->UserDataElement();
        ASSERT_NE(carried, nullptr);
        ASSERT_EQ(carried->GetFieldArray(0)->GetCount(), 9);
        for (int32_t corner = 0; corner < 9; ++corner) {
            const int32_t point = result->GetPolygonVertices()[corner];
            EXPECT_EQ(carried->GetFieldArray(0)->GetFloatAt(corner), 10.0f + float(point)) << corner;
        }
        for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(result->GetVertexCrease(c), 0.5 * c);
    }
}

// Shape normals by polygon vertex follow the corners; cluster and shape indices that name no control point are
// dropped rather than carried into the new mesh.
TEST_F(TriangulateTest, ShapesAndClustersStayWithinTheControlPoints)
{
    FbxMesh* mesh = Make(4, {{0, 1, 2, 3}});
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(FbxVec4d(xy[i][0], xy[i][1], 0), i);
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    cluster->AddControlPointIndex(2, 0.5);
    cluster->AddControlPointIndex(1000000000, 1.0);
    cluster->AddControlPointIndex(-3, 1.0);
    cluster->AddControlPointIndex(3, 0.25);
    skin->AddCluster(cluster);
    mesh->AttachDeformer(skin);
    FbxShape* shape = FbxShape::Create(manager, "target");
    shape->InitControlPoints(4);
    shape->AddControlPointIndex(1);
    shape->AddControlPointIndex(1000000000);
    if (shape->GetLayerCount() == 0) shape->CreateLayer();
    auto* normals = static_cast<FbxVec4dChannel*>(shape->GetLayer(0)->CreateElementOfType(kFbxLayerNormal));
    normals->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    for (int32_t v = 0; v < 4; ++v) {
        const FbxVec4d n(v, 0, 1, 0);
        normals->GetDirectArray()->Add(&n, kFbxDouble4Type);
    }
    FbxBlendShape* blendShape = FbxBlendShape::Create(manager, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
    ASSERT_GE(mesh->AttachDeformer(blendShape), 0);
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    ASSERT_TRUE(channel->AddTargetShape(shape));

    for (const bool legacy : {false, true}) {
        FbxMesh* result = legacy ? converter->TriangulateMeshLegacy(mesh) : converter->TriangulateMesh(mesh);
        ASSERT_NE(result, nullptr);
        auto* newSkin = static_cast<FbxSkin*>(result->GetDeformer(0, FbxGeometry::eSkin));
        ASSERT_NE(newSkin, nullptr);
        const FbxCluster* newCluster = newSkin->GetCluster(0);
        ASSERT_NE(newCluster, nullptr);
        ASSERT_EQ(newCluster->GetControlPointIndicesCount(), 2);
        EXPECT_EQ(newCluster->GetControlPointIndices()[0], 2);
        EXPECT_EQ(newCluster->GetControlPointIndices()[1], 3);
        EXPECT_EQ(newCluster->GetControlPointWeights()[1], 0.25);
        const FbxShape* newShape = result->GetShape(0, 0, 0);
        ASSERT_NE(newShape, nullptr);
        ASSERT_NE(newShape, shape);
        ASSERT_EQ(newShape->GetControlPointIndicesCount(), 1);
        const FbxVec4dChannel* carried = newShape->GetLayer(0)->GetNormals();
        ASSERT_EQ(carried->GetDirectArray()->GetCount(), 6);
        for (int32_t corner = 0; corner < 6; ++corner) {
            EXPECT_EQ(carried->GetDirectArray()->GetVec4dAt(corner).x, result->GetPolygonVertices()[corner]);
        }
        // The source's own shape is left alone.
        EXPECT_EQ(normals->GetDirectArray()->GetCount(), 4);
    }
}

// The polygons of an OBJ file: its points and, per face, the point indices (0-based).
struct TriObj {
    std::vector<TriVec> points;
    std::vector<std::vector<int32_t>> faces;
};

TriObj TriReadObj(const std::string& path)
{
    TriObj obj;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            TriVec p{};
            words >> p.x >> p.y >> p.z;
            obj.points.push_back(p);
        } else if (kind == "f") {
            std::vector<int32_t> face;
            std::string corner;
            while (words >> corner) face.push_back(std::atoi(corner.c_str()) - 1);
            obj.faces.push_back(face);
        }
    }
    return obj;
}

double TriTriangleArea(const TriVec& a, const TriVec& b, const TriVec& c)
{
    const TriVec n = TriCross(TriSub(b, a), TriSub(c, a));
    return 0.5 * std::sqrt(TriDot(n, n));
}

// Debian's assimp triangulates the n-gons Blender wrote; the projection method gives every polygon as many triangles
// and the same area, and the strip method as many triangles.
TEST_F(TriangulateTest, PeerAssimpOnBlenderNgons)
{
    if (TessTest::ShellStatus("command -v assimp") != 0) GTEST_SKIP() << "assimp-utils is not installed";
    const std::string input = TessTest::SourceDir() + "/tests/data/fbx/blender_ngons.obj";
    std::string folder = ::testing::TempDir() + "tri-peer-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string output = folder + "/triangles.obj";
    ASSERT_EQ(TessTest::ShellStatus("cd " + TessTest::ShellQuote(folder) + " && assimp export "
                                    + TessTest::ShellQuote(input) + " " + TessTest::ShellQuote(output) + " -tri"),
              0);
    const TriObj source = TriReadObj(input);
    const TriObj peer = TriReadObj(output);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(source.faces.size(), 10u);

    FbxMesh* mesh = FbxMesh::Create(manager, "ngons");
    mesh->InitControlPoints(int32_t(source.points.size()));
    for (size_t i = 0; i < source.points.size(); ++i) {
        mesh->SetControlPointAt(FbxVec4d(source.points[i].x, source.points[i].y, source.points[i].z), int32_t(i));
    }
    for (const auto& face : source.faces) {
        mesh->BeginPolygon();
        for (int32_t point : face) mesh->AddPolygon(point);
        mesh->EndPolygon();
    }
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "strip" : "projection");
        FbxMesh* result = legacy ? converter->TriangulateMeshLegacy(mesh) : converter->TriangulateMesh(mesh);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(size_t(result->GetPolygonCount()), peer.faces.size());
        size_t triangle = 0;
        for (size_t f = 0; f < source.faces.size(); ++f) {
            const size_t count = source.faces[f].size() - 2;
            double ours = 0.0, theirs = 0.0;
            for (size_t t = triangle; t < triangle + count; ++t) {
                const auto& p = peer.faces[t];
                ASSERT_EQ(p.size(), 3u);
                theirs += TriTriangleArea(peer.points[p[0]], peer.points[p[1]], peer.points[p[2]]);
                const int32_t* c = result->GetPolygonVertices() + 3 * t;
                ours += TriTriangleArea(source.points[c[0]], source.points[c[1]], source.points[c[2]]);
            }
            if (!legacy) {
                EXPECT_NEAR(ours, theirs, 1e-5 * theirs) << "face " << f << " of " << count + 2;
            }
            triangle += count;
        }
        EXPECT_EQ(triangle, peer.faces.size());
    }
}

// With replace, the blend-shape animation moves to the new mesh: the animated channel's curve is copied, the static
// channel's percent carried; the old channels, curve nodes and curves are taken apart with the old mesh.
class TriangulateShapeAnimation : public AnimNodeSupport::AnimNodeEnv {};

TEST_F(TriangulateShapeAnimation, ReplaceCarriesBlendShapeAnimation)
{
    FbxAnimLayer* layer = MakeStack("Take 001", 1)->GetLayer(0);
    FbxNode* node = FbxNode::CreateIn(scene, "node");
    scene->GetRootNode()->AddChild(node);
    FbxMesh* mesh = FbxMesh::CreateIn(scene, "mesh");
    mesh->InitControlPoints(4);
    MeshTest::AddPolygons(*mesh, {{0, 1, 2, 3}});
    for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(FbxVec4d(i & 1, i >> 1, 0), i);
    node->AddNodeAttribute(mesh);
    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "blend");
    const char* names[2] = {"smile", "frown"};
    for (const char* name : names) {
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, name);
        blend->AddBlendShapeChannel(channel);
        channel->AddTargetShape(FbxShape::CreateIn(scene, name), 100.0);
    }
    mesh->AttachDeformer(blend);
    FbxAnimCurve* curve = mesh->GetShapeChannel(0, 0, layer, true);
    ASSERT_NE(curve, nullptr);
    curve->KeyAdd(FbxTickTime(0));
    curve->KeySetValue(0, 10.0f);
    curve->KeyAdd(FbxTickTime(100));
    curve->KeySetValue(1, 30.0f);
    ASSERT_TRUE(mesh->SetShapeDeformPercent(0, 1, 40.0));
    const FbxObjectQuery curves = FbxObjectQuery::ObjectType(FbxAnimCurve::StaticClassId());
    const int32_t curvesBefore = scene->RootProperty().GetSrcObjectCountMatching(curves);

    FbxMeshConversion converter(manager);
    auto* result = FbxDeformCast<FbxMesh>(converter.Triangulate(mesh, true, false));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(node->GetNodeAttribute(), result);
    EXPECT_EQ(node->AttributeCount(), 1);
    ASSERT_EQ(result->GetDeformerCount(FbxGeometry::eBlendShape), 1);
    FbxAnimCurve* copied = result->GetShapeChannel(0, 0, layer, false);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->KeyGetCount(), 2);
    EXPECT_NEAR(copied->Evaluate(FbxTickTime(50)), 20.0, 1e-4);
    EXPECT_EQ(result->GetShapeDeformPercent(0, 1), 40.0);
    EXPECT_EQ(result->GetShapeChannel(0, 1, layer, false), nullptr);
    // The old curve went with the old mesh; only the copy remains.
    EXPECT_EQ(scene->RootProperty().GetSrcObjectCountMatching(curves), curvesBefore);
}

} // namespace
