// Polygon objects to bridge meshes: corners, compaction and the per-point
// and per-corner data that must follow it, texture assignments and
// point-level frames.
#include "BridgeScenes.h"

#include "sdk/c4dfile/WeightTagData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

using namespace C4DBridgeTest;

// Gives null for a missing node and for a node of any other kind. The kind is checked before the
// static_cast, because the cast itself verifies nothing. The tests assert on the result before
// they use it.
const Bridge::Mesh* MeshOf(const Bridge::BaseNode* node)
{
    if (node == nullptr || node->Kind() != Bridge::kNodePolygonObject) return nullptr;
    return static_cast<const Bridge::PolygonObjectNode*>(node)->m_mesh;
}

// Points 1 and 4 are not used by the quad (5, 0, 2, 3): they go, the rest
// are numbered in order of first use, and the vertex map and the skin
// weights follow the points.
TEST(C4DMesh, CompactionRenumbersPointsAndTheirMaps)
{
    // The quad starts at point 5, so order of first use differs from index order: old 5, 0, 2, 3
    // become new 0, 1, 2, 3. A conversion that only closed the gaps would give 3, 0, 1, 2 and fail
    // below.
    BaseObject* object = MakePolygonObject("Sparse", {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {1, 1, 0}, {9, 9, 9}, {0, 1, 0}},
                                           {CPolygon{5, 0, 2, 3}});
    auto* map = static_cast<VertexMapTag*>(AddTag(object, kTagVertexMap));
    map->ResizeElements(6);
    // Each weight is a tenth of its point's old index, so a value in the converted map tells which
    // point it came from.
    for (int i = 0; i < 6; ++i) map->GetWeights()[i] = float(i) / 10.0f;
    // A skin weight tag: joint "Bone" weighs points 3, 4 and 5.
    BaseObject* bone = MakeObject(1019362, "Bone");
    auto* weightTag = AddTag(object, 1019365);
    auto* weights = dynamic_cast<WeightTagData*>(weightTag->GetTagData());
    ASSERT_NE(weights, nullptr);
    ASSERT_TRUE(weights->GetJoints().Append());
    WeightTagJoint* joint = weights->GetJoints().Get(0);
    ASSERT_TRUE(joint->MakeLinks());
    // The link is what ties the joint to a name: the converted weight map is expected to be called
    // "Bone", after the linked object.
    joint->jointLink->SetLink(bone);
    const int32_t weighted[3] = {3, 4, 5};
    // The weights are 16-bit fractions of 65535: point 3 gets 1.0 and point 5 about 0.25. Point 4
    // gets about 0.5 but is dropped, so that value must not turn up in the result.
    const uint16_t values[3] = {65535, 32768, 16384};
    ASSERT_TRUE(joint->weights.SetWeights(weighted, values, 3));
    Bridge::C4DFile scene;
    // The polygon object has to come first, since FirstNode looks only at the first child of the
    // root. The bone is in the same document so that the joint's link has a target there.
    ASSERT_TRUE(LoadObjects(scene, {object, bone}));
    const Bridge::Mesh* mesh = MeshOf(FirstNode(scene));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPointCount(), 4);
    EXPECT_EQ(mesh->m_cornerIndices, (std::vector<int32_t>{0, 1, 2, 3}));
    const uint32_t unused = Bridge::kUnusedPoint;
    // The remap is indexed by old point and holds the new index: entry 5 is 0, entry 0 is 1, and
    // the two dropped points hold the unused mark.
    EXPECT_EQ(mesh->m_pointRemap, (std::vector<uint32_t>{1, unused, 2, 3, unused, 0}));
    EXPECT_FLOAT_EQ(mesh->m_points[0].y, 1.0f); // old point 5
    ASSERT_GE(mesh->m_pointMaps.size(), 1u);
    EXPECT_EQ(mesh->m_pointMaps[0].name, "VertexMap");
    // Each compacted point keeps the value of the point it came from.
    EXPECT_EQ(mesh->m_pointMaps[0].values, (std::vector<float>{0.5f, 0.0f, 0.2f, 0.3f}));
    ASSERT_EQ(mesh->m_pointMaps.size(), 2u);
    EXPECT_EQ(mesh->m_pointMaps[1].name, "Bone");
    ASSERT_EQ(mesh->m_pointMaps[1].values.size(), 4u);
    // 16384 / 65535 is slightly more than 0.25, hence the tolerance.
    EXPECT_NEAR(mesh->m_pointMaps[1].values[0], 0.25f, 1e-4); // old point 5
    EXPECT_EQ(mesh->m_pointMaps[1].values[1], 0.0f);
    EXPECT_EQ(mesh->m_pointMaps[1].values[2], 0.0f);
    EXPECT_NEAR(mesh->m_pointMaps[1].values[3], 1.0f, 1e-4); // old point 3
}

// A polygon with a corner outside the points is dropped and counted; the
// polygons kept keep their own corner data and selections.
TEST(C4DMesh, PolygonsWithCornersOutsideThePointsAreDropped)
{
    // With four points the valid indices are 0 to 3. The list holds the nearest value outside on
    // each side and both ends of the int range.
    const int32_t badCorners[] = {4, -1, INT_MAX, INT_MIN};
    for (const int32_t bad : badCorners) {
        SCOPED_TRACE(bad);
        // The broken polygon comes first, so the triangle moves from polygon 1 to polygon 0. Data
        // still looked up by the new number would then be the broken polygon's.
        BaseObject* object = MakePolygonObject("Broken", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                               {CPolygon{0, 1, bad, 3}, CPolygon{0, 1, 2, 2}});
        auto* uvw = static_cast<UVWTag*>(AddTag(object, kTagUVW));
        uvw->Resize(2);
        for (int c = 0; c < 4; ++c) {
            // The two polygons get different coordinates. The triangle's corner 2 is (0.5, 0.25)
            // and loads as (0.5, 0.75) once v is flipped; the broken polygon's would load as (0.5,
            // 0.5).
            uvw->SetCorner(0, c, GeVector(0.5, 0.5, 0));
            uvw->SetCorner(1, c, GeVector(0.25 * c, 0.25, 0));
        }
        Bridge::C4DFile scene;
        // The capture has to exist before the load, because the message about dropped polygons is
        // logged during it.
        TessTest::LogCapture log(true);
        ASSERT_TRUE(LoadObjects(scene, {object}));
        const Bridge::Mesh* mesh = MeshOf(FirstNode(scene));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetDroppedPolygonCount(), 1);
        EXPECT_TRUE(log.Contains("dropped 1 polygons"));
        ASSERT_EQ(mesh->GetPolygonCount(), 1);
        // The triangle is stored with d equal to c, which counts as three corners and not four.
        EXPECT_EQ(mesh->m_cornersPerPolygon[0], 3);
        for (int32_t index : mesh->m_cornerIndices) {
            EXPECT_GE(index, 0);
            EXPECT_LT(index, mesh->GetPointCount());
        }
        ASSERT_EQ(mesh->m_cornerUVWs.size(), 3u);
        EXPECT_FLOAT_EQ(mesh->m_cornerUVWs[2].x, 0.5f); // the triangle's own third corner
        EXPECT_FLOAT_EQ(mesh->m_cornerUVWs[2].y, 0.75f);
    }
}

// Corner data lies in one flat run, polygon after polygon: the quad fills corners 0 to 3 and the
// triangle 4 to 6, seven in all.
TEST(C4DMesh, TrianglesNormalsAndFlippedTextureCoordinates)
{
    BaseObject* object = MakeQuadAndTriangle("Shape");
    auto* uvw = static_cast<UVWTag*>(AddTag(object, kTagUVW));
    uvw->Resize(2);
    // The tag has four corners for each polygon, even for a triangle. v runs 0, 0.25, 0.5, 0.75,
    // and the triangle's fourth value must not reach the mesh.
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 4; ++c) uvw->SetCorner(p, c, GeVector(0.25, 0.25 * c, 0));
    auto* normals = static_cast<NormalTag*>(AddTag(object, kTagNormal));
    normals->ResizeElements(2);
    // Two polygons of four corners with three components make 24 numbers. Every third one is a z,
    // and 32000 is expected to come back as 1.0.
    for (int i = 0; i < 24; ++i) normals->GetNormals()[i] = int16_t(i % 3 == 2 ? 32000 : 0);
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadObjects(scene, {object}));
    const Bridge::Mesh* mesh = MeshOf(FirstNode(scene));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_cornersPerPolygon, (std::vector<int32_t>{4, 3}));
    EXPECT_EQ(mesh->GetCornerCount(), 7);
    ASSERT_EQ(mesh->m_cornerUVWs.size(), 7u);
    ASSERT_EQ(mesh->m_cornerNormals.size(), 7u);
    // Each v is one minus the stored one. The run starts again at 1.0 for the triangle's first
    // corner, at index 4.
    const float v[] = {1.0f, 0.75f, 0.5f, 0.25f, 1.0f, 0.75f, 0.5f};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(mesh->m_cornerUVWs[size_t(i)].x, 0.25f) << i;
        EXPECT_FLOAT_EQ(mesh->m_cornerUVWs[size_t(i)].y, v[i]) << i;
        EXPECT_FLOAT_EQ(mesh->m_cornerNormals[size_t(i)].z, 1.0f) << i;
    }
    EXPECT_EQ(mesh->m_typeId, 5100);
    EXPECT_EQ(mesh->m_name, "Shape");
    EXPECT_EQ(mesh->m_uniqueId.size(), 32u);
}

// Texture tags: restricted ones take their selection's polygons, every
// other polygon takes the first record; a missing selection assigns
// nothing by itself; no tag and nothing inherited leaves every polygon
// without record.
TEST(C4DMesh, TextureTagsAndSelections)
{
    struct Case
    {
        const char* what;
        const char* restriction; // of the second tag; null: only one tag, unrestricted
        // A negative value also makes the loop below add no tags at all, so the null restriction
        // of that case is never turned into a string.
        int polygon0;            // index into the mesh's records, -1 none
        int polygon1;
    };
    // "Top" holds polygon 1, which therefore takes record 1 while polygon 0 falls back to record
    // 0. "Nope" matches no selection, so both polygons take record 0.
    const Case cases[] = {{"selection", "Top", 0, 1}, {"missing selection", "Nope", 0, 0}, {"no tag", nullptr, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* material = new Material;
        BaseObject* object = MakeQuadAndTriangle("Textured");
        if (c.polygon0 >= 0) {
            // The unrestricted tag is added first because polygons outside a selection take the
            // first record.
            static_cast<TextureTag*>(AddTag(object, 5616))->SetMaterial(material);
            auto* restricted = static_cast<TextureTag*>(AddTag(object, 5616));
            restricted->SetMaterial(material);
            // The restriction is a plain name, matched against the name of a selection tag on the
            // same object.
            restricted->GetDataContainer().SetString(1006, Named(c.restriction));
            auto* selection = static_cast<SelectionTag*>(AddTag(object, kTagPolygonSelection));
            selection->SetName(Named("Top"));
            selection->GetSelection().Select(1);
        }
        // LoadObjects fills in objects only, so this test builds its own document to get the
        // material in as well.
        BaseDocument document;
        document.GetMaterials()->InsertLast(material);
        document.GetObjects()->InsertLast(object);
        Bridge::C4DFile scene;
        ASSERT_TRUE(LoadBytes(scene, SaveDocument(document)));
        const Bridge::Mesh* mesh = MeshOf(FirstNode(scene));
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->m_polygonTextureRecords.size(), 2u);
        const int expected[2] = {c.polygon0, c.polygon1};
        for (int p = 0; p < 2; ++p) {
            const Bridge::TextureRecord* want =
                expected[p] < 0 ? nullptr : mesh->m_textureRecords[size_t(expected[p])];
            // Compared by address: the per-polygon list points at the mesh's own records, or holds
            // null.
            EXPECT_EQ(mesh->m_polygonTextureRecords[size_t(p)], want) << p;
        }
        if (c.polygon0 >= 0) {
            EXPECT_EQ(mesh->m_textureRecords[0]->material, scene.GetMaterials()[0].get());
        }
    }
}

// One frame per key of the track named exactly "PLA"; its points follow
// the compaction (the unused point 1 has no place in the frame).
TEST(C4DMesh, PointLevelFramesFollowCompaction)
{
    // The triangle uses points 0, 2 and 3, which become 0, 1 and 2.
    BaseObject* object = MakePolygonObject("Waving", {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {1, 1, 0}}, {CPolygon{0, 2, 3, 3}});
    // All three tracks carry the same two keys. If the lower-case name or the one with a trailing
    // space were accepted too, there would be more than two frames.
    for (const char* name : {"PLA", "pla", "PLA "}) {
        auto* track = new CTrack(kPluginTrackType);
        track->SetPluginType(kPointLevelTrackType);
        track->SetParameterId(ParameterId(kPointLevelTrackType));
        track->SetName(Named(name));
        for (int k = 0; k < 2; ++k) {
            CKey* key = track->GetCurve()->AddKey(BaseTime::FromSeconds(k * 0.5));
            PointKeyData points(false);
            ASSERT_TRUE(points.Init());
            // Keys hold all four points of the object as it was before compaction.
            points.GetPointTag()->Resize(4);
            // x and z tell the point and y tells the key, so a mixed-up point or frame shows in
            // the numbers.
            for (int i = 0; i < 4; ++i) points.GetPointTag()->GetPoints()[i] = GeVector(i, k, 100 + i);
            GeContainer data;
            data.SetValue(10003, GeValue(kPointKeyDataId, &points));
            key->GetData() = GeValue(data);
        }
        object->GetTracks().InsertLast(track);
    }
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadObjects(scene, {object}));
    const Bridge::Mesh* mesh = MeshOf(FirstNode(scene));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->m_plaFrames.size(), 2u);
    // The second frame is checked because its time and y are not zero and so cannot pass as
    // defaults.
    const Bridge::PlaFrame& frame = mesh->m_plaFrames[1];
    EXPECT_FLOAT_EQ(frame.time, 0.5f);
    ASSERT_EQ(frame.pointCount, 3);
    ASSERT_EQ(frame.points.size(), 3u);
    // 101 is absent: it belongs to the unused point 1.
    const float z[] = {100, 102, 103};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(frame.points[size_t(i)].z, z[i]) << i;
        EXPECT_FLOAT_EQ(frame.points[size_t(i)].y, 1.0f) << i;
    }
}

TEST(C4DMesh, BoxAndMergeWithoutADocument)
{
    // Declared before the meshes and so destroyed after them, which keeps the record's address
    // valid for as long as they exist.
    Bridge::TextureRecord inherited;
    Bridge::Mesh box;
    // The arguments are half extents: x runs from -1 to 1, y from -2 to 2 and z from -3 to 3.
    // Point 0 is at low x, low y and high z.
    box.BuildBox(1, 2, 3, &inherited);
    EXPECT_FLOAT_EQ(box.m_points[0].x, -1.0f);
    EXPECT_FLOAT_EQ(box.m_points[0].y, -2.0f);
    EXPECT_FLOAT_EQ(box.m_points[0].z, 3.0f);
    EXPECT_FLOAT_EQ(box.m_points[7].z, -3.0f);
    // Twelve triangles of three corners, two for each side of the box.
    EXPECT_EQ(box.GetCornerCount(), 36);
    ASSERT_EQ(box.m_textureRecords.size(), 1u);
    // A box has one record and leaves the per-polygon list empty. Merge writes the list out in
    // full, hence the 24 entries expected below.
    EXPECT_TRUE(box.m_polygonTextureRecords.empty());

    Bridge::MeshPart parts[2];
    parts[0].mesh = &box;
    parts[1].mesh = &box;
    // Scales by 2 and then moves by (5, 6, 7); the translation is in elements 12 to 14.
    const float moved[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    std::copy(moved, moved + 16, parts[1].worldMatrix);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(identity, identity + 16, parts[0].worldMatrix);
    Bridge::Mesh merged;
    merged.Merge(parts, 2);
    EXPECT_EQ(merged.GetPointCount(), 16);
    EXPECT_EQ(merged.GetPolygonCount(), 24);
    EXPECT_EQ(merged.m_polygonTextureRecords.size(), 24u);
    // Corner 36 is the second box's first. It refers to point 0 there, moved up by the eight
    // points of the first box.
    EXPECT_EQ(merged.m_cornerIndices[36], 8);
    EXPECT_FLOAT_EQ(merged.m_points[8].x, 3.0f);  // -1 * 2 + 5
    EXPECT_FLOAT_EQ(merged.m_points[8].z, 13.0f); // 3 * 2 + 7
    // Both parts share one record, yet the merged mesh lists one for each part: equal records are
    // not joined.
    EXPECT_EQ(merged.m_textureRecords.size(), 2u);
}

} // namespace
