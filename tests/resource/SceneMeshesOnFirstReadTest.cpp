// A scene layer's render meshes made when they are first read: a handler
// that gives makers of the meshes' buffers (as the renderer's does) has a
// scene layer's blocks made with their counts only, and the first reader
// (the ".dob" writer here, a draw in the player) gets them made then from
// what the layer keeps. Whatever the layer, the reader gets the very bytes
// the load makes for a handler without makers: every block's counts,
// corners, polygon sizes, index buffer and vertex streams, and the same
// ".dob" file. A layer with bones keeps its meshes made at the load.

#include "RecordingHandler.h"

#include "core/system/Stream.h"
#include "resource/ImportedSceneBuilder.h"
#include "resource/Mesh.h"
#include "resource/ObjectLoadHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

namespace {

using namespace TessTest;
namespace IS = Tessarine::ImportedScene;

// A grid of n x n unit quads in z = 0, its UVs the points' x and y over n,
// without normals (the build smooths them).
IS::Mesh Grid(int32_t n)
{
    IS::Mesh mesh;
    mesh.name = "grid";
    mesh.pointCount = (n + 1) * (n + 1);
    for (int32_t y = 0; y <= n; ++y)
        for (int32_t x = 0; x <= n; ++x)
            for (float v : {float(x), float(y), 0.1f * float((x * 7 + y * 3) % 5)}) mesh.points.push_back(v);
    IS::UVSet uvs;
    uvs.name = "map";
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const int32_t corners[4] = {y * (n + 1) + x, y * (n + 1) + x + 1, (y + 1) * (n + 1) + x + 1,
                                        (y + 1) * (n + 1) + x};
            mesh.polygonSizes.push_back(4);
            for (int32_t c : corners) {
                mesh.cornerIndices.push_back(c);
                uvs.uvs.push_back(float(c % (n + 1)) / float(n));
                uvs.uvs.push_back(float(c / (n + 1)) / float(n));
            }
        }
    mesh.uvSets.push_back(std::move(uvs));
    mesh.polygonCount = int32_t(mesh.polygonSizes.size());
    mesh.cornerCount = int32_t(mesh.cornerIndices.size());
    return mesh;
}

// A unit cube of six quads with a flat normal and a UV square a face.
IS::Mesh FlatCube()
{
    IS::Mesh mesh;
    mesh.name = "cube";
    mesh.pointCount = 8;
    for (int32_t p = 0; p < 8; ++p)
        for (int32_t k = 0; k < 3; ++k) mesh.points.push_back(float((p >> k) & 1) - 0.5f);
    const int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    IS::UVSet uvs;
    for (int32_t f = 0; f < 6; ++f) {
        mesh.polygonSizes.push_back(4);
        for (int32_t c = 0; c < 4; ++c) {
            mesh.cornerIndices.push_back(faces[f][c]);
            mesh.normals.insert(mesh.normals.end(), normals[f], normals[f] + 3);
            uvs.uvs.insert(uvs.uvs.end(), square[c], square[c] + 2);
        }
    }
    mesh.uvSets.push_back(std::move(uvs));
    mesh.polygonCount = 6;
    mesh.cornerCount = 24;
    return mesh;
}

// An L-shaped hexagon (concave: its ears are clipped, not fanned), a
// triangle and a two-corner polygon that draws nothing.
IS::Mesh ConcavePolygons()
{
    IS::Mesh mesh;
    mesh.name = "concave";
    const float points[][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {3, 0, 0}};
    for (const auto& point : points) mesh.points.insert(mesh.points.end(), point, point + 3);
    mesh.pointCount = 7;
    mesh.polygonSizes = {2, 6, 3};
    mesh.cornerIndices = {0, 6, 2, 3, 4, 5, 0, 1, 1, 6, 2};
    for (size_t c = 0; c < mesh.cornerIndices.size(); ++c) mesh.normals.insert(mesh.normals.end(), {0.0f, 0.0f, 1.0f});
    mesh.polygonCount = 3;
    mesh.cornerCount = 11;
    return mesh;
}

struct LayerCase {
    const char* name;
    IS::Mesh mesh;
    bool waits;
};

class SceneMeshesOnFirstReadTest : public ::testing::Test {
protected:
    SceneMeshesOnFirstReadTest()
    {
        m_red.name = "red";
        m_blue.name = "blue";
    }

    // The object of the case's mesh as the handler builds it; the caller
    // releases it.
    Object* Build(const IS::Mesh& mesh, RecordingHandler* handler)
    {
        handler->m_properties.m_retainVertexData = 1;
        handler->m_properties.m_sceneScale = 1.0f;
        Object* object = new Object();
        std::deque<BoneRecord> bones;
        EXPECT_TRUE(ImportedSceneBuilder::BuildObject(*object, std::vector<const IS::Mesh*>{&mesh},
                                                      std::vector<const IS::Material*>{&m_red, &m_blue}, "case.fbx",
                                                      bones, handler, "FBXFile", nullptr));
        return object;
    }

    IS::Material m_red, m_blue;
};

// Everything of a layer's blocks that a reader reads, as text: counts,
// corners, polygon sizes, palette, the index buffer and each stream's bytes.
std::string Blocks(const ObjectLayer& layer)
{
    std::string out;
    char word[16];
    auto hex = [&](const uint8_t* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            std::snprintf(word, sizeof(word), "%02x", bytes[i]);
            out += word;
        }
        out += "\n";
    };
    for (const auto& mesh : layer.m_meshes)
        for (const auto& level : mesh->m_levels)
            for (const auto& geometry : level->m_geometries) {
                const MeshGeometry& g = *geometry;
                out += "block " + std::to_string(g.m_numTriangles) + " " + std::to_string(g.m_numPolygons) + " " +
                       std::to_string(g.m_numVertices) + " " + std::to_string(g.m_numSourcePoints) + " " +
                       std::to_string(g.m_numCorners) + " " + std::to_string(g.m_vertexBase) + " " +
                       std::to_string(g.m_firstTriangle) + " " + std::to_string(g.m_bonePalette.size()) + "\n";
                hex(reinterpret_cast<const uint8_t*>(g.m_corners.data()), g.m_corners.size() * 4);
                hex(reinterpret_cast<const uint8_t*>(g.m_polygonSizes.data()), g.m_polygonSizes.size() * 4);
                if (const auto* indices = static_cast<const CpuIndexBuffer*>(g.GetIndexBuffer()))
                    hex(indices->GetData(), size_t(indices->m_count) * 4);
                for (uint32_t slot = 0; slot < MeshGeometry::kNumStreamSlots; ++slot) {
                    const auto* stream = static_cast<const CpuVertexBuffer*>(g.GetStream(slot));
                    out += "stream " + std::to_string(slot) + ": ";
                    if (stream) hex(stream->GetData(), size_t(stream->m_count) * stream->m_stride);
                    else out += "none\n";
                }
            }
    return out;
}

std::string Dob(const Object& object)
{
    Core::MemStream stream;
    EXPECT_TRUE(object.WriteDOB(stream));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

TEST_F(SceneMeshesOnFirstReadTest, AReaderGetsTheMeshesTheLoadMakes)
{
    std::vector<LayerCase> cases;
    cases.push_back({"smooth", Grid(3), true});
    cases.push_back({"flat", FlatCube(), true});
    cases.push_back({"concave and too small", ConcavePolygons(), true});
    {
        // Runs of two materials: a mesh each run.
        IS::Mesh mesh = Grid(4);
        for (int32_t p = 0; p < mesh.polygonCount; ++p) mesh.polygonMaterials.push_back(p % 5 < 2 ? &m_red : &m_blue);
        cases.push_back({"several materials", std::move(mesh), true});
    }
    {
        // Corner colours and a second UV set of its own.
        IS::Mesh mesh = Grid(2);
        IS::UVSet second;
        second.name = "second";
        for (size_t c = 0; c < mesh.cornerIndices.size(); ++c) second.uvs.insert(second.uvs.end(), {0.25f, float(c) / 16.0f});
        mesh.uvSets.push_back(std::move(second));
        mesh.colourSets.emplace_back();
        for (size_t c = 0; c < mesh.cornerIndices.size(); ++c) mesh.colourSets[0].push_back(0x80102030u + uint32_t(c) * 0x10203u);
        cases.push_back({"colours and a second UV set", std::move(mesh), true});
    }
    {
        IS::Mesh mesh = Grid(2);
        IS::SkinCluster cluster;
        cluster.name = "bone";
        cluster.indices = {0, 1, 2, 4};
        cluster.weights = {1.0f, 0.5f, 0.25f, 1.0f};
        cluster.influenceCount = 4;
        mesh.clusters.push_back(std::move(cluster));
        cases.push_back({"skinned", std::move(mesh), false});
    }

    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler* eagerHandler = new RecordingHandler();
        WaitingMeshesHandler* waitingHandler = new WaitingMeshesHandler();
        Object* eager = Build(c.mesh, eagerHandler);
        Object* waiting = Build(c.mesh, waitingHandler);
        ASSERT_EQ(eager->m_layers.size(), 1u);
        ASSERT_EQ(waiting->m_layers.size(), 1u);
        const ObjectLayer& made = *eager->m_layers[0];
        const ObjectLayer& waited = *waiting->m_layers[0];
        EXPECT_FALSE(made.HasDeferredMeshes());
        ASSERT_EQ(waited.HasDeferredMeshes(), c.waits);
        ASSERT_FALSE(made.m_meshes.empty());
        ASSERT_EQ(waited.m_meshes.size(), made.m_meshes.size());
        for (size_t m = 0; m < made.m_meshes.size(); ++m) {
            // What the layer is drawn and culled by is there from the load.
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(waited.m_meshes[m]->m_boundsMin[k], made.m_meshes[m]->m_boundsMin[k]);
                EXPECT_EQ(waited.m_meshes[m]->m_boundsMax[k], made.m_meshes[m]->m_boundsMax[k]);
            }
            EXPECT_EQ(waiting->FindMaterialIndex(waited.m_meshes[m]->m_material),
                      eager->FindMaterialIndex(made.m_meshes[m]->m_material));
            const MeshGeometry& block = *waited.m_meshes[m]->m_levels.at(0)->m_geometries.at(0);
            EXPECT_EQ(block.GetIndexBuffer() == nullptr, c.waits);
            EXPECT_EQ(block.GetStream(0) == nullptr, c.waits);
            EXPECT_EQ(block.m_numTriangles, made.m_meshes[m]->m_levels.at(0)->m_geometries.at(0)->m_numTriangles);
        }
        // The ".dob" writer is a reader: it gets the blocks made first.
        EXPECT_EQ(Dob(*waiting), Dob(*eager));
        EXPECT_FALSE(waited.HasDeferredMeshes());
        EXPECT_EQ(Blocks(waited), Blocks(made));
        eager->Release();
        waiting->Release();
        eagerHandler->Release();
        waitingHandler->Release();
    }
}

// What a scene layer keeps of values its source may lack, against the
// source itself: the points' colours (white without a colour set), a second
// UV set (kept where a corner's pair is not zero), and the meshes' bounds
// (the corners' points), in one range and in forced ranges of points.
TEST_F(SceneMeshesOnFirstReadTest, TheLayersPointColoursUvSetsAndBoundsAreItsSourcesWhateverItLacks)
{
    struct Restore {
        ~Restore() { ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    // Colours a point (each corner of a point alike), of bytes 0 and 255,
    // which unpack and pack again to themselves.
    const auto coloured = [](IS::Mesh mesh) {
        const uint32_t palette[3] = {0xFFFF0000u, 0x00FFFFFFu, 0xFF00FF00u};
        mesh.colourSets.emplace_back();
        for (int32_t point : mesh.cornerIndices) mesh.colourSets[0].push_back(palette[point % 3]);
        return mesh;
    };
    const auto secondSet = [](IS::Mesh mesh, bool zeros) {
        IS::UVSet set;
        set.name = "second";
        for (size_t c = 0; c < mesh.cornerIndices.size(); ++c) set.uvs.insert(set.uvs.end(), {0.0f, zeros ? 0.0f : 0.5f});
        mesh.uvSets.push_back(std::move(set));
        return mesh;
    };
    const auto skinned = [](IS::Mesh mesh) {
        IS::SkinCluster cluster;
        cluster.name = "bone";
        cluster.indices = {0, 1, 2, 4};
        cluster.weights = {1.0f, 0.5f, 0.25f, 1.0f};
        cluster.influenceCount = 4;
        mesh.clusters.push_back(std::move(cluster));
        return mesh;
    };
    struct Case {
        const char* name;
        IS::Mesh mesh;
    };
    const std::vector<Case> cases = {
        {"smooth, no colours, one UV set", Grid(3)},
        {"smooth with colours", coloured(Grid(3))},
        {"a second UV set of zeros", secondSet(Grid(3), true)},
        {"a second UV set", secondSet(coloured(Grid(3)), false)},
        {"flat with the file's normals", FlatCube()},
        {"flat, coloured", coloured(FlatCube())},
        {"n-gons and a two-corner polygon", ConcavePolygons()},
        {"skinned", skinned(Grid(2))},
        {"skinned, coloured, a second UV set", secondSet(coloured(skinned(Grid(2))), false)},
    };
    for (const Case& c : cases)
        for (const size_t rangeMinimum : {size_t(0), size_t(1)}) {
            SCOPED_TRACE(std::string(c.name) + (rangeMinimum ? ", ranges of one point" : ""));
            ObjectLoadHelpers::SetRangeMinimumOverride(rangeMinimum);
            WaitingMeshesHandler* handler = new WaitingMeshesHandler();
            Object* object = Build(c.mesh, handler);
            ASSERT_EQ(object->m_layers.size(), 1u);
            const ObjectLayer& layer = *object->m_layers[0];
            const IS::Mesh& mesh = c.mesh;
            // The points' colours: the source's, repacked red in bits 16-23
            // with alpha; white where it has none.
            ASSERT_EQ(layer.m_pointSkin.size(), size_t(mesh.pointCount));
            for (size_t p = 0; p < layer.m_pointSkin.size(); ++p) {
                uint32_t expected = 0xFFFFFFFFu;
                for (size_t k = 0; k < mesh.cornerIndices.size() && !mesh.colourSets.empty(); ++k)
                    if (size_t(mesh.cornerIndices[k]) == p) expected = mesh.colourSets[0][k];
                EXPECT_EQ(layer.m_pointSkin[p].m_colour, expected) << "point " << p;
            }
            // The second set, kept where a corner's pair is not zero.
            ASSERT_NE(layer.m_polygonData, nullptr);
            bool second = false;
            for (size_t k = 1; mesh.uvSets.size() > 1 && k < mesh.uvSets[1].uvs.size(); k += 2)
                second = second || mesh.uvSets[1].uvs[k] != 0.0f;
            EXPECT_EQ(!layer.m_polygonData->m_uv[0].empty(), second);
            // The bounds: the corners' points'.
            float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
            for (int32_t point : mesh.cornerIndices)
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], mesh.points[size_t(point) * 3 + size_t(k)]);
                    high[k] = std::max(high[k], mesh.points[size_t(point) * 3 + size_t(k)]);
                }
            ASSERT_FALSE(layer.m_meshes.empty());
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(layer.m_meshes[0]->m_boundsMin[k], low[k]) << k;
                EXPECT_EQ(layer.m_meshes[0]->m_boundsMax[k], high[k]) << k;
            }
            object->Release();
            handler->Release();
        }
}

// A draw asks again and again: the blocks are made once and stay.
TEST_F(SceneMeshesOnFirstReadTest, TheBlocksAreMadeOnce)
{
    const IS::Mesh mesh = Grid(3);
    WaitingMeshesHandler* handler = new WaitingMeshesHandler();
    Object* object = Build(mesh, handler);
    ASSERT_EQ(object->m_layers.size(), 1u);
    const ObjectLayer& layer = *object->m_layers[0];
    ASSERT_TRUE(layer.HasDeferredMeshes());
    const int before = handler->Count("CreateVertexBuffer");
    layer.MakeDeferredMeshes();
    const MeshGeometry& block = *layer.m_meshes.at(0)->m_levels.at(0)->m_geometries.at(0);
    const Core::BaseIndexBuffer* indices = block.GetIndexBuffer();
    ASSERT_NE(indices, nullptr);
    const std::string blocks = Blocks(layer);
    layer.MakeDeferredMeshes();
    EXPECT_EQ(block.GetIndexBuffer(), indices);
    EXPECT_EQ(Blocks(layer), blocks);
    // The makers stand for the handler: it is asked for no buffer.
    EXPECT_EQ(handler->Count("CreateVertexBuffer"), before);
    // The layer's Finish ran at the load: the blocks' geometries are made
    // again once their streams exist.
    EXPECT_EQ(static_cast<const TestGeometry&>(block).m_createCalls, 2);
    object->Release();
    handler->Release();
}

} // namespace
