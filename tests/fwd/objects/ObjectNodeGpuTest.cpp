// Object nodes on the GPU: an OBJ file of Debian's assimp test models loaded
// through the handler and drawn (its silhouette's pixel count against a CPU
// rasterisation of the same triangles), one object drawn by two nodes and
// loaded once, cube subdivision counts and positions, a sphere's normals and
// tangents against the analytic ones, skinning through the node's
// pipeline with every borrowed buffer back in the cache after the frame,
// the render meshes a load makes (drawn from their streams and dispatched
// over their triangles), and a point cache file played through the node.

#include "GeometryTestSupport.h"
#include "ObjectDeformReference.h"

#include "core/system/FileStream.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/deformers/FoldingNode.h"
#include "fwd/fields/SDFMeshGenerator.h"
#include "d3d11/VolumeTexture.h"
#include "support/gpu/ReadBack.h"
#include "fwd/objects/MDDFile.h"
#include "fwd/objects/MDDNode.h"
#include "fwd/objects/Mesh.h"
#include "fwd/objects/MeshGeometry.h"
#include "fwd/objectbase/ObjectAnimationBuffers.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "resource/LayerCurves.h"
#include "resource/Material.h"
#include "fwd/objects/PointLevelAnimation.h"
#include "fwd/objects/SubdivisionLevel.h"
#include "fwd/deformers/TransformDeformerNode.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/SubMaterial.h"
#include "scenegraph/rigs/Bone.h"
#include "platform/gpu/Device.h"
#include "platform/os/QuitRequest.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace TessTest;
namespace Cpu = TessTest::DeformReference;
namespace Topo = Tessarine::Fwd::ObjectTopology;
using Tessarine::Core::Matrix44;
using Handler = Tessarine::Fwd::ObjectLoaderHandler;
using Tessarine::Fwd::ObjectLayer;
using Tessarine::Fwd::ObjectNode;

namespace {

const std::string kModels = "/usr/share/assimp/models/OBJ/";
constexpr Rgba kBackground{255, 0, 255, 255};

// An object of one layer made in memory: points, polygons with per-corner
// UVs, one default surface.
struct MadeObject {
    MadeObject(Handler& handler, const std::vector<Cpu::F3>& points, const std::vector<std::vector<uint32_t>>& polygons,
               const std::vector<std::vector<float>>& uvs = {}, Tessarine::Core::BaseTexture* colourTexture = nullptr,
               const std::vector<std::vector<float>>& normals = {})
    {
        object = handler.CreateObject();
        layer = static_cast<ObjectLayer*>(handler.CreateObjectLayer(object));
        surface = handler.CreateSubMaterial();
        surface->SetDefault(&handler);
        using State = Tessarine::TessarineResource::MaterialShadingState;
        // The slot holds a reference: the default texture's goes, the given one's comes.
        Tessarine::Core::BaseTexture*& slot = surface->m_currentState.m_textures[State::kColourTexture].m_texture;
        if (slot) slot->Release();
        if (colourTexture) colourTexture->AddRef();
        slot = colourTexture;
        layer->m_pointSkin.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            layer->m_pointSkin[i].SetDefaults();
            std::memcpy(layer->m_pointSkin[i].m_position, points[i].data(), 12);
            layer->m_pointSkin[i].m_hairSpawn = 0.0f;
        }
        auto data = std::make_unique<Tessarine::TessarineResource::LayerPolygonData>();
        for (size_t p = 0; p < polygons.size(); ++p) {
            data->m_polygons.push_back({int32_t(polygons[p].size()), surface, uint32_t(data->m_pointIndices.size())});
            for (size_t k = 0; k < polygons[p].size(); ++k) {
                data->m_pointIndices.push_back(int32_t(polygons[p][k]));
                data->m_uv0.push_back(uvs.empty() ? 0.0f : uvs[p][2 * k]);
                data->m_uv0.push_back(uvs.empty() ? 0.0f : uvs[p][2 * k + 1]);
                for (size_t j = 0; j < 3 && !normals.empty(); ++j) data->m_normals.push_back(normals[p][3 * k + j]);
            }
        }
        layer->m_numPoints = int32_t(points.size());
        layer->SetPolygonData(std::move(data));
        object->AddLayer(layer);
        layer->Finish();
    }
    ~MadeObject()
    {
        surface->Release();
        if (object) object->Release();
    }
    Tessarine::TessarineResource::Object* object = nullptr;
    ObjectLayer* layer = nullptr;
    Tessarine::TessarineResource::SubMaterial* surface = nullptr;
};

// 4 x 4 RGBA8 texels, quadrants red, green / blue, white (row 0 at the top).
std::vector<uint8_t> ObjectQuadrantTexels()
{
    std::vector<uint8_t> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool right = x >= 2, bottom = y >= 2;
            const uint8_t c[4] = {uint8_t(!right && !bottom ? 255 : bottom && right ? 255 : 0),
                                  uint8_t(right && !bottom ? 255 : bottom && right ? 255 : 0),
                                  uint8_t(bottom ? 255 : 0), 255};
            texels.insert(texels.end(), c, c + 4);
        }
    return texels;
}

std::vector<Cpu::F3> CubePoints()
{
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}
std::vector<std::vector<uint32_t>> CubePolygons()
{
    return {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
}

class ObjectNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Handler();
        m_handler->SetImportProperties(&m_properties);
    }
    void TearDown() override
    {
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }
    template <class T>
    std::vector<T> Read(D3D11::StructuredBuffer* b)
    {
        std::vector<T> out(b ? b->GetElementCount() * b->GetElementSize() / sizeof(T) : 0);
        if (!b) return out;
        const void* data = b->LockDebugBuffer();
        if (data) std::memcpy(out.data(), data, out.size() * sizeof(T));
        if (b->GetDebugBuffer()) b->GetDebugBuffer()->Unlock();
        return out;
    }
    // Pixels of the test target that the fixture's orthographic camera sees
    // inside the layer's triangles placed by the world matrix.
    static size_t RasteriseOnCpu(const ObjectLayer& layer, const Matrix44& world)
    {
        std::vector<std::array<float, 2>> p;
        for (const auto& point : layer.m_pointSkin) {
            const float* v = point.m_position;
            p.push_back({v[0] * world.m[0][0] + v[1] * world.m[1][0] + v[2] * world.m[2][0] + world.m[3][0],
                         v[0] * world.m[0][1] + v[1] * world.m[1][1] + v[2] * world.m[2][1] + world.m[3][1]});
        }
        const std::vector<uint32_t> triangles = layer.GetPolygons().Triangulate();
        std::vector<bool> covered(size_t(kSize) * kSize, false);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const auto &a = p[triangles[t]], &b = p[triangles[t + 1]], &c = p[triangles[t + 2]];
            const float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            if (area == 0) continue;
            for (uint32_t y = 0; y < kSize; ++y)
                for (uint32_t x = 0; x < kSize; ++x) {
                    const float px = (float(x) + 0.5f) / (kSize / 2.0f) - 1.0f, py = 1.0f - (float(y) + 0.5f) / (kSize / 2.0f);
                    auto edge = [&](const std::array<float, 2>& u, const std::array<float, 2>& v) {
                        return ((v[0] - u[0]) * (py - u[1]) - (v[1] - u[1]) * (px - u[0])) / area;
                    };
                    if (edge(a, b) >= 0 && edge(b, c) >= 0 && edge(c, a) >= 0) covered[y * kSize + x] = true;
                }
        }
        return size_t(std::count(covered.begin(), covered.end(), true));
    }
    // One frame with the nodes drawn at their world matrices.
    std::vector<Rgba> DrawFrame(const std::vector<std::pair<ObjectNode*, Matrix44>>& nodes)
    {
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0, 1}, background);
        for (const auto& [node, world] : nodes) {
            node->m_worldMatrix = world;
            node->Render(m_context.get(), m_manager);
        }
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame(); // no job of a node outlives its frame
        return pixels;
    }
    // Scale to fit about 1.4 units, turned, centred at depth 5.
    static Matrix44 Placement(const ObjectLayer& layer, float offsetX, float size)
    {
        float extent = 0, centre[3];
        for (int k = 0; k < 3; ++k) {
            extent = std::max(extent, layer.m_boundsMax[k] - layer.m_boundsMin[k]);
            centre[k] = 0.5f * (layer.m_boundsMax[k] + layer.m_boundsMin[k]);
        }
        Matrix44 move, scale, turn, place;
        move.SetTranslation(-centre[0], -centre[1], -centre[2]);
        scale.SetScale(size / extent, size / extent, size / extent);
        turn.SetRotationXYZ(0.4f, 0.7f, 0.2f);
        place.SetTranslation(offsetX, 0, 5);
        return move * scale * turn * place;
    }

    Tessarine::TessarineResource::ObjectImportProperties m_properties;
    Handler* m_handler = nullptr;
};

TEST_F(ObjectNodeGpuTest, AnAssimpModelDrawsTheSilhouetteOfItsTriangles)
{
    for (const char* file : {"box.obj", "spider.obj", "concave_polygon.obj"}) {
        Handler::ObjectHandle handle = m_handler->LoadObject(kModels + file, 0);
        ASSERT_NE(handle, nullptr) << file;
        ObjectNode node;
        node.SetObject(m_handler, handle);
        ObjectLayer* layer = node.GetCurrentLayer();
        ASSERT_NE(layer, nullptr) << file;
        const Matrix44 world = Placement(*layer, 0, 1.4f);
        const std::vector<Rgba> pixels = DrawFrame({{&node, world}});
        const size_t drawn = size_t(kSize) * kSize - CountNear(pixels, kBackground, 0, 0, kSize, kSize, 0);
        const size_t expected = RasteriseOnCpu(*layer, world);
        EXPECT_GT(expected, 200u) << file;
        // Edge pixels may fall either way between the two rasterisers.
        EXPECT_NEAR(double(drawn), double(expected), std::max(4.0, 0.03 * double(expected))) << file;
    }
}

TEST_F(ObjectNodeGpuTest, TwoNodesOfOneObjectShareOneLoad)
{
    Tessarine::Core::PushSearchFolder(kModels);
    Handler::ObjectHandle first = m_handler->LoadObject(kModels + "box.obj", 0);
    Handler::ObjectHandle second = m_handler->LoadObject(kModels + "BOX.OBJ", 0);
    Tessarine::Core::PopSearchFolder();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_handler->GetObjectEntryCount(), 1u);
    {
        ObjectNode left, right;
        left.SetObject(m_handler, first);
        right.SetObject(m_handler, second);
        EXPECT_EQ(left.GetCurrentLayer(), right.GetCurrentLayer());
        const Matrix44 a = Placement(*left.GetCurrentLayer(), -0.5f, 0.6f), b = Placement(*right.GetCurrentLayer(), 0.5f, 0.6f);
        const std::vector<Rgba> pixels = DrawFrame({{&left, a}, {&right, b}});
        const size_t leftHalf = size_t(kSize / 2) * kSize - CountNear(pixels, kBackground, 0, 0, kSize / 2, kSize, 0);
        const size_t rightHalf = size_t(kSize / 2) * kSize - CountNear(pixels, kBackground, kSize / 2, 0, kSize, kSize, 0);
        EXPECT_GT(leftHalf, 100u);
        EXPECT_NEAR(double(leftHalf), double(rightHalf), 0.05 * double(leftHalf));
        EXPECT_EQ(m_handler->GetObjectEntryCount(), 1u);
    }
    // The nodes took the two holds and gave them back: the entry is gone.
    EXPECT_EQ(m_handler->GetObjectEntryCount(), 0u);
}

TEST_F(ObjectNodeGpuTest, ACubeSubdividesToKnownPointsAndSmoothsAsItsReference)
{
    MadeObject cube(*m_handler, CubePoints(), CubePolygons());
    Tessarine::Fwd::BaseShader* subdivide = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kSubdivision);
    Tessarine::Fwd::BaseShader* deform = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
    ASSERT_NE(subdivide, nullptr);
    Tessarine::Fwd::ObjectGeometryState& g = m_context->m_objectDeformContext;
    g.Reset();
    cube.layer->SubdivideLevel(m_context.get(), subdivide);
    ASSERT_EQ(g.m_subdivisionLevel, 1);
    const std::vector<Cpu::F4> level1 = Read<Cpu::F4>(g.m_objectPositionBuffer);
    ASSERT_EQ(level1.size(), 26u);
    // Corners, then face centres, then edge midpoints.
    EXPECT_EQ(Cpu::Xyz(level1[6]), (Cpu::F3{1, 1, 1}));
    EXPECT_EQ(Cpu::Xyz(level1[8]), (Cpu::F3{0.5f, 0.5f, 0})); // face 0's centre
    int midpoints = 0;
    for (size_t i = 14; i < 26; ++i) {
        int halves = 0;
        for (int k = 0; k < 3; ++k) halves += level1[i][k] == 0.5f;
        midpoints += halves == 1;
    }
    EXPECT_EQ(midpoints, 12);
    EXPECT_EQ(g.m_indexBuffer->GetElementCount(), 24u * 6u);

    // Smoothing at level 1 matches its reference over the level's lists.
    D3D11::StructuredBuffer* before = g.m_objectPositionBuffer;
    cube.layer->SmoothVertices(m_context.get(), deform, 1.0f);
    const ObjectLayer::Level* level = cube.layer->GetLevel(1);
    ASSERT_NE(level, nullptr);
    Topo::Tables tables;
    Topo::BuildSmoothingLists(level->m_polygons, Topo::BuildEdgeList(level->m_polygons), tables);
    const std::vector<Cpu::F4> smoothed = Read<Cpu::F4>(g.m_objectPositionBuffer);
    const std::vector<Cpu::F4> expected =
        Cpu::Smooth(level1, tables.m_smoothingList, tables.m_smoothingIndices, level->m_values, 1.0f);
    for (size_t i = 0; i < expected.size(); ++i)
        for (int k = 0; k < 4; ++k) ASSERT_NEAR(smoothed[i][k], expected[i][k], 1e-5f) << i;
    EXPECT_NE(g.m_objectPositionBuffer, before);

    cube.layer->SubdivideLevel(m_context.get(), subdivide);
    EXPECT_EQ(g.m_subdivisionLevel, 2);
    EXPECT_EQ(g.m_objectPositionBuffer->GetElementCount(), 98u);
    EXPECT_EQ(g.m_indexBuffer->GetElementCount(), 96u * 6u);
    for (auto* b : {g.m_objectPositionBuffer, g.m_undeformedPositionBuffer, g.m_uvBuffers[0], g.m_vertexUVBuffer,
                    g.m_colourBuffer})
        if (b && !cube.layer->Owns(b)) Tessarine::Fwd::ObjectCompute::GiveBack(b);
    g.Reset();
    Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kSubdivision);
    Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);

    // Levels stop at the polygon budget.
    const struct {
        uint32_t polygons, requested, levels;
    } budget[] = {{100000, 3, 2}, {200000, 3, 1}, {600000, 3, 0}, {6, 9, 9}};
    for (const auto& b : budget) EXPECT_EQ(ObjectNode::LimitSubdivisionLevels(b.polygons, b.requested), b.levels) << b.polygons;
}

// A unit sphere: longitude phi over 32 slices, latitude theta over 16
// stacks, one point per pole; UV u = phi / 2 pi per corner (the seam's
// corners take u = 1). The south pole's point index.
uint32_t UvSphere(std::vector<Cpu::F3>& points, std::vector<std::vector<uint32_t>>& polygons,
                  std::vector<std::vector<float>>& uvs)
{
    const uint32_t slices = 32, stacks = 16;
    const float pi = 3.14159265f;
    points = {{0, 1, 0}};
    for (uint32_t s = 1; s < stacks; ++s)
        for (uint32_t k = 0; k < slices; ++k) {
            const float theta = pi * float(s) / float(stacks), phi = 2 * pi * float(k) / float(slices);
            points.push_back({std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta)});
        }
    points.push_back({0, -1, 0});
    const uint32_t south = uint32_t(points.size() - 1);
    auto at = [&](uint32_t s, uint32_t k) { return s == 0 ? 0u : s == stacks ? south : 1 + (s - 1) * slices + k % slices; };
    for (uint32_t s = 0; s < stacks; ++s)
        for (uint32_t k = 0; k < slices; ++k) {
            const float u0 = float(k) / float(slices), u1 = float(k + 1) / float(slices);
            const float v0 = float(s) / float(stacks), v1 = float(s + 1) / float(stacks);
            // Wound so that the face normals point outwards.
            if (s == 0) {
                polygons.push_back({at(0, k), at(1, k + 1), at(1, k)});
                uvs.push_back({0.5f * (u0 + u1), v0, u1, v1, u0, v1});
            } else if (s == stacks - 1) {
                polygons.push_back({at(s, k), at(s, k + 1), at(stacks, k)});
                uvs.push_back({u0, v0, u1, v0, 0.5f * (u0 + u1), v1});
            } else {
                polygons.push_back({at(s, k), at(s, k + 1), at(s + 1, k + 1), at(s + 1, k)});
                uvs.push_back({u0, v0, u1, v0, u1, v1, u0, v1});
            }
        }
    return south;
}

TEST_F(ObjectNodeGpuTest, SphereNormalsAndTangentsFollowTheAnalyticOnes)
{
    std::vector<Cpu::F3> points;
    std::vector<std::vector<uint32_t>> polygons;
    std::vector<std::vector<float>> uvs;
    const uint32_t south = UvSphere(points, polygons, uvs);
    MadeObject sphere(*m_handler, points, polygons, uvs);
    Tessarine::Fwd::BaseShader* deform = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
    ASSERT_NE(deform, nullptr);
    Tessarine::Fwd::ObjectGeometryState& g = m_context->m_objectDeformContext;
    g.Reset();
    sphere.layer->GenerateNormals(m_context.get(), deform);
    sphere.layer->GenerateIndexedNormals(m_context.get(), deform, 90.0f);
    sphere.layer->GenerateIndexedTangents(m_context.get(), deform);
    const std::vector<Cpu::F4> normals = Read<Cpu::F4>(g.m_vertexNormalBuffer);
    ASSERT_EQ(normals.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_GT(Cpu::Dot(Cpu::Xyz(normals[i]), points[i]), 0.999f) << "point " << i;

    const std::vector<uint32_t> triangles = sphere.layer->GetPolygons().Triangulate();
    const std::vector<Cpu::F4> cornerNormals = Read<Cpu::F4>(g.m_normalBuffer);
    const std::vector<Cpu::F4> tangents = Read<Cpu::F4>(g.m_tangentBuffer);
    ASSERT_EQ(tangents.size(), triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const uint32_t p = triangles[i];
        EXPECT_GT(Cpu::Dot(Cpu::Xyz(cornerNormals[i]), points[p]), 0.999f) << "corner " << i;
        if (p == 0 || p == south) continue; // no longitude at the poles
        // The tangent runs along growing u: the longitude's direction at
        // the triangle's centre.
        const size_t base = i - i % 3;
        Cpu::F3 centre{0, 0, 0};
        for (size_t k = 0; k < 3; ++k) centre = Cpu::Add(centre, points[triangles[base + k]]);
        const float phi = std::atan2(centre[2], centre[0]);
        const Cpu::F3 along{-std::sin(phi), 0, std::cos(phi)};
        EXPECT_GT(Cpu::Dot(Cpu::Xyz(tangents[i]), along), 0.99f) << "corner " << i;
        EXPECT_EQ(tangents[i][3], tangents[4][3]) << "corner " << i; // one handedness everywhere
    }
    for (auto* b : {g.m_vertexNormalBuffer, g.m_normalBuffer, g.m_tangentBuffer}) Tessarine::Fwd::ObjectCompute::GiveBack(b);
    g.Reset();
    Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
}

TEST_F(ObjectNodeGpuTest, SkinningThroughTheNodeMatchesItsReferenceAndTheFrameGivesEveryBufferBack)
{
    // A strip of three quads along x, its right half bound to joint 1.
    std::vector<Cpu::F3> points;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) points.push_back({float(x) * 0.3f - 0.45f, float(y) * 0.3f - 0.15f, 0});
    MadeObject strip(*m_handler, points, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
    for (uint32_t i = 0; i < 8; ++i) {
        auto& skin = strip.layer->m_pointSkin[i];
        skin.m_bones[0] = 0;
        skin.m_bones[1] = 1;
        const float right = float(i % 4) / 3.0f;
        skin.m_weights[0] = 1.0f - right;
        skin.m_weights[1] = right;
    }
    ObjectLayer* layer = strip.layer;
    // The layer's buffers were made when it finished: make them again with
    // the weights.
    layer->BuildVertexBuffers();
    const Handler::ObjectHandle handle = m_handler->AddObject(strip.object, "strip");
    ObjectNode node;
    node.SetObject(m_handler, handle); // the node keeps the hold
    node.m_skinJoints.resize(2);
    node.m_skinJoints[1].m_transform.SetRotationZ(0.5f);
    node.m_temporalSmoothing.SetValue(0.5f); // keeps the frame's positions for the next frame

    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(cache);
    const float background[4] = {1, 0, 1, 1};
    BeginFrame({0}, background);
    node.m_worldMatrix.SetTranslation(0, 0, 5);
    node.Render(m_context.get(), m_manager);
    const Tessarine::Fwd::ObjectGeometryState& saved = node.m_savedGeometryState;
    ASSERT_NE(saved.m_objectPositionBuffer, nullptr);
    EXPECT_EQ(saved.m_deformed, 1);

    std::vector<Cpu::F4> rest;
    std::vector<uint32_t> indices, weights;
    for (const auto& skin : layer->m_pointSkin) {
        rest.push_back({skin.m_position[0], skin.m_position[1], skin.m_position[2], 0.005f + std::max(skin.m_growTime, 0.0f)});
        indices.insert(indices.end(), {uint32_t(uint16_t(skin.m_bones[0])) | uint32_t(uint16_t(skin.m_bones[1])) << 16,
                                       uint32_t(uint16_t(skin.m_bones[2])) | uint32_t(uint16_t(skin.m_bones[3])) << 16});
        uint32_t packed = 0;
        for (int k = 0; k < 4; ++k) packed |= uint32_t(std::clamp(skin.m_weights[k] * 255.0f, 0.0f, 255.0f)) << (8 * k);
        weights.push_back(packed);
    }
    std::vector<float> joints(32);
    for (uint32_t j = 0; j < 2; ++j)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) joints[16 * j + 4 * r + c] = node.m_skinJoints[j].m_transform.m[c][r];
    const std::vector<Cpu::F4> expected = Cpu::Skin(rest, indices, weights, joints);
    const std::vector<Cpu::F4> skinned = Read<Cpu::F4>(saved.m_objectPositionBuffer);
    ASSERT_EQ(skinned.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (int k = 0; k < 4; ++k) ASSERT_NEAR(skinned[i][k], expected[i][k], 1e-5f) << i;
    // Fresh normals of the bent strip still face -z or +z, never sideways.
    const std::vector<Cpu::F4> normals = Read<Cpu::F4>(saved.m_vertexNormalBuffer);
    for (const Cpu::F4& n : normals) EXPECT_GT(std::fabs(n[2]), 0.999f);

    RunFrame();
    m_manager->ResetFrame();
    // The positions stay as the previous frame's; everything else is back.
    EXPECT_EQ(node.m_previousFrame, saved.m_objectPositionBuffer);
    EXPECT_EQ(CountLent(cache), lentBefore + 1);
}

} // namespace

namespace {

// The point-animation stages through the node: point-level animation or a
// chunked point cache, then a morph on top, against the same sums on the CPU.
TEST_F(ObjectNodeGpuTest, PointAnimationChunkCachesAndMorphsDeformThroughTheNode)
{
    std::vector<Cpu::F3> points;
    for (uint32_t x = 0; x < 4; ++x) points.push_back({float(x) * 0.3f, 0, 0});
    for (uint32_t x = 0; x < 4; ++x) points.push_back({float(x) * 0.3f, 0.3f, 0});
    MadeObject strip(*m_handler, points, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
    Tessarine::Fwd::Morph morph;
    morph.m_numPoints = 8;
    for (uint32_t i = 0; i < 8; ++i) morph.m_offsets.insert(morph.m_offsets.end(), {0, 0, 0.1f * float(i)});
    ASSERT_TRUE(morph.CreateGPUBuffer());

    // Point-level animation: frame 1 lifts every point by 1 in y.
    auto* animation = new Tessarine::Fwd::PointLevelAnimation();
    animation->m_numFrames = 2;
    animation->m_numPoints = 8;
    animation->m_frameTimes = {0.0f, 1.0f};
    for (uint32_t f = 0; f < 2; ++f)
        for (const Cpu::F3& p : points) animation->m_positions.insert(animation->m_positions.end(), {p[0], p[1] + float(f), p[2]});
    animation->Upload();
    strip.layer->m_pointAnimation.reset(animation);

    // A chunked cache of one chunk moving from the origin to (1, 2, 3). Its
    // reference points give the frame that mirrors x, so the points' local
    // positions are mirrored in x.
    Tessarine::Fwd::MDDChunkAnimation chunks;
    chunks.m_numFrames = 2;
    chunks.m_numChunks = 1;
    chunks.m_numPoints = 8;
    for (const Cpu::F3& p : points) chunks.m_localPositions.insert(chunks.m_localPositions.end(), {-p[0], p[1], p[2]});
    chunks.m_chunkOfPoint.assign(8, 0);
    chunks.m_referencePositions = {0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 2, 3, 1, 3, 3, 0, 2, 3};
    chunks.m_frameTimes = {0, 1};
    ASSERT_TRUE(chunks.CreateGPUBuffers());
    ASSERT_TRUE(chunks.CreateGPUBuffers()); // made again, not added to
    ASSERT_NE(chunks.GetChunkMatrixBuffer(), nullptr);

    const Handler::ObjectHandle handle = m_handler->AddObject(strip.object, "strip");
    ObjectNode node;
    node.SetObject(m_handler, handle);
    node.m_morphs = {{&morph, 0.5f}};
    const struct {
        const char* name;
        bool pla, chunk;
        Cpu::F3 offset; // of every point before the morph
    } cases[] = {
        {"point-level", true, false, {0, 0.25f, 0}}, // time 0.25 of 1 second
        {"chunk cache", false, true, {0.5f, 1.0f, 1.5f}}, // frame 0.5 at 30 per second
    };
    for (const auto& c : cases) {
        node.m_usePointLevelAnimation = c.pla;
        node.m_chunkAnimation = c.chunk ? &chunks : nullptr;
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0}, background);
        m_context->m_time = c.pla ? 0.25f : 0.5f / 30.0f;
        node.Render(m_context.get(), m_manager);
        const std::vector<Cpu::F4> got = Read<Cpu::F4>(node.m_savedGeometryState.m_objectPositionBuffer);
        ASSERT_EQ(got.size(), 8u) << c.name;
        for (uint32_t i = 0; i < 8; ++i) {
            const Cpu::F3 expected = Cpu::Add(Cpu::Add(points[i], c.offset), {0, 0, 0.05f * float(i)});
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], expected[k], 1e-5f) << c.name << " point " << i;
        }
        RunFrame();
        m_manager->ResetFrame();
    }
}

TEST_F(ObjectNodeGpuTest, ALoadedObjectsRenderMeshesDrawItsSilhouetteAndDispatchOverItsCorners)
{
    Ref<Fwd::BaseShader> streams = LoadTestEffect("fwd/mesh-streams.fx");
    Ref<Fwd::BaseShader> values = LoadTestEffect("fwd/mesh-values.fx");
    Ref<D3D11::StructuredBuffer> out(new D3D11::StructuredBuffer());
    ASSERT_TRUE(out->Create(128, 4, false, true, nullptr));
    values->GetVariableByName("Out")->SetUnorderedAccessView(out->GetUnorderedAccessView());
    m_context->m_renderManager = m_manager;
    for (const char* file : {"box.obj", "spider.obj"}) {
        Handler::ObjectHandle handle = m_handler->LoadObject(kModels + file, 0);
        ASSERT_NE(handle, nullptr) << file;
        auto* layer = static_cast<ObjectLayer*>((*handle)->m_layers[0].get());
        ASSERT_FALSE(layer->m_meshes.empty()) << file;
        const Matrix44 world = Placement(*layer, 0, 1.4f);
        streams->GetVariableByName("Placement")->SetMatrix(world);
        ASSERT_TRUE(streams->SetTechnique(streams->GetTechnique("Streams")));
        m_target->Clear(1, 0, 1, 1);
        // The layer draws its surfaces from its own buffers: a surface of
        // every triangle reads the layer's triangle corners, and the render
        // meshes' blocks hold no source-index buffers until one is drawn.
        ASSERT_TRUE(layer->HasGPUResources()) << file;
        if (layer->GetDrawGroups().size() == 1) {
            EXPECT_EQ(layer->GetDrawGroups()[0].m_indices.Get(), layer->m_triangleIndices.Get()) << file;
        }
        for (const auto& group : layer->GetDrawGroups()) {
            if (group.m_indices.Get() != layer->m_triangleIndices.Get()) {
                EXPECT_LT(group.m_indices->GetElementCount(), layer->m_triangleIndices->GetElementCount()) << file;
            }
        }
        // The polygons' corners are the triangle corners of a mesh of
        // triangles only (Assimp's spider), their own for the box's quads.
        const auto& counts = layer->GetPolygons().m_counts;
        const bool onlyTriangles = std::all_of(counts.begin(), counts.end(), [](uint32_t n) { return n == 3; });
        EXPECT_EQ(onlyTriangles, std::string(file) == "spider.obj") << file;
        EXPECT_EQ(layer->m_polygonCorners.Get() == layer->m_triangleIndices.Get(), onlyTriangles) << file;
        const auto& corners = layer->GetPolygons().m_corners;
        EXPECT_EQ(Read<uint32_t>(layer->m_polygonCorners.Get()), std::vector<uint32_t>(corners.begin(), corners.end()))
                << file;
        for (const auto& resourceMesh : layer->m_meshes)
            for (const auto& block : resourceMesh->m_levels[0]->m_geometries) {
                const auto* gpuBlock = static_cast<const Tessarine::Fwd::MeshGeometry*>(block.get());
                EXPECT_FALSE(gpuBlock->HasSourceIndexBuffers()) << file;
                EXPECT_EQ(gpuBlock->m_cornerSourceIndexBuffer, nullptr) << file;
                EXPECT_EQ(gpuBlock->m_sequentialIndexBuffer, nullptr) << file;
            }
        uint32_t triangles = 0;
        for (const auto& resourceMesh : layer->m_meshes) {
            auto* mesh = dynamic_cast<Tessarine::Fwd::Mesh*>(resourceMesh.get());
            ASSERT_NE(mesh, nullptr) << file;
            ASSERT_NE(dynamic_cast<Tessarine::Fwd::SubdivisionLevel*>(mesh->m_levels[0].get()), nullptr) << file;
            mesh->DrawVertexStreams(streams, m_context.get());
            for (const auto& block : mesh->m_levels[0]->m_geometries) {
                const auto* gpuBlock = static_cast<const Tessarine::Fwd::MeshGeometry*>(block.get());
                EXPECT_TRUE(gpuBlock->HasSourceIndexBuffers()) << file;
                EXPECT_NE(gpuBlock->m_cornerSourceIndexBuffer, nullptr) << file;
            }
            for (const auto& block : mesh->m_levels[0]->m_geometries) triangles += block->m_numTriangles;
        }
        const size_t drawn = size_t(kSize) * kSize - CountNear(ReadPixels(), kBackground, 0, 0, kSize, kSize, 0);
        const size_t expected = RasteriseOnCpu(*layer, world);
        EXPECT_GT(expected, 200u) << file;
        EXPECT_NEAR(double(drawn), double(expected), std::max(4.0, 0.03 * double(expected))) << file;
        EXPECT_EQ(triangles, uint32_t(layer->GetPolygons().Triangulate().size() / 3)) << file;

        // A dispatch over the first block reads the layer's points: each
        // corner's source is the point its vertex came from.
        auto* mesh = static_cast<Tessarine::Fwd::Mesh*>(layer->m_meshes[0].get());
        auto* block = static_cast<Tessarine::Fwd::MeshGeometry*>(mesh->m_levels[0]->m_geometries[0].get());
        m_context->m_objectDeformContext.Reset();
        const uint32_t zero[4] = {};
        Context()->ClearUnorderedAccessViewUint(out->GetUnorderedAccessView(), zero);
        ASSERT_TRUE(values->SetTechnique(values->GetTechnique("Values")));
        mesh->Dispatch(values, m_context.get());
        EXPECT_EQ(m_context->m_objectDeformContext.m_objectPositionBuffer, layer->m_positions.Get()) << file;
        const std::vector<uint32_t> got = Read<uint32_t>(out);
        EXPECT_EQ(got[0], (block->m_numTriangles + 63) / 64 * 64) << file;
        EXPECT_EQ(got[1], block->GetUniqueId()) << file;
        const auto* sources = reinterpret_cast<const uint32_t*>(block->GetStream(24)->GetData());
        const auto* indices = reinterpret_cast<const uint32_t*>(block->GetIndexBuffer()->GetData());
        for (uint32_t i = 0; i < std::min(64u, 3 * block->m_numTriangles); ++i) {
            EXPECT_EQ(got[8 + i], sources[indices[i]]) << file << " corner " << i;
            EXPECT_LT(got[8 + i], layer->m_pointSkin.size()) << file << " corner " << i;
        }
        m_context->m_objectDeformContext.Reset();
        m_handler->ReleaseObject(handle);
    }
}

TEST_F(ObjectNodeGpuTest, APointCacheFileWrittenByOurWriterPlaysThroughTheHandlerAndTheNode)
{
    std::vector<Cpu::F3> points;
    for (uint32_t x = 0; x < 4; ++x) points.push_back({float(x) * 0.25f, 0, 0});
    for (uint32_t x = 0; x < 4; ++x) points.push_back({float(x) * 0.25f, 0.25f, 0});
    MadeObject strip(*m_handler, points, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});

    // Three frames at 0, 0.5 and 2 seconds, each moving every point by
    // (f, 2f, -f) / 4; written in the engine's optimised form (half
    // precision, exact for these values).
    const float times[3] = {0.0f, 0.5f, 2.0f};
    auto at = [&](uint32_t f, uint32_t i) {
        const float d = float(f) * 0.25f;
        return Cpu::F3{points[i][0] + d, points[i][1] + 2 * d, points[i][2] - d};
    };
    TempFolder folder;
    {
        Ref<Tessarine::TessarineResource::MDDFile> written(new Tessarine::TessarineResource::MDDFile());
        written->m_numFrames = 3;
        written->m_numPoints = 8;
        for (uint32_t f = 0; f < 3; ++f)
            for (uint32_t i = 0; i < 8; ++i) {
                const Cpu::F3 p = at(f, i);
                written->m_positions.insert(written->m_positions.end(), p.begin(), p.end());
            }
        for (uint32_t f = 0; f < 3; ++f) written->m_frames.push_back({times[f], written->m_positions.data() + f * 24});
        ASSERT_TRUE(written->SaveOptimised(folder.Disk("strip.mddopt")));
    }

    // Loaded once and shared: a second request by another letter case finds
    // the entry while a search folder is registered.
    Tessarine::Core::PushSearchFolder(folder.Disk());
    const Handler::MDDHandle handle = m_handler->LoadMDDFile(folder.Disk("strip.mddopt"));
    const Handler::MDDHandle again = m_handler->LoadMDDFile(folder.Disk("STRIP.MDDOPT"));
    Tessarine::Core::PopSearchFolder();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(again, handle);
    EXPECT_EQ(m_handler->GetMDDEntryCount(), 1u);
    EXPECT_EQ(m_handler->FindMDDFile("elsewhere/strip.mddopt"), handle);
    EXPECT_EQ(m_handler->LoadMDDFile(folder.Disk("missing.mdd")), nullptr);
    Tessarine::Fwd::MDDFile* cache = *handle;
    ASSERT_NE(cache->GetPositionBuffer(), nullptr);
    EXPECT_EQ(Read<float>(cache->GetPositionBuffer()), cache->m_positions);

    const Handler::ObjectHandle object = m_handler->AddObject(strip.object, "strip");
    ObjectNode node;
    node.SetObject(m_handler, object);
    node.m_pointCache = cache;
    const struct {
        float time;
        uint32_t a, b;
        float t;
    } cases[] = {
        {0.25f, 0, 1, 0.5f}, {1.25f, 1, 2, 0.5f}, {0.5f, 1, 2, 0.0f}, {5.0f, 2, 2, 0.0f}, {-1.0f, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0}, background);
        m_context->m_time = c.time;
        node.Render(m_context.get(), m_manager);
        const std::vector<Cpu::F4> got = Read<Cpu::F4>(node.m_savedGeometryState.m_objectPositionBuffer);
        ASSERT_EQ(got.size(), 8u) << c.time;
        for (uint32_t i = 0; i < 8; ++i) {
            const Cpu::F3 a = at(c.a, i), b = at(c.b, i);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[i][k], a[k] + c.t * (b[k] - a[k]), 1e-5f) << "time " << c.time << " point " << i;
        }
        RunFrame();
        m_manager->ResetFrame();
    }

    // The same cache played by a point-cache node below the object: its
    // playback time (here held at 1.25 s) chooses the frames.
    node.m_pointCache = nullptr;
    {
        Tessarine::Fwd::MDDNode player;
        player.SetMDDFile(handle);
        player.m_playbackTime.SetDefaultValue(1.25f);
        player.m_endTime = 1000; // in range for ten seconds
        node.AddChild(&player);
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0}, background);
        m_context->m_time = 0.0f;
        node.Render(m_context.get(), m_manager);
        const std::vector<Cpu::F4> got = Read<Cpu::F4>(node.m_savedGeometryState.m_objectPositionBuffer);
        ASSERT_EQ(got.size(), 8u);
        for (uint32_t i = 0; i < 8; ++i) {
            const Cpu::F3 a = at(1, i), b = at(2, i);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], a[k] + 0.5f * (b[k] - a[k]), 1e-5f) << "point " << i;
        }
        RunFrame();
        m_manager->ResetFrame();
        node.ClearChildren();
    }

    // A cache of another point count leaves the points alone and says so.
    Ref<Tessarine::Fwd::MDDFile> other(new Tessarine::Fwd::MDDFile());
    other->m_numFrames = 1;
    other->m_numPoints = 3;
    other->m_positions.assign(9, 7.0f);
    other->m_frames.push_back({0.0f, other->m_positions.data()});
    ASSERT_TRUE(other->CreateGPUData());
    node.m_pointCache = other;
    {
        LogCapture log;
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0}, background);
        node.Render(m_context.get(), m_manager);
        EXPECT_TRUE(log.Contains("Mismatched vertex count between MDD file and object layer."));
        RunFrame();
        m_manager->ResetFrame();
    }
    node.m_pointCache = nullptr;

    m_handler->ReleaseMDDFile(again);
    EXPECT_EQ(m_handler->GetMDDEntryCount(), 1u);
    m_handler->ReleaseMDDFile(handle);
    EXPECT_EQ(m_handler->GetMDDEntryCount(), 0u);
}

TEST_F(ObjectNodeGpuTest, AnObjectNodeHandsItsGeometryToAnObjectInput)
{
    std::vector<Cpu::F3> points;
    for (uint32_t x = 0; x < 4; ++x) points.push_back({float(x) * 0.3f, 0, 0});
    for (uint32_t x = 0; x < 4; ++x) points.push_back({float(x) * 0.3f, 0.3f, 0});
    MadeObject strip(*m_handler, points, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
    auto* animation = new Tessarine::Fwd::PointLevelAnimation();
    animation->m_numFrames = 2;
    animation->m_numPoints = 8;
    animation->m_frameTimes = {0.0f, 1.0f};
    for (uint32_t f = 0; f < 2; ++f)
        for (const Cpu::F3& p : points) animation->m_positions.insert(animation->m_positions.end(), {p[0], p[1] + float(f), p[2]});
    animation->Upload();
    strip.layer->m_pointAnimation.reset(animation);
    // The layer's first surface gives the record its colour.
    Ref<Tessarine::TessarineResource::Material> material(m_handler->CreateMaterial());
    material->AddSubMaterial(strip.surface);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(strip.surface->m_currentState.m_colour, colour, sizeof(colour));
    strip.layer->m_materials.push_back(material);
    strip.layer->m_boundsMin[0] = -1.0f;
    strip.layer->m_boundsMax[1] = 2.0f;

    ObjectNode node;
    node.SetObject(m_handler, m_handler->AddObject(strip.object, "strip"));
    node.m_usePointLevelAnimation = true;
    node.SetEndTime(300);
    Tessarine::Fwd::ObjectNodeInput input("Source Object", 1);
    ASSERT_TRUE(input.AcceptsType(node.GetTypeId()));
    input.AddLink(&node);

    Matrix44 first, second;
    first.SetTranslation(0.1f, 0, 1);
    second.SetTranslation(-0.2f, 0.1f, 2);
    const float background[4] = {1, 0, 1, 1};
    for (const Matrix44& world : {first, second}) {
        BeginFrame({0}, background);
        m_context->m_time = 0.5f; // the animation half way
        node.m_worldMatrix = world; // the node draws at its own world matrix
        node.Render(m_context.get(), m_manager);

        Ref<D3D11::StructuredBuffer> sentinel(new D3D11::StructuredBuffer());
        ASSERT_TRUE(sentinel->Create(1, 16, false, false, nullptr));
        m_context->m_objectDeformContext.m_normalBuffer = sentinel;
        Tessarine::Fwd::ObjectInstanceData prepared, plain;
        ASSERT_TRUE(input.GetObjectInstance(prepared, *m_context, true, 0));
        ASSERT_TRUE(input.GetObjectInstance(plain, *m_context, false, 0));
        EXPECT_EQ(m_context->m_objectDeformContext.m_normalBuffer, sentinel.Get()) << "the caller's state is put back";
        EXPECT_EQ(m_context->m_objectDeformContext.m_objectPositionBuffer, nullptr);

        // Prepared: the deformed points; plain: the layer's own.
        ASSERT_NE(prepared.m_vertexBuffer, nullptr);
        EXPECT_NE(prepared.m_vertexBuffer, strip.layer->m_positions.Get());
        EXPECT_EQ(prepared.m_ownVertexBuffer, strip.layer->m_positions.Get());
        EXPECT_EQ(plain.m_vertexBuffer, strip.layer->m_positions.Get());
        const std::vector<Cpu::F4> moved = Read<Cpu::F4>(prepared.m_vertexBuffer);
        ASSERT_EQ(moved.size(), 8u);
        for (uint32_t i = 0; i < 8; ++i) EXPECT_NEAR(moved[i][1], points[i][1] + 0.5f, 1e-5f) << i;
        // The normals the node made again for its moved points, and the
        // layer's where nothing stands in for them.
        const D3D11::StructuredBuffer* ownNormals = node.m_savedGeometryState.m_vertexNormalBuffer;
        EXPECT_EQ(prepared.m_vertexNormalBuffer, ownNormals ? ownNormals : strip.layer->m_pointNormals.Get());
        EXPECT_EQ(plain.m_vertexNormalBuffer, strip.layer->m_pointNormals.Get());

        for (const auto* r : {&prepared, &plain}) {
            EXPECT_EQ(r->m_vertexCount, 8u);
            EXPECT_EQ(r->m_triangleCount, 6u);
            EXPECT_EQ(r->m_triangleIndexBuffer, strip.layer->m_triangleIndices.Get());
            EXPECT_EQ(r->m_wingedEdgeBuffer, strip.layer->m_wingedEdges.Get());
            EXPECT_EQ(r->m_wingedEdgeCount, strip.layer->m_wingedEdges->GetElementCount());
            EXPECT_EQ(r->m_uvBuffer, strip.layer->m_cornerUVs[0].Get());
            EXPECT_EQ(std::memcmp(&r->m_world, &world, sizeof(world)), 0);
            EXPECT_EQ(std::memcmp(&r->m_previousWorld, &first, sizeof(first)), 0);
            EXPECT_EQ(r->m_bounds[0], -1.0f);
            EXPECT_EQ(r->m_bounds[4], 2.0f);
            EXPECT_EQ(r->m_material, material.Get());
            EXPECT_EQ(r->m_colour[1], 0.5f);
        }
        m_context->m_objectDeformContext.Reset();
        RunFrame();
        m_manager->ResetFrame();
    }

    // Outside its time range, or without an object, the node fills nothing.
    Tessarine::Fwd::ObjectInstanceData record;
    m_context->m_time = 3.5f;
    EXPECT_FALSE(input.GetObjectInstance(record, *m_context, true, 0));
    m_context->m_time = 0.5f;
    ObjectNode empty;
    input.RemoveLink(&node);
    input.AddLink(&empty);
    EXPECT_FALSE(input.GetFirstObjectInstance(record, *m_context, false));
    EXPECT_EQ(record.m_vertexBuffer, nullptr);
    input.RemoveLink(&empty);
    strip.layer->m_materials.clear();
}

TEST_F(ObjectNodeGpuTest, CurvesBecomeRangesAndPointsCurveAfterCurve)
{
    MadeObject cube(*m_handler, CubePoints(), CubePolygons());
    auto curve = [](std::vector<float> points) {
        Tessarine::TessarineResource::CurveRecord record;
        record.m_numControlPoints = uint32_t(points.size() / 3);
        record.m_controlPoints.reset(new float[points.size()]);
        std::copy(points.begin(), points.end(), record.m_controlPoints.get());
        return record;
    };
    auto first = std::make_unique<Tessarine::TessarineResource::CurveList>();
    first->m_curves.push_back(curve({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Tessarine::TessarineResource::CurveRecord empty;
    empty.m_numControlPoints = 5; // counted but without points: none read
    first->m_curves.push_back(std::move(empty));
    auto second = std::make_unique<Tessarine::TessarineResource::CurveList>();
    second->m_curves.push_back(curve({-1, -2, -3, 10, 20, 30}));
    cube.layer->m_curves.push_back(std::move(first));
    cube.layer->m_curves.push_back(std::move(second));

    cube.layer->BuildCurveBuffers();
    EXPECT_EQ(Read<uint32_t>(cube.layer->m_curveRanges), (std::vector<uint32_t>{0, 3, 3, 0, 3, 2}));
    EXPECT_EQ(Read<float>(cube.layer->m_curvePoints),
              (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 1, 7, 8, 9, 2, -1, -2, -3, 0, 10, 20, 30, 1}));
    // Made again from what the layer holds now.
    cube.layer->m_curves.clear();
    cube.layer->BuildCurveBuffers();
    EXPECT_EQ(cube.layer->m_curveRanges.Get(), nullptr);
    EXPECT_EQ(cube.layer->m_curvePoints.Get(), nullptr);
}

TEST_F(ObjectNodeGpuTest, APointerNearAnEdgeOfTheBoundingBoxPicksTheNode)
{
    MadeObject cube(*m_handler, CubePoints(), CubePolygons());
    for (int k = 0; k < 3; ++k) {
        cube.layer->m_boundsMin[k] = 0.0f;
        cube.layer->m_boundsMax[k] = 1.0f;
    }
    ObjectNode node;
    float distance = -1.0f;
    EXPECT_EQ(node.PickTest(m_context.get(), 0.0f, 0.5f, &distance), 0) << "no object";
    node.SetObject(m_handler, m_handler->AddObject(cube.object, "cube"));
    const float background[4] = {1, 0, 1, 1};
    BeginFrame({0}, background); // the orthographic camera: x and y are the pointer's
    const struct {
        float x, y, moveX;
        int32_t hit;
        float distance;
    } cases[] = {
        {0.01f, 0.5f, 0, 1, 0.01f}, {1.02f, 0.2f, 0, 1, 0.02f}, {0.5f, 0.5f, 0, 0, 0},
        {-0.05f, 0.5f, 0, 0, 0},    {0.5f, 0.99f, 0, 1, 0.01f}, {0.51f, 0.5f, 0.5f, 1, 0.01f},
    };
    for (const auto& c : cases) {
        node.m_world.SetTranslation(c.moveX, 0, 0);
        distance = -1.0f;
        EXPECT_EQ(node.PickTest(m_context.get(), c.x, c.y, &distance), c.hit) << c.x << ", " << c.y;
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-4f) << c.x << ", " << c.y;
        } else {
            EXPECT_EQ(distance, -1.0f) << "a miss writes no distance";
        }
        EXPECT_EQ(node.PickTest(m_context.get(), c.x, c.y, nullptr), c.hit);
    }
}

// A clone shows the same object (one more use of its entry) with the
// node's shared tracks, while the node's own deformation values start at
// their defaults: no smoothing unless its owner sets it again.
TEST_F(ObjectNodeGpuTest, AClonedNodeDrawsTheSameObjectWithoutTheNodesOwnSettings)
{
    Handler::ObjectHandle handle = m_handler->LoadObject(kModels + "box.obj", 0);
    ASSERT_NE(handle, nullptr);
    {
        ObjectNode node;
        node.SetObject(m_handler, handle);
        node.m_fertilizerTime.SetDefault(0.25f);
        node.m_smoothingIterations.SetDefault(3.0f);
        std::unique_ptr<ObjectNode> clone(dynamic_cast<ObjectNode*>(node.CreateClone()));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetCurrentLayer(), node.GetCurrentLayer());
        EXPECT_EQ(clone->m_fertilizerTime.GetDefaultValue(), 0.25f) << "a shared track";
        EXPECT_EQ(clone->m_smoothingIterations.GetDefaultValue(), 0.0f) << "the node's own value starts afresh";
        EXPECT_EQ(clone->m_subdivisionLevels, 0u);

        const Matrix44 world = Placement(*node.GetCurrentLayer(), 0, 1.4f);
        const auto covered = [&](ObjectNode& drawn) {
            const std::vector<Rgba> pixels = DrawFrame({{&drawn, world}});
            return size_t(kSize) * kSize - CountNear(pixels, kBackground, 0, 0, kSize, kSize, 0);
        };
        const size_t original = covered(node);
        EXPECT_GT(original, 200u);
        EXPECT_EQ(covered(*clone), original);
        node.SetObject(nullptr, nullptr);
        EXPECT_EQ(m_handler->GetObjectEntryCount(), 1u) << "the clone still holds it";
    }
    EXPECT_EQ(m_handler->GetObjectEntryCount(), 0u);
}

TEST_F(ObjectNodeGpuTest, InstancesAndEffectsDrawTheLayerNowWithItsSilhouette)
{
    Handler::ObjectHandle handle = m_handler->LoadObject(kModels + "spider.obj", 0);
    ASSERT_NE(handle, nullptr);
    ObjectNode node;
    node.SetObject(m_handler, handle);
    ObjectLayer* layer = node.GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    const Matrix44 world = Placement(*layer, 0, 1.4f);
    const size_t expected = RasteriseOnCpu(*layer, world);
    ASSERT_GT(expected, 200u);
    const float background[4] = {1, 0, 1, 1};
    auto drawn = [&] { return size_t(kSize) * kSize - CountNear(ReadPixels(), kBackground, 0, 0, kSize, kSize, 0); };

    // An instance: deformed and drawn at once, in the colour pass only; a
    // depth-only or shadow-only node's instance draws no colour.
    const struct {
        int32_t pass;
        float visible;
        int option;
        bool draws;
    } cases[] = {{0, 1.0f, -1, true},
                 {1, 1.0f, -1, false},
                 {0, 0.0f, -1, false},
                 {0, 1.0f, ObjectNode::kOptionRenderZOnly, false},
                 {0, 1.0f, ObjectNode::kOptionShadowsOnly, false}};
    for (const auto& c : cases) {
        BeginFrame({0}, background);
        Bind(m_target);
        m_target->Clear(1, 0, 1, 1);
        m_context->m_world = world;
        node.m_visible.SetValue(c.visible);
        node.m_drawOptions[ObjectNode::kOptionRenderZOnly] = c.option == ObjectNode::kOptionRenderZOnly;
        node.m_drawOptions[ObjectNode::kOptionShadowsOnly] = c.option == ObjectNode::kOptionShadowsOnly;
        node.RenderInstancePass(m_context.get(), c.pass);
        const size_t pixels = drawn();
        if (c.draws)
            EXPECT_NEAR(double(pixels), double(expected), std::max(4.0, 0.03 * double(expected))) << c.pass;
        else
            EXPECT_EQ(pixels, 0u) << c.pass << " visible " << c.visible;
        EXPECT_EQ(m_context->m_objectDeformContext.m_objectPositionBuffer, nullptr);
        EXPECT_EQ(m_manager->GetOpaqueCount(), 0) << "nothing queued";
        m_manager->ResetFrame();
    }
    node.m_visible.SetValue(1.0f);

    // A given effect: the opaque surfaces with its technique.
    Ref<Fwd::BaseShader> effect = LoadTestEffect("fwd/object-positions.fx");
    ASSERT_TRUE(effect->SetTechnique(effect->GetTechnique("Surface")));
    BeginFrame({0}, background);
    Bind(m_target);
    m_target->Clear(1, 0, 1, 1);
    layer->RenderWithShader(m_context.get(), world, effect);
    EXPECT_NEAR(double(drawn()), double(expected), std::max(4.0, 0.03 * double(expected)));
    m_manager->ResetFrame();
    m_context->m_objectDeformContext.Reset();
    m_handler->ReleaseObject(handle);
}

TEST_F(ObjectNodeGpuTest, MaterialsRegisterOnceAndLinesQueueForBuiltLevelsOnly)
{
    MadeObject cube(*m_handler, CubePoints(), CubePolygons());
    const float background[4] = {1, 0, 1, 1};
    BeginFrame({0}, background);
    const int32_t before = m_manager->GetDrawCallBatchCount();
    cube.layer->RegisterMaterials(m_context.get());
    EXPECT_EQ(m_manager->GetDrawCallBatchCount(), before + 1);
    cube.layer->RegisterMaterials(m_context.get());
    EXPECT_EQ(m_manager->GetDrawCallBatchCount(), before + 1) << "an equal batch is found, not added";

    Matrix44 world;
    world.SetIdentity();
    for (const bool expanded : {false, true}) {
        cube.layer->DrawLines(m_context.get(), world, nullptr, expanded);
        EXPECT_EQ(m_context->m_objectDeformContext.m_objectPositionBuffer, nullptr) << "the defaults are for the draw only";
    }
    m_manager->PrepareFrame(m_context.get());
    ASSERT_EQ(m_manager->GetOpaqueCount(), 2);
    std::vector<std::string> names;
    for (int32_t i = 0; i < 2; ++i) {
        auto* element = static_cast<Tessarine::Fwd::EffectRenderElement*>(m_manager->GetOpaque(i));
        names.push_back(element->m_techniqueName);
        EXPECT_EQ(element->m_geometry, cube.layer->m_edgeGeometry.Get());
        EXPECT_EQ(element->m_geometryState.m_objectPositionBuffer, cube.layer->m_positions.Get());
        EXPECT_EQ(element->m_geometryState.m_wingedEdgeBuffer, cube.layer->m_wingedEdges.Get());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LinesDefault", "LinesExpandedDefault"}));

    // A level never built queues nothing.
    BeginFrame({0}, background);
    m_context->m_objectDeformContext.m_subdivisionLevel = 2;
    cube.layer->DrawLines(m_context.get(), world, nullptr, false);
    m_manager->PrepareFrame(m_context.get());
    EXPECT_EQ(m_manager->GetOpaqueCount(), 0);
    m_context->m_objectDeformContext.Reset();
    m_manager->ResetFrame();
}

TEST_F(ObjectNodeGpuTest, ANodeDestroyedBeforeItsFrameEndsLeavesNoDanglingJob)
{
    MadeObject cube(*m_handler, CubePoints(), CubePolygons());
    const float background[4] = {1, 0, 1, 1};
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(cache);
    BeginFrame({0}, background);
    {
        ObjectNode node;
        node.SetObject(m_handler, m_handler->AddObject(cube.object, "cube"));
        node.m_smoothingIterations.SetValue(1.0f); // borrows buffers and queues the cleanup job
        node.Render(m_context.get(), m_manager);
        ASSERT_NE(node.GetCleanupJob(), nullptr);
        EXPECT_EQ(node.GetCleanupJob()->GetUsageCount(), 1u);
    }
    // The manager still lists the job: the frame runs it and lets it go.
    RunFrame();
    m_manager->ResetFrame();
    EXPECT_EQ(CountLent(cache), lentBefore);
}

TEST(ObjectChunkTransformTest, TheThreePointFrameCarriesItsLocalAxes)
{
    // The frame the loader measured the points' local positions in: origin
    // (1, 2, 3), first point (1, 3, 3), second point (0, 2, 3).
    const float points[9] = {1, 2, 3, 1, 3, 3, 0, 2, 3};
    float rows[16];
    Tessarine::Fwd::MDDChunkAnimation::ChunkTransform(points, rows);
    auto apply = [&](float x, float y, float z) {
        return Cpu::Rows(rows, {x, y, z});
    };
    EXPECT_EQ(apply(0, 0, 0), (Cpu::F3{1, 2, 3}));
    EXPECT_EQ(apply(1, 0, 0), (Cpu::F3{0, 2, 3}));
    EXPECT_EQ(apply(0, 1, 0), (Cpu::F3{1, 3, 3}));
    EXPECT_EQ(apply(0, 0, 1), (Cpu::F3{1, 2, 4}));
    // The same transform as the loader's frame: its local positions come
    // back where they were measured, also for a frame turned off the axes.
    const float turned[9] = {0.5f, -1, 2, 1.5f, 0, 2.5f, 0, 1, 1};
    Tessarine::Fwd::MDDChunkAnimation::ChunkTransform(turned, rows);
    const Tessarine::Core::Matrix44 inverse = Tessarine::Core::MatrixInverse(
            nullptr, Tessarine::TessarineResource::ChunkFrame(turned, turned + 3, turned + 6));
    const Cpu::F3 world{3, -2, 0.25f};
    Cpu::F3 local{};
    for (int j = 0; j < 3; ++j)
        local[j] = world[0] * inverse.m[0][j] + world[1] * inverse.m[1][j] + world[2] * inverse.m[2][j] + inverse.m[3][j];
    const Cpu::F3 back = apply(local[0], local[1], local[2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], world[k], 1e-5f) << k;
}

} // namespace

namespace {

// The colour a pixel shows most: 'r', 'g' or 'b', 'w' when the three are
// alike and bright, '?' otherwise.
char Hue(const Rgba& c)
{
    const int r = c.r, g = c.g, b = c.b;
    if (r > 60 && std::abs(r - g) < 30 && std::abs(r - b) < 30) return 'w';
    if (r > g + 60 && r > b + 60) return 'r';
    if (g > r + 60 && g > b + 60) return 'g';
    if (b > r + 60 && b > g + 60) return 'b';
    return '?';
}

} // namespace

// Two squares share an edge and each maps the whole texture: the points of
// the shared edge have one UV in the first square and another in the
// second. Drawn by corner, each square shows the texture's four quadrants
// where they belong; one UV a point would stretch the second square's right
// column over it.
TEST_F(ObjectNodeGpuTest, SquaresSharingAnEdgeEachShowTheirOwnCornerUVs)
{
    Ref<D3D11::Texture> texture = MakeTexture(4, 4, ObjectQuadrantTexels());
    ASSERT_TRUE(texture);
    // Square A: x 0..1, square B: x 1..2; UV (0, 0) at each one's top left.
    const std::vector<std::vector<float>> uvs = {{0, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 1, 1, 1, 0, 0, 0}};
    MadeObject made(*m_handler, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                    {{0, 1, 2, 3}, {1, 4, 5, 2}}, uvs, texture.Get());
    ObjectNode node;
    node.SetObject(m_handler, m_handler->AddObject(made.object, "squares"));
    Matrix44 scale, move;
    scale.SetScale(0.9f, 0.9f, 1.0f);
    move.SetTranslation(-0.9f, -0.45f, 5.0f);
    const std::vector<Rgba> pixels = DrawFrame({{&node, scale * move}});

    // Quadrant centres: a quarter and three quarters into each square.
    auto at = [&](float x, float y) {
        const float sx = x * 0.9f - 0.9f, sy = y * 0.9f - 0.45f;
        const uint32_t px = uint32_t((sx + 1.0f) * 0.5f * kSize), py = uint32_t((1.0f - sy) * 0.5f * kSize);
        return Hue(pixels[py * kSize + px]);
    };
    for (float left : {0.0f, 1.0f}) {
        const std::string square = left == 0.0f ? "first square" : "second square";
        EXPECT_EQ(at(left + 0.25f, 0.75f), 'r') << square << ", top left";
        EXPECT_EQ(at(left + 0.75f, 0.75f), 'g') << square << ", top right";
        EXPECT_EQ(at(left + 0.25f, 0.25f), 'b') << square << ", bottom left";
        EXPECT_EQ(at(left + 0.75f, 0.25f), 'w') << square << ", bottom right";
    }
}

// A surface draws its corners through the welded corner list: corners
// alike in point, normal and UVs share one vertex, corners on a UV seam or
// a hard edge keep their own. The frame is the same as the plain corner
// list's, drawn one vertex per corner.
TEST_F(ObjectNodeGpuTest, WeldedCornersDrawTheSameFrameAsOneVertexPerCorner)
{
    Ref<D3D11::Texture> texture = MakeTexture(4, 4, ObjectQuadrantTexels());
    ASSERT_TRUE(texture);
    // A 3 x 3 grid of quads with one UV a point (every shared corner
    // welds), the two squares of one UV seam and a cube (hard edges).
    std::vector<Cpu::F3> gridPoints;
    std::vector<std::vector<uint32_t>> gridQuads;
    std::vector<std::vector<float>> gridUVs;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) gridPoints.push_back({float(x), float(y), 0.1f * float((x * y) % 3)});
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            const uint32_t a = 4 * y + x;
            gridQuads.push_back({a, a + 1, a + 5, a + 4});
            std::vector<float> uv;
            for (uint32_t p : {a, a + 1, a + 5, a + 4}) {
                uv.push_back(float(p % 4) / 3.0f);
                uv.push_back(1.0f - float(p / 4) / 3.0f);
            }
            gridUVs.push_back(uv);
        }
    const std::vector<std::vector<float>> seamUVs = {{0, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 1, 1, 1, 0, 0, 0}};
    struct Case {
        const char* name;
        std::vector<Cpu::F3> points;
        std::vector<std::vector<uint32_t>> polygons;
        std::vector<std::vector<float>> uvs;
        uint32_t welded; // distinct corners
    };
    const Case cases[] = {
        {"grid", gridPoints, gridQuads, gridUVs, 16},
        {"seam", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, {{0, 1, 2, 3}, {1, 4, 5, 2}}, seamUVs,
         8},
        {"cube", CubePoints(), CubePolygons(), {}, 24},
    };
    for (const Case& c : cases) {
        // The cube's corners take their faces' normals (hard edges).
        std::vector<std::vector<float>> normals;
        for (const auto& polygon : c.polygons) {
            if (c.uvs.size() == c.polygons.size()) break;
            const Cpu::F3 &a = c.points[polygon[0]], &b = c.points[polygon[1]], &d = c.points[polygon[2]];
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            std::vector<float> corners;
            for (size_t k = 0; k < polygon.size(); ++k) corners.insert(corners.end(), n, n + 3);
            normals.push_back(corners);
        }
        MadeObject made(*m_handler, c.points, c.polygons, c.uvs, texture.Get(), normals);
        ObjectNode node;
        node.SetObject(m_handler, m_handler->AddObject(made.object, c.name));
        // About 1.4 units wide, turned, at depth 5.
        float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
        for (const Cpu::F3& p : c.points)
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], p[k]);
                high[k] = std::max(high[k], p[k]);
            }
        const float extent = std::max(high[0] - low[0], high[1] - low[1]);
        Matrix44 move, scale, turn, place;
        move.SetTranslation(-0.5f * (low[0] + high[0]), -0.5f * (low[1] + high[1]), -0.5f * (low[2] + high[2]));
        scale.SetScale(1.4f / extent, 1.4f / extent, 1.4f / extent);
        turn.SetRotationXYZ(0.4f, 0.7f, 0.2f);
        place.SetTranslation(0, 0, 5);
        const Matrix44 world = move * scale * turn * place;
        const std::vector<Rgba> welded = DrawFrame({{&node, world}});
        const auto& groups = made.layer->GetDrawGroups();
        ASSERT_EQ(groups.size(), 1u) << c.name;
        Tessarine::Fwd::BaseGeometry& geometry = *groups[0].m_geometry;
        ASSERT_NE(geometry.m_weldedCorners, nullptr) << c.name;
        EXPECT_EQ(geometry.m_weldedCorners->GetElementCount(), c.welded) << c.name;
        EXPECT_EQ(geometry.m_cornerCount, uint32_t(made.layer->GetPolygons().Triangulate().size())) << c.name;
        EXPECT_LT(CountNear(welded, kBackground, 0, 0, kSize, kSize, 0), size_t(kSize) * kSize * 9 / 10) << c.name;
        // The plain corner list: one vertex per corner.
        geometry.m_weldedCorners = nullptr;
        geometry.m_weldedIndices = nullptr;
        const std::vector<Rgba> plain = DrawFrame({{&node, world}});
        ASSERT_EQ(plain.size(), welded.size()) << c.name;
        size_t differing = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            differing += plain[i].r != welded[i].r || plain[i].g != welded[i].g || plain[i].b != welded[i].b ||
                         plain[i].a != welded[i].a;
        EXPECT_EQ(differing, 0u) << c.name;
    }
}

// A finished layer keeps its triangle corners' normals, tangents and
// further UV sets on the GPU only; its polygon data keeps the polygons, their
// points and the first UV set for the CPU's readers. Remade point streams
// keep the corner streams, and the surfaces draw the new points.
TEST_F(ObjectNodeGpuTest, AFinishedLayersCornerStreamsLiveOnTheGpuOnly)
{
    // The cube with its faces' normals (hard edges).
    const std::vector<Cpu::F3> points = CubePoints();
    std::vector<Cpu::F3> faceNormals;
    std::vector<std::vector<float>> normals;
    for (const auto& polygon : CubePolygons()) {
        const Cpu::F3 &a = points[polygon[0]], &b = points[polygon[1]], &d = points[polygon[2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        faceNormals.push_back({u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]});
        std::vector<float> corners;
        for (size_t k = 0; k < polygon.size(); ++k) corners.insert(corners.end(), faceNormals.back().begin(), faceNormals.back().end());
        normals.push_back(corners);
    }
    MadeObject cube(*m_handler, points, CubePolygons(), {}, nullptr, normals);
    ObjectLayer& layer = *cube.layer;
    ASSERT_TRUE(layer.HasGPUResources());
    ASSERT_NE(layer.m_polygonData, nullptr);
    EXPECT_TRUE(layer.m_polygonData->m_normals.empty());
    EXPECT_TRUE(layer.m_polygonData->m_tangents.empty());
    EXPECT_EQ(layer.m_polygonData->m_pointIndices.size(), 24u);
    EXPECT_EQ(layer.m_polygonData->m_uv0.size(), 48u);
    auto expectFaceNormals = [&](const char* when) {
        // Read by triangle corner: made first when the layer draws by
        // shared vertices.
        layer.EnsureCornerStreams();
        const std::vector<Cpu::F4> cornerNormals = Read<Cpu::F4>(layer.m_cornerNormals.Get());
        ASSERT_EQ(cornerNormals.size(), layer.GetPolygons().Triangulate().size()) << when;
        for (size_t i = 0; i < cornerNormals.size(); ++i) {
            const Cpu::F3& face = faceNormals[i / 6]; // two triangles a face
            EXPECT_EQ(cornerNormals[i], (Cpu::F4{face[0], face[1], face[2], 0.0f})) << when << ", corner " << i;
        }
    };
    expectFaceNormals("finished");

    Matrix44 move, turn, place;
    move.SetTranslation(-0.5f, -0.5f, -0.5f);
    turn.SetRotationXYZ(0.4f, 0.7f, 0.2f);
    place.SetTranslation(0, 0, 5);
    const Matrix44 world = move * turn * place;
    ObjectNode node;
    node.SetObject(m_handler, m_handler->AddObject(cube.object, "cube"));
    const std::vector<Rgba> before = DrawFrame({{&node, world}});
    for (auto& point : layer.m_pointSkin) point.m_position[0] += 0.3f;
    layer.BuildVertexBuffers();
    expectFaceNormals("point streams remade");
    const std::vector<Rgba> moved = DrawFrame({{&node, world}});
    std::vector<Cpu::F3> shifted = points;
    for (Cpu::F3& point : shifted) point[0] += 0.3f;
    MadeObject there(*m_handler, shifted, CubePolygons(), {}, nullptr, normals);
    ObjectNode thereNode;
    thereNode.SetObject(m_handler, m_handler->AddObject(there.object, "there"));
    const std::vector<Rgba> expected = DrawFrame({{&thereNode, world}});
    auto differing = [](const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a;
        return count;
    };
    ASSERT_EQ(moved.size(), expected.size());
    EXPECT_GT(differing(before, moved), 0u);
    EXPECT_EQ(differing(moved, expected), 0u);
}

TEST_F(ObjectNodeGpuTest, TheSurfacesColourTextureGoesWithTheInstanceAndColoursItsDistanceField)
{
    Ref<D3D11::Texture> texture = MakeTexture(4, 4, ObjectQuadrantTexels());
    ASSERT_TRUE(texture);
    // One square over x, y in 0..1 at z = 0; UV (0, 0) at its top left.
    MadeObject made(*m_handler, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {{0, 1, 1, 1, 1, 0, 0, 0}},
                    texture.Get());
    Ref<Tessarine::TessarineResource::Material> material(m_handler->CreateMaterial());
    material->AddSubMaterial(made.surface);
    made.layer->m_materials.push_back(material);
    for (int k = 0; k < 3; ++k) {
        made.layer->m_boundsMin[k] = 0.0f;
        made.layer->m_boundsMax[k] = k < 2 ? 1.0f : 0.0f;
    }
    ObjectNode node;
    node.SetObject(m_handler, m_handler->AddObject(made.object, "square"));
    node.SetEndTime(300);
    Tessarine::Fwd::ObjectNodeInput input("Object", 1);
    input.AddLink(&node);
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    node.Render(m_context.get(), m_manager);
    Tessarine::Fwd::ObjectInstanceData record;
    ASSERT_TRUE(input.GetFirstObjectInstance(record, *m_context, true));
    EXPECT_EQ(record.m_colourTexture, texture.Get());

    // The distance field's colours: the texture at the nearest surface
    // point, over a volume of 16^3 around the square.
    constexpr int32_t kSide = 16;
    Matrix44 volumeToWorld;
    volumeToWorld.SetRows(0.625f, 0, 0, 0, 0, 0.625f, 0, 0, 0, 0, 0.625f, 0, 0.5f, 0.5f, 0, 1);
    Tessarine::Fwd::SDFMeshGenerator generator;
    Tessarine::Fwd::SDFMeshVolumes volumes;
    ASSERT_TRUE(generator.GenerateObjectDistanceField(volumes, record, m_context.get(), kSide, kSide, kSide, true,
                                                      &volumeToWorld, true, false));
    ASSERT_NE(volumes.m_colourVolume, nullptr);
    const std::vector<uint8_t> colours = ReadTexture(m_device->GetDevice(), Context(), volumes.m_colourVolume->GetTexture());
    ASSERT_EQ(colours.size(), size_t(kSide * kSide * kSide * 4));
    const struct {
        const char* quadrant;
        bool right, top;
        uint8_t rgb[3];
    } quadrants[] = {
        {"top left", false, true, {255, 0, 0}},
        {"top right", true, true, {0, 255, 0}},
        {"bottom left", false, false, {0, 0, 255}},
        {"bottom right", true, false, {255, 255, 255}},
    };
    // Voxels near the square whose nearest point lies well inside a
    // quadrant (clear of the texel blends at its borders).
    auto inside = [](float t, bool high) { return high ? t > 0.65f && t < 0.85f : t > 0.15f && t < 0.35f; };
    for (const auto& q : quadrants) {
        int checked = 0;
        for (int32_t z = 0; z < kSide; ++z)
            for (int32_t y = 0; y < kSide; ++y)
                for (int32_t x = 0; x < kSide; ++x) {
                    const float px = 0.5f + 0.625f * (2.0f * x / kSide - 1), py = 0.5f + 0.625f * (2.0f * y / kSide - 1),
                                pz = 0.625f * (2.0f * z / kSide - 1);
                    if (std::fabs(pz) > 0.2f || !inside(px, q.right) || !inside(py, q.top)) continue;
                    const uint8_t* c = &colours[((size_t(z) * kSide + y) * kSide + x) * 4];
                    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], q.rgb[k], 2) << q.quadrant << " at " << x << ", " << y << ", " << z;
                    ++checked;
                }
        EXPECT_GT(checked, 0) << q.quadrant;
    }
    volumes.Release();
    made.layer->m_materials.clear();
    m_manager->ResetFrame();
}

namespace {

// A point in row-vector form through a 4 x 4 matrix.
Cpu::F3 Through(const Cpu::F3& v, const Matrix44& m)
{
    Cpu::F3 out{};
    for (int c = 0; c < 3; ++c) out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + m.m[3][c];
    return out;
}

} // namespace

// Falloff bones pull the points near them: each bone's pull falls off with
// the distance from its rest segment, scaled by its strength (times its
// rest length when asked) and, for a bone naming a weight map, by the
// point's weight in that map. The bones move in world space; the node
// stands away from the origin, so its points come back into object space.
TEST_F(ObjectNodeGpuTest, FalloffBonesPullThePointsNearThemAsTheirReference)
{
    std::vector<Cpu::F3> points;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) points.push_back({float(x) * 0.6f - 0.9f, float(y) * 0.6f - 0.3f, 0.1f * float(x)});
    MadeObject strip(*m_handler, points, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
    ObjectLayer* layer = strip.layer;
    // Map 1 ("arm", named twice: the last one counts) weighs the right half.
    auto maps = std::make_unique<Tessarine::TessarineResource::WeightMapTable>();
    maps->m_names = {"arm", "arm", "leg"};
    std::vector<float> armWeight(points.size(), 0.0f);
    for (uint32_t i = 0; i < points.size(); ++i) {
        const bool right = i % 4 >= 2;
        maps->m_pointEntries.insert(maps->m_pointEntries.end(), {right ? 1 : 0, int32_t(maps->m_entries.size() / 2)});
        if (!right) continue;
        armWeight[i] = 0.25f * float(i % 4);
        int32_t bits = 0;
        std::memcpy(&bits, &armWeight[i], 4);
        maps->m_entries.insert(maps->m_entries.end(), {1, bits});
    }
    maps->m_numPoints = int32_t(points.size());
    layer->m_weightMaps = std::move(maps);
    layer->BuildVertexBuffers();

    ObjectNode node;
    node.SetObject(m_handler, m_handler->AddObject(strip.object, "falloff"));
    node.m_worldMatrix.SetTranslation(0.2f, 0.0f, 5.0f);
    // Bone a: at rest at the origin along z, one unit long, moved up.
    // Bone b: at rest one unit along x, two long, strength scaled by its
    // length, limited to "arm", turned about z.
    Tessarine::Scenegraph::Bone a, b;
    Matrix44 up, restB, turn;
    up.SetTranslation(0.0f, 0.5f, 0.0f);
    a.m_inverseRestTransform.SetIdentity();
    a.m_restLength = 1.0f;
    a.m_falloffType = 5;
    a.m_strength = 1.0f;
    restB.SetTranslation(1.0f, 0.0f, 0.0f);
    turn.SetRotationZ(0.3f);
    b.m_restTransform = restB;
    b.m_inverseRestTransform = Tessarine::Core::MatrixInverse(nullptr, restB);
    b.m_restLength = 2.0f;
    b.m_falloffType = 2;
    b.m_strength = 0.5f;
    b.m_scaleStrength = 1;
    b.SetWeightMapName("arm");
    // Each bone's object-space movement, placed in the world by the node.
    const Matrix44 moveA = up, moveB = b.m_inverseRestTransform * turn * restB;
    a.m_worldMatrix = up * node.m_worldMatrix;
    b.m_worldMatrix = turn * restB * node.m_worldMatrix;
    node.m_falloffBones = {&a, &b};

    const float background[4] = {1, 0, 1, 1};
    BeginFrame({0}, background);
    node.Render(m_context.get(), m_manager);
    const std::vector<Cpu::F4> got = Read<Cpu::F4>(node.m_savedGeometryState.m_objectPositionBuffer);
    ASSERT_EQ(got.size(), points.size());
    struct Reference {
        const Tessarine::Scenegraph::Bone* bone;
        Matrix44 move;
        float exponent, strength;
        const std::vector<float>* weights;
    } bones[] = {{&a, moveA, 16.0f, 1.0f, nullptr}, {&b, moveB, 2.0f, 1.0f, &armWeight}};
    for (size_t i = 0; i < points.size(); ++i) {
        const Cpu::F3& v = points[i];
        Cpu::F4 f{0, 0, 0, 0};
        for (const Reference& r : bones) {
            const Cpu::F3 q = Through(v, r.bone->m_inverseRestTransform);
            const float z = q[2] / r.bone->m_restLength;
            const float d = Cpu::Length({q[0], q[1], z - std::clamp(z, 0.0f, 1.0f)});
            float w = std::pow(1.0f / (d + 1.0f), r.exponent) * r.strength;
            if (r.weights) w *= (*r.weights)[i];
            const Cpu::F3 moved = Through(v, r.move);
            for (int c = 0; c < 3; ++c) f[c] += moved[c] * w;
            f[3] += w;
        }
        for (int c = 0; c < 3; ++c) {
            const float expected = (f[c] + v[c] * 1e-6f) / (f[3] + 1e-6f);
            EXPECT_NEAR(got[i][c], expected, 1e-4f) << "point " << i << " axis " << c;
        }
    }
    m_manager->ResetFrame();
}

// A plain deformer below the node moves the points in the node's pipeline
// towards its effector transform, by "Displacement Amount" times "Blend
// Amount": before subdivision, or after the level it names when set to run
// after subdivision (before, when there are no levels).
TEST_F(ObjectNodeGpuTest, APlainDeformerMovesThePointsTowardsItsTransform)
{
    MadeObject cube(*m_handler, CubePoints(), CubePolygons());
    Tessarine::Fwd::TransformDeformerNode deformer;
    ObjectNode node;
    node.SetObject(m_handler, m_handler->AddObject(cube.object, "plain"));
    node.AddChild(&deformer);
    deformer.SetEndTime(100000);
    deformer.m_amount.SetValue(0.5f);
    deformer.m_blendAmount.SetValue(0.5f);
    deformer.m_effector[0].SetValue(2.0f); // position x
    for (size_t k = 6; k < 9; ++k) deformer.m_effector[k].SetValue(3.0f); // scale
    deformer.m_subdivisionLevel = 1;
    // Each point p goes a quarter of the way towards 3 p + (2, 0, 0).
    auto moved = [](const Cpu::F4& p) { return Cpu::F3{1.5f * p[0] + 0.5f, 1.5f * p[1], 1.5f * p[2]}; };
    auto frame = [&](bool active, int32_t order, uint32_t levels) {
        deformer.m_active = active ? 1 : 0;
        deformer.m_subdivisionOrder = order;
        node.m_subdivisionLevels = levels;
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0}, background);
        node.Render(m_context.get(), m_manager);
        std::vector<Cpu::F4> got = Read<Cpu::F4>(node.m_savedGeometryState.m_objectPositionBuffer);
        RunFrame();
        m_manager->ResetFrame();
        return got;
    };
    std::vector<Cpu::F4> rest;
    for (const Cpu::F3& p : CubePoints()) rest.push_back({p[0], p[1], p[2], 0.0f});
    const std::vector<Cpu::F4> level = frame(false, 1, 1);
    ASSERT_GT(level.size(), rest.size());
    struct Case {
        const char* name;
        int32_t order;
        uint32_t levels;
        const std::vector<Cpu::F4>* before; // the points the deformer starts from
    } cases[] = {{"before subdivision", 0, 0, &rest},
                 {"after subdivision, no levels", 1, 0, &rest},
                 {"after subdivision level 1", 1, 1, &level}};
    for (const Case& c : cases) {
        const std::vector<Cpu::F4> got = frame(true, c.order, c.levels);
        ASSERT_EQ(got.size(), c.before->size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(got[i][k], moved((*c.before)[i])[k], 1e-5f) << c.name << ", point " << i;
    }
    node.RemoveChild(&deformer);
}

// A folding child folds the layer's points in the node's pipeline: every
// polygon grows out of its hinge edge and swings about it by up to 171
// degrees, riding on its parent. The reference works in each hinge's frame
// (along the hinge, across the polygon's plane, within it) with the fold
// records the layer built; fully open, the strip lies as it was made.
TEST_F(ObjectNodeGpuTest, AFoldingChildFoldsThePointsAsItsReference)
{
    std::vector<Cpu::F3> points;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 5; ++x) points.push_back({float(x) * 0.4f - 0.8f, float(y) * 0.4f - 0.2f, 0.0f});
    MadeObject strip(*m_handler, points, {{0, 1, 6, 5}, {1, 2, 7, 6}, {2, 3, 8, 7}, {3, 4, 9, 8}});
    for (uint32_t i = 0; i < points.size(); ++i) strip.layer->m_pointSkin[i].m_growTime = float(i % 5);
    Tessarine::Fwd::FoldingNode fold;
    ObjectNode node;
    node.SetObject(m_handler, m_handler->AddObject(strip.object, "folding"));
    node.AddChild(&fold);
    fold.m_useFertilizerTime = 0;

    for (const float t : {0.3f, 0.6f, 5.0f}) {
        fold.m_foldingTime.SetValue(t);
        fold.m_foldSpeed.SetValue(2.0f);
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({0}, background);
        node.Render(m_context.get(), m_manager);
        const std::vector<Cpu::F4> got = Read<Cpu::F4>(node.m_savedGeometryState.m_objectPositionBuffer);
        RunFrame();
        m_manager->ResetFrame();
        const auto& records = strip.layer->GetFoldRecords();
        const auto& foldOf = strip.layer->GetFoldRecordPerPoint();
        ASSERT_EQ(records.size(), 4u);
        ASSERT_EQ(got.size(), points.size());
        // A point through fold f, then through its parents.
        std::function<Cpu::F3(Cpu::F3, int32_t)> through = [&](Cpu::F3 p, int32_t f) {
            if (f < 0) return p;
            const auto& r = records[size_t(f)];
            const Cpu::F3 a = points[r.m_points[0]];
            const Cpu::F3 x = Cpu::Normalize(Cpu::Sub(points[r.m_points[1]], a));
            const Cpu::F3 y = Cpu::Normalize(Cpu::Cross(x, Cpu::Normalize(Cpu::Sub(points[r.m_points[2]], a))));
            const Cpu::F3 z = Cpu::Cross(y, x);
            const float u = std::clamp((t - r.m_order) * 2.0f, 0.0f, 1.0f);
            const float g = std::clamp((t - r.m_orderLess3) * 2.0f, 0.0f, 1.0f);
            const float angle = (r.m_randomBit == 0 ? -1.0f : 1.0f) * (1.0f - u) * 2.984513f;
            const Cpu::F3 d = Cpu::Sub(p, a);
            const float lx = Cpu::Dot(d, x), ly = Cpu::Dot(d, y), lz = Cpu::Dot(d, z) * g;
            const float ny = ly * std::cos(angle) - lz * std::sin(angle);
            const float nz = ly * std::sin(angle) + lz * std::cos(angle);
            const Cpu::F3 moved = Cpu::Add(a, Cpu::Add(Cpu::Scale(x, lx), Cpu::Add(Cpu::Scale(y, ny), Cpu::Scale(z, nz))));
            return through(moved, r.m_parent);
        };
        size_t moved = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const Cpu::F3 expected = through(points[i], i < foldOf.size() ? foldOf[i] : -1);
            if (Cpu::Length(Cpu::Sub(expected, points[i])) > 0.05f) ++moved;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], expected[k], 1e-4f) << "t " << t << " point " << i;
            if (t > 4.0f) {
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], points[i][k], 1e-5f) << "open, point " << i;
            }
        }
        if (t < 1.0f) {
            EXPECT_GT(moved, 2u) << "t " << t << ": the strip is still folding";
        }
    }
    node.RemoveChild(&fold);
}

// Before a layer's buffers are made: a quit request asked while its tables
// were built leaves them unmade (and a later call makes them), and a mesh
// whose buffers would take more than the budget is refused with a record
// naming its triangles, points, bytes and the budget.
TEST_F(ObjectNodeGpuTest, ALayerAnswersAQuitRequestAndItsBudgetBeforeMakingItsBuffers)
{
    TessTest::LogCapture log(true);
    Tessarine::Platform::RequestQuit(0);
    MadeObject cube(*m_handler, CubePoints(), CubePolygons());
    Tessarine::Platform::ClearQuitRequest();
    cube.object->m_name = "cube.obj";
    EXPECT_FALSE(cube.layer->HasGPUResources());
    EXPECT_TRUE(log.Contains("Quit requested: the buffers of the mesh of"));
    EXPECT_TRUE(cube.layer->CreateGPUResources());
    EXPECT_NE(cube.layer->m_positions.Get(), nullptr);

    // Eight points and twelve triangles.
    const uint64_t bytes = ObjectLayer::EstimateBufferBytes(8, 36);
    EXPECT_EQ(ObjectLayer::EstimateBufferBytes(8, 36, 3), bytes + 36 * 16) << "two more UV sets";
    EXPECT_TRUE(cube.layer->FitsMemoryBudget(bytes));
    EXPECT_FALSE(log.Contains("budget of one mesh"));
    EXPECT_FALSE(cube.layer->FitsMemoryBudget(bytes - 1));
    EXPECT_TRUE(log.Contains("Error: the mesh of cube.obj has 12 triangles and 8 points, whose buffers take about " +
                             std::to_string(bytes) + " bytes, more than the 0 MB budget of one mesh: it is not drawn."));
}

// A device whose storage-buffer views bind 12 KiB against the sphere's
// corner buffers of 45 KiB and point pairs of 15.5 KiB: the corner normal
// and tangent passes bind their corner buffers a slice at a time (768
// corners) and the pairs in two views, and make what one view over each
// buffer makes, bit for bit. The passes over points are left out, with the
// record saying which run.
TEST_F(ObjectNodeGpuTest, CornerPassesOverBuffersWiderThanOneViewRunASliceAtATime)
{
    std::vector<Cpu::F3> points;
    std::vector<std::vector<uint32_t>> polygons;
    std::vector<std::vector<float>> uvs;
    UvSphere(points, polygons, uvs);
    Tessarine::Fwd::BaseShader* effect = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
    ASSERT_NE(effect, nullptr);
    Tessarine::Fwd::ObjectGeometryState& g = m_context->m_objectDeformContext;
    std::vector<D3D11::StructuredBuffer*> lent;
    // The corner normals and tangents of the sphere moved off its rest
    // positions (the layer's own normals are the loader's).
    const auto cornerStreams = [&](MadeObject& sphere) {
        g.Reset();
        std::vector<float> moved;
        for (const Cpu::F3& p : points) moved.insert(moved.end(), {p[0] * 2.0f, p[1], p[2] * 0.5f, 1.0f});
        Ref<D3D11::StructuredBuffer> positions(Tessarine::Fwd::ObjectCompute::Make(uint32_t(points.size()), 16, moved.data()));
        g.m_objectPositionBuffer = positions.Get();
        sphere.layer->GenerateIndexedNormals(m_context.get(), effect, 40.0f);
        sphere.layer->GenerateIndexedTangents(m_context.get(), effect);
        std::pair<std::vector<Cpu::F4>, std::vector<Cpu::F4>> made;
        if (g.m_normalBuffer != sphere.layer->m_cornerNormals.Get()) made.first = Read<Cpu::F4>(g.m_normalBuffer);
        if (g.m_tangentBuffer != sphere.layer->m_cornerTangents.Get()) made.second = Read<Cpu::F4>(g.m_tangentBuffer);
        // Kept lent until the end: the next run writes buffers of its own.
        lent.insert(lent.end(), {g.m_normalBuffer, g.m_tangentBuffer});
        g.Reset();
        return made;
    };
    MadeObject whole(*m_handler, points, polygons, uvs);
    const auto oneView = cornerStreams(whole);
    ASSERT_EQ(oneView.first.size(), whole.layer->GetPolygons().Triangulate().size());
    ASSERT_EQ(oneView.second.size(), oneView.first.size());

    Tessarine::Platform::Gpu::Device* device = Tessarine::D3D11::RenderDevice::GetGpuDevice();
    ASSERT_NE(device, nullptr);
    const uint64_t view = device->m_maxStorageBufferSize;
    struct RestoreView {
        Tessarine::Platform::Gpu::Device* device;
        uint64_t view;
        ~RestoreView() { device->m_maxStorageBufferSize = view; }
    } restore{device, view};
    TessTest::LogCapture log(true);
    device->m_maxStorageBufferSize = 12288;
    MadeObject sliced(*m_handler, points, polygons, uvs);
    EXPECT_TRUE(log.Contains("exceed the 12288 bytes one storage buffer view binds on this device: its point normals, "
                             "smoothing and subdivision are not made again on the GPU; its corner normals and tangents "
                             "are made a slice at a time."));
    const auto slices = cornerStreams(sliced);
    EXPECT_FALSE(log.Contains("left unbound"));
    EXPECT_TRUE(slices.first == oneView.first) << "corner normals";
    EXPECT_TRUE(slices.second == oneView.second) << "tangents";
    for (D3D11::StructuredBuffer* buffer : lent) Tessarine::Fwd::ObjectCompute::GiveBack(buffer);
    Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
}

// A device that binds smaller storage-buffer views than a mesh's buffers
// (a cube against views of 256 bytes: 36 corners of 16 bytes): the passes
// over it would compute nothing, so none runs; one record says why, and
// the layer's own normals stand.
TEST_F(ObjectNodeGpuTest, PassesOverBuffersWiderThanOneViewAreLeftOutWithOneRecord)
{
    Tessarine::Platform::Gpu::Device* device = Tessarine::D3D11::RenderDevice::GetGpuDevice();
    ASSERT_NE(device, nullptr);
    const uint64_t view = device->m_maxStorageBufferSize;
    TessTest::LogCapture log(true);
    device->m_maxStorageBufferSize = 256;
    MadeObject cube(*m_handler, CubePoints(), CubePolygons());
    device->m_maxStorageBufferSize = view;
    EXPECT_TRUE(log.Contains("has 12 triangles, whose buffers of up to 576 bytes exceed the 256 bytes one storage "
                             "buffer view binds on this device"));
    Tessarine::Fwd::BaseShader* effect = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
    ASSERT_NE(effect, nullptr);
    Tessarine::Fwd::ObjectGeometryState& g = m_context->m_objectDeformContext;
    g.Reset();
    cube.layer->FillGeometryState(m_context.get());
    D3D11::StructuredBuffer* normals = g.m_vertexNormalBuffer;
    D3D11::StructuredBuffer* cornerNormals = g.m_normalBuffer;
    ASSERT_NE(normals, nullptr);
    cube.layer->GenerateNormals(m_context.get(), effect);
    cube.layer->GenerateIndexedNormals(m_context.get(), effect, 30.0f);
    EXPECT_EQ(g.m_vertexNormalBuffer, normals);
    EXPECT_EQ(g.m_normalBuffer, cornerNormals);
    g.Reset();
    Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
}
