// The one builder of imported scenes: the mesh settings in which the two
// scene libraries differ (corner order and normals under Flip Z, which
// weights count, where weight lists go), node trees of any depth made and
// freed without recursion, and effector values taken from effectors only.

#include "RecordingHandler.h"

#include "c4d/Nodes.h"
#include "importscene/SceneNode.h"
#include "platform/os/MemoryPages.h"
#include "resource/C4DFile.h"
#include "resource/ImportedSceneBuilder.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/ObjectLoaderElements.h"
#include "scenegraph/cameras/CameraNode.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <vector>

using namespace TessTest;
namespace Plain = Tessarine::ImportedScene;
namespace SG = Tessarine::Scenegraph;
namespace C4D = Tessarine::TessarineC4D;

namespace {

// A quad (0, 1, 2, 3) in z = 1 with stored normals (0, 0, 1), two clusters.
Plain::Mesh BuilderQuad()
{
    Plain::Mesh mesh;
    mesh.name = "Quad";
    mesh.pointCount = 4;
    mesh.polygonCount = 1;
    mesh.cornerCount = 4;
    mesh.points = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    mesh.polygonSizes = {4};
    mesh.cornerIndices = {0, 1, 2, 3};
    mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    Plain::SkinCluster& a = mesh.clusters.emplace_back();
    a.name = "A";
    a.indices = {0, 1};
    a.weights = {0.5f, -0.25f};
    Plain::SkinCluster& b = mesh.clusters.emplace_back();
    b.name = "B";
    b.indices = {0};
    b.weights = {0.5f};
    return mesh;
}

struct BuilderRun {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = new Object();
    TestLayer* layer = new TestLayer(object);
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    LoadPoints points;
    std::deque<BoneRecord> bones;
    std::unique_ptr<PolygonList> list;
    BuilderRun() { scratch->Reset(); }
    ~BuilderRun()
    {
        list.reset();
        delete layer;
        object->Release();
        scratch->Release();
        handler->Release();
    }
    void Run(const Plain::Mesh& mesh, bool flipZ)
    {
        ImportedSceneBuilder::BuildPoints(points, mesh, 1.0f, flipZ, bones, "test");
        list = std::make_unique<PolygonList>(1, 4);
        ImportedSceneBuilder::BuildPolygons(layer, *list, mesh, 0, points.data(), false, false, flipZ, "test");
    }
};

// A node of a bridge-like tree.
struct BuilderBridgeNode {
    int id = 0;
    std::vector<BuilderBridgeNode*> children;
    const std::vector<BuilderBridgeNode*>& GetChildren() const { return children; }
};

} // namespace

TEST(ImportedSceneBuilder, MeshSettingsDecideCornerOrderNormalsAndWeights)
{
    const struct {
        const char* what;
        bool mirror;
        bool flipZ;
        bool positiveOnly;
        bool everyPoint;
        std::vector<int32_t> corners;
        float normalZ;
        int32_t point1Weights;
        bool point3HasList;
    } cases[] = {
        {"as stored", true, false, true, true, {0, 1, 2, 3}, 1.0f, 0, true},
        {"mirrored under Flip Z", true, true, true, true, {3, 2, 1, 0}, -1.0f, 0, true},
        {"kept under Flip Z", false, true, true, true, {0, 1, 2, 3}, 1.0f, 0, true},
        {"every weight but zero, lists where weighed", false, false, false, false, {0, 1, 2, 3}, 1.0f, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plain::Mesh mesh = BuilderQuad();
        mesh.settings.mirrorUnderFlipZ = c.mirror;
        mesh.settings.positiveWeightsOnly = c.positiveOnly;
        mesh.settings.weightListOnEveryPoint = c.everyPoint;
        BuilderRun run;
        run.Run(mesh, c.flipZ);
        ASSERT_EQ(run.list->m_numPolygons, 1u);
        const LoadPolygon& polygon = run.list->m_polygons.at(0);
        EXPECT_EQ(std::vector<int32_t>(polygon.m_pointIndices, polygon.m_pointIndices + polygon.m_numVertices),
                  c.corners);
        ASSERT_NE(run.points[0].m_corners, nullptr);
        EXPECT_FLOAT_EQ(run.points[0].m_corners->m_normal[2], c.normalZ);
        // Point 0 is weighed by both bones, point 1 by a negative weight.
        ASSERT_NE(run.points[0].m_weights, nullptr);
        EXPECT_EQ(run.points[0].m_weights->m_count, 2);
        EXPECT_EQ(run.points[0].m_weights->m_entries[1].m_map->m_name, "B");
        const int32_t point1 = run.points[1].m_weights ? run.points[1].m_weights->m_count : 0;
        EXPECT_EQ(point1, c.point1Weights);
        EXPECT_EQ(run.points[3].m_weights != nullptr, c.point3HasList);
    }
}

// The walk in ranges keeps its polygons' first mesh corners only when a
// polygon is skipped (else a polygon's corners start at its first slot), and
// makes the list's records after its instances: a polygon past a skipped one
// still takes its own corners' normals and points, whether the walk runs in
// one range or in its most, and a walk that smooths its instances itself
// leaves the instances the scene mesh build's smoothing would, with its
// corners released and the list marked so.
TEST(ImportedSceneBuilder, TheWalkInRangesTakesEachPolygonsOwnCornersPastASkippedOne)
{
    Plain::Mesh mesh;
    mesh.pointCount = 6;
    mesh.points = {0, 0, 0, 1, 0, 0, 1, 1, 0.2f, 0, 1, 0.1f, 0.5f, 2, 0, 1.5f, 1.5f, 0.3f};
    // The second polygon names a point the mesh lacks.
    mesh.polygonSizes = {3, 3, 4, 3};
    mesh.polygonCount = 4;
    mesh.cornerIndices = {0, 1, 2, 0, 2, 9, 2, 3, 4, 5, 1, 2, 3};
    mesh.cornerCount = 13;
    Plain::UVSet& set = mesh.uvSets.emplace_back();
    set.name = "UVMap";
    for (int c = 0; c < 13; ++c) {
        // A normal of its own for every corner, so that no two weld.
        const float x = 0.05f * float(c), length = std::sqrt(x * x + 0.04f + 1.0f);
        mesh.normals.insert(mesh.normals.end(), {x / length, 0.2f / length, 1.0f / length});
        set.uvs.insert(set.uvs.end(), {0.05f * float(c), 1.0f - 0.03f * float(c)});
    }
    const std::vector<std::vector<int32_t>> points = {{0, 1, 2}, {2, 3, 4, 5}, {1, 2, 3}};
    const std::vector<int32_t> meshCorners = {0, 1, 2, 6, 7, 8, 9, 10, 11, 12};

    struct Slot {
        float normal[3];
        float tangent[3];
        float handedness;
    };
    const auto frames = [](const BuilderRun& run, const PolygonList& list) {
        std::vector<Slot> out;
        for (uint32_t s = 0; s < 10; ++s) {
            const VertexInstance* instance = run.scratch->GetVertexInstance(list.m_vertexIdPool[s]);
            Slot& slot = out.emplace_back();
            std::memcpy(slot.normal, instance->m_normal, sizeof(slot.normal));
            std::memcpy(slot.tangent, instance->m_tangent, sizeof(slot.tangent));
            slot.handedness = instance->m_handedness;
        }
        return out;
    };
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    for (const size_t rangeMinimum : {size_t(0), size_t(1)}) {
        ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
        std::vector<Slot> smoothedAfter;
        for (const bool smoothInWalk : {false, true}) {
            SCOPED_TRACE(std::string(rangeMinimum ? "most ranges" : "one range") +
                         (smoothInWalk ? ", smoothed by the walk" : ", smoothed after it"));
            BuilderRun run;
            ImportedSceneBuilder::BuildPoints(run.points, mesh, 1.0f, false, run.bones, "test");
            run.list = std::make_unique<PolygonList>(4, 13);
            PolygonList& list = *run.list;
            ImportedSceneBuilder::BuildPolygons(run.layer, list, mesh, 0, run.points.data(), false, false, false,
                                                "test", false, smoothInWalk);
            ASSERT_EQ(list.m_numPolygons, 3u);
            EXPECT_EQ(list.m_polygons.size(), 4u);
            EXPECT_EQ(list.m_instancesSmoothed, smoothInWalk);
            EXPECT_EQ(run.scratch->GetNumCorners(), smoothInWalk ? 0u : 10u);
            EXPECT_EQ(run.points[2].m_corners == nullptr, smoothInWalk);
            uint32_t slot = 0;
            for (uint32_t p = 0; p < 3; ++p) {
                const LoadPolygon& polygon = list.m_polygons[p];
                ASSERT_EQ(polygon.m_pointIndices, list.m_pointIndexPool.data() + slot);
                ASSERT_EQ(polygon.m_vertexIds, list.m_vertexIdPool.data() + slot);
                EXPECT_EQ(std::vector<int32_t>(polygon.m_pointIndices, polygon.m_pointIndices + polygon.m_numVertices),
                          points[p]);
                for (uint32_t j = 0; j < polygon.m_numVertices; ++j, ++slot) {
                    const VertexInstance* instance = run.scratch->GetVertexInstance(polygon.m_vertexIds[j]);
                    ASSERT_NE(instance, nullptr);
                    EXPECT_EQ(instance->m_point, &run.points[size_t(polygon.m_pointIndices[j])]);
                    EXPECT_EQ(instance->m_polygonNumber, int32_t(p));
                    const int32_t c = meshCorners[slot];
                    EXPECT_FLOAT_EQ(instance->m_uv[0][0], 0.05f * float(c)) << "slot " << slot;
                    if (smoothInWalk) continue;
                    for (int k = 0; k < 3; ++k)
                        EXPECT_EQ(instance->m_normal[k], mesh.normals[size_t(c) * 3 + size_t(k)]) << "slot " << slot;
                }
            }
            if (!smoothInWalk) {
                // The scene mesh build's own smoothing, after the walk.
                ObjectLoadHelpers::SmoothVertexInstances(run.points.data(), uint32_t(run.points.size()));
                smoothedAfter = frames(run, list);
                continue;
            }
            const std::vector<Slot> slots = frames(run, list);
            ASSERT_EQ(slots.size(), smoothedAfter.size());
            EXPECT_EQ(std::memcmp(slots.data(), smoothedAfter.data(), slots.size() * sizeof(Slot)), 0);
        }
    }
}

// A pole's fan: its centre's corners share one normal and part by their
// coordinates alone (one instance each, all of one frame), but for one of
// another normal and one that repeats its neighbour's coordinates (welded
// to it). The walk's own smoothing gives every slot the frame the scene
// mesh build's smoothing after the walk gives it, in one range or in its
// most.
TEST(ImportedSceneBuilder, AFansInstancesOfOneNormalTakeTheFramesOfTheSmoothingAfterTheWalk)
{
    constexpr int kFan = 6;
    Plain::Mesh mesh;
    mesh.pointCount = kFan + 1;
    mesh.points = {0, 0, 0};
    for (int k = 0; k < kFan; ++k) {
        const float a = 6.2831853f * float(k) / float(kFan);
        mesh.points.insert(mesh.points.end(), {std::cos(a), std::sin(a), -0.1f * float(k % 3)});
    }
    Plain::UVSet& set = mesh.uvSets.emplace_back();
    set.name = "UVMap";
    for (int k = 0; k < kFan; ++k) {
        mesh.polygonSizes.push_back(3);
        mesh.cornerIndices.insert(mesh.cornerIndices.end(), {0, 1 + k, 1 + (k + 1) % kFan});
        // The centre's normal: (0, 0, 1) but for triangle 2; its
        // coordinates: its own but for triangle 5, which repeats 4's.
        const bool tilted = k == 2;
        mesh.normals.insert(mesh.normals.end(), {tilted ? 0.6f : 0.0f, 0.0f, tilted ? 0.8f : 1.0f});
        const float u = 0.1f * float(k == 5 ? 4 : k);
        set.uvs.insert(set.uvs.end(), {u, 1.0f});
        for (int j = 1; j < 3; ++j) {
            // Every ring corner a normal and coordinates of its own.
            const float x = 0.03f * float(3 * k + j), length = std::sqrt(x * x + 1.0f);
            mesh.normals.insert(mesh.normals.end(), {x / length, 0.0f, 1.0f / length});
            set.uvs.insert(set.uvs.end(), {x, 0.5f * float(j)});
        }
    }
    mesh.polygonCount = kFan;
    mesh.cornerCount = 3 * kFan;
    constexpr uint32_t kSlots = 3 * kFan;

    struct Slot {
        uint32_t id;
        float normal[3];
        float tangent[3];
        float handedness;
    };
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    for (const size_t rangeMinimum : {size_t(0), size_t(1)}) {
        ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
        std::vector<Slot> runs[2];
        for (const bool smoothInWalk : {false, true}) {
            SCOPED_TRACE(std::string(rangeMinimum ? "most ranges" : "one range") +
                         (smoothInWalk ? ", smoothed by the walk" : ", smoothed after it"));
            BuilderRun run;
            ImportedSceneBuilder::BuildPoints(run.points, mesh, 1.0f, false, run.bones, "test");
            run.list = std::make_unique<PolygonList>(kFan, kSlots);
            PolygonList& list = *run.list;
            ImportedSceneBuilder::BuildPolygons(run.layer, list, mesh, 0, run.points.data(), false, false, false,
                                                "test", false, smoothInWalk);
            ASSERT_EQ(list.m_numPolygons, uint32_t(kFan));
            // Five instances at the centre (triangle 5's welds to 4's), one
            // for every ring corner.
            EXPECT_EQ(run.scratch->GetNumVertexInstances(), 5u + 2u * kFan);
            EXPECT_EQ(list.m_vertexIdPool[15], list.m_vertexIdPool[12]);
            if (!smoothInWalk) ObjectLoadHelpers::SmoothVertexInstances(run.points.data(), uint32_t(run.points.size()));
            for (uint32_t s = 0; s < kSlots; ++s) {
                const VertexInstance* instance = run.scratch->GetVertexInstance(list.m_vertexIdPool[s]);
                Slot& slot = runs[smoothInWalk].emplace_back();
                slot.id = list.m_vertexIdPool[s];
                std::memcpy(slot.normal, instance->m_normal, sizeof(slot.normal));
                std::memcpy(slot.tangent, instance->m_tangent, sizeof(slot.tangent));
                slot.handedness = instance->m_handedness;
            }
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(Slot)), 0);
        // The centre's instances of one normal share a frame; the tilted one
        // has one of its own.
        EXPECT_EQ(std::memcmp(&runs[1][0].normal, &runs[1][3].normal, sizeof(float) * 7), 0);
        EXPECT_NE(std::memcmp(&runs[1][0].normal, &runs[1][6].normal, sizeof(float) * 7), 0);
    }
}

// The walk in ranges tells a point's corners apart from the mesh's arrays
// as the one walk tells its instances apart (VertexInstance::Equals): a fan
// whose centre corners share one normal and differ by a second coordinate
// set within and beyond the tolerance, by a colour's alpha byte and by the
// first set within and beyond it welds the same corners into the same
// instances, with the coordinates as stored and turned. A polygon naming
// one point twice sends a whole mesh to the one walk.
TEST(ImportedSceneBuilder, TheWalkInRangesWeldsACornerWhereTheOneWalkWeldsIt)
{
    constexpr int kFan = 7, kSlots = 3 * kFan;
    const auto fan = [](bool oneWalk) {
        Plain::Mesh mesh;
        mesh.pointCount = kFan + 4;
        mesh.points = {0, 0, 0};
        for (int k = 0; k < kFan + 3; ++k) {
            const float a = 6.2831853f * float(k) / float(kFan);
            mesh.points.insert(mesh.points.end(), {std::cos(a), std::sin(a), k < kFan ? 0.0f : 1.0f});
        }
        mesh.uvSets.resize(2);
        Plain::UVSet& first = mesh.uvSets[0];
        first.name = "UVMap";
        Plain::UVSet& second = mesh.uvSets[1];
        second.name = "Second";
        std::vector<uint32_t>& colours = mesh.colourSets.emplace_back();
        // The centre corner of triangle k against triangle 0's: the second
        // set 5e-5 off (welds), 2e-4 off (apart), the alpha byte one less
        // (apart), the first set 9e-5 off (welds), 2e-4 off (apart), NaN
        // (told apart from nothing: welds to the latest instance, 5's).
        const float secondOff[kFan] = {0, 5e-5f, 2e-4f, 0, 0, 0, 0};
        const float firstOff[kFan] = {0, 0, 0, 0, 9e-5f, 2e-4f, std::nanf("")};
        for (int k = 0; k < kFan; ++k) {
            mesh.polygonSizes.push_back(3);
            mesh.cornerIndices.insert(mesh.cornerIndices.end(), {0, 1 + k, 1 + (k + 1) % kFan});
            first.uvs.insert(first.uvs.end(), {0.5f, 0.25f + firstOff[k]});
            second.uvs.insert(second.uvs.end(), {0.75f + secondOff[k], 0.5f});
            colours.push_back(k == 3 ? 0xfe808080u : 0xff808080u);
            for (int j = 1; j < 3; ++j) {
                const float x = 0.1f * float(2 * k + j);
                first.uvs.insert(first.uvs.end(), {x, 0.0f});
                second.uvs.insert(second.uvs.end(), {x, 1.0f});
                colours.push_back(0xff000000u | uint32_t(2 * k + j));
            }
        }
        const int32_t last = kFan + 1;
        mesh.polygonSizes.push_back(3);
        mesh.cornerIndices.insert(mesh.cornerIndices.end(), {last, oneWalk ? last : last + 1, last + 2});
        for (int j = 0; j < 3; ++j) {
            first.uvs.insert(first.uvs.end(), {0.0f, 0.0f});
            second.uvs.insert(second.uvs.end(), {0.0f, 0.0f});
            colours.push_back(0xffffffffu);
        }
        mesh.polygonCount = int32_t(mesh.polygonSizes.size());
        mesh.cornerCount = int32_t(mesh.cornerIndices.size());
        for (size_t c = 0; c < mesh.cornerIndices.size(); ++c) mesh.normals.insert(mesh.normals.end(), {0, 0, 1});
        return mesh;
    };
    struct Slot {
        uint32_t id;
        float uv[4][2];
        float colour[4];
    };
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    for (const bool flipUVs : {false, true}) {
        std::vector<Slot> runs[3];
        int run = 0;
        for (const auto& [oneWalk, rangeMinimum] : {std::pair{true, size_t(0)}, {false, size_t(0)}, {false, size_t(1)}}) {
            SCOPED_TRACE(std::string(oneWalk ? "one walk" : rangeMinimum ? "most ranges" : "one range") +
                         (flipUVs ? ", turned" : ", as stored"));
            ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
            const Plain::Mesh mesh = fan(oneWalk);
            BuilderRun built;
            ImportedSceneBuilder::BuildPoints(built.points, mesh, 1.0f, false, built.bones, "test");
            built.list = std::make_unique<PolygonList>(kFan + 1, kSlots + 3);
            PolygonList& list = *built.list;
            ImportedSceneBuilder::BuildPolygons(built.layer, list, mesh, 0, built.points.data(), false, flipUVs, false,
                                                "test");
            ASSERT_EQ(list.m_numPolygons, uint32_t(kFan + 1));
            for (uint32_t s = 0; s < kSlots; ++s) {
                const VertexInstance* instance = built.scratch->GetVertexInstance(list.m_vertexIdPool[s]);
                ASSERT_NE(instance, nullptr);
                Slot& slot = runs[run].emplace_back();
                slot.id = list.m_vertexIdPool[s];
                std::memcpy(slot.uv, instance->m_uv, sizeof(slot.uv));
                std::memcpy(slot.colour, instance->m_colour, sizeof(slot.colour));
            }
            // The centre: triangles 1 and 4 weld to 0, 6 to 5; 2, 3 and 5 apart.
            const std::vector<uint32_t> centre = {runs[run][0].id,  runs[run][3].id,  runs[run][6].id, runs[run][9].id,
                                                  runs[run][12].id, runs[run][15].id, runs[run][18].id};
            EXPECT_EQ(centre[1], centre[0]);
            EXPECT_EQ(centre[4], centre[0]);
            EXPECT_EQ(centre[6], centre[5]);
            EXPECT_EQ(std::set<uint32_t>(centre.begin(), centre.end()).size(), 4u);
            ++run;
        }
        for (int k = 1; k < 3; ++k)
            EXPECT_EQ(std::memcmp(runs[0].data(), runs[k].data(), kSlots * sizeof(Slot)), 0) << "run " << k;
    }
}

// Each range of points walks only the polygons that name its points, yet
// welds, sums and smooths as one range does: a strip of 400 quads on a
// wave, its points numbered along it (so most stretches of the strip name
// one range's points), closed at both ends by triangles on one hub point
// numbered in the middle (its corners in the first and the last polygon),
// one point in the strip's middle numbered last (the only point of the
// last range there), and a coordinate seam across one quad. With the
// file's normals (welded, then smoothed), without normals (smoothed, then
// welded) and unwelded, smoothed by the walk and after it, every slot's
// instance is the one range's, bit for bit.
TEST(ImportedSceneBuilder, RangesOfPointsWalkingTheirOwnPolygonsWeldAsOneRange)
{
    constexpr int kQuads = 400, kStrip = 2 * (kQuads + 1), kHub = kStrip / 2;
    // The strip's point 2i (bottom) and 2i + 1 (top) of column i, but for
    // the top point of the middle column, numbered last: the hub takes its
    // number.
    const auto number = [](int strip) { return strip == kHub ? kStrip : strip; };
    Plain::Mesh mesh;
    mesh.pointCount = kStrip + 1;
    mesh.points.resize(size_t(mesh.pointCount) * 3);
    Plain::UVSet& set = mesh.uvSets.emplace_back();
    set.name = "UVMap";
    std::vector<std::array<float, 3>> pointNormals(size_t(mesh.pointCount));
    const auto place = [&](int at, float x, float y, float z) {
        mesh.points[size_t(at) * 3] = x;
        mesh.points[size_t(at) * 3 + 1] = y;
        mesh.points[size_t(at) * 3 + 2] = z;
        const float slope = -0.3f * std::cos(0.3f * x), length = std::sqrt(slope * slope + 1.0f);
        pointNormals[size_t(at)] = {slope / length, 0.0f, 1.0f / length};
    };
    for (int i = 0; i <= kQuads; ++i)
        for (int top = 0; top < 2; ++top) place(number(2 * i + top), float(i), float(top), std::sin(0.3f * float(i)));
    place(kHub, float(kQuads) * 0.5f, -3.0f, 0.0f);
    const auto corner = [&](int point, float u, float v) {
        mesh.cornerIndices.push_back(point);
        set.uvs.insert(set.uvs.end(), {u, v});
        const std::array<float, 3>& normal = pointNormals[size_t(point)];
        mesh.normals.insert(mesh.normals.end(), normal.begin(), normal.end());
    };
    mesh.polygonSizes.push_back(3);
    corner(kHub, 0.5f, 0.5f);
    corner(number(1), 0.0f, 1.0f);
    corner(number(0), 0.0f, 0.0f);
    for (int i = 0; i < kQuads; ++i) {
        const float seam = i == 300 ? 0.5f : 0.0f, u = float(i) / float(kQuads), next = float(i + 1) / float(kQuads);
        mesh.polygonSizes.push_back(4);
        corner(number(2 * i), u + seam, 0.0f);
        corner(number(2 * i + 2), next + seam, 0.0f);
        corner(number(2 * i + 3), next + seam, 1.0f);
        corner(number(2 * i + 1), u + seam, 1.0f);
    }
    mesh.polygonSizes.push_back(3);
    corner(kHub, 0.5f, 0.5f);
    corner(number(2 * kQuads), 1.0f, 0.0f);
    corner(number(2 * kQuads + 1), 1.0f, 1.0f);
    mesh.polygonCount = int32_t(mesh.polygonSizes.size());
    mesh.cornerCount = int32_t(mesh.cornerIndices.size());
    const uint32_t slots = uint32_t(mesh.cornerCount), lastHub = slots - 3;
    Plain::Mesh unnormalled = mesh;
    unnormalled.normals.clear();

    struct Slot {
        uint32_t id;
        float normal[3];
        float tangent[3];
        float handedness;
        float uv[2];
    };
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    struct Road {
        const char* name;
        const Plain::Mesh* mesh;
        bool unweld;
    };
    for (const Road& road : {Road{"the file's normals", &mesh, false}, Road{"no normals", &unnormalled, false},
                             Road{"unwelded", &mesh, true}})
        for (const bool smoothInWalk : {false, true}) {
            std::vector<Slot> runs[2];
            for (const size_t rangeMinimum : {size_t(0), size_t(1)}) {
                SCOPED_TRACE(std::string(road.name) + (smoothInWalk ? ", smoothed by the walk" : ", smoothed after") +
                             (rangeMinimum ? ", most ranges" : ", one range"));
                ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
                BuilderRun run;
                ImportedSceneBuilder::BuildPoints(run.points, *road.mesh, 1.0f, false, run.bones, "test");
                run.list = std::make_unique<PolygonList>(uint32_t(mesh.polygonCount), slots);
                PolygonList& list = *run.list;
                ImportedSceneBuilder::BuildPolygons(run.layer, list, *road.mesh, 0, run.points.data(), road.unweld,
                                                    false, false, "test", false, smoothInWalk);
                ASSERT_EQ(list.m_numPolygons, uint32_t(mesh.polygonCount));
                if (!smoothInWalk)
                    ObjectLoadHelpers::SmoothVertexInstances(run.points.data(), uint32_t(run.points.size()));
                for (uint32_t s = 0; s < slots; ++s) {
                    const VertexInstance* instance = run.scratch->GetVertexInstance(list.m_vertexIdPool[s]);
                    ASSERT_NE(instance, nullptr);
                    ASSERT_EQ(instance->m_point, &run.points[size_t(list.m_pointIndexPool[s])]) << "slot " << s;
                    Slot& slot = runs[rangeMinimum].emplace_back();
                    slot.id = list.m_vertexIdPool[s];
                    std::memcpy(slot.normal, instance->m_normal, sizeof(slot.normal));
                    std::memcpy(slot.tangent, instance->m_tangent, sizeof(slot.tangent));
                    slot.handedness = instance->m_handedness;
                    std::memcpy(slot.uv, instance->m_uv[0], sizeof(slot.uv));
                }
                // The hub's corners at the strip's two ends: one instance
                // where its normals agree.
                ASSERT_EQ(list.m_pointIndexPool[0], kHub);
                ASSERT_EQ(list.m_pointIndexPool[lastHub], kHub);
                if (road.mesh == &mesh) {
                    EXPECT_EQ(runs[rangeMinimum][0].id == runs[rangeMinimum][lastHub].id, !road.unweld);
                }
            }
            ASSERT_EQ(runs[0].size(), runs[1].size());
            for (uint32_t s = 0; s < slots; ++s)
                EXPECT_EQ(std::memcmp(&runs[0][s], &runs[1][s], sizeof(Slot)), 0) << road.name << ", slot " << s;
        }
}

// Normals made from the polygons (none in the mesh, or each corner's own as
// the FBX bridge makes them) are smoothed before the corners weld: a point
// gets one instance for each frame its corners smooth to, as a file's own
// smooth normals give, and every corner the same normal as when each corner
// kept an instance of its own, smoothed after the walk. A grid of 4 x 4
// cells on a gentle bump, two triangles a cell, folded at a right angle
// along its middle column of points: those 5 points smooth to two frames,
// one a side.
TEST(ImportedSceneBuilder, MadeNormalsWeldByTheirSmoothedFrames)
{
    constexpr int kCells = 4, kSide = kCells + 1;
    Plain::Mesh grid;
    grid.pointCount = kSide * kSide;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float bump = 0.05f * std::sin(float(x + 2 * y));
            // x past the middle column goes up in z: the fold.
            const float along = float(std::min(x, kCells / 2)), up = float(std::max(x - kCells / 2, 0));
            grid.points.insert(grid.points.end(), {along + bump, float(y), up + bump});
        }
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            const int a = y * kSide + x, b = a + 1, c = a + kSide + 1, d = a + kSide;
            grid.cornerIndices.insert(grid.cornerIndices.end(), {a, b, c, a, c, d});
            grid.polygonSizes.insert(grid.polygonSizes.end(), {3, 3});
        }
    grid.polygonCount = int32_t(grid.polygonSizes.size());
    grid.cornerCount = int32_t(grid.cornerIndices.size());
    const uint32_t slots = uint32_t(grid.cornerCount);
    // The same grid with each corner's normal its triangle's.
    Plain::Mesh own = grid;
    own.cornerOwnNormals = true;
    for (size_t c = 0; c < grid.cornerIndices.size(); c += 3) {
        float normal[3];
        const float* p = grid.points.data();
        ObjectLoadHelpers::FaceNormal(p + 3 * grid.cornerIndices[c], p + 3 * grid.cornerIndices[c + 1],
                                      p + 3 * grid.cornerIndices[c + 2], false, normal);
        for (int k = 0; k < 3; ++k) own.normals.insert(own.normals.end(), normal, normal + 3);
    }

    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    for (const Plain::Mesh* mesh : {&grid, &own})
        for (const size_t rangeMinimum : {size_t(0), size_t(1)}) {
            SCOPED_TRACE(std::string(mesh == &own ? "own corner normals" : "no normals") +
                         (rangeMinimum ? ", most ranges" : ", one range"));
            ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
            // Each corner's normal, smoothed by the walk (welded) and after it.
            std::vector<float> normals[2];
            uint32_t instances[2] = {};
            for (const bool smoothInWalk : {false, true}) {
                BuilderRun run;
                ImportedSceneBuilder::BuildPoints(run.points, *mesh, 1.0f, false, run.bones, "test");
                run.list = std::make_unique<PolygonList>(uint32_t(mesh->polygonCount), slots);
                PolygonList& list = *run.list;
                ImportedSceneBuilder::BuildPolygons(run.layer, list, *mesh, 0, run.points.data(), false, false, false,
                                                    "test", false, smoothInWalk);
                ASSERT_EQ(list.m_numPolygons, uint32_t(mesh->polygonCount));
                if (!smoothInWalk)
                    ObjectLoadHelpers::SmoothVertexInstances(run.points.data(), uint32_t(run.points.size()));
                instances[smoothInWalk] = run.scratch->GetNumVertexInstances();
                for (uint32_t s = 0; s < slots; ++s) {
                    const VertexInstance* instance = run.scratch->GetVertexInstance(list.m_vertexIdPool[s]);
                    ASSERT_NE(instance, nullptr);
                    normals[smoothInWalk].insert(normals[smoothInWalk].end(), instance->m_normal,
                                                 instance->m_normal + 3);
                }
            }
            EXPECT_EQ(instances[true], uint32_t(kSide * kSide + kSide));
            EXPECT_GT(instances[false], instances[true]);
            ASSERT_EQ(normals[0].size(), normals[1].size());
            EXPECT_EQ(std::memcmp(normals[0].data(), normals[1].data(), normals[0].size() * sizeof(float)), 0);
        }
}

// The points are sized without zeroing: memory that held earlier values
// (a reused array, a range split across threads) must still come out as
// fresh points, byte for byte.
TEST(ImportedSceneBuilder, PointsMadeOverStaleMemoryAreFreshPoints)
{
    Plain::Mesh mesh;
    mesh.pointCount = 9;
    for (int p = 0; p < 9; ++p) mesh.points.insert(mesh.points.end(), {float(p), -float(p), 0.5f * float(p)});
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    for (const size_t rangeMinimum : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(rangeMinimum ? "several ranges" : "one range");
        ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
        LoadPoints points(16);
        std::memset(static_cast<void*>(points.data()), 0xA5, points.size() * sizeof(LoadPoint));
        points.clear();
        std::deque<BoneRecord> bones;
        ImportedSceneBuilder::BuildPoints(points, mesh, 2.0f, true, bones, "test");
        ASSERT_EQ(points.size(), 9u);
        for (size_t p = 0; p < points.size(); ++p) {
            LoadPoint fresh;
            fresh.Reset(2.0f * float(p), -2.0f * float(p), -(0.5f * float(p) * 2.0f));
            EXPECT_EQ(std::memcmp(&points[p], &fresh, sizeof(LoadPoint)), 0) << "point " << p;
        }
    }
}

// The list's records and pools are sized without zeroing where the walk in
// ranges writes each of them: made over memory that holds a pattern, they
// read as records and slots made over zeros, whether the builder makes the
// list or its caller did, in one range or in its most. The mesh has a polygon of
// every size the walk in ranges takes (3 to 32 corners) and one skipped
// (a point the mesh lacks), so that a record and slots past the polygons
// taken are left to be written too; a polygon of 33 corners sends the mesh
// to the one walk, whose records and pools are zeroed.
TEST(ImportedSceneBuilder, ListRecordsMadeOverAPatternReadAsRecordsMadeOverZeros)
{
    const auto meshOf = [](int32_t largest) {
        Plain::Mesh mesh;
        for (int32_t n = 3; n <= largest; ++n) {
            const int32_t first = int32_t(mesh.points.size() / 3);
            for (int32_t k = 0; k < n; ++k) {
                const float a = 6.2831853f * float(k) / float(n);
                mesh.points.insert(mesh.points.end(), {std::cos(a), std::sin(a), float(n)});
                mesh.cornerIndices.push_back(first + k);
            }
            mesh.polygonSizes.push_back(n);
            if (n == 5) {
                mesh.polygonSizes.push_back(3);
                mesh.cornerIndices.insert(mesh.cornerIndices.end(), {first, first + 1, 1000});
            }
        }
        mesh.pointCount = int32_t(mesh.points.size() / 3);
        mesh.polygonCount = int32_t(mesh.polygonSizes.size());
        mesh.cornerCount = int32_t(mesh.cornerIndices.size());
        for (size_t c = 0; c < mesh.cornerIndices.size(); ++c) mesh.normals.insert(mesh.normals.end(), {0, 0, 1});
        return mesh;
    };
    // A record's fields, its corner arrays as offsets into the pools (-1
    // for none).
    const auto fieldsOf = [](const PolygonList& list) {
        std::vector<std::vector<int64_t>> out;
        const auto offset = [](const void* at, const void* base, size_t size) {
            return at ? int64_t((static_cast<const char*>(at) - static_cast<const char*>(base)) / int64_t(size)) : -1;
        };
        for (const LoadPolygon& p : list.m_polygons)
            out.push_back({offset(p.m_pointIndices, list.m_pointIndexPool.data(), sizeof(int32_t)),
                           offset(p.m_vertexIds, list.m_vertexIdPool.data(), sizeof(uint32_t)),
                           int64_t(p.m_numVertices), int64_t(reinterpret_cast<intptr_t>(p.m_material)),
                           int64_t(p.m_materialSlot)});
        // Then the pools, slot by slot (those past the polygons taken too).
        out.emplace_back(list.m_pointIndexPool.begin(), list.m_pointIndexPool.end());
        out.emplace_back(list.m_vertexIdPool.begin(), list.m_vertexIdPool.end());
        return out;
    };
    struct Restore {
        ~Restore()
        {
            ObjectLoadHelpers::SetRangeMinimumOverride(0);
            Tessarine::Platform::Os::SetUnwrittenFill(0);
        }
    } restore;
    for (const int32_t largest : {32, 33}) {
        const Plain::Mesh mesh = meshOf(largest);
        const uint32_t taken = uint32_t(largest - 2);
        for (const bool recordsLater : {true, false}) {
            for (const size_t rangeMinimum : {size_t(0), size_t(1)}) {
                SCOPED_TRACE(std::string(largest == 32 ? "the walk in ranges" : "the one walk")
                             + (recordsLater ? ", records made by the builder" : ", records made by the caller")
                             + (rangeMinimum ? ", most ranges" : ", one range"));
                ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
                std::vector<std::vector<int64_t>> fields[2];
                for (const unsigned char fill : {0, 0xA5}) {
                    Tessarine::Platform::Os::SetUnwrittenFill(fill);
                    BuilderRun run;
                    ImportedSceneBuilder::BuildPoints(run.points, mesh, 1.0f, false, run.bones, "test");
                    run.list = std::make_unique<PolygonList>(uint32_t(mesh.polygonCount), uint32_t(mesh.cornerCount),
                                                             recordsLater);
                    ImportedSceneBuilder::BuildPolygons(run.layer, *run.list, mesh, 0, run.points.data(), false, false,
                                                        false, "test", false, true);
                    Tessarine::Platform::Os::SetUnwrittenFill(0);
                    ASSERT_EQ(run.list->m_numPolygons, taken);
                    ASSERT_EQ(run.list->m_polygons.size(), size_t(mesh.polygonCount));
                    fields[fill != 0] = fieldsOf(*run.list);
                }
                EXPECT_EQ(fields[1], fields[0]);
                int64_t slot = 0;
                for (uint32_t p = 0; p < taken; ++p) {
                    const std::vector<int64_t>& record = fields[1][p];
                    EXPECT_EQ(record[0], slot) << "polygon " << p;
                    EXPECT_EQ(record[1], slot) << "polygon " << p;
                    EXPECT_EQ(record[2], int64_t(p + 3)) << "polygon " << p;
                    slot += int64_t(p + 3);
                    for (size_t f = 3; f < record.size(); ++f) {
                        if (f == 3) continue; // its material
                        EXPECT_EQ(record[f], 0) << "polygon " << p << ", field " << f;
                    }
                }
                // The record past the polygons taken, and the slots of the
                // skipped polygon's corners.
                EXPECT_EQ(fields[1][taken], std::vector<int64_t>({-1, -1, 0, 0, 0}));
                for (const size_t pool : {fields[1].size() - 2, fields[1].size() - 1}) {
                    ASSERT_EQ(fields[1][pool].size(), size_t(mesh.cornerCount));
                    EXPECT_EQ(std::vector<int64_t>(fields[1][pool].begin() + slot, fields[1][pool].end()),
                              std::vector<int64_t>(3, 0));
                }
            }
        }
    }
}

TEST(ImportedSceneBuilder, NodeTreesOfAnyDepthAreMadeInTheBridgesOrder)
{
    // Children keep their order below each parent.
    BuilderBridgeNode leaves[4];
    for (int i = 0; i < 4; ++i) leaves[i].id = i + 1;
    BuilderBridgeNode root;
    root.children = {&leaves[0], nullptr, &leaves[1]};
    leaves[0].children = {&leaves[2], &leaves[3]};
    const auto fill = [](const BuilderBridgeNode& node, Plain::Node& plain) { plain.name = std::to_string(node.id); };
    const Plain::NodeTree tree = Plain::NodeTree::FromBridge(root, fill);
    ASSERT_EQ(tree.nodes.size(), 5u);
    const auto names = [&](const Plain::Node& node) {
        std::vector<std::string> out;
        for (const int32_t child : node.children) out.push_back(tree.nodes.at(size_t(child)).name);
        return out;
    };
    EXPECT_EQ(names(tree.Root()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(names(tree.nodes.at(size_t(tree.Root().children[0]))), (std::vector<std::string>{"3", "4"}));

    // A chain deeper than a recursive walk on a 256 KiB stack allows, made
    // and freed on one.
    constexpr int kDepth = 20000;
    std::vector<BuilderBridgeNode> chain(kDepth);
    for (int i = 0; i + 1 < kDepth; ++i) chain[size_t(i)].children = {&chain[size_t(i) + 1]};
    size_t made = 0;
    RunOnSmallStack([&] { made = Plain::NodeTree::FromBridge(chain[0], fill).nodes.size(); });
    EXPECT_EQ(made, size_t(kDepth));
}

namespace {
// Calls every node an effector, and counts the values it is handed.
class BuilderEagerHandler : public RecordingHandler {
public:
    SG::Node* CreateSceneNode(uint32_t typeId) override
    {
        if (typeId == SG::CameraNode::kTypeId) return new SG::CameraNode();
        return new SG::Node();
    }
    bool IsSceneEffectorNode(const SG::Node*) const override { return true; }
    void SetSceneEffectorValues(SG::Node* node, const SceneEffectorValues& values) override
    {
        m_handed.emplace_back(node->GetName(), values.m_position[0]);
    }
    std::vector<std::pair<std::string, float>> m_handed;
};
} // namespace

// Effector values come from the scene's effectors only, whatever else the
// handler takes for one.
TEST(ImportedSceneBuilder, OnlyEffectorsHandTheirValues)
{
    C4D::NullNode root;
    C4D::NullNode group;
    group.m_objectName = "Group";
    C4D::CameraNode camera;
    camera.m_objectName = "Camera";
    C4D::PlainEffectorNode effector;
    effector.m_objectName = "Push";
    effector.m_position = {200.0f, 0.0f, 0.0f};
    root.m_children = {&group, &camera, &effector};
    BuilderEagerHandler& handler = *new BuilderEagerHandler();
    handler.m_properties.m_sceneScale = 0.5f;
    {
        C4DFile file;
        file.BuildNodes(root, &file.GetRootNode(), &handler);
        EXPECT_EQ(file.GetNodes().size(), 3u);
    }
    EXPECT_EQ(handler.m_handed, (std::vector<std::pair<std::string, float>>{{"Push", 100.0f}}));
    handler.Release();
}

namespace {

// Every slot's instance, normal, tangent and handedness of a mesh's walk
// in ranges, smoothed by the walk (and, with smoothAfter, after it), each
// range minimum in turn (0: one range), against the first, bit for bit.
void ExpectEveryWalkSmoothsAlike(const Plain::Mesh& mesh, bool flipZ, bool smoothAfter,
                                 std::initializer_list<size_t> rangeMinimums)
{
    const uint32_t slots = uint32_t(mesh.cornerCount);
    struct Slot {
        uint32_t id;
        float normal[3];
        float tangent[3];
        float handedness;
    };
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    std::vector<Slot> reference;
    for (const size_t rangeMinimum : rangeMinimums) {
        ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
        for (const bool smoothInWalk : {false, true}) {
            if (!smoothInWalk && !smoothAfter) continue;
            SCOPED_TRACE((rangeMinimum ? "ranges of " + std::to_string(rangeMinimum) : std::string("one range")) +
                         (smoothInWalk ? ", smoothed by the walk" : ", smoothed after it"));
            BuilderRun run;
            ImportedSceneBuilder::BuildPoints(run.points, mesh, 1.0f, flipZ, run.bones, "test");
            run.list = std::make_unique<PolygonList>(uint32_t(mesh.polygonCount), slots);
            PolygonList& list = *run.list;
            ImportedSceneBuilder::BuildPolygons(run.layer, list, mesh, 0, run.points.data(), false, false, flipZ,
                                                "test", false, smoothInWalk);
            ASSERT_EQ(list.m_numPolygons, uint32_t(mesh.polygonCount));
            if (!smoothInWalk) ObjectLoadHelpers::SmoothVertexInstances(run.points.data(), uint32_t(run.points.size()));
            std::vector<Slot> made;
            for (uint32_t s = 0; s < slots; ++s) {
                const VertexInstance* instance = run.scratch->GetVertexInstance(list.m_vertexIdPool[s]);
                Slot& slot = made.emplace_back();
                slot.id = list.m_vertexIdPool[s];
                std::memcpy(slot.normal, instance->m_normal, sizeof(slot.normal));
                std::memcpy(slot.tangent, instance->m_tangent, sizeof(slot.tangent));
                slot.handedness = instance->m_handedness;
            }
            if (reference.empty()) {
                reference = made;
                continue;
            }
            ASSERT_EQ(made.size(), reference.size());
            for (uint32_t s = 0; s < slots; ++s)
                EXPECT_EQ(std::memcmp(&made[s], &reference[s], sizeof(Slot)), 0) << "slot " << s;
        }
    }
}

} // namespace

// The walk in ranges welds and smooths small meshes as the smoothing after
// the walk does, bit for bit, split into ranges of one item or not: a hub
// of polygons of three to seven corners (frames made unit length two
// triangles at a time and one alone), a seam of coordinates across the hub,
// the hub mirrored under Flip Z, corners with NaN coordinates, a hub whose
// corners hold two normals (two frames: not summed), hub corners whose
// coordinates lie a hair apart (a corner within reach of two of the hub's
// instances welds to the later one). Corners' own normals and normals made
// from the polygons weld by their smoothed frames, which the smoothing
// after the walk does not: the walk in ranges of one item welds and smooths
// those as the walk in one range. Ranges of two items cut the walk's groups
// of points at the ranges' edges.
TEST(ImportedSceneBuilder, TheWalkInRangesSmoothsSmallMeshesAsTheSmoothingAfterIt)
{
    struct Case {
        const char* name;
        bool seam, flipZ, nanUvs, twoNormals, ownNormals, noNormals, hairApart;
    };
    const Case cases[] = {
        {"n-gons", false, false, false, false, false, false, false},
        {"a seam", true, false, false, false, false, false, false},
        {"mirrored", true, true, false, false, false, false, false},
        {"NaN coordinates", false, false, true, false, false, false, false},
        {"two normals at the hub", true, false, false, true, false, false, false},
        {"the corners' own normals", true, false, false, true, true, false, false},
        {"normals made from the polygons", true, false, false, false, false, true, false},
        {"coordinates a hair apart at the hub", false, false, false, false, false, false, true},
        {"coordinates a hair apart, mirrored", false, true, false, false, false, false, true},
    };
    constexpr int kSizes[] = {3, 4, 5, 6, 7, 3, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Point 0 is the hub; each polygon takes the hub and a run of ring
        // points, its last the next polygon's first.
        Plain::Mesh mesh;
        mesh.settings.mirrorUnderFlipZ = true;
        mesh.cornerOwnNormals = c.ownNormals;
        Plain::UVSet& set = mesh.uvSets.emplace_back();
        set.name = "UVMap";
        int ring = 0;
        for (const int n : kSizes) ring += n - 2;
        mesh.pointCount = ring + 1;
        mesh.points = {0.0f, 0.0f, 0.3f};
        for (int k = 0; k < ring; ++k) {
            const float a = 6.2831853f * float(k) / float(ring);
            mesh.points.insert(mesh.points.end(), {std::cos(a), std::sin(a), 0.05f * float(k % 4)});
        }
        int next = 0;
        for (size_t p = 0; p < std::size(kSizes); ++p) {
            const int n = kSizes[p];
            mesh.polygonSizes.push_back(n);
            for (int j = 0; j < n; ++j) {
                const int point = j == 0 ? 0 : 1 + (next + j - 1) % ring;
                mesh.cornerIndices.push_back(point);
                const float* at = &mesh.points[size_t(point) * 3];
                float normal[3] = {0.2f * at[0], 0.2f * at[1], 1.0f};
                if (point == 0 && c.twoNormals && p % 3 == 1) normal[0] = 0.4f;
                const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
                if (!c.noNormals)
                    mesh.normals.insert(mesh.normals.end(), {normal[0] / length, normal[1] / length, normal[2] / length});
                float u = 0.5f + 0.4f * at[0], v = 0.5f + 0.4f * at[1];
                if (c.seam && point == 0 && p >= 3) u += 0.25f;
                // 0, then 1.6e-4 (apart from the first), then 0.8e-4 (within
                // reach of both).
                if (c.hairApart && point == 0) u += 0.8e-4f * float((2 * p) % 3);
                if (c.nanUvs && (point + int(p)) % 5 == 2) v = std::nanf("");
                set.uvs.insert(set.uvs.end(), {u, v});
            }
            next += n - 2;
        }
        mesh.polygonCount = int32_t(mesh.polygonSizes.size());
        mesh.cornerCount = int32_t(mesh.cornerIndices.size());
        ExpectEveryWalkSmoothsAlike(mesh, c.flipZ, !c.ownNormals && !c.noNormals, {0, 1, 2});
    }
}

// A bumpy grid of 6,400 quadrilaterals (a hundred blocks of the walk's
// polygons) with a seam of coordinates down its middle, its points numbered
// row by row as its polygons name them or in no order at all: split into
// ranges of one point, the points in no order are named by blocks far apart
// and weld by the slots, the others (and every mesh in one range) by each
// point's gathered corners. Every way welds and smooths the grid as the
// smoothing after the walk does, bit for bit.
TEST(ImportedSceneBuilder, TheWalkWeldsPointsInAnyOrderAsTheSmoothingAfterIt)
{
    constexpr int kSide = 80, kRow = kSide + 1;
    for (const bool scrambled : {false, true}) {
        for (const bool flipZ : {false, true}) {
            SCOPED_TRACE(std::string(scrambled ? "points in no order" : "points in the polygons' order") +
                         (flipZ ? ", mirrored" : ""));
            // The point of grid place g.
            std::vector<int32_t> number(size_t(kRow * kRow));
            for (size_t g = 0; g < number.size(); ++g) number[g] = int32_t(g);
            if (scrambled)
                for (size_t g = number.size(); g-- > 1;) std::swap(number[g], number[(g * 7919 + 13) % (g + 1)]);
            Plain::Mesh mesh;
            mesh.settings.mirrorUnderFlipZ = true;
            mesh.pointCount = kRow * kRow;
            mesh.points.resize(size_t(kRow * kRow) * 3);
            auto height = [](int x, int y) { return 0.3f * std::sin(0.21f * float(x)) * std::cos(0.17f * float(y)); };
            for (int y = 0; y < kRow; ++y)
                for (int x = 0; x < kRow; ++x) {
                    float* at = &mesh.points[size_t(number[size_t(y * kRow + x)]) * 3];
                    at[0] = 0.1f * float(x);
                    at[1] = 0.1f * float(y);
                    at[2] = height(x, y);
                }
            Plain::UVSet& set = mesh.uvSets.emplace_back();
            set.name = "UVMap";
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    mesh.polygonSizes.push_back(4);
                    for (const auto& [cx, cy] : {std::pair{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}) {
                        mesh.cornerIndices.push_back(number[size_t(cy * kRow + cx)]);
                        float normal[3] = {height(cx - 1, cy) - height(cx + 1, cy), height(cx, cy - 1) - height(cx, cy + 1),
                                           0.2f};
                        const float length =
                            std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
                        mesh.normals.insert(mesh.normals.end(), {normal[0] / length, normal[1] / length, normal[2] / length});
                        // The seam: the right half's coordinates moved along.
                        const float u = float(cx) / float(kSide) + (x >= kSide / 2 ? 0.5f : 0.0f);
                        set.uvs.insert(set.uvs.end(), {u, float(cy) / float(kSide)});
                    }
                }
            mesh.polygonCount = int32_t(mesh.polygonSizes.size());
            mesh.cornerCount = int32_t(mesh.cornerIndices.size());
            ExpectEveryWalkSmoothsAlike(mesh, flipZ, true, {0, 1, 2, 300});
        }
    }
}
