// The baked level geometry on the CPU: a box of five quads sharing its eight
// corners, moved into the world, becomes one layer in world space where
// every corner is split once per face (bake set) and every vertex's
// light-map coordinate lies inside its bake set's atlas rectangle;
// triangles without area are dropped, and a layer of nothing to bake
// makes no object. The saved ".dob" keeps the light-map coordinates.
#include "fwd/lights/GameplayBakedLevel.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "core/system/Stream.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLayer.h"
#include "resource/SubMaterial.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>

using namespace Tessarine;
namespace Bake = Tessarine::Fwd::GameplayBake;
using Tessarine::TessarineResource::LayerPolygonData;
using Tessarine::TessarineResource::Object;
using Tessarine::TessarineResource::ObjectLayer;

namespace {

class GameplayBakedLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_handler = new Fwd::ObjectLoaderHandler();
        m_handler->SetImportProperties(&m_properties);
        m_source = m_handler->CreateObject();
        m_surface = m_handler->CreateSubMaterial();
        m_surface->SetDefault(m_handler);
        auto* material = m_handler->CreateMaterial();
        material->AddSubMaterial(m_surface);
        m_source->AddMaterial(material);
        material->Release();
    }
    void TearDown() override
    {
        m_surface->Release();
        m_source->Release();
        m_handler->Release();
    }

    // A layer of the points (unit normals pointing out of the origin) and
    // polygons of the source object.
    ObjectLayer* MakeLayer(const std::vector<std::array<float, 3>>& points, const std::vector<std::vector<int32_t>>& polygons)
    {
        ObjectLayer* layer = m_handler->CreateObjectLayer(m_source);
        for (const auto& p : points) {
            TessarineResource::PointSkinRecord record;
            record.SetDefaults();
            const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            for (int k = 0; k < 3; ++k) {
                record.m_position[k] = p[size_t(k)];
                record.m_normal[k] = length > 0.0f ? p[size_t(k)] / length : 0.0f;
            }
            layer->m_pointSkin.push_back(record);
        }
        auto data = std::make_unique<LayerPolygonData>();
        for (const auto& polygon : polygons) {
            LayerPolygonData::Polygon record;
            record.m_numCorners = int32_t(polygon.size());
            record.m_firstCorner = data->GetNumCorners();
            record.m_subMaterial = m_surface;
            data->m_polygons.push_back(record);
            data->m_pointIndices.insert(data->m_pointIndices.end(), polygon.begin(), polygon.end());
        }
        layer->SetPolygonData(std::move(data));
        layer->m_numPoints = int32_t(points.size());
        m_source->AddLayer(layer);
        return layer;
    }

    TessarineResource::ObjectImportProperties m_properties;
    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Object* m_source = nullptr;
    TessarineResource::SubMaterial* m_surface = nullptr;
};

// The bake set of the triangle's face (its corners' winding).
uint32_t BakeSetOf(const float* a, const float* b, const float* c)
{
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& v : n) v /= length;
    return Bake::ChooseBakeSet(n);
}

const std::vector<std::array<float, 3>> kBoxPoints = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// A box open at the bottom (a face looking down has no bake-set view),
// wound so that its faces look out.
const std::vector<std::vector<int32_t>> kBoxFaces = {{3, 2, 1, 0}, {6, 7, 4, 5}, {7, 3, 0, 4}, {2, 6, 5, 1},
                                                     {7, 6, 2, 3}};

TEST_F(GameplayBakedLevel, ABoxSplitsItsCornersPerBakeSetWithCoordinatesInsideTheirRectangles)
{
    ObjectLayer* box = MakeLayer(kBoxPoints, kBoxFaces);
    Core::Matrix44 world;
    world.SetRows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 1, -3, 1); // scale 2, moved to (10, 1, -3)

    // The atlas of the box's faces, as the bake lays them out.
    const float lo[3] = {8, -1, -5}, hi[3] = {12, 3, -1};
    std::array<Core::Matrix44, Bake::kBakeSetCount> views;
    for (uint32_t i = 0; i < Bake::kBakeSetCount; ++i) views[i] = Bake::BakeSetViewProjection(i, lo, hi);
    std::vector<Bake::BakeTriangle> triangles;
    for (const auto& face : kBoxFaces)
        for (int k = 1; k < 3; ++k) {
            Bake::BakeTriangle t;
            const int32_t corners[3] = {face[0], face[size_t(k)], face[size_t(k) + 1]};
            for (int c = 0; c < 3; ++c)
                for (int a = 0; a < 3; ++a)
                    t.m_corners[c][a] = kBoxPoints[size_t(corners[c])][size_t(a)] * 2.0f + world.m[3][a];
            t.m_bakeSet = BakeSetOf(t.m_corners[0], t.m_corners[1], t.m_corners[2]);
            triangles.push_back(t);
        }
    const Bake::AtlasLayout atlas = Bake::LayoutBakeSets(triangles, views, 64, 64);
    ASSERT_TRUE(atlas.m_packed);

    std::vector<uint32_t> sourceOfLayer;
    Object* baked = Bake::BuildBakedLevel(m_handler, atlas, {{box, world}}, sourceOfLayer);
    ASSERT_NE(baked, nullptr);
    ASSERT_EQ(baked->m_layers.size(), 1u);
    EXPECT_EQ(sourceOfLayer, std::vector<uint32_t>{0});
    const ObjectLayer& layer = *baked->m_layers[0];
    const LayerPolygonData& data = *layer.m_polygonData;
    // A top corner lies on three faces, each of its own bake set, a bottom
    // corner on two.
    EXPECT_EQ(layer.m_pointSkin.size(), 20u);
    ASSERT_EQ(data.m_polygons.size(), 10u);
    ASSERT_EQ(data.m_uv0.size(), 2 * data.m_pointIndices.size());
    EXPECT_EQ(baked->FindSubMaterialIndex(m_surface), 0);

    std::map<int32_t, uint32_t> bakeSetOfVertex;
    for (size_t t = 0; t < data.m_polygons.size(); ++t) {
        const float* p[3];
        for (int c = 0; c < 3; ++c) p[c] = layer.m_pointSkin[size_t(data.m_pointIndices[t * 3 + size_t(c)])].m_position;
        const uint32_t bakeSet = BakeSetOf(p[0], p[1], p[2]);
        const int32_t k = atlas.m_layoutIndex[bakeSet - 1];
        ASSERT_GE(k, 0);
        const Bake::BakeSetLayout& rectangle = atlas.m_layouts[size_t(k)];
        for (int c = 0; c < 3; ++c) {
            const size_t corner = t * 3 + size_t(c);
            const int32_t v = data.m_pointIndices[corner];
            // One vertex serves one bake set only.
            const auto [at, added] = bakeSetOfVertex.emplace(v, bakeSet);
            EXPECT_EQ(at->second, bakeSet) << "vertex " << v;
            for (int a = 0; a < 2; ++a) {
                const float uv = data.m_uv0[corner * 2 + size_t(a)];
                EXPECT_GE(uv, rectangle.m_atlasOffset[a] - 1e-5f) << "vertex " << v;
                EXPECT_LE(uv, rectangle.m_atlasOffset[a] + rectangle.m_atlasScale[a] + 1e-5f) << "vertex " << v;
            }
            // World space: the box's corners scaled by 2 around (10, 1, -3).
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(std::fabs(layer.m_pointSkin[size_t(v)].m_position[a] - world.m[3][a]), 2.0f, 1e-5f);
        }
    }
    // One copy of a corner per face, at one place with a coordinate each.
    std::map<std::array<float, 3>, std::set<std::pair<float, float>>> copies;
    for (size_t corner = 0; corner < data.m_pointIndices.size(); ++corner) {
        const float* p = layer.m_pointSkin[size_t(data.m_pointIndices[corner])].m_position;
        copies[{p[0], p[1], p[2]}].insert({data.m_uv0[corner * 2], data.m_uv0[corner * 2 + 1]});
    }
    EXPECT_EQ(copies.size(), 8u);
    for (const auto& [position, uvs] : copies) EXPECT_EQ(uvs.size(), position[1] > 1.0f ? 3u : 2u);

    // The engine's object file keeps the coordinates.
    Core::MemStream stream;
    ASSERT_TRUE(baked->WriteDOB(stream));
    stream.Seek(0, 0);
    Object* reread = m_handler->CreateObject();
    ASSERT_TRUE(reread->ReadDOB(stream, m_handler));
    ASSERT_EQ(reread->m_layers.size(), 1u);
    ASSERT_TRUE(reread->m_layers[0]->m_polygonData);
    EXPECT_EQ(reread->m_layers[0]->m_polygonData->m_uv0, data.m_uv0);
    reread->Release();
    baked->Release();
}

TEST_F(GameplayBakedLevel, ATriangleTakesTheBakeSetItWasLaidOutInNotTheOneItsFaceChooses)
{
    // The visibility scan can put a face in another set than its facing
    // would (the top here, hidden from its first view, in another of the
    // views from above): the light-map coordinates must lie in the rectangle
    // its light was baked into.
    ObjectLayer* box = MakeLayer(kBoxPoints, kBoxFaces);
    Core::Matrix44 world;
    world.SetIdentity();
    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    std::array<Core::Matrix44, Bake::kBakeSetCount> views;
    for (uint32_t i = 0; i < Bake::kBakeSetCount; ++i) views[i] = Bake::BakeSetViewProjection(i, lo, hi);
    constexpr uint32_t kTopSet = 2; // the second view from above
    std::vector<Bake::BakeTriangle> triangles;
    for (size_t f = 0; f < kBoxFaces.size(); ++f)
        for (int k = 1; k < 3; ++k) {
            Bake::BakeTriangle t;
            const int32_t corners[3] = {kBoxFaces[f][0], kBoxFaces[f][size_t(k)], kBoxFaces[f][size_t(k) + 1]};
            for (int c = 0; c < 3; ++c)
                for (int a = 0; a < 3; ++a) t.m_corners[c][a] = kBoxPoints[size_t(corners[c])][size_t(a)];
            t.m_bakeSet = BakeSetOf(t.m_corners[0], t.m_corners[1], t.m_corners[2]);
            if (f == 4) t.m_bakeSet = kTopSet;
            triangles.push_back(t);
        }
    ASSERT_NE(BakeSetOf(triangles[8].m_corners[0], triangles[8].m_corners[1], triangles[8].m_corners[2]), kTopSet);
    const Bake::AtlasLayout atlas = Bake::LayoutBakeSets(triangles, views, 64, 64);
    ASSERT_TRUE(atlas.m_packed);
    const int32_t k = atlas.m_layoutIndex[kTopSet - 1];
    ASSERT_GE(k, 0);
    const Bake::BakeSetLayout& rectangle = atlas.m_layouts[size_t(k)];

    std::vector<uint32_t> sourceOfLayer;
    Object* baked = Bake::BuildBakedLevel(m_handler, atlas, {{box, world}}, sourceOfLayer, &triangles);
    ASSERT_NE(baked, nullptr);
    const ObjectLayer& layer = *baked->m_layers[0];
    const LayerPolygonData& data = *layer.m_polygonData;
    int topCorners = 0;
    for (size_t corner = 0; corner < data.m_pointIndices.size(); ++corner) {
        const float* p = layer.m_pointSkin[size_t(data.m_pointIndices[corner])].m_position;
        const size_t t = corner / 3;
        bool top = true;
        for (int c = 0; c < 3; ++c)
            top = top && layer.m_pointSkin[size_t(data.m_pointIndices[t * 3 + size_t(c)])].m_position[1] > 0.5f;
        if (!top) continue;
        ++topCorners;
        for (int a = 0; a < 2; ++a) {
            const float uv = data.m_uv0[corner * 2 + size_t(a)];
            EXPECT_GE(uv, rectangle.m_atlasOffset[a] - 1e-5f) << p[0] << " " << p[2];
            EXPECT_LE(uv, rectangle.m_atlasOffset[a] + rectangle.m_atlasScale[a] + 1e-5f) << p[0] << " " << p[2];
        }
    }
    EXPECT_EQ(topCorners, 6);
    baked->Release();
}

TEST_F(GameplayBakedLevel, TrianglesWithoutAreaAreDroppedAndNothingToBakeMakesNoObject)
{
    Bake::AtlasLayout atlas;
    atlas.m_layoutIndex.fill(-1);
    Core::Matrix44 identity;
    identity.SetIdentity();
    // A quad and a triangle whose corners lie on one line.
    ObjectLayer* mixed = MakeLayer({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
                                   {{3, 2, 1, 0}, {4, 5, 6}});
    ObjectLayer* flat = MakeLayer({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}});
    std::vector<uint32_t> sourceOfLayer;
    Object* baked = Bake::BuildBakedLevel(m_handler, atlas, {{flat, identity}, {mixed, identity}}, sourceOfLayer);
    ASSERT_NE(baked, nullptr);
    ASSERT_EQ(baked->m_layers.size(), 1u);
    EXPECT_EQ(sourceOfLayer, std::vector<uint32_t>{1});
    EXPECT_EQ(baked->m_layers[0]->m_polygonData->m_polygons.size(), 2u);
    EXPECT_EQ(baked->m_layers[0]->m_pointSkin.size(), 4u);
    // Without an atlas rectangle the coordinates are (0, 0).
    for (float uv : baked->m_layers[0]->m_polygonData->m_uv0) EXPECT_EQ(uv, 0.0f);
    baked->Release();

    EXPECT_EQ(Bake::BuildBakedLevel(m_handler, atlas, {{flat, identity}}, sourceOfLayer), nullptr);
    EXPECT_TRUE(sourceOfLayer.empty());
}

} // namespace
