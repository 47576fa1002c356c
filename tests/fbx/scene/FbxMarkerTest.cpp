/*
 * Tests a marker's fixed property table and the extra properties that come and go with its kind.
 * Setting the kind to optical adds an occlusion property, setting it to IK effector swaps that for
 * four IK properties, and the standard kind removes them again. Reads and writes of a kind's value
 * take effect while the marker has that kind. The last test sets values, copies them to a second
 * marker and then resets the first.
 */
#include <gtest/gtest.h>

#include "FbxAttrsRows.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/scene/FbxMarker.h"

using namespace Tessarine::fbx;
using namespace AttrsTest;

namespace {

TEST(FbxMarkerAttr, PropertyTableAndNames)
{
    AttrsManager manager;
    FbxMarker* marker = FbxMarker::Create(manager.Get(), "marker");
    ASSERT_NE(marker, nullptr);
    // IKPivot has the data type Vector but is checked with the Color kind, as its default is also
    // three numbers.
    AttrsCheckRows(*marker, {
                                    {"Color", "Color", AttrsKind::Color, {0.8, 0.8, 0.8}, 0, {}},
                                    {"Look",
                                     "Enum",
                                     AttrsKind::Enum,
                                     {0},
                                     0,
                                     {"Cube", "Hard Cross", "Light Cross", "Sphere", "Capsule", "Box", "Bone", "Circle",
                                      "Square", "Stick"}},
                                    {"DrawLink", "Bool", AttrsKind::Bool, {1}, 0, {}},
                                    {"Size", "Number", AttrsKind::Number, {100}, 0, {}},
                                    {"ShowLabel", "Bool", AttrsKind::Bool, {0}, 0, {}},
                                    {"IKPivot", "Vector", AttrsKind::Color, {0, 0, 0}, 0, {}},
                            });
    EXPECT_EQ(marker->GetAttributeType(), 2);
    FbxStringList flags;
    marker->GetTypeFlags(flags);
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Marker");
    // 1, 2 and 3 have names of their own. 0 and the unlisted 9 fall back to Marker, yet 9 is
    // stored and read back unchanged.
    const std::pair<int32_t, const char*> names[] = {
            {1, "OpticalMarker"}, {2, "FKEffector"}, {3, "IKEffector"}, {9, "Marker"}, {0, "Marker"}};
    for (const auto& [kind, name] : names) {
        marker->SetMarkerType(kind);
        EXPECT_EQ(marker->GetMarkerType(), kind);
        EXPECT_STREQ(marker->GetTypeName(), name);
    }
}

TEST(FbxMarkerAttr, KindChangesSwapTheKindProperties)
{
    AttrsManager manager;
    FbxMarker* marker = FbxMarker::Create(manager.Get(), "marker");
    ASSERT_NE(marker, nullptr);
    // Taken while the marker is new, so the later counts show just what each kind adds.
    const int32_t base = marker->GetPropertyCount();
    EXPECT_FALSE(marker->GetOcclusionProperty().IsValid());

    marker->SetMarkerType(FbxMarker::eOptical);
    const FbxObjectProperty occlusion = marker->GetOcclusionProperty();
    ASSERT_TRUE(occlusion.IsValid());
    EXPECT_TRUE(occlusion.GetFlag(kFbxPropertyAnimatableFlag));
    EXPECT_EQ(marker->GetPropertyCount(), base + 1);
    EXPECT_EQ(marker->ReadOcclusion(), 0.0);
    marker->WriteOcclusion(0.75);
    EXPECT_EQ(marker->ReadOcclusion(), 0.75);
    // An optical marker has no IK pull to write to, so the value is dropped and the read gives 0.
    marker->WriteIKPull(3.0);
    EXPECT_EQ(marker->ReadIKPull(), 0.0);

    marker->SetMarkerType(FbxMarker::eEffectorIK);
    EXPECT_FALSE(marker->GetOcclusionProperty().IsValid());
    // The one optical property goes and four IK properties come: base + 1 becomes base + 4, not
    // base + 5.
    EXPECT_EQ(marker->GetPropertyCount(), base + 4);
    for (const FbxObjectProperty& property :
         {marker->GetIKReachTranslationProperty(), marker->GetIKReachRotationProperty(), marker->GetIKPullProperty(),
          marker->GetIKPullHipsProperty()}) {
        ASSERT_TRUE(property.IsValid());
        EXPECT_TRUE(property.GetFlag(kFbxPropertyAnimatableFlag));
    }
    // Four different numbers, so a getter tied to the wrong property would show.
    marker->WriteIKReachTranslation(1.0);
    marker->WriteIKReachRotation(2.0);
    marker->WriteIKPull(3.0);
    marker->WriteIKPullHips(4.0);
    marker->SetMarkerType(FbxMarker::eEffectorIK); // the same kind changes nothing
    EXPECT_EQ(marker->ReadIKReachTranslation(), 1.0);
    EXPECT_EQ(marker->ReadIKReachRotation(), 2.0);
    EXPECT_EQ(marker->ReadIKPull(), 3.0);
    EXPECT_EQ(marker->ReadIKPullHips(), 4.0);

    // An "Occlusion" made by hand is not read while the marker is an IK effector.
    bool found = false;
    FbxObjectProperty manual = FbxObjectProperty::Create(marker, FbxDataTypeHandle(FbxDataTypeIndex::Occlusion),
                                                         "Occlusion", "", true, &found);
    // 0.5 differs from the 0 that a read gives for the wrong kind, so the check shows that the
    // kind decides, not just whether the property exists.
    const double half = 0.5;
    ASSERT_TRUE(manual.SetValue(&half, kFbxDoubleType, false));
    EXPECT_EQ(marker->ReadOcclusion(), 0.0);
    // Taken away by hand, so that the final count depends on the four IK properties alone.
    ASSERT_TRUE(manual.Destroy());

    marker->SetMarkerType(FbxMarker::eStandard);
    EXPECT_EQ(marker->GetPropertyCount(), base);
    EXPECT_FALSE(marker->GetIKPullProperty().IsValid());
}

TEST(FbxMarkerAttr, ResetAndCopy)
{
    AttrsManager manager;
    FbxMarker* marker = FbxMarker::Create(manager.Get(), "marker");
    FbxMarker* copy = FbxMarker::Create(manager.Get(), "copy");
    ASSERT_TRUE(marker && copy);
    // Alpha is not kept: 0.5 goes in and 1 comes back.
    marker->WriteDefaultColor(FbxRgbaValue{0.0, 1.0, 0.0, 0.5});
    EXPECT_EQ(marker->ReadDefaultColor(), (FbxRgbaValue{0.0, 1.0, 0.0, 1.0}));
    ASSERT_TRUE(marker->Size.Set(5.0));
    marker->SetMarkerType(FbxMarker::eOptical);
    marker->WriteOcclusion(0.25);

    copy->Copy(*marker);
    EXPECT_EQ(copy->GetMarkerType(), FbxMarker::eOptical);
    double size = 0.0;
    ASSERT_TRUE(copy->Size.Get(size));
    EXPECT_EQ(size, 5.0);

    // Kind, colour and size all go back: green becomes red and Size goes from 5 to 100, its
    // default in the table. Unlike setting the standard kind, which removes the properties of the
    // old kind, Reset leaves the occlusion property in place.
    marker->Reset();
    EXPECT_EQ(marker->GetMarkerType(), FbxMarker::eStandard);
    EXPECT_EQ(marker->ReadDefaultColor(), (FbxRgbaValue{1.0, 0.0, 0.0, 1.0}));
    ASSERT_TRUE(marker->Size.Get(size));
    EXPECT_EQ(size, 100.0);
    EXPECT_TRUE(marker->GetOcclusionProperty().IsValid()); // kind properties stay
}

} // namespace
