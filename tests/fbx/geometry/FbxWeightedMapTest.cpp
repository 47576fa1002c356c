/*
 * Checks weighted relations between source and destination elements, and the map object that
 * carries them between two geometries. Each relation is recorded on both sides, so the tests
 * change weights through one side and read them from the other. The map keeps its own deep copy of
 * the values, and connections decide its place: the source geometry feeds the map and the map
 * feeds the destination. A last part covers the optical reference's attribute type and type flag.
 */
#include <gtest/gtest.h>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"

using namespace Tessarine::fbx;

namespace {

using WeightedSet = FbxWeightedMapping::ESet;

// A missing relation reads as -1000, a weight no test uses, so it fails the comparison instead of
// dereferencing null.
double WeightedAt(const FbxWeightedMapping& mapping, WeightedSet set, int32_t element, int32_t index)
{
    const FbxWeightedMapping::Element* relation = mapping.GetRelation(set, element, index);
    return relation != nullptr ? relation->mWeight : -1000.0;
}

TEST(FbxWeightedMapping, RelationsOnBothSidesSumsAndNormalise)
{
    FbxWeightedMapping mapping(3, 2);
    EXPECT_EQ(mapping.GetElementCount(FbxWeightedMapping::eSource), 3);
    EXPECT_EQ(mapping.GetElementCount(FbxWeightedMapping::eDestination), 2);
    mapping.Add(0, 0, 1.0);
    mapping.Add(0, 1, 3.0);
    mapping.Add(2, 1, -2.0);
    mapping.Add(1, 1, 0.0);
    // Indices outside their side are ignored.
    mapping.Add(3, 0, 9.0);
    mapping.Add(0, -1, 9.0);
    mapping.Add(-4, 5, 9.0);
    EXPECT_EQ(mapping.GetRelationCount(FbxWeightedMapping::eSource, 0), 2);
    // Zero weights are stored like others, so destination 1 has relations from sources 0, 2 and 1.
    EXPECT_EQ(mapping.GetRelationCount(FbxWeightedMapping::eDestination, 1), 3);
    EXPECT_EQ(mapping.GetRelationCount(FbxWeightedMapping::eDestination, 2), 0);
    EXPECT_EQ(mapping.GetRelation(FbxWeightedMapping::eSource, 0, 2), nullptr);
    // Relations keep the order of the Add calls, and mIndex names the element on the other side:
    // the third one added to destination 1 came from source 1.
    EXPECT_EQ(mapping.GetRelation(FbxWeightedMapping::eDestination, 1, 2)->mIndex, 1);
    // The plain sum is 3 - 2 + 0 = 1; with absolute values it is 3 + 2 + 0 = 5.
    EXPECT_EQ(mapping.GetRelationSum(FbxWeightedMapping::eDestination, 1, false), 1.0);
    EXPECT_EQ(mapping.GetRelationSum(FbxWeightedMapping::eDestination, 1, true), 5.0);

    // Destination normalisation with absolute sums, mirrored on the sources; element 1 of the sources keeps
    // its zero weight, and a zero sum is not divided by.
    FbxWeightedMapping copy(0, 0);
    copy = mapping;
    copy.Normalize(FbxWeightedMapping::eDestination, true);
    EXPECT_EQ(WeightedAt(copy, FbxWeightedMapping::eDestination, 0, 0), 1.0);
    // Dividing by the absolute sum 5 keeps the signs: 3 / 5 = 0.6 and -2 / 5 = -0.4.
    EXPECT_DOUBLE_EQ(WeightedAt(copy, FbxWeightedMapping::eDestination, 1, 0), 0.6);
    EXPECT_DOUBLE_EQ(WeightedAt(copy, FbxWeightedMapping::eDestination, 1, 1), -0.4);
    EXPECT_DOUBLE_EQ(WeightedAt(copy, FbxWeightedMapping::eSource, 0, 1), 0.6);
    EXPECT_DOUBLE_EQ(WeightedAt(copy, FbxWeightedMapping::eSource, 2, 0), -0.4);
    EXPECT_EQ(WeightedAt(copy, FbxWeightedMapping::eSource, 1, 0), 0.0);
    // The assignment was deep: the original is untouched.
    EXPECT_EQ(WeightedAt(mapping, FbxWeightedMapping::eSource, 0, 1), 3.0);

    FbxWeightedMapping zero(1, 1);
    zero.Add(0, 0, 0.0);
    // The only sum is 0, and the weight must stay 0 instead of turning into NaN.
    zero.Normalize(FbxWeightedMapping::eSource, false);
    EXPECT_EQ(WeightedAt(zero, FbxWeightedMapping::eSource, 0, 0), 0.0);

    // A pair related twice: each relation is mirrored to its own twin.
    FbxWeightedMapping twice(1, 2);
    twice.Add(0, 1, 1.0);
    twice.Add(0, 1, 3.0);
    twice.Add(0, 0, 4.0);
    // The sum is 1 + 3 + 4 = 8, giving 0.125, 0.375 and 0.5. Finding the mirror by element index
    // alone would hit the first of the two equal pairs twice.
    twice.Normalize(FbxWeightedMapping::eSource, false);
    EXPECT_DOUBLE_EQ(WeightedAt(twice, FbxWeightedMapping::eDestination, 1, 0), 0.125);
    EXPECT_DOUBLE_EQ(WeightedAt(twice, FbxWeightedMapping::eDestination, 1, 1), 0.375);
    EXPECT_DOUBLE_EQ(WeightedAt(twice, FbxWeightedMapping::eDestination, 0, 0), 0.5);

    // Negative sizes count as zero elements, so the Add below is ignored and a sum for an element
    // that does not exist is 0.
    FbxWeightedMapping negative(-3, -1);
    EXPECT_EQ(negative.GetElementCount(FbxWeightedMapping::eSource), 0);
    negative.Add(0, 0, 1.0);
    EXPECT_EQ(negative.GetRelationSum(FbxWeightedMapping::eSource, 0, false), 0.0);
}

TEST(FbxWeightedMapping, MapsOwnDeepCopiesAndLinkGeometries)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    FbxGeometryWeightedMap* map = FbxGeometryWeightedMap::Create(manager, "map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetValues(), nullptr);

    FbxWeightedMapping mapping(2, 2);
    mapping.Add(1, 0, 0.5);
    map->SetValues(&mapping);
    ASSERT_NE(map->GetValues(), nullptr);
    EXPECT_NE(map->GetValues(), &mapping);
    // A relation added after SetValues must not reach the map, whose destination 0 still has just
    // one.
    mapping.Add(0, 0, 7.0);
    EXPECT_EQ(map->GetValues()->GetRelationCount(FbxWeightedMapping::eDestination, 0), 1);
    EXPECT_EQ(map->GetValues()->GetRelation(FbxWeightedMapping::eSource, 1, 0)->mWeight, 0.5);
    // The argument is the copy the map already owns; releasing the old values before copying would
    // read freed memory.
    map->SetValues(map->GetValues()); // its own values: kept
    ASSERT_NE(map->GetValues(), nullptr);

    FbxGeometryWeightedMap* copy = FbxGeometryWeightedMap::Create(manager, "copy");
    ASSERT_NE(copy, nullptr);
    copy->Copy(*map);
    ASSERT_NE(copy->GetValues(), nullptr);
    EXPECT_NE(copy->GetValues(), map->GetValues());
    EXPECT_EQ(copy->GetValues()->GetElementCount(FbxWeightedMapping::eSource), 2);
    FbxGeometryWeightedMap* empty = FbxGeometryWeightedMap::Create(manager, "empty");
    // Copying from a map without values clears the values the target had.
    copy->Copy(*empty);
    EXPECT_EQ(copy->GetValues(), nullptr);
    map->SetValues(nullptr);
    EXPECT_EQ(map->GetValues(), nullptr);

    // Source geometry -> map -> destination geometry.
    FbxGeometry* source = FbxGeometry::Create(manager, "source");
    FbxGeometry* destination = FbxGeometry::Create(manager, "destination");
    ASSERT_TRUE(source && destination);
    EXPECT_EQ(map->GetSourceGeometry(), nullptr);
    EXPECT_EQ(destination->GetSourceGeometryWeightedMap(), nullptr);
    // Each link runs from source to user: the map takes the source geometry as its input, and the
    // destination takes the map. The getters on all three objects follow these two connections.
    ASSERT_TRUE(map->RootProperty().ConnectSrcObject(source));
    ASSERT_TRUE(destination->RootProperty().ConnectSrcObject(map));
    EXPECT_EQ(map->GetSourceGeometry(), source);
    EXPECT_EQ(map->GetDestinationGeometry(), destination);
    EXPECT_EQ(destination->GetSourceGeometryWeightedMap(), map);
    EXPECT_EQ(source->GetDestinationGeometryWeightedMapCount(), 1);
    EXPECT_EQ(source->GetDestinationGeometryWeightedMap(0), map);
    EXPECT_EQ(source->GetDestinationGeometryWeightedMap(1), nullptr);
    // A weighted map is no deformer.
    EXPECT_EQ(destination->GetDeformerCount(), 0);

    FbxOpticalReference* optical = FbxOpticalReference::Create(manager, "optical");
    ASSERT_NE(optical, nullptr);
    EXPECT_EQ(optical->GetAttributeType(), 11);
    FbxStringList words;
    optical->GetTypeFlags(words);
    ASSERT_EQ(words.GetCount(), 1);
    EXPECT_STREQ(words.GetStringAt(0), "Marker");
    manager->Destroy();
}

} // namespace
