/*
 * Tests the geometry base through one fresh object per test: its properties, control points, layer
 * elements and the writing and reading of its content. Control points and layers are filled
 * through the geometry and then inspected through the layer's elements and their direct and index
 * arrays. The last two tests send the content through an in-memory stream, first as a full round
 * trip, then cut short or with counts that the data cannot satisfy.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "FbxLayerTestSupport.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"

using namespace Tessarine::fbx;
using namespace LayerTest;

namespace {

// Holds a manager and one geometry. TearDown destroys the geometry while the manager member is
// still alive, since members go only after TearDown has run.
class GeometryBaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        geometry = FbxGeometryBase::Create(manager.Get(), "geometry");
        ASSERT_NE(geometry, nullptr);
    }
    void TearDown() override { geometry->Destroy(); }

    LayerManager manager;
    FbxGeometryBase* geometry = nullptr;
};

void GeomExpectDouble3(const FbxDouble3Property& property, double x, double y, double z)
{
    // Starting from -9 shows up a Get that writes nothing; with zeros, the checks for an empty box
    // would pass by accident.
    double value[3] = {-9, -9, -9};
    property.Get(value);
    EXPECT_EQ(value[0], x);
    EXPECT_EQ(value[1], y);
    EXPECT_EQ(value[2], z);
}

TEST_F(GeometryBaseTest, PropertiesClassAndMemoryUsage)
{
    // The two lists run in parallel: names[i] must have the data type types[i].
    const char* const names[] = {"BBoxMin", "BBoxMax", "Primary Visibility", "Casts Shadows", "Receive Shadows"};
    const char* const types[] = {"Vector", "Vector", "Bool", "Bool", "Bool"};
    for (int i = 0; i < 5; ++i) {
        const FbxObjectProperty property = geometry->FindProperty(names[i]);
        ASSERT_TRUE(property.IsValid()) << names[i];
        FbxValueType type;
        property.GetDataType(type);
        EXPECT_STREQ(type.GetName(), types[i]) << names[i];
    }
    bool flag = false;
    ASSERT_TRUE(geometry->CastShadows.Get(flag));
    EXPECT_TRUE(flag);
    GeomExpectDouble3(geometry->BBoxMax, 0, 0, 0);
    EXPECT_EQ(geometry->GetAttributeType(), 0);
    EXPECT_TRUE(geometry->Is(FbxLayerContainer::StaticClassId()));
    EXPECT_STREQ(geometry->GetTypePrefix().GetChars(), "Geometry::");

    geometry->InitControlPoints(4);
    // Four control points without a layer give 296; creating one layer adds 196 to that.
    EXPECT_EQ(geometry->MemoryUsage(), 296);
    geometry->CreateLayer();
    EXPECT_EQ(geometry->MemoryUsage(), 296 + 196);
}

TEST_F(GeometryBaseTest, ControlPointsGrowAndRefuseNegativeIndices)
{
    EXPECT_EQ(geometry->GetControlPoints(), nullptr);
    // Writing at index 10 of an empty geometry grows it to 11 points, and the gap 0 to 9 reads as
    // zero.
    ASSERT_TRUE(geometry->SetControlPointAt(FbxVec4d(1, 2, 3), 10));
    ASSERT_EQ(geometry->GetControlPointsCount(), 11);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(geometry->GetControlPointAt(i).x, 0.0);
    // A vector made from three numbers has w = 1, so w tells a stored point from the zero vector
    // that an index out of range gives.
    EXPECT_EQ(geometry->GetControlPointAt(10).w, 1.0);
    EXPECT_FALSE(geometry->SetControlPointAt(FbxVec4d(1, 1, 1), -1));
    EXPECT_EQ(geometry->GetControlPointsCount(), 11);
    EXPECT_EQ(geometry->GetControlPointAt(-1).w, 0.0);
    EXPECT_EQ(geometry->GetControlPointAt(11).w, 0.0);
    // Growing by one must keep the points already stored, here z = 3 at index 10.
    geometry->SetControlPointCount(12);
    EXPECT_EQ(geometry->GetControlPointAt(10).z, 3.0);
    geometry->SetControlPointCount(0);
    EXPECT_EQ(geometry->GetControlPointsCount(), 0);

    // Without a layer 0 nothing is stored, not even the point.
    geometry->SetControlPointAndNormalAt(FbxVec4d(1, 1, 1), FbxVec4d(0, 0, 1, 0), 0);
    EXPECT_EQ(geometry->GetControlPointsCount(), 0);
    // Setting the normal alone reports the absent layer as false, where the combined call above
    // returns nothing to check.
    EXPECT_FALSE(geometry->SetControlPointNormalAt(FbxVec4d(0, 0, 1, 0), 0));
}

TEST_F(GeometryBaseTest, ComputeBBoxFromThePoints)
{
    // Without control points the box is zero, not an inverted or infinite one.
    geometry->ComputeBBox();
    GeomExpectDouble3(geometry->BBoxMin, 0, 0, 0);
    geometry->SetControlPointAt(FbxVec4d(1, -2, 3), 0);
    geometry->SetControlPointAt(FbxVec4d(-1, 5, 0), 1);
    geometry->ComputeBBox();
    // The axes are handled apart: x spans -1 to 1, y -2 to 5 and z 0 to 3, so neither corner of
    // the box is one of the two points.
    GeomExpectDouble3(geometry->BBoxMin, -1, -2, 0);
    GeomExpectDouble3(geometry->BBoxMax, 1, 5, 3);
}

TEST_F(GeometryBaseTest, NormalElementsResetAndControlPointNormals)
{
    geometry->InitControlPoints(8);
    // A count of 0 means one normal per control point: eight points give eight direct entries, and
    // layer 0 is made on the way.
    ASSERT_TRUE(geometry->ResetNormalElement(0));
    ASSERT_EQ(geometry->GetLayerCount(), 1);
    FbxVec4dChannel* normals = geometry->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerChannel::eByVertice);
    EXPECT_EQ(normals->GetReferenceMode(), FbxLayerChannel::eDirect);
    EXPECT_EQ(normals->GetDirectArray()->GetCount(), 8);
    FbxLayerChannelArray* array = nullptr;
    EXPECT_TRUE(geometry->NormalDirectArray(&array));
    EXPECT_EQ(array, normals->GetDirectArray());
    // In direct mode there is no index array to hand out. The call fails and also sets the pointer
    // to null, so the direct array fetched before does not stay in it.
    EXPECT_FALSE(geometry->NormalIndexArray(&array));
    EXPECT_EQ(array, nullptr);
    EXPECT_FALSE(geometry->NormalDirectArray(nullptr));

    // The element is put in another mode with one index, so the following reset has something to
    // undo: it must keep the same element, go back to direct and empty the index array.
    normals->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    const int32_t zero = 0;
    normals->GetIndexArray()->Add(&zero, 0);
    ASSERT_TRUE(geometry->ResetNormalElement(24));
    EXPECT_EQ(geometry->GetLayer(0)->GetNormals(), normals);
    // A count of 24 differs from the eight control points and selects one normal per polygon
    // vertex.
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    EXPECT_EQ(normals->GetReferenceMode(), FbxLayerChannel::eDirect);
    EXPECT_EQ(normals->GetDirectArray()->GetCount(), 24);
    EXPECT_EQ(normals->GetIndexArray()->GetCount(), 0);

    // Direct: the normal goes to slot i, growing the array.
    ASSERT_TRUE(geometry->SetControlPointNormalAt(FbxVec4d(0, 1, 0, 0), 30));
    EXPECT_EQ(normals->GetDirectArray()->GetCount(), 31);
    EXPECT_FALSE(geometry->SetControlPointNormalAt(FbxVec4d(0, 1, 0, 0), -1));
    // IndexToDirect with reuse: an identical normal only adds an index.
    normals->GetDirectArray()->Clear();
    normals->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    const FbxVec4d up(0, 0, 1, 0);
    // First call: the direct array gets the normal at 0 and index 0 points to it. Second call: the
    // normal is found again, so the index array grows to four entries and entry 3 is 0 as well.
    ASSERT_TRUE(geometry->SetControlPointNormalAt(up, 0, true));
    ASSERT_TRUE(geometry->SetControlPointNormalAt(up, 3, true));
    EXPECT_EQ(normals->GetDirectArray()->GetCount(), 1);
    ASSERT_EQ(normals->GetIndexArray()->GetCount(), 4);
    EXPECT_EQ(normals->GetIndexArray()->GetIntAt(3), 0);
    // Without reuse the same normal is stored a second time, at direct slot 1, and index 1 refers
    // to that copy.
    ASSERT_TRUE(geometry->SetControlPointNormalAt(up, 1, false));
    EXPECT_EQ(normals->GetDirectArray()->GetCount(), 2);
    EXPECT_EQ(normals->GetIndexArray()->GetIntAt(1), 1);
    geometry->SetControlPointAndNormalAt(FbxVec4d(5, 5, 5), up, 2, true);
    EXPECT_EQ(geometry->GetControlPointAt(2).x, 5.0);
    // Two equal normals are stored by now; the search takes the first, so the index is 0 and not
    // 1.
    EXPECT_EQ(normals->GetIndexArray()->GetIntAt(2), 0);

    // Tangents in a layer that does not exist fall back to a new layer; copies take the name.
    ASSERT_TRUE(geometry->ResetTangentElement(0, 4, "tan"));
    EXPECT_EQ(geometry->GetLayerCount(), 2);
    EXPECT_STREQ(geometry->GetLayer(1)->TangentElement()->GetName(), "tan");
    FbxGeometryBase* other = FbxGeometryBase::Create(manager.Get(), "other");
    // The tangents are in layer 1 of the source, so copying from its layer 0 finds none and fails.
    // The copy from layer 1 ends up in layer 0 of the other geometry, which had no layers.
    EXPECT_FALSE(other->CopyTangentElementFrom(*geometry, 0));
    ASSERT_TRUE(other->CopyTangentElementFrom(*geometry, 1));
    EXPECT_STREQ(other->GetLayer(0)->TangentElement()->GetName(), "tan");
    ASSERT_TRUE(other->CopyNormalElementFrom(*geometry));
    // The index array comes along with its four entries, so the copy is not reduced to the direct
    // values.
    EXPECT_EQ(other->GetLayer(0)->GetNormals()->GetIndexArray()->GetCount(), 4);
    EXPECT_TRUE(other->TangentDirectArray(&array, 0));
    EXPECT_FALSE(other->BinormalDirectArray(&array, 0));
    other->Destroy();
}

TEST_F(GeometryBaseTest, KindFamiliesAndUVSets)
{
    geometry->CreateLayer();
    geometry->CreateLayer();
    FbxUVChannel* uvs = geometry->AddUVElement("map", kFbxLayerTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    // Afterwards the new set is in layer 1, and layer 0 holds a UV set with an empty name.
    EXPECT_EQ(geometry->GetLayer(1)->GetUVs(), uvs);
    EXPECT_STREQ(geometry->GetLayer(0)->GetUVs()->GetName(), "");
    // A second set of the same name and texture type is refused with null, and so is 13 as a
    // texture type.
    EXPECT_EQ(geometry->AddUVElement("map", kFbxLayerTextureDiffuse), nullptr);
    EXPECT_EQ(geometry->AddUVElement("bad", 13), nullptr);
    // Renaming the element directly goes past the duplicate check, which gives two sets called
    // "map".
    geometry->GetLayer(0)->GetUVs()->SetName("map");
    FbxStringList names;
    names.Add("stale");
    geometry->UVSetNames(names);
    // The list is replaced, so "stale" is gone, but equal names are not merged. The lookup by name
    // then answers with the set of the lowest layer.
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_STREQ(names.GetStringAt(0), "map");
    EXPECT_STREQ(names.GetStringAt(1), "map");
    EXPECT_EQ(geometry->UVElementByName("map"), geometry->GetLayer(0)->GetUVs());

    FbxUVChannel* bump = geometry->AddUVElement("bump", kFbxLayerTextureBump);
    // Without a type the sets of both texture types are counted, 2 + 2; with a type just the sets
    // of that type.
    EXPECT_EQ(geometry->UVElementCount(), 4);
    EXPECT_EQ(geometry->UVElementCount(kFbxLayerTextureBump), 2);
    EXPECT_EQ(geometry->NthUVElement(3), bump);
    EXPECT_EQ(geometry->NthUVElement(1, kFbxLayerTextureDiffuse), uvs);
    EXPECT_TRUE(geometry->DropUVElement(uvs));
    // The first call took the set out of the geometry, so the second no longer finds it.
    EXPECT_FALSE(geometry->DropUVElement(uvs));
    EXPECT_EQ(geometry->GetLayer(1)->ElementOfType(kFbxLayerUV), nullptr);

    FbxColorChannel* colors = geometry->AddVertexColorElement();
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(geometry->VertexColorElementCount(), 2);
    EXPECT_EQ(geometry->NthVertexColorElement(1), colors);
    EXPECT_TRUE(geometry->DropVertexColorElement(colors));
    EXPECT_EQ(geometry->VertexColorElementCount(), 1);
    EXPECT_NE(geometry->AddEdgeCreaseElement(), nullptr);
    EXPECT_EQ(geometry->NthEdgeCreaseElement(0)->GetChannelClass(), FbxLayerChannelClass::Double);
    EXPECT_EQ(geometry->VertexCreaseElementCount(), 0);
    // User data cannot be added through this call; it answers null.
    EXPECT_EQ(geometry->AddUserDataElement(), nullptr);
    EXPECT_EQ(geometry->GetLayerCount(), 3);
}

TEST_F(GeometryBaseTest, ContentRoundTripAndCopy)
{
    geometry->SetControlPointAt(FbxVec4d(1, 2, 3), 0);
    geometry->SetControlPointAt(FbxVec4d(4, 5, 6), 1);
    geometry->ResetNormalElement(0);
    geometry->AddUVElement("map");
    geometry->AddHoleElement();
    const bool yes = true;
    // A new hole element gets one value here, so that the round trip also carries a bool array
    // with content.
    geometry->NthHoleElement(0)->GetDirectArray()->Add(&yes, 0);
    LayerStream stream;
    ASSERT_TRUE(geometry->WriteContent(&stream));

    FbxGeometryBase* loaded = FbxGeometryBase::Create(manager.Get(), "loaded");
    // The stream was just written to its end; reading has to start again from the front.
    stream.Rewind();
    ASSERT_TRUE(loaded->ReadContent(&stream));
    ASSERT_EQ(loaded->GetControlPointsCount(), 2);
    EXPECT_EQ(loaded->GetControlPointAt(1).y, 5.0);
    ASSERT_EQ(loaded->GetLayerCount(), 1);
    EXPECT_EQ(loaded->NormalElementCount(), 1);
    EXPECT_EQ(loaded->GetLayer(0)->GetNormals()->GetDirectArray()->GetCount(), 2);
    EXPECT_STREQ(loaded->UVElementByName("map")->GetName(), "map");
    EXPECT_TRUE(loaded->NthHoleElement(0)->GetDirectArray()->GetBoolAt(0));
    // Equal memory usage is a coarse check that points, layers and elements came back in the same
    // amounts.
    EXPECT_EQ(loaded->MemoryUsage(), geometry->MemoryUsage());

    // Every truncation fails without a crash; so does a narrow stream on writing.
    for (size_t cut = 0; cut < stream.Bytes().size(); cut += 5) {
        LayerStream shortStream(std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + cut));
        EXPECT_FALSE(loaded->ReadContent(&shortStream)) << cut;
    }
    LayerStream narrow;
    // The limit lies below the size of the content, so writing breaks off part way and the failure
    // has to reach the caller.
    narrow.SetWriteLimit(70);
    EXPECT_FALSE(geometry->WriteContent(&narrow));

    FbxGeometryBase* copy = FbxGeometryBase::Create(manager.Get(), "copy");
    copy->Copy(*geometry);
    EXPECT_EQ(copy->GetControlPointsCount(), 2);
    EXPECT_EQ(copy->GetControlPointAt(0).z, 3.0);
    // The copy owns elements of its own; clearing it below therefore leaves the source's alone.
    EXPECT_NE(copy->NthNormalElement(0), geometry->NthNormalElement(0));
    copy->ClearContent();
    EXPECT_EQ(copy->GetControlPointsCount(), 0);
    EXPECT_EQ(copy->GetLayerCount(), 0);
    loaded->Destroy();
    copy->Destroy();
}

TEST_F(GeometryBaseTest, ContentCountsBeyondTheStreamAllocateNothing)
{
    geometry->InitControlPoints(3);
    // One stream header to try: the point count, the layer count behind it, and whether the stream
    // can seek.
    struct Case {
        int32_t points;
        int32_t layers;
        bool seekable;
    };
    const Case cases[] = {
            {INT32_MAX, 0, true}, {INT32_MAX, 0, false}, {-4, 0, true},         {INT32_MIN, 0, false},
            {0, INT32_MAX, true}, {0, -1, true},         {0, INT32_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " " << c.layers << " " << c.seekable);
        LayerStream stream;
        stream.Put(c.points);
        stream.Put(c.layers);
        // Eight zero integers follow the counts, so the stream does not end right there, yet it
        // holds far less than INT32_MAX points or layers would need.
        for (int i = 0; i < 8; ++i) stream.Put(int32_t{0});
        stream.SetSeekable(c.seekable);
        EXPECT_FALSE(geometry->ReadContent(&stream));
        // One layer may have been started before the data ran out, but not a number of layers near
        // the count read.
        EXPECT_LE(geometry->GetLayerCount(), 1);
        // A bad point count is refused before the three existing points are touched. With a count
        // of 0 the points are read validly, so their number is not checked.
        if (c.points != 0) {
            EXPECT_EQ(geometry->GetControlPointsCount(), 3);
        }
    }
}

} // namespace
