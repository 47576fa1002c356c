/*
 * Checks how a mesh finds the layer-element value belonging to a polygon vertex, and how index and
 * value arrays for materials, textures and UVs are set up, read and written. The tests share one
 * fixture mesh with five control points and seven polygon vertices, and the expected indices and
 * counts follow from that shape. A helper reshapes one UV element in layer 0, so a test can go
 * through several mapping and reference modes on the same mesh. Failing calls are checked for what
 * they leave in their output as well as for their return value.
 */
#include <gtest/gtest.h>

#include "FbxMeshTestSupport.h"
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

using namespace Tessarine::fbx;

namespace {

using Mapping = FbxLayerChannel::MappingInformationType;
using Reference = FbxLayerChannel::ReferenceInformationType;

// Polygon 1 starts at polygon vertex 3, so its position k is polygon vertex 3 + k, and its corners
// in order are control points 1, 3, 4 and 2. Changing the polygons in SetUp() changes expected
// numbers throughout the tests.
class ElementsTest : public MeshTest::MeshEnv {
protected:
    void SetUp() override
    {
        MeshTest::MeshEnv::SetUp();
        // Triangle (0, 1, 2) and quadrilateral (1, 3, 4, 2): polygon vertices 0..2 and 3..6.
        mesh = FbxMesh::Create(manager, "mesh");
        for (int i = 0; i < 5; ++i) mesh->SetControlPointAt(FbxVec4d(i, 0, 0), i);
        MeshTest::AddPolygons(*mesh, {{0, 1, 2}, {1, 3, 4, 2}});
        // UVs() and several tests use GetLayer(0) without a null check, so layer 0 has to exist
        // before a test body starts.
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
    }

    // A UV element "uv" in layer 0 with the modes, UVs (i, 10 i) for i below `values` and the given indices.
    FbxUVChannel* UVs(Mapping mapping, Reference reference, int values, const std::vector<int32_t>& indices)
    {
        FbxUVChannel* uvs = mesh->GetLayer(0)->GetUVs(14);
        if (!uvs) uvs = mesh->AddUVElement("uv");
        // Both loops below append, so values and indices of an earlier call would otherwise stay
        // in front of the new ones.
        uvs->ClearArrays();
        uvs->SetMappingMode(mapping);
        uvs->SetReferenceMode(reference);
        for (int i = 0; i < values; ++i) {
            const FbxVec2d uv(i, 10.0 * i);
            uvs->GetDirectArray()->Add(&uv, 13);
        }
        for (int32_t index : indices) uvs->GetIndexArray()->Add(&index, 10);
        return uvs;
    }

    FbxMesh* mesh = nullptr;
};

// The addressing of every mapping and reference mode, with the failures around it.
TEST_F(ElementsTest, ValueIndexInEveryMode)
{
    // index is what the output must hold after the call, also when ok is false. -1 alone doesn't
    // mean failure: an index array may store -1, and then the call succeeds and returns it.
    struct Row {
        Mapping mapping;
        Reference reference;
        std::vector<int32_t> indices;
        int32_t polygon;
        int32_t position;
        bool ok;
        int32_t index;
    };
    // The quadrilateral's position 1 is control point 3, so row 0 gives 3 and row 1 gives
    // indices[3] = 1, while row 2 fails because two indices have no entry 3. Its position 2 is
    // polygon vertex 3 + 2 = 5, which row 4 turns into indices[5] = 1. By polygon, the position
    // doesn't affect the result: row 6 gives 1, the polygon itself. Row 8 expects eIndex to go
    // through the index array as eIndexToDirect does. The last four rows step outside the polygons
    // or a polygon's corners.
    const std::vector<Row> rows = {
            {FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect, {}, 1, 1, true, 3},
            {FbxLayerChannel::eByVertice, FbxLayerChannel::eIndexToDirect, {4, 3, 2, 1, 0}, 1, 1, true, 1},
            {FbxLayerChannel::eByVertice, FbxLayerChannel::eIndexToDirect, {4, 3}, 1, 1, false, -1},
            {FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, {}, 1, 2, true, 5},
            {FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eIndexToDirect, {6, 5, 4, 3, 2, 1, 0}, 1, 2, true, 1},
            {FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eIndexToDirect, {0, 1}, 1, 0, false, -1},
            {FbxLayerChannel::eByPolygon, FbxLayerChannel::eDirect, {}, 1, 3, true, 1},
            {FbxLayerChannel::eByPolygon, FbxLayerChannel::eIndexToDirect, {-1, 7}, 0, 0, true, -1},
            {FbxLayerChannel::eByPolygon, FbxLayerChannel::eIndex, {2, 3}, 1, 3, true, 3},
            {FbxLayerChannel::eByEdge, FbxLayerChannel::eDirect, {}, 0, 0, false, -1},
            {FbxLayerChannel::eAllSame, FbxLayerChannel::eDirect, {}, 0, 0, false, -1},
            {FbxLayerChannel::eNoMappingInformation, FbxLayerChannel::eDirect, {}, 0, 0, false, -1},
            {FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, {}, 2, 0, false, -1},
            {FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, {}, 0, 3, false, -1},
            {FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, {}, 0, -1, false, -1},
            {FbxLayerChannel::eByPolygon, FbxLayerChannel::eDirect, {}, -1, 0, false, -1},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(testing::Message() << "row " << r);
        // The element gets no values, yet direct rows such as row 0 expect success.
        // ElementValueIndex() therefore doesn't compare its result with the size of the direct
        // array; UVsPerPolygonVertex shows that the value readers do.
        const FbxUVChannel* uvs = UVs(row.mapping, row.reference, 0, row.indices);
        int32_t index = 99;
        EXPECT_EQ(mesh->ElementValueIndex(uvs, row.polygon, row.position, index), row.ok);
        EXPECT_EQ(index, row.index);
    }
    int32_t index = 99;
    EXPECT_FALSE(mesh->ElementValueIndex(nullptr, 0, 0, index));
}

// Reading UVs through each mode: per control point, per polygon vertex with unmapped vertices, per polygon; an
// edge-mapped element reads nothing.
TEST_F(ElementsTest, UVsPerPolygonVertex)
{
    FbxDynArray<FbxVec2d> uvs;
    FbxDynArray<int32_t> unmapped;
    // x equals the value's index, so the result lists which value each polygon vertex got. An
    // unmapped vertex shows up as 0 too.
    auto xs = [&]() {
        std::vector<double> out;
        for (const FbxVec2d& uv : uvs) out.push_back(uv.x);
        return out;
    };

    UVs(FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect, 5, {});
    ASSERT_TRUE(mesh->GetPolygonVertexUVs("uv", uvs, &unmapped));
    EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 1, 3, 4, 2}));
    EXPECT_EQ(uvs[4].y, 30.0);
    EXPECT_EQ(unmapped.GetCount(), 0);

    UVs(FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eIndexToDirect, 3, {2, -1, 0, 1, -1, 2, 0});
    ASSERT_TRUE(mesh->GetPolygonVertexUVs("uv", uvs, &unmapped));
    // The -1 entries at polygon vertices 1 and 4 come back as zero values. Polygon vertex 2 has a
    // real index 0 and the same x, so it takes the unmapped list to tell the two cases apart.
    EXPECT_EQ(xs(), (std::vector<double>{2, 0, 0, 1, 0, 2, 0}));
    ASSERT_EQ(unmapped.GetCount(), 2);
    EXPECT_EQ(unmapped[0], 1);
    EXPECT_EQ(unmapped[1], 4);

    // The single-vertex reader differs from the bulk one: at polygon vertex 4 the index is -1, so
    // it succeeds, raises the flag and leaves the caller's (7, 7) in place instead of writing
    // zero.
    FbxVec2d uv(7, 7);
    bool isUnmapped = false;
    EXPECT_TRUE(mesh->GetPolygonVertexUV(1, 1, "uv", uv, isUnmapped));
    EXPECT_TRUE(isUnmapped);
    EXPECT_EQ(uv, FbxVec2d(7, 7));
    EXPECT_TRUE(mesh->GetPolygonVertexUV(1, 2, "uv", uv, isUnmapped));
    EXPECT_FALSE(isUnmapped);
    EXPECT_EQ(uv, FbxVec2d(2, 20));
    EXPECT_FALSE(mesh->GetPolygonVertexUV(1, 2, "other", uv, isUnmapped));
    const FbxUVChannel* element = mesh->GetLayer(0)->GetUVs(14);
    // Polygon 0, position 1 has index -1. The last argument decides whether that counts as a
    // successful read or a failure.
    EXPECT_TRUE(mesh->GetPolygonVertexElementValue(element, 0, 1, uv, true));
    EXPECT_FALSE(mesh->GetPolygonVertexElementValue(element, 0, 1, uv, false));

    UVs(FbxLayerChannel::eByPolygon, FbxLayerChannel::eDirect, 2, {});
    ASSERT_TRUE(mesh->GetPolygonVertexUVs("uv", uvs, nullptr));
    EXPECT_EQ(xs(), (std::vector<double>{0, 0, 0, 1, 1, 1, 1}));

    // Index past the values.
    UVs(FbxLayerChannel::eByPolygon, FbxLayerChannel::eIndexToDirect, 2, {0, 5});
    // Polygon 0 could be read, but polygon 1 asks for value 5 of 2. One bad index fails the whole
    // read and empties the seven values left from the previous one.
    EXPECT_FALSE(mesh->GetPolygonVertexUVs("uv", uvs, nullptr));
    EXPECT_EQ(uvs.GetCount(), 0);

    UVs(FbxLayerChannel::eByEdge, FbxLayerChannel::eDirect, 9, {});
    EXPECT_FALSE(mesh->GetPolygonVertexUVs("uv", uvs, nullptr));
    EXPECT_EQ(uvs.GetCount(), 0);
}

TEST_F(ElementsTest, NormalsPerPolygonVertex)
{
    FbxDynArray<FbxVec4d> normals;
    FbxVec4d normal;
    EXPECT_FALSE(mesh->GetPolygonVertexNormal(0, 0, normal));
    EXPECT_FALSE(mesh->GetPolygonVertexNormals(normals));

    ASSERT_TRUE(mesh->ResetNormalElement(5)); // by control point
    for (int i = 0; i < 5; ++i) mesh->SetControlPointNormalAt(FbxVec4d(0, 0, i, 1), i);
    ASSERT_TRUE(mesh->GetPolygonVertexNormal(1, 1, normal));
    EXPECT_EQ(normal.z, 3.0);
    ASSERT_TRUE(mesh->GetPolygonVertexNormals(normals));
    ASSERT_EQ(normals.GetCount(), 7);
    const double zs[7] = {0, 1, 2, 1, 3, 4, 2};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(normals[i].z, zs[i]);

    // Three normals for five control points: the fourth control point cannot be read.
    mesh->GetLayer(0)->GetNormals()->GetDirectArray()->SetCount(3);
    // Position 1 of the quadrilateral needs normal 3, and 0 to 2 are left. The bulk reader meets
    // the same gap at polygon vertex 4.
    EXPECT_FALSE(mesh->GetPolygonVertexNormal(1, 1, normal));
    EXPECT_FALSE(mesh->GetPolygonVertexNormals(normals));
    EXPECT_EQ(normals.GetCount(), 0);
}

// Vertices outside the control points have no per-control-point value; per-polygon-vertex values still read.
TEST_F(ElementsTest, VerticesOutsideTheControlPoints)
{
    // Adds polygon 2, whose last two corners name no control point. AddPolygon() keeps such
    // numbers as given, as the check on -5 shows, so the range check falls to the readers.
    mesh->BeginPolygon(-1, -1, -1, false);
    for (int32_t v : {0, 1000000000, -5}) mesh->AddPolygon(v);
    mesh->EndPolygon();
    ASSERT_EQ(mesh->GetPolygonVertex(2, 2), -5);
    const FbxUVChannel* uvs = UVs(FbxLayerChannel::eByVertice, FbxLayerChannel::eIndexToDirect, 5, {0, 1, 2, 3, 4});
    int32_t index = 99;
    EXPECT_TRUE(mesh->ElementValueIndex(uvs, 2, 0, index));
    EXPECT_FALSE(mesh->ElementValueIndex(uvs, 2, 1, index));
    EXPECT_FALSE(mesh->ElementValueIndex(uvs, 2, 2, index));
    FbxDynArray<FbxVec2d> values;
    EXPECT_FALSE(mesh->GetPolygonVertexUVs("uv", values, nullptr));
    UVs(FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, 10, {});
    EXPECT_TRUE(mesh->GetPolygonVertexUVs("uv", values, nullptr));
    EXPECT_EQ(values.GetCount(), 10);
}

TEST_F(ElementsTest, MaterialAndTextureIndexSetUp)
{
    struct Row {
        Mapping asked;
        Mapping mapping;
        int32_t count;
    };
    // Five control points and two polygons give the counts 5 and 2. Mapping by edge isn't taken
    // for materials: it becomes eAllSame, with one index for the whole mesh.
    for (const Row& row : {Row{FbxLayerChannel::eByVertice, FbxLayerChannel::eByVertice, 5},
                           Row{FbxLayerChannel::eByPolygon, FbxLayerChannel::eByPolygon, 2},
                           Row{FbxLayerChannel::eByEdge, FbxLayerChannel::eAllSame, 1}}) {
        SCOPED_TRACE(testing::Message() << "mapping " << row.asked);
        mesh->InitMaterialIndices(row.asked);
        const FbxMaterialChannel* materials = mesh->GetLayer(0)->GetMaterials();
        ASSERT_NE(materials, nullptr);
        EXPECT_EQ(materials->GetMappingMode(), row.mapping);
        EXPECT_EQ(materials->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
        EXPECT_EQ(materials->GetIndexArray()->GetCount(), row.count);
        FbxLayerChannelArray* array = nullptr;
        EXPECT_TRUE(mesh->MaterialIndexArray(array));
        EXPECT_EQ(array, materials->GetIndexArray());
    }
    // Textures differ from materials here: eByVertice falls back to eAllSame, though
    // InitMaterialIndices() accepts it.
    for (const Row& row : {Row{FbxLayerChannel::eByPolygon, FbxLayerChannel::eByPolygon, 2},
                           Row{FbxLayerChannel::eByVertice, FbxLayerChannel::eAllSame, 1}}) {
        mesh->InitTextureIndices(row.asked, 16);
        const FbxTextureChannel* textures = mesh->GetLayer(0)->GetTextures(16);
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures->GetMappingMode(), row.mapping);
        EXPECT_EQ(textures->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
        EXPECT_EQ(textures->GetIndexArray()->GetCount(), row.count);
        FbxLayerChannelArray* array = nullptr;
        EXPECT_TRUE(mesh->TextureIndexArray(array, 16));
        // array still points at the indices of 16, so this also shows that a failed lookup resets
        // it to null.
        EXPECT_FALSE(mesh->TextureIndexArray(array, 17));
        EXPECT_EQ(array, nullptr);
    }

    // Without control points a per-control-point set-up keeps the previous mapping with no indices.
    FbxMesh* empty = FbxMesh::Create(manager, "empty");
    empty->InitMaterialIndices(FbxLayerChannel::eByPolygon);
    empty->InitMaterialIndices(FbxLayerChannel::eByVertice);
    const FbxMaterialChannel* materials = empty->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerChannel::eByPolygon);
    EXPECT_EQ(materials->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    EXPECT_EQ(materials->GetIndexArray()->GetCount(), 0);
}

TEST_F(ElementsTest, UVSetUpAndIndices)
{
    struct Row {
        Mapping asked;
        Mapping mapping;
        Reference reference;
    };
    // eByPolygonVertex has to stay the last row, because the SetTextureUVIndex() checks below work
    // on the element it leaves and expect one index per polygon vertex. Mapping by edge ends as
    // eNoMappingInformation, not as the eAllSame that materials get.
    for (const Row& row :
         {Row{FbxLayerChannel::eByVertice, FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect},
          Row{FbxLayerChannel::eAllSame, FbxLayerChannel::eAllSame, FbxLayerChannel::eDirect},
          Row{FbxLayerChannel::eByEdge, FbxLayerChannel::eNoMappingInformation, FbxLayerChannel::eDirect},
          Row{FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eIndexToDirect}}) {
        SCOPED_TRACE(testing::Message() << "mapping " << row.asked);
        mesh->InitTextureUVIndices(row.asked, 15);
        const FbxUVChannel* uvs = mesh->GetLayer(0)->GetUVs(15);
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->GetMappingMode(), row.mapping);
        EXPECT_EQ(uvs->GetReferenceMode(), row.reference);
    }

    // The index array grows to the polygon-vertex count on the first write.
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2, 15), -1);
    // Polygon 1, position 2 is entry 3 + 2 = 5, but the array gets seven entries at once rather
    // than six.
    mesh->SetTextureUVIndex(1, 2, 8, 15);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(15)->GetIndexArray()->GetCount(), 7);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2, 15), 8);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 4, 15), -1);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2, 16), -1);
    mesh->SetTextureUVIndex(2, 0, 8, 15); // no such polygon
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(15)->GetIndexArray()->GetCount(), 7);

    EXPECT_EQ(mesh->CountUVs(15), 0);
    // Makes three values, so the one added next lands at index 3 and the count becomes 4. Adding
    // to 17 creates no element, which its zero count confirms.
    mesh->InitTextureUV(3, 15);
    mesh->AddTextureUV(FbxVec2d(0.5, 0.25), 15);
    mesh->AddTextureUV(FbxVec2d(1, 1), 17); // no element there
    EXPECT_EQ(mesh->CountUVs(15), 4);
    EXPECT_EQ(mesh->CountUVs(17), 0);
    FbxLayerChannelArray* direct = nullptr;
    ASSERT_TRUE(mesh->UVDirectArray(direct, 15));
    EXPECT_EQ(direct->GetVec2dAt(3), FbxVec2d(0.5, 0.25));
    EXPECT_FALSE(mesh->UVDirectArray(direct, 17));
    EXPECT_EQ(direct, nullptr);

    // Layers with UVs and the channels of one layer.
    mesh->CreateLayer();
    // The layer created just before stays without UVs, so the count of 2 comes from layer 0 and
    // this one.
    const int32_t third = mesh->CreateLayer();
    mesh->GetLayer(third)->CreateElementOfType(20, true);
    EXPECT_EQ(mesh->UVLayerCount(), 2);
    FbxDynArray<int32_t> channels;
    mesh->GetUVChannels(third, channels);
    ASSERT_EQ(channels.GetCount(), 1);
    EXPECT_EQ(channels[0], 20);
    mesh->GetUVChannels(9, channels);
    EXPECT_EQ(channels.GetCount(), 0);
}

} // namespace
