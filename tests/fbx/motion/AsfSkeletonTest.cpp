// Acclaim ASF skeletons: parsing (sections, units, limits, hierarchy and its refusals), the base transforms, the
// removal of bones without channels, writing back, and the FBX nodes built from a skeleton.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/motion/FbxAsfExport.h"
#include "sdk/fbx/motion/FbxAsfFile.h"
#include "sdk/fbx/motion/FbxAsfSkeleton.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace Tessarine::fbx;

namespace {

// A fixture that cannot be opened yields an empty string rather than a failure here, so it shows
// up later as a read that does not give what the test asserts. Binary mode keeps the line endings
// exactly as they are on disk.
std::string AsfFixture(const char* name)
{
    std::ifstream in(TessTest::SourceDir() + "/tests/data/motion/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text stops right after the ":bonedata" line, so a case appends its "begin ... end" blocks
// directly and then its own ":hierarchy". It is a plain character pointer, so whatever is joined
// to it with + has to be a std::string; that is why the literal cases below wrap their text.
const char* const kHead = ":version 1.10\n:name t\n:units\n  length 1\n:root\n  order tx ty tz rz ry rx\n"
                          "  axis xyz\n  position 0 0 0\n  orientation 0 0 0\n:bonedata\n";

// The default argument gives the bone one rotation channel. Passing another text replaces that
// "dof" line and stands after the valid axis line, so the case with "axis 0 0 0 xxy" gives the
// bone two axis lines and no channels, and the second axis line is the one refused.
std::string Bone(const std::string& name, const std::string& extra = "  dof rx\n")
{
    return "begin\n  name " + name + "\n  direction 0 1 0\n  length 1\n  axis 0 0 0 xyz\n" + extra + "end\n";
}

// The message is held as a string of its own because the file object that produced it is gone by
// the time a test looks at it.
struct AsfRead {
    bool ok;
    std::string error;
};

// Fills the caller's skeleton and returns the result with the reader's message. The file object
// dies on return, so the skeleton has to stand on its own afterwards. The two trailing true values
// are the base translation and base rotation switches, which the node-building test varies by
// calling the reader itself.
AsfRead ReadAsf(const std::string& text, FbxAsfSkeleton& skeleton, bool collapse = false)
{
    FbxAsfFile file;
    EXPECT_TRUE(file.OpenMemory(text.data(), text.size()));
    // The read runs in its own statement so that the message is fetched after it has finished.
    const bool ok = file.ReadSkeleton(skeleton, collapse, true, true);
    return {ok, file.GetLastError()};
}

// Each row is a whole file held in memory, with the expected result and message. Refusals have to
// come back as a false result with a message, including for hierarchies that loop or run too deep
// for a walk along the parents.
TEST(AsfSkeletonTest, ReadsOrRefusesEachFileShape)
{
    // Builds bones b0 to b599 and 599 pairs, "b0 b1" up to "b598 b599", which makes one unbranched
    // chain. It contains no loop, so its refusal is about depth alone, yet it reports the same
    // message as the looping rows.
    const std::string chain = [] {
        std::string text = kHead;
        for (int i = 0; i < 600; ++i) text += Bone("b" + std::to_string(i));
        text += ":hierarchy\nbegin\n";
        for (int i = 0; i < 599; ++i) text += "b" + std::to_string(i) + " b" + std::to_string(i + 1) + "\n";
        return text + "end\n";
    }();
    // The error field has three meanings: a text must match exactly, an empty text demands that no
    // message was set, and a null pointer leaves the message unchecked so that the result alone
    // counts.
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        const char* error;
    } cases[] = {
        {"ends inside the hierarchy", kHead + Bone("a") + Bone("b") + ":hierarchy\nbegin\na b\nend\n", true, ""},
        {"ends after the bone data", kHead + Bone("a"), false, nullptr},
        {"no length", kHead + std::string("begin\n  name a\n  direction 0 1 0\nend\n:hierarchy\n"), false,
         "Bone has no length\n"},
        {"no direction", kHead + std::string("begin\n  name a\n  length 1\nend\n:hierarchy\n"), false,
         "Bone has no direction\n"},
        {"bone named root", kHead + Bone("root") + ":hierarchy\n", false, "Forbidden bone name\n"},
        {"unknown parent", kHead + Bone("a") + ":hierarchy\nbegin\nzz a\nend\n", false, "Unknown parent bone name (zz)\n"},
        {"unknown child", kHead + Bone("a") + ":hierarchy\nbegin\na zz\nend\n", false, "Unknown child bone name (zz)\n"},
        {"unknown axis order", kHead + Bone("a", "  axis 0 0 0 xxy\n") + ":hierarchy\n", false,
         "Unknown rotation order\n"},
        {"bone its own parent", kHead + Bone("a") + ":hierarchy\nbegin\na a\nend\n", false,
         "File is corrupted (or invalid)"},
        {"bone its own grandparent", kHead + Bone("a") + Bone("b") + ":hierarchy\nbegin\na b\nb a\nend\n", false,
         "File is corrupted (or invalid)"},
        {"chain deeper than the walks go", chain, false, "File is corrupted (or invalid)"},
        {"stray lines and unknown sections", kHead + Bone("a") + "stray\n" + Bone("b") + ":weird stuff\nx\n:hierarchy\n",
         true, ""},
        {"no root", std::string(":version 1.10\n:hierarchy\n"), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new skeleton for each row keeps bones of an earlier file from answering for a later
        // one.
        FbxAsfSkeleton skeleton;
        const AsfRead read = ReadAsf(c.text, skeleton);
        EXPECT_EQ(read.ok, c.ok);
        // The null test has to come first, since comparing a std::string with a null character
        // pointer is undefined.
        if (c.error) { EXPECT_EQ(read.error, c.error); }
    }
}

// Checks the refusal of two fixture files and then the content of the walking skeleton, read once
// as it stands and once with channel-less bones collapsed. The expected numbers come from the
// fixture, so editing that file means editing them too.
TEST(AsfSkeletonTest, FixtureGivesUnitsChannelsLimitsAndHierarchy)
{
    for (const char* name : {"cycle.asf", "deep.asf"}) {
        FbxAsfSkeleton skeleton;
        EXPECT_EQ(ReadAsf(AsfFixture(name), skeleton).error, "File is corrupted (or invalid)") << name;
    }
    FbxAsfSkeleton skeleton;
    ASSERT_TRUE(ReadAsf(AsfFixture("walk.asf"), skeleton).ok);
    EXPECT_STREQ(skeleton.GetName(), "walk");
    ASSERT_TRUE(skeleton.root);
    EXPECT_EQ(skeleton.root->RotationOrderFromDofs(), 0);

    // These are plain pointers into the skeleton, null when the name is not found. The assertion
    // below stops the test before one of them is dereferenced.
    FbxAsfBone* lowerback = skeleton.FindByName("lowerback");
    FbxAsfBone* upperback = skeleton.FindByName("upperback");
    FbxAsfBone* femur = skeleton.FindByName("lfemur");
    FbxAsfBone* tibia = skeleton.FindByName("ltibia");
    ASSERT_TRUE(lowerback && upperback && femur && tibia);
    EXPECT_EQ(upperback->parent, lowerback);
    EXPECT_EQ(tibia->parent, femur);
    EXPECT_EQ(femur->parent, skeleton.FindByName("lhipjoint"));
    // Length 2 at a length unit of 0.45 inches is 2 * 2.54 / 0.45 centimetres.
    EXPECT_NEAR(lowerback->length, 2 * 2.54 / 0.45, 1e-9);
    EXPECT_EQ(upperback->RotationOrderFromDofs(), 5); // rz ry rx: ZYX
    EXPECT_EQ(lowerback->RotationOrderFromDofs(), 0); // rx ry rz: XYZ
    // "(-inf inf)" disables both limits of ry; numbers enable them.
    EXPECT_EQ(lowerback->limitEnabled[eAsfRy][0], 0);
    EXPECT_EQ(lowerback->limitEnabled[eAsfRy][1], 0);
    // The first index is the channel and the second picks the bound, 0 for the lower and 1 for the
    // upper. Enabled flags and values are kept apart, so a value means something where its flag is
    // set.
    EXPECT_EQ(lowerback->limitEnabled[eAsfRx][0], 1);
    EXPECT_DOUBLE_EQ(lowerback->limits[eAsfRx][0], -90.0);
    EXPECT_DOUBLE_EQ(femur->limits[eAsfRz][1], 70.0);

    // The Euler order follows the rotation channels as read, first to last.
    const int32_t translations[3] = {eAsfTx, eAsfTy, eAsfTz};
    const int32_t yxz[3] = {eAsfRy, eAsfRx, eAsfRz};
    // Translation channels do not take part in the order. A list without rotations gives 0, the
    // same value as XYZ, so 0 alone does not tell whether a bone rotates.
    EXPECT_EQ(FbxAsfBone::RotationOrderFromDofs(translations, 3), 0);
    EXPECT_EQ(FbxAsfBone::RotationOrderFromDofs(yxz, 3), 3);

    // Collapsing removes the channel-less hip joint; the femur hangs from the root and keeps its start.
    FbxAsfSkeleton collapsed;
    // The third argument turns collapsing on. A second skeleton is used because the first one is
    // needed with its hip joint still in place.
    ASSERT_TRUE(ReadAsf(AsfFixture("walk.asf"), collapsed, true).ok);
    EXPECT_EQ(collapsed.FindByName("lhipjoint"), nullptr);
    FbxAsfBone* movedFemur = collapsed.FindByName("lfemur");
    ASSERT_NE(movedFemur, nullptr);
    EXPECT_EQ(movedFemur->parent, collapsed.root.get());
    // The hip joint is 1.5 file units long, 1.5 * 2.54 / 0.45 = 8.467 centimetres, and points down
    // at 45 degrees. Dividing by the square root of two gives 5.987 along x and -5.987 along y,
    // which the femur must now carry as its own offset from the root.
    const double hip = 1.5 * 2.54 / 0.45 / std::sqrt(2.0);
    EXPECT_NEAR(movedFemur->parentOffset.x, hip, 1e-9);
    EXPECT_NEAR(movedFemur->parentOffset.y, -hip, 1e-9);
}

TEST(AsfSkeletonTest, WrittenSkeletonReadsBackTheSame)
{
    FbxAsfSkeleton skeleton;
    ASSERT_TRUE(ReadAsf(AsfFixture("walk.asf"), skeleton).ok);
    // Set before writing, so that the femur's limits stay out of the text. The loop below
    // therefore expects its limits to be disabled after reading, while the other bones keep
    // theirs.
    skeleton.FindByName("lfemur")->suppressLimits = true;
    std::string text;
    FbxAsfFile::WriteSkeleton(skeleton, text);

    FbxAsfSkeleton again;
    ASSERT_TRUE(ReadAsf(text, again).ok) << text;
    // The file's own length unit has to survive the trip. Lengths in memory are centimetres, so
    // the writer must divide by the same factor the reader multiplies with, or the bones would
    // change size at each round trip.
    EXPECT_DOUBLE_EQ(again.length, 0.45);
    for (const char* name : {"lowerback", "upperback", "lhipjoint", "lfemur", "ltibia"}) {
        SCOPED_TRACE(name);
        const FbxAsfBone* a = skeleton.FindByName(name);
        const FbxAsfBone* b = again.FindByName(name);
        ASSERT_TRUE(a && b);
        // Parents are compared by name because the two skeletons hold different bone objects. The
        // numbers below allow a small difference, as they have passed through decimal text.
        EXPECT_EQ(a->parent->name, b->parent->name);
        EXPECT_NEAR(a->length, b->length, 1e-4);
        EXPECT_NEAR(a->direction.x, b->direction.x, 1e-5);
        EXPECT_NEAR(a->direction.y, b->direction.y, 1e-5);
        EXPECT_NEAR(a->axis.z, b->axis.z, 1e-5);
        ASSERT_EQ(a->dofCount, b->dofCount);
        // The channels have to match in sequence and not just as a set, because the Euler order is
        // derived from it. The hip joint has no channels, so for it the loop does nothing.
        for (int i = 0; i < a->dofCount; ++i) {
            const int c = a->dofs[i];
            EXPECT_EQ(c, b->dofs[i]);
            const bool kept = !a->suppressLimits;
            EXPECT_EQ(b->limitEnabled[c][0], kept ? a->limitEnabled[c][0] : 0);
            // The upper value is compared where it was enabled and written; elsewhere there is no
            // number in the file to compare with.
            if (kept && a->limitEnabled[c][1]) { EXPECT_DOUBLE_EQ(a->limits[c][1], b->limits[c][1]); }
        }
    }
    // A root without bones: no blocks, and a hierarchy line holding only the root.
    FbxAsfSkeleton bare;
    bare.root = std::make_unique<FbxAsfBone>();
    bare.root->name = "root";
    std::string bareText;
    FbxAsfFile::WriteSkeleton(bare, bareText);
    EXPECT_NE(bareText.find(":bonedata\n:hierarchy\n  begin\n    root\n  end\n"), std::string::npos) << bareText;
}

TEST(AsfSkeletonTest, RadiansBecomeDegreesForAxesOrientationAndRotationLimits)
{
    // The same skeleton written in both angle units reads to the same bones: axis angles, the root's orientation
    // and rotation limits follow the unit; translation limits do not.
    const auto text = [](const char* unit, double a, double b, double limit) {
        // std::to_string writes six decimals, so pi / 6 becomes 0.523599. The rounding is at most
        // 0.0000005 radians, about 0.00003 degrees, which is why the angles below are compared to
        // 1e-4 and not more tightly.
        const auto number = [](double v) { return std::to_string(v); };
        return ":version 1.10\n:name t\n:units\n  length 1\n  angle " + std::string(unit) +
               "\n:root\n  order tx ty tz rz ry rx\n  axis xyz\n  position 1 2 3\n  orientation " + number(a) +
               " 0 " + number(b) + "\n:bonedata\nbegin\n  name arm\n  direction 0 1 0\n  length 1\n  axis " +
               number(b) + " " + number(a) + " 0 xyz\n  dof rx tx\n  limits (" + number(-limit) + " " +
               number(limit) + ")\n  (-2 2)\nend\n:hierarchy\nbegin\n  root arm\nend\n";
    };
    const double pi = 3.14159265358979323846;
    FbxAsfSkeleton degrees;
    FbxAsfSkeleton radians;
    ASSERT_TRUE(ReadAsf(text("deg", 30.0, 90.0, 45.0), degrees).ok);
    ASSERT_TRUE(ReadAsf(text("rad", pi / 6, pi / 2, pi / 4), radians).ok);
    // The root's orientation is stored in the same axis field that holds a bone's axis angles. The
    // two input angles are swapped between the root and the arm, so a mix-up of components shows
    // as 30 where 90 is expected.
    EXPECT_NEAR(radians.root->axis.x, 30.0, 1e-4);
    EXPECT_NEAR(radians.root->axis.z, 90.0, 1e-4);
    const FbxAsfBone* arm = radians.FindByName("arm");
    const FbxAsfBone* expected = degrees.FindByName("arm");
    ASSERT_TRUE(arm && expected);
    EXPECT_NEAR(arm->axis.x, 90.0, 1e-4);
    EXPECT_NEAR(arm->axis.y, 30.0, 1e-4);
    EXPECT_NEAR(arm->limits[eAsfRx][0], -45.0, 1e-4);
    EXPECT_NEAR(arm->limits[eAsfRx][1], 45.0, 1e-4);
    // The second limit line belongs to the second channel, tx. The value stays 2 although lengths
    // are multiplied by 2.54 at this unit, so translation limits take neither the angle nor the
    // length conversion.
    EXPECT_DOUBLE_EQ(arm->limits[eAsfTx][1], 2.0);
    // Compares the matrices built from the axis angles. They would differ if a matrix were built
    // from the radians before the conversion to degrees.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(arm->axisMatrix.ElementAt(r, c), expected->axisMatrix.ElementAt(r, c), 1e-6) << r << "," << c;
}

TEST(AsfSkeletonTest, BuildsLimbNodesWithEndsOrdersAndLimits)
{
    FbxManager* manager = FbxManager::Create();
    // The pair says whether base translations and base rotations go into the node's pivots. The
    // same values are given to the read and to the node building, so that bones and nodes agree on
    // where the rest pose lives.
    struct Case {
        bool baseT, baseR;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseT);
        FbxScene* scene = FbxScene::Create(manager, "s");
        FbxAsfSkeleton skeleton;
        FbxAsfFile file;
        const std::string text = AsfFixture("walk.asf");
        ASSERT_TRUE(file.OpenMemory(text.data(), text.size()));
        ASSERT_TRUE(file.ReadSkeleton(skeleton, true, c.baseT, c.baseR));
        FbxNode* root = skeleton.BuildNodes(scene, "", true, c.baseT, c.baseR);
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->GetName(), "root");
        ASSERT_NE(root->GetSkeleton(), nullptr);
        EXPECT_EQ(root->GetSkeleton()->Kind(), FbxSkeleton::eLimbNode);

        // Searches depth first with an explicit stack, the root itself included, and gives null
        // when no node has the name.
        auto find = [&](const char* name) {
            FbxNode* found = nullptr;
            std::vector<FbxNode*> pending{root};
            while (!pending.empty() && !found) {
                FbxNode* n = pending.back();
                pending.pop_back();
                if (std::string(n->GetName()) == name) found = n;
                for (int i = 0; i < n->GetChildCount(); ++i) pending.push_back(n->GetChild(i));
            }
            return found;
        };
        FbxNode* tibia = find("ltibia");
        FbxNode* tibiaEnd = find("ltibia_End");
        ASSERT_TRUE(tibia && tibiaEnd);
        EXPECT_EQ(tibiaEnd->GetParent(), tibia);
        // Starts at a value that is no rotation order, so a call that leaves it unset cannot pass
        // for a result.
        int32_t order = -1;
        find("upperback")->PivotRotationOrder(0, order);
        EXPECT_EQ(order, 5);
        // Limits go only where the rest pose lives in the offsets and pre-rotations.
        const FbxTransformLimits& limits = find("lowerback")->GetRotationLimits();
        EXPECT_EQ(limits.IsActive(), c.baseR);
        if (c.baseR) {
            EXPECT_DOUBLE_EQ(limits.MinVector().x, -90.0);
            EXPECT_DOUBLE_EQ(limits.MaxVector().x, 90.0);
            EXPECT_FALSE(limits.GetMinEnabled(1));
        }
        // The end sits one bone length (7 inches at 0.45) from the tibia's start, in the tibia's frame.
        const FbxVec4d end = c.baseT ? tibiaEnd->PivotRotationOffset(0) : [&] {
            // Without base translations the end's position is in its local translation, otherwise
            // in its rotation offset. Reading the wrong one of the two would not give the expected
            // 7 * 2.54 / 0.45 = 39.51 centimetres.
            double v[3];
            tibiaEnd->LclTranslation.Get(v);
            return FbxVec4d(v[0], v[1], v[2], 0.0);
        }();
        EXPECT_NEAR(std::sqrt(end.x * end.x + end.y * end.y + end.z * end.z), 7 * 2.54 / 0.45, 1e-6);
    }
    manager->Destroy();
}

TEST(AsfSkeletonTest, NodesBecomeBonesWithDummiesWhereSiblingsStartApart)
{
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "s");
    // Makes a skeleton node whose position sits in the rotation offset of pivot set 0 and not in
    // its local translation. A null parent leaves it detached, as for the hips, which are handed
    // to the builder directly and never placed under the scene root.
    auto limb = [&](const char* name, FbxNode* parent, const FbxVec4d& offset) {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        node->SetNodeAttribute(FbxSkeleton::CreateIn(scene, ""));
        node->AssignPivotRotationOffset(0, offset);
        if (parent) parent->AddChild(node);
        return node;
    };
    // The translation flag is passed to the builder and decides between six and three channels per
    // leg. The other flag says whether a dummy bone is expected between each leg and the root.
    struct Case {
        const char* what;
        FbxVec4d offsets[3];
        bool translation;
        bool dummies;
    } cases[] = {
        {"three children apart", {{10, 0, 0, 0}, {-10, 0, 0, 0}, {0, 10, 0, 0}}, true, true},
        {"three children together, rotations only", {{0, 5, 0, 0}, {0, 5, 0, 0}, {0, 5, 0, 0}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxNode* hips = limb("hips", nullptr, FbxVec4d(0, 0, 0, 0));
        FbxNode* legs[3];
        for (int i = 0; i < 3; ++i) {
            legs[i] = limb(("leg" + std::to_string(i)).c_str(), hips, c.offsets[i]);
            limb(("foot" + std::to_string(i)).c_str(), legs[i], FbxVec4d(0, -20, 0, 0));
        }
        // The middle leg alone gets a ZYX order and a lower x limit, so the checks further down
        // show that both are carried from the node to its bone.
        legs[1]->AssignPivotRotationOrder(0, 5);
        legs[1]->GetRotationLimits().SetActive(true);
        legs[1]->GetRotationLimits().SetMinEnabled(0, true);
        legs[1]->GetRotationLimits().AssignMinVector(FbxVec4d(-45, 0, 0, 0));

        FbxAsfSkeleton skeleton;
        ASSERT_TRUE(AsfBuildFromNodes(skeleton, hips, c.translation, FbxVec4d(1, 1, 1, 1), false));
        // The root has all six channels in both rows, even where the legs are built with rotations
        // only.
        EXPECT_EQ(skeleton.root->dofCount, 6);
        for (int i = 0; i < 3; ++i) {
            const std::string leg = "leg" + std::to_string(i);
            FbxAsfBone* dummy = skeleton.FindByName((leg + "Dummy").c_str());
            FbxAsfBone* bone = skeleton.FindByName(leg.c_str());
            ASSERT_NE(bone, nullptr);
            EXPECT_EQ(dummy != nullptr, c.dummies);
            // With dummies the leg hangs from its own "legNDummy" bone, otherwise straight from
            // the root. The dummy lets a leg start away from the point where its siblings start.
            EXPECT_EQ(bone->parent, c.dummies ? dummy : skeleton.root.get());
            // Each leg bone runs to its foot; the foot, a motionless end, is pruned.
            EXPECT_NEAR(bone->length, 20.0, 1e-9);
            EXPECT_EQ(bone->GetChildCount(), 0);
            EXPECT_EQ(bone->dofCount, c.translation ? 6 : 3);
        }
        FbxAsfBone* zyx = skeleton.FindByName("leg1");
        EXPECT_EQ(zyx->RotationOrderFromDofs(), 5);
        EXPECT_EQ(zyx->limitEnabled[eAsfRx][0], 1);
        EXPECT_DOUBLE_EQ(zyx->limits[eAsfRx][0], -45.0);
        // Written and read back, the bones keep their lengths (inches in the file, centimetres in memory).
        std::string text;
        FbxAsfFile::WriteSkeleton(skeleton, text);
        FbxAsfSkeleton again;
        ASSERT_TRUE(ReadAsf(text, again).ok) << text;
        EXPECT_NEAR(again.FindByName("leg2")->length, 20.0, 1e-3);
    }
    manager->Destroy();
}

} // namespace
