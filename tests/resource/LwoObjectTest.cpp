// Objects built from LightWave files through a recording loader handler:
// sub-materials from surfaces, per-point maps, layers of points only,
// subdivision keys, morphs and curves.

#include "LwoFixture.h"
#include "RecordingHandler.h"

#include "core/math/Matrix44.h"
#include "resource/LayerCurves.h"
#include "resource/Mesh.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace TessTest;

struct Built {
    RecordingHandler* handler = new RecordingHandler();
    Object* object = nullptr;
    ~Built()
    {
        if (object) object->Release();
        handler->Release();
    }
    bool Load(const std::vector<uint8_t>& file)
    {
        object = handler->CreateObject();
        return object->LoadLightWaveFromMemory(file.data(), file.size(), handler);
    }
};

void WeightMap(LwoChunkWriter& w, const char (&type)[5], const char* name, uint32_t dimension,
               std::initializer_list<std::pair<uint32_t, std::vector<float>>> entries)
{
    w.BeginChunk(Id("VMAP"));
    w.WriteU4(Id(type));
    w.WriteU2(dimension);
    w.WriteS0(name);
    for (const auto& [point, values] : entries) {
        w.WriteVX(point);
        for (float v : values) w.WriteF4(v);
    }
    w.EndChunk();
}

TEST(LwoObjectTest, SurfacesBecomeSubMaterials)
{
    Built built;
    ASSERT_TRUE(built.Load(MakeFile([](LwoChunkWriter& w) {
        Tags(w, {"Glass", "Paint"});
        w.BeginChunk(Id("CLIP"));
        w.WriteU4(1);
        SubChunk(w, "STIL", [](LwoChunkWriter& d) { d.WriteS0("images/paint.png"); });
        w.EndChunk();
        w.BeginChunk(Id("SURF"));
        w.WriteS0("Glass");
        w.WriteS0("");
        SubChunk(w, "TRAN", [](LwoChunkWriter& d) {
            d.WriteF4(0.5f);
            d.WriteVX(0);
        });
        SubChunk(w, "SIDE", [](LwoChunkWriter& d) { d.WriteU2(3); });
        w.EndChunk();
        w.BeginChunk(Id("SURF"));
        w.WriteS0("Paint");
        w.WriteS0("");
        SubChunk(w, "BLOK", [](LwoChunkWriter& b) {
            SubChunk(b, "IMAP", [](LwoChunkWriter& h) {
                h.WriteS0("\x80");
                SubChunk(h, "CHAN", [](LwoChunkWriter& d) { d.WriteU4(Id("COLR")); });
            });
            SubChunk(b, "IMAG", [](LwoChunkWriter& d) { d.WriteVX(1); });
            SubChunk(b, "PROJ", [](LwoChunkWriter& d) { d.WriteU2(0); });
        });
        w.EndChunk();
        Square(w);
        Polygons(w, "FACE", {{0, 1, 2}, {0, 2, 3}});
        SurfaceTags(w, {{0, 0}, {1, 1}});
    })));
    const Object& object = *built.object;
    ASSERT_EQ(object.m_subMaterials.size(), 2u);
    ASSERT_EQ(object.m_materials.size(), 2u);
    const SubMaterial& glass = *object.m_subMaterials[0];
    EXPECT_EQ(glass.m_name, "LoadedFromMemory.Glass");
    EXPECT_FLOAT_EQ(glass.m_loadedState.m_colour[3], 0.5f);
    EXPECT_EQ(glass.m_loadedState.m_alphaMode, 2);
    EXPECT_EQ(glass.m_loadedState.m_backfaceCullMode, 0);
    EXPECT_EQ(glass.m_loadedState.m_textures[MaterialShadingState::kColourTexture].m_texture->GetName(),
              "_generated_default_texture_");
    const SubMaterial& paint = *object.m_subMaterials[1];
    EXPECT_EQ(paint.m_loadedState.m_textures[MaterialShadingState::kColourTexture].m_texture->GetName(),
              "images/paint.png");
    EXPECT_EQ(paint.m_loadedState.m_colour[0], 1.0f);
    EXPECT_EQ(paint.m_loadedState.m_backfaceCullMode, 2);
    EXPECT_EQ(paint.m_loadedState.m_normalMapMode, 0);

    ASSERT_EQ(object.m_layers.size(), 1u);
    const ObjectLayer& layer = *object.m_layers[0];
    ASSERT_EQ(layer.m_meshes.size(), 2u);
    std::set<const Material*> materials;
    for (const auto& mesh : layer.m_meshes) materials.insert(mesh->m_material);
    EXPECT_EQ(materials.size(), 2u);
}

// Weight maps named like the grow map set per-point values and are no
// bones; other weight maps weigh the points; morph maps become morphs.
TEST(LwoObjectTest, PointMapsAndMorphs)
{
    Built built;
    ASSERT_TRUE(built.Load(MakeFile([](LwoChunkWriter& w) {
        Layer(w, 2, "body");
        Square(w);
        Polygons(w, "FACE", {{0, 1, 2, 3}});
        WeightMap(w, "WGHT", "Grow", 1, {{0, {0.0f}}, {1, {0.5f}}, {2, {1.0f}}, {3, {1.0f}}});
        WeightMap(w, "WGHT", "arm", 1, {{1, {0.75f}}});
        WeightMap(w, "MORF", "smile", 3, {{2, {0.0f, 0.5f, 0.0f}}});
    })));
    const ObjectLayer& layer = *built.object->m_layers[0];
    EXPECT_EQ(layer.m_layerId, 2);
    EXPECT_EQ(layer.m_name, "body");
    EXPECT_EQ(layer.m_pivot[0], 0.5f);
    ASSERT_EQ(layer.m_pointSkin.size(), 4u);
    // Point 0 is the unpainted start of the growth; the others grow later.
    EXPECT_EQ(layer.m_pointSkin[0].m_growTime, 0.0f);
    EXPECT_GT(layer.m_pointSkin[2].m_growTime, 0.0f);
    ASSERT_TRUE(layer.m_weightMaps);
    EXPECT_EQ(layer.m_weightMaps->m_names, std::vector<std::string>{"arm"});
    {
        // Point 1's one entry: map 0 with its weight (as float bits).
        const WeightMapTable& table = *layer.m_weightMaps;
        ASSERT_EQ(table.m_pointEntries.at(2), 1);
        const size_t entry = size_t(table.m_pointEntries.at(3)) * 2;
        EXPECT_EQ(table.m_entries.at(entry), 0);
        float weight = 0.0f;
        std::memcpy(&weight, &table.m_entries.at(entry + 1), sizeof(weight));
        EXPECT_EQ(weight, 0.75f);
    }
    EXPECT_EQ(layer.m_pointSkin[1].m_weights[0], 0.75f);
    EXPECT_EQ(layer.m_pointSkin[2].m_weights[0], 1.0f); // no weight: the default
    ASSERT_EQ(layer.m_meshes.size(), 1u);
    EXPECT_EQ(layer.m_meshes[0]->m_boneInfluences, 1);

    ASSERT_EQ(layer.m_morphs.size(), 1u);
    EXPECT_EQ(layer.m_morphs[0]->m_name, "smile");
    EXPECT_EQ(layer.m_morphs[0]->m_numPoints, 4);
    EXPECT_EQ(layer.m_morphs[0]->m_offsets[7], 0.5f);
    EXPECT_EQ(layer.m_morphs[0]->m_offsets[1], 0.0f);
}

TEST(LwoObjectTest, LayerOfPointsOnly)
{
    Built built;
    ASSERT_TRUE(built.Load(MakeFile([](LwoChunkWriter& w) {
        Points(w, {1, 2, 3, 4, 5, 6});
        WeightMap(w, "RGB ", "paint", 3, {{1, {1.0f, 0.5f, 2.0f}}});
    })));
    const ObjectLayer& layer = *built.object->m_layers[0];
    EXPECT_TRUE(layer.m_meshes.empty());
    ASSERT_EQ(layer.m_pointSkin.size(), 2u);
    EXPECT_EQ(layer.m_pointSkin[1].m_position[2], 6.0f);
    EXPECT_EQ(layer.m_pointSkin[0].m_colour, 0xFFFFFFFFu);
    EXPECT_EQ(layer.m_pointSkin[1].m_colour, 0xFFFF7FFFu); // 0.5 x 255 truncated, 2.0 clamped
}

TEST(LwoObjectTest, SubdivisionListsKeyTheirMeshes)
{
    Built built;
    ASSERT_TRUE(built.Load(MakeFile([](LwoChunkWriter& w) {
        Tags(w, {"A", "B"});
        Points(w, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 6, 1, 0});
        Polygons(w, "SUBD", {{0, 1, 2, 3}});
        SurfaceTags(w, {{0, 0}});
        Polygons(w, "FACE", {{4, 5, 6}});
        SurfaceTags(w, {{0, 1}});
    })));
    const ObjectLayer& layer = *built.object->m_layers[0];
    ASSERT_EQ(layer.m_meshes.size(), 2u);
    std::multiset<int> keys;
    for (const auto& mesh : layer.m_meshes) keys.insert(mesh->m_key);
    EXPECT_EQ(keys, (std::multiset<int>{0, 1}));
}

// A layer of two polygon lists keeps both lists' corners in one polygon
// data: the second list's values follow the first's rows, so every row
// still belongs to one point, and every corner reads a normal of the flat
// square or triangle it lies in.
TEST(LwoObjectTest, TwoPolygonListsOfALayerKeepTheirCornersValues)
{
    Built built;
    ASSERT_TRUE(built.Load(MakeFile([](LwoChunkWriter& w) {
        Tags(w, {"A", "B"});
        Points(w, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 6, 1, 0});
        Polygons(w, "SUBD", {{0, 1, 2, 3}});
        SurfaceTags(w, {{0, 0}});
        Polygons(w, "FACE", {{4, 5, 6}});
        SurfaceTags(w, {{0, 1}});
    })));
    const ObjectLayer& layer = *built.object->m_layers[0];
    ASSERT_NE(layer.m_polygonData, nullptr);
    const LayerPolygonData& data = *layer.m_polygonData;
    ASSERT_EQ(data.m_polygons.size(), 2u);
    ASSERT_EQ(data.GetNumCorners(), 7u);
    std::vector<int32_t> pointOfRow(data.GetNumCorners() + 1, -1);
    for (uint32_t corner = 0; corner < data.GetNumCorners(); ++corner) {
        const int32_t point = data.m_pointIndices[corner];
        const uint32_t row = data.ValueOf(corner);
        ASSERT_LT(row, pointOfRow.size()) << "corner " << corner;
        if (pointOfRow[row] < 0) pointOfRow[row] = point;
        EXPECT_EQ(pointOfRow[row], point) << "corner " << corner << " shares row " << row << " with another point";
        const float* normal = data.CornerNormal(corner);
        ASSERT_NE(normal, nullptr) << "corner " << corner;
        EXPECT_NEAR(std::fabs(normal[2]), 1.0f, 1e-5f) << "corner " << corner;
    }
    // The second list's corners (points 4 to 6) are the layer's last three.
    EXPECT_EQ(std::vector<int32_t>(data.m_pointIndices.begin() + 4, data.m_pointIndices.end()),
              (std::vector<int32_t>{4, 5, 6}));
}

TEST(LwoObjectTest, CurvesRunThroughTheInnerControlPoints)
{
    Built built;
    ASSERT_TRUE(built.Load(MakeFile([](LwoChunkWriter& w) {
        Points(w, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 9, 9, 9});
        Polygons(w, "CURV", {{0, 1, 2, 3}, {0, 4}});
    })));
    const ObjectLayer& layer = *built.object->m_layers[0];
    EXPECT_TRUE(layer.m_meshes.empty());
    ASSERT_EQ(layer.m_curves.size(), 1u);
    const CurveList& list = *layer.m_curves[0];
    ASSERT_EQ(list.GetNumCurves(), 1u); // the two-point polygon is no curve
    EXPECT_EQ(list.m_numControlPoints, 4u);
    EXPECT_EQ(list.m_controlPoints.size(), 12u);
    const CurveRecord& curve = list.m_curves[0];

    Tessarine::Core::Matrix44 move;
    move.SetIdentity();
    move.m[3][1] = 10.0f;
    float p[3];
    ObjectLoadHelpers::EvaluateCurvePosition(curve, 0.0f, move, p);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 10.0f);
    ObjectLoadHelpers::EvaluateCurvePosition(curve, 1.0f, move, p);
    EXPECT_FLOAT_EQ(p[0], 2.0f);
    ObjectLoadHelpers::EvaluateCurveTangent(curve, 0.5f, move, p);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);

    // Evenly spaced points on a line: arc length and parameter agree.
    for (uint32_t j : {0u, 1000u, 2048u, 4095u})
        EXPECT_NEAR(curve.m_parameters[j], float(j) / CurveRecord::kSamples, 2e-3f) << j;
    // Up vectors stay perpendicular to the line.
    EXPECT_NEAR(curve.m_upVectors[2048 * 3 + 1], 1.0f, 1e-5f);
}

// A layer that refuses every mesh it is offered, keeping the counts it was
// asked about.
class RefusingLayer : public TestLayer {
public:
    using TestLayer::TestLayer;
    bool AcceptsMesh(uint64_t points, uint64_t triangleCorners, uint32_t uvSets) override
    {
        m_asked = {points, triangleCorners, uvSets};
        return m_name != "big";
    }
    std::vector<uint64_t> m_asked;
};

class RefusingHandler : public RecordingHandler {
public:
    ObjectLayer* CreateObjectLayer(Object* object) override { return new RefusingLayer(object); }
};

// The layer is asked about its points, its triangle corners (a triangle,
// a quad and a pentagon in two polygon lists: 3 + 6 + 9; curves make none)
// and its UV maps before anything of it is made; the refused layer is kept
// empty, and the next layer is still built.
TEST(LwoObjectTest, ALayerBeyondItsBudgetIsRefusedFromItsCounts)
{
    auto* handler = new RefusingHandler();
    Object* object = handler->CreateObject();
    const std::vector<uint8_t> file = MakeFile([](LwoChunkWriter& w) {
        Layer(w, 0, "big");
        Points(w, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0, 3, 1, 0});
        WeightMap(w, "TXUV", "first", 2, {{0, {0.0f, 0.0f}}});
        WeightMap(w, "TXUV", "second", 2, {{1, {1.0f, 0.0f}}});
        Polygons(w, "FACE", {{0, 1, 2}, {0, 1, 2, 3}});
        Polygons(w, "CURV", {{0, 1, 2, 3}});
        Polygons(w, "FACE", {{0, 1, 4, 5, 6}});
        Layer(w, 1, "small");
        Square(w);
        Polygons(w, "FACE", {{0, 1, 2, 3}});
    });
    ASSERT_TRUE(object->LoadLightWaveFromMemory(file.data(), file.size(), handler));
    ASSERT_EQ(object->m_layers.size(), 2u);
    const auto& big = static_cast<const RefusingLayer&>(*object->m_layers[0]);
    const auto& small = static_cast<const RefusingLayer&>(*object->m_layers[1]);
    EXPECT_EQ(big.m_asked, (std::vector<uint64_t>{7, 18, 2}));
    EXPECT_TRUE(big.m_meshes.empty());
    EXPECT_TRUE(big.m_pointSkin.empty());
    EXPECT_TRUE(big.m_curves.empty());
    EXPECT_EQ(big.m_numPoints, 0);
    EXPECT_EQ(small.m_asked, (std::vector<uint64_t>{4, 6, 1}));
    EXPECT_EQ(small.m_meshes.size(), 1u);
    object->Release();
    handler->Release();
}

} // namespace
