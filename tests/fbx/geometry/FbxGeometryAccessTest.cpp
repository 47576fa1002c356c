/*
 * Checks the free helper functions around geometry: class casts, value arrays and the ordered key
 * containers. The mesh environment supplies the manager that the cast test creates its objects
 * with, while the arrays and maps are local to their test, so no test depends on another. Much of
 * the checking concerns edge input: null objects, an object of another class, a read past the end
 * and a key inserted twice.
 */
#include <gtest/gtest.h>

#include "FbxMeshTestSupport.h"

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxGeometryAccess.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"

using namespace Tessarine::fbx;

namespace {

class GeometryAccessTest : public MeshTest::MeshEnv {};

TEST_F(GeometryAccessTest, CheckedCastsAnswerNullForOtherClasses)
{
    FbxMesh* mesh = Make(3, {{0, 1, 2}});
    FbxNurbs* nurbs = FbxNurbs::Create(manager, "nurbs");
    FbxPatch* patch = FbxPatch::Create(manager, "patch");
    EXPECT_EQ(AsMesh(mesh), mesh);
    EXPECT_TRUE(IsMesh(mesh));
    EXPECT_EQ(AsMesh(nurbs), nullptr);
    EXPECT_FALSE(IsMesh(nurbs));
    EXPECT_EQ(AsMesh(static_cast<FbxObject*>(nullptr)), nullptr);
    EXPECT_EQ(AsNurbs(nurbs), nurbs);
    EXPECT_TRUE(IsNurbs(nurbs));
    EXPECT_FALSE(IsNurbs(patch));
    EXPECT_EQ(AsPatch(patch), patch);
    EXPECT_EQ(AsPatch(mesh), nullptr);
    // The two NURBS classes do not cast into each other: an FbxNurbs is no FbxNurbsSurface here.
    EXPECT_EQ(AsNurbsSurface(nurbs), nullptr);
    EXPECT_EQ(AsGeometry(patch), static_cast<FbxGeometry*>(patch));
    EXPECT_EQ(AsGeometryBase(mesh), static_cast<FbxGeometryBase*>(mesh));
    EXPECT_EQ(AsGeometry(static_cast<FbxObject*>(nullptr)), nullptr);
    EXPECT_EQ(CountAnimLayers(nullptr), 0);
    // An object that is not null but holds no animation layers gives the same 0 as null.
    EXPECT_EQ(CountAnimLayers(mesh), 0);
}

TEST_F(GeometryAccessTest, ArraysAssignAndReadZeroPastTheEnd)
{
    FbxLayerChannelArray ints(kFbxInt32Type);
    FbxLayerChannelArray copy(kFbxInt32Type);
    EXPECT_EQ(AddIntValue(&ints, 7), 0);
    EXPECT_EQ(AddIntValue(&ints, -2), 1);
    EXPECT_EQ(AddIntValue(nullptr, 1), -1);
    // Three values stand in the target before two are assigned, so the assignment must also shrink
    // it; overwriting the front alone would leave a count of 3.
    AddIntValue(&copy, 99);
    AddIntValue(&copy, 98);
    AddIntValue(&copy, 97);
    AssignIntArray(&copy, &ints);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetIntAt(0), 7);
    EXPECT_EQ(copy.GetIntAt(1), -2);
    // Assigning an array to itself must not clear it first, as the source would be emptied with
    // the target.
    AssignIntArray(&ints, &ints);
    EXPECT_EQ(ints.GetCount(), 2);

    FbxLayerChannelArray vectors(kFbxDouble4Type);
    FbxLayerChannelArray vectorCopy(kFbxDouble4Type);
    const FbxVec4d v(1, 2, 3, 4);
    vectors.Add(&v, kFbxDouble4Type);
    AssignVec4dArray(&vectorCopy, &vectors);
    ASSERT_EQ(vectorCopy.GetCount(), 1);
    EXPECT_EQ(vectorCopy.GetVec4dAt(0).w, 4.0);
    AssignVec4dArray(nullptr, &vectors);

    FbxLayerChannelArray uvs(kFbxDouble2Type);
    FbxLayerChannelArray flags(kFbxBoolType);
    const bool set = true;
    flags.Add(&set, kFbxBoolType);
    // Index 3 of an array that never got a value: the read answers zeros and does not fail.
    EXPECT_EQ(uvs.GetVec2dAt(3).x, 0.0);
    EXPECT_EQ(uvs.GetVec2dAt(3).y, 0.0);
    EXPECT_TRUE(flags.GetBoolAt(0));
    EXPECT_FALSE(flags.GetBoolAt(1));
}

TEST_F(GeometryAccessTest, OrderedMapsKeepTheFirstValue)
{
    FbxIntMap map;
    auto first = InsertIntMap(map, 5, 50);
    EXPECT_TRUE(first.second);
    auto again = InsertIntMap(map, 5, 51);
    EXPECT_FALSE(again.second);
    // The refused insert hands back the entry already there, so its value is still 50 and not 51.
    EXPECT_EQ(again.first, first.first);
    EXPECT_EQ(again.first->value, 50);

    FbxEdgeKeySet edges;
    EXPECT_TRUE(InsertEdgeKey(edges, 3, 1, 10));
    // The pair is not normalised: (1, 3) and (3, 1) are two keys with values of their own, 11 and
    // 10.
    EXPECT_TRUE(InsertEdgeKey(edges, 1, 3, 11));
    EXPECT_FALSE(InsertEdgeKey(edges, 3, 1, 12));
    int32_t value = 0;
    ASSERT_TRUE(FindEdgeKey(edges, 3, 1, value));
    EXPECT_EQ(value, 10);
    ASSERT_TRUE(FindEdgeKey(edges, 1, 3, value));
    EXPECT_EQ(value, 11);
    EXPECT_FALSE(FindEdgeKey(edges, 1, 1, value));
    // Ordered by the pair: (1, 3) before (3, 1).
    EXPECT_EQ(edges.GetFirst()->key.first, 1);
}

} // namespace
