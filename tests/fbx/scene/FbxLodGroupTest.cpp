/*
 * Tests LOD groups, generic nodes and lines. The fixture registers class allocators before it
 * creates the manager, and the tests create their objects through that manager. The group test
 * goes from empty to filled and switches from distance to percentage mode halfway, so later
 * indices and counts build on earlier calls. The copy test destroys the source before it reads the
 * copy, and the line test follows a point array and its end points through accepted and refused
 * calls.
 */
#include <gtest/gtest.h>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxGenericNode.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/scene/FbxLodGroup.h"
#include "sdk/fbx/scene/FbxNode.h"

using namespace Tessarine::fbx;

namespace {

// A manager with the LOD group and generic node classes installed.
class ConvLod : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxInstallClassAllocators();
        FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
        // Fills a local table first; the loop then registers just two of its rows, so the other
        // rows go no further than this function.
        FbxInstallConvClassAllocators(rows);
        for (FbxClassRow row : {FbxClassRow::LODGroup, FbxClassRow::GenericNode})
            FbxSetRegisteredClassAllocator(row, rows[static_cast<int>(row)]);
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
};

// Follows the sibling chain from the first child until a handle is invalid. Grandchildren are not
// counted, and a compound without children gives 0.
int32_t ConvChildCount(const FbxObjectProperty& compound)
{
    int32_t count = 0;
    for (FbxObjectProperty child = compound.GetChild(); child.IsValid(); child = child.GetSibling()) ++count;
    return count;
}

} // namespace

TEST_F(ConvLod, ThresholdsDisplayLevelsAndModes)
{
    FbxLODGroup* group = FbxLODGroup::Create(manager, "lod");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetAttributeType(), 18);
    FbxStringList flags;
    group->GetTypeFlags(flags);
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "LodGroup");
    EXPECT_EQ(group->GetNumThresholds(), 0);
    EXPECT_EQ(group->GetNumDisplayLevels(), 0);
    // Starts as the opposite of the expected answer, so a read that wrote nothing would fail the
    // check.
    bool flag = true;
    group->ThresholdsUsedAsPercentage.Get(flag);
    EXPECT_FALSE(flag);
    double distance = 0.0;
    group->MinDistance.Get(distance);
    EXPECT_EQ(distance, -100.0);
    group->MaxDistance.Get(distance);
    EXPECT_EQ(distance, 100.0);

    for (float value : {10.0f, 20.0f, 30.0f}) EXPECT_TRUE(group->AddThreshold(FbxLengthValue(value, 1.0)));
    const FbxObjectProperty thresholds = group->FindProperty("Thresholds");
    ASSERT_TRUE(thresholds.IsValid());
    EXPECT_TRUE(thresholds.FindChild("Level0").IsValid());
    EXPECT_TRUE(thresholds.FindChild("Level2").IsValid());
    EXPECT_EQ(group->GetNumThresholds(), 3);
    // An index may run from 0 up to the count. With three thresholds, 1 replaces and 3 appends,
    // while 5 and -1 are refused.
    EXPECT_FALSE(group->SetThreshold(5, FbxLengthValue(1.0f, 1.0)));
    EXPECT_FALSE(group->SetThreshold(-1, FbxLengthValue(1.0f, 1.0)));
    EXPECT_TRUE(group->SetThreshold(3, FbxLengthValue(40.0f, 1.0)));
    EXPECT_TRUE(group->SetThreshold(1, FbxLengthValue(25.0f, 100.0)));
    EXPECT_EQ(group->GetNumThresholds(), 4);
    FbxLengthValue read;
    ASSERT_TRUE(group->GetThreshold(1, read));
    EXPECT_EQ(read, FbxLengthValue(25.0f, 100.0));
    EXPECT_FALSE(group->GetThreshold(4, read));
    // Starting from -1 shows that the refused read below still writes its output, 10.
    double percentage = -1.0;
    EXPECT_FALSE(group->GetThresholdPercentage(0, percentage)) << "distance mode";
    EXPECT_EQ(percentage, 10.0) << "the value is still given";
    EXPECT_FALSE(group->AddThresholdPercentage(5.0));

    // From here distances are refused and percentages accepted. The refused calls add nothing, so
    // the 50 lands at index 4, behind the four distances.
    group->ThresholdsUsedAsPercentage.Set(true);
    EXPECT_FALSE(group->AddThreshold(FbxLengthValue(1.0f, 1.0)));
    EXPECT_TRUE(group->AddThresholdPercentage(50.0));
    FbxLengthValue stored;
    EXPECT_FALSE(group->GetThreshold(4, stored)) << "percentage mode";
    EXPECT_EQ(stored, FbxLengthValue(50.0f, 1.0));
    EXPECT_TRUE(group->GetThresholdPercentage(4, percentage));
    EXPECT_EQ(percentage, 50.0);

    int32_t level = -7;
    EXPECT_FALSE(group->GetDisplayLevel(0, level)) << "no child yet for level 0 = count";
    EXPECT_FALSE(group->GetDisplayLevel(-1, level));
    EXPECT_TRUE(group->AddDisplayLevel(2));
    EXPECT_TRUE(group->AddDisplayLevel(1));
    // Two levels exist, so 3 is past the end and refused. Index 0 is then replaced, its 2 becoming
    // 0, and the count stays 2.
    EXPECT_FALSE(group->SetDisplayLevel(3, 0));
    EXPECT_TRUE(group->SetDisplayLevel(0, 0));
    EXPECT_EQ(group->GetNumDisplayLevels(), 2);
    ASSERT_TRUE(group->GetDisplayLevel(1, level));
    EXPECT_EQ(level, 1);
    ASSERT_TRUE(group->GetDisplayLevel(0, level));
    EXPECT_EQ(level, 0);

    FbxNode* node = FbxNode::Create(manager, "node");
    EXPECT_EQ(node->GetLodGroup(), nullptr);
    node->SetNodeAttribute(group);
    EXPECT_EQ(node->GetLodGroup(), group);
}

TEST_F(ConvLod, CopyKeepsItsOwnLevelsAfterTheSourceGoes)
{
    FbxLODGroup* source = FbxLODGroup::Create(manager, "source");
    for (float value : {1.0f, 2.0f, 3.0f}) ASSERT_TRUE(source->AddThreshold(FbxLengthValue(value, 1.0)));
    ASSERT_TRUE(source->AddDisplayLevel(4));
    FbxLODGroup* copy = FbxLODGroup::Create(manager, "copy");
    ASSERT_TRUE(copy->AddThreshold(FbxLengthValue(9.0f, 1.0)));
    EXPECT_EQ(copy->GetNumThresholds(), 1); // counted (and kept) before the copy
    // The copy's one threshold is replaced, not added to: the count goes from 1 to 3. With the
    // source destroyed before the reads, the copy cannot lean on the source's own properties.
    copy->Copy(*source);
    source->Destroy();

    EXPECT_EQ(copy->GetNumThresholds(), 3);
    FbxLengthValue value;
    ASSERT_TRUE(copy->GetThreshold(2, value));
    EXPECT_EQ(value.Value(), 3.0f);
    ASSERT_TRUE(copy->AddThreshold(FbxLengthValue(4.0f, 1.0)));
    // Counts the actual child properties, since the group's own count could be right while the new
    // level went elsewhere.
    EXPECT_EQ(ConvChildCount(copy->FindProperty("Thresholds")), 4);
    int32_t level = 0;
    ASSERT_TRUE(copy->GetDisplayLevel(0, level));
    EXPECT_EQ(level, 4);
    EXPECT_EQ(copy->GetNumDisplayLevels(), 1);
}

TEST_F(ConvLod, GenericNodeAndLinePoints)
{
    FbxGenericNode* generic = FbxGenericNode::Create(manager, "generic");
    ASSERT_NE(generic, nullptr);
    FbxStringList flags;
    generic->GetTypeFlags(flags);
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "GenericNode");

    FbxLine* line = FbxLine::Create(manager, "line");
    ASSERT_NE(line, nullptr);
    // Sets the range for point indices: with 4 control points 0 to 3 are valid, so 4 and -1 are
    // refused below.
    line->InitControlPoints(4);
    EXPECT_FALSE(line->AddPointIndex(4));
    EXPECT_FALSE(line->AddPointIndex(-1));
    // An end point is a position in the index array, not a control point. This one marks position
    // 0, and the next must be greater.
    EXPECT_TRUE(line->AddPointIndex(0, true));
    EXPECT_EQ(line->GetEndPointAt(0), 0);
    EXPECT_FALSE(line->AddEndPointIndex(0)) << "end points increase";
    EXPECT_EQ(line->GetPointIndexAt(10), -1);
    // The value comes first, then the position: 1 replaces 0 at position 0 although the call
    // answers false.
    EXPECT_FALSE(line->SetPointIndexAt(1, 0, true)) << "stored, but 0 is already the last end point";
    EXPECT_EQ(line->GetPointIndexAt(0), 1);
    EXPECT_TRUE(line->AddPointIndex(3));
    EXPECT_TRUE(line->AddPointIndex(2, true));
    EXPECT_FALSE(line->SetIndexArraySize(-1));
    // The array is now 1, 3, 2 with ends at positions 0 and 2; the copy below must show the same.
    EXPECT_EQ(line->GetEndPointCount(), 2);

    FbxLine* copy = FbxLine::Create(manager, "copy");
    copy->Copy(*line);
    ASSERT_EQ(copy->GetIndexArraySize(), 3);
    EXPECT_EQ(copy->GetPointIndexAt(1), 3);
    EXPECT_EQ(copy->GetEndPointAt(1), 2);
    EXPECT_EQ(copy->GetAttributeType(), 21);
}
