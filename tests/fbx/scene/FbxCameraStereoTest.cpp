// Stereo camera and camera switcher: property rows after the camera's, eye offsets beside numpy, film offsets,
// eye links and property connections; the switcher's index, names and copy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "CameraTestRows.h"

using namespace Tessarine::fbx;

namespace {

// The rows stand in the order in which the rig answers its own properties, directly after the
// camera's. CameraCheckRows moves one property along row by row, so a reordered or dropped
// property shows as a mismatch from that place on.
const CameraPropRow kStereoRows[] = {
        {"Stereo", "Enum", "0", false, "None|Converged|Off-axis|Parallel", ""},
        {"InteraxialSeparation", "Number", "0", true, "", ""},
        {"ZeroParallax", "Number", "0", true, "", ""},
        {"ToeInAdjust", "Number", "0", true, "", ""},
        {"FilmOffsetRightCam", "Number", "0", true, "", ""},
        {"FilmOffsetLeftCam", "Number", "0", true, "", ""},
        {"RightCamera", "object", "*", false, "", ""},
        {"LeftCamera", "object", "*", false, "", ""},
        {"PrecompFileName", "KString", "", false, "", ""},
        {"RelativePrecompFileName", "KString", "", false, "", ""},
};

class CameraStereoTest : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    // SetDouble is called on a copy of the handle, because the property arrives by const
    // reference. The copy refers to the same property, so the rig's own methods later read the
    // value written through it.
    static void SetNum(const FbxObjectProperty& property, double value)
    {
        FbxObjectProperty(property).SetDouble(value);
    }
    // Writes the four values the eye offsets depend on; film offsets, focal length and eye links
    // keep what a test gave them before. A literal such as {1, 6.5, 100, 0} reads as mode 1,
    // separation 6.5, zero parallax 100, toe-in 0.
    void SetRig(FbxCameraStereo* rig, const CameraEyeRig& r)
    {
        FbxObjectProperty(rig->StereoProperty(FbxCameraStereo::Stereo)).SetInt(r.mode);
        SetNum(rig->StereoProperty(FbxCameraStereo::InteraxialSeparation), r.separation);
        SetNum(rig->StereoProperty(FbxCameraStereo::ZeroParallax), r.parallax);
        SetNum(rig->StereoProperty(FbxCameraStereo::ToeInAdjust), r.toeIn);
    }
    FbxManager* manager = nullptr;
};

TEST_F(CameraStereoTest, PropertyRowsFollowTheCamera)
{
    FbxCameraStereo* rig = FbxCameraStereo::Create(manager, "rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->GetAttributeType(), 8);
    EXPECT_TRUE(rig->Is(FbxCamera::StaticClassId()));
    FbxStringList flags;
    rig->GetTypeFlags(flags);
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "CameraStereo");
    FbxObjectProperty property = rig->GetFirstProperty();
    EXPECT_STREQ(property.GetNameChars(), "Color");
    property = rig->GetNextProperty(property);
    CameraCheckRows(kCameraRows, sizeof(kCameraRows) / sizeof(kCameraRows[0]), rig, property);
    // Continues with the property that the camera rows left behind; starting anew here would
    // compare the stereo rows with the camera's first ones.
    CameraCheckRows(kStereoRows, sizeof(kStereoRows) / sizeof(kStereoRows[0]), rig, property);
    EXPECT_FALSE(property.IsValid());
    // A new rig: no eyes, identity offsets and global matrices, zero film offsets.
    EXPECT_EQ(rig->ReadLeftCamera(), nullptr);
    EXPECT_EQ(rig->ReadRightCamera(), nullptr);
    const FbxAffineMatrix identity;
    for (const FbxAffineMatrix& m : {rig->ComputeLeftCameraOffset(), rig->ComputeRightCameraOffset(),
                                     rig->EvaluateLeftCameraGlobalMatrix(), rig->EvaluateRightCameraGlobalMatrix()}) {
        // Compared exactly, without tolerance: with mode, separation and toe-in at 0 the result
        // has to be the identity itself.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(m.GetDataConst()[k], identity.GetDataConst()[k]);
    }
    EXPECT_EQ(rig->ComputeLeftFilmOffset(), 0.0);
    EXPECT_FALSE(rig->ConnectEyeProperties());
}

TEST_F(CameraStereoTest, EyeOffsetsBesideNumpy)
{
    FbxCameraStereo* rig = FbxCameraStereo::Create(manager, "rig");
    for (const CameraEyeRig& r : kCameraEyeRigs) {
        SetRig(rig, r);
        for (int side : {-1, 1}) {
            SCOPED_TRACE(CameraEyeLine(side, r));
            const std::vector<double> want = CameraAsk(CameraEyeLine(side, r));
            // ASSERT rather than EXPECT, since the loop below indexes sixteen entries and a
            // shorter answer would be read out of bounds.
            ASSERT_EQ(want.size(), 16u);
            const FbxAffineMatrix m = side < 0 ? rig->ComputeLeftCameraOffset() : rig->ComputeRightCameraOffset();
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(m.GetDataConst()[k], want[k], 1e-12) << k;
        }
    }
    // Converged, 6.5 apart, zero parallax at 100: about 1.86 degrees inward per eye, translations -/+3.25.
    SetRig(rig, {1, 6.5, 100, 0});
    // Half the separation is 3.25, and atan(3.25 / 100) is about 1.86 degrees. The left eye turns
    // by the negative angle, the right one by the same angle positive. Toe-in is 0 here and so
    // adds nothing.
    EXPECT_NEAR(rig->ComputeLeftCameraOffset().GetRotationEuler().y, -1.8617, 1e-3);
    EXPECT_NEAR(rig->ComputeRightCameraOffset().GetRotationEuler().y, 1.8617, 1e-3);
    EXPECT_DOUBLE_EQ(rig->ComputeLeftCameraOffset().GetTranslation().x, -3.25);
}

TEST_F(CameraStereoTest, RigOnANodeAndTheNodesTypedGetters)
{
    FbxCameraStereo* rig = FbxCameraStereo::Create(manager, "rig");
    FbxNode* node = FbxNode::Create(manager, "rigNode");
    ASSERT_NE(node, nullptr);
    node->SetNodeAttribute(rig);
    EXPECT_EQ(node->GetCameraStereo(), rig);
    EXPECT_EQ(rig->GetNode(0), node);
    // Node evaluation is not built yet: the node's global transform counts as the identity, so each eye's global
    // matrix is its offset.
    SetRig(rig, {1, 6.5, 100, 1});
    // With a separation of 6.5 and a toe-in of 1 the offset is not the identity, so equal matrices
    // here mean that the offset really went into the global one.
    const FbxAffineMatrix global = rig->EvaluateRightCameraGlobalMatrix();
    const FbxAffineMatrix offset = rig->ComputeRightCameraOffset();
    for (int k = 0; k < 16; ++k) EXPECT_DOUBLE_EQ(global.GetDataConst()[k], offset.GetDataConst()[k]);

    FbxCameraSwitcher* switcher = FbxCameraSwitcher::Create(manager, "switcher");
    FbxNode* switcherNode = FbxNode::Create(manager, "switcherNode");
    switcherNode->SetNodeAttribute(switcher);
    EXPECT_EQ(switcherNode->GetCameraSwitcher(), switcher);
    FbxCamera* camera = FbxCamera::Create(manager, "cam");
    FbxNode* cameraNode = FbxNode::Create(manager, "cameraNode");
    cameraNode->SetNodeAttribute(camera);
    EXPECT_EQ(cameraNode->GetCamera(), camera);
}

TEST_F(CameraStereoTest, FilmOffsetsNeedTheirOwnEye)
{
    FbxCameraStereo* rig = FbxCameraStereo::Create(manager, "rig");
    FbxCamera* left = FbxCamera::Create(manager, "left");
    FbxCamera* right = FbxCamera::Create(manager, "right");
    // The four numbers all differ, so a result shows where it came from: 0.25 and -0.5 belong to
    // the eyes themselves, 0.01 and 0.02 to the rig.
    SetNum(left->Property(FbxCamera::FilmOffsetX), 0.25);
    SetNum(right->Property(FbxCamera::FilmOffsetX), -0.5);
    SetNum(rig->StereoProperty(FbxCameraStereo::FilmOffsetLeftCam), 0.01);
    SetNum(rig->StereoProperty(FbxCameraStereo::FilmOffsetRightCam), 0.02);
    EXPECT_TRUE(rig->WriteLeftCamera(left));
    EXPECT_EQ(rig->ReadLeftCamera(), left);
    SetRig(rig, {1, 6.5, 100, 0});
    EXPECT_EQ(rig->ComputeRightFilmOffset(), 0.0); // no right eye, whatever the left link holds
    EXPECT_EQ(rig->ComputeLeftFilmOffset(), 0.01);
    EXPECT_TRUE(rig->WriteRightCamera(right));
    const double focal = 35.0;
    // The focal length is set on the rig, not on the eyes; the shift of mode 2 is worked out from
    // the rig's value.
    SetNum(rig->Property(FbxCamera::FocalLength), focal);
    struct StereoFilmCase {
        int mode;
        double left, right;
    };
    // 35 * 6.5 / (100 * 50.8) is about 0.0448. In mode 2 it is added on the left and taken off on
    // the right, giving about 0.0548 and -0.0248.
    const double shift = focal * 6.5 / (100 * 50.8);
    // Modes 0 and 3 give 0 whatever offsets are set, mode 1 gives the rig's offset alone, and mode
    // 9, which is not among the four listed names, falls back to the eye's own FilmOffsetX.
    const StereoFilmCase cases[] = {
            {0, 0, 0}, {1, 0.01, 0.02}, {2, shift + 0.01, 0.02 - shift}, {3, 0, 0}, {9, 0.25, -0.5},
    };
    for (const StereoFilmCase& c : cases) {
        SetRig(rig, {c.mode, 6.5, 100, 0});
        EXPECT_NEAR(rig->ComputeLeftFilmOffset(), c.left, 1e-15) << c.mode;
        EXPECT_NEAR(rig->ComputeRightFilmOffset(), c.right, 1e-15) << c.mode;
    }
    // A link to an object that is not a camera reads as no eye.
    EXPECT_TRUE(rig->WriteLeftCamera(nullptr));
    EXPECT_EQ(rig->ReadLeftCamera(), nullptr);
    FbxCameraSwitcher* switcher = FbxCameraSwitcher::Create(manager, "sw");
    // Connected straight to the property, past WriteLeftCamera. The link was emptied first, so the
    // switcher is what ReadLeftCamera finds there and has to turn down.
    FbxObjectProperty(rig->StereoProperty(FbxCameraStereo::LeftCamera)).ConnectSrcObject(switcher);
    EXPECT_EQ(rig->ReadLeftCamera(), nullptr);
}

TEST_F(CameraStereoTest, EyePropertiesFollowTheRig)
{
    FbxCameraStereo* rig = FbxCameraStereo::Create(manager, "rig");
    FbxCamera* left = FbxCamera::Create(manager, "left");
    FbxCamera* right = FbxCamera::Create(manager, "right");
    rig->WriteLeftCamera(left);
    // One eye is not enough: both links have to be set before any property is connected.
    EXPECT_FALSE(rig->ConnectEyeProperties());
    rig->WriteRightCamera(right);
    ASSERT_TRUE(rig->ConnectEyeProperties());
    for (FbxCamera* eye : {left, right}) {
        for (int row : {FbxCamera::FocalLength, FbxCamera::FarPlane, FbxCamera::NearPlane, FbxCamera::FilmWidth,
                        FbxCamera::FilmHeight, FbxCamera::FilmSqueezeRatio}) {
            // The rig's property is the source and the eye's the destination, so lens and film
            // values run from the rig to both eyes.
            EXPECT_TRUE(eye->Property(row).IsConnectedSrcProperty(rig->Property(row))) << row;
        }
        // An eye's film offset is left unlinked, so it can differ between left and right, as 0.25
        // and -0.5 do in the film offset test.
        EXPECT_FALSE(
                eye->Property(FbxCamera::FilmOffsetX).IsConnectedSrcProperty(rig->Property(FbxCamera::FilmOffsetX)));
    }
    // Reset keeps the remembered up direction.
    rig->SetRememberedUpDirection(FbxVec4d(1, 2, 3, 4));
    SetNum(rig->StereoProperty(FbxCameraStereo::InteraxialSeparation), 9);
    rig->Reset();
    // Starts at a value other than the expected 0, so a read that fails is not taken for a reset
    // property.
    double separation = -1;
    rig->StereoProperty(FbxCameraStereo::InteraxialSeparation).GetValue(&separation, kFbxDoubleType);
    EXPECT_EQ(separation, 0.0);
    // A plain camera's Reset sets y and w to 1, as its own test checks; a rig's leaves the
    // direction written before.
    EXPECT_EQ(rig->GetRememberedUpDirection().x, 1.0);
}

TEST_F(CameraStereoTest, SwitcherIndexNamesAndCopy)
{
    FbxCameraSwitcher* switcher = FbxCameraSwitcher::Create(manager, "switcher");
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->GetAttributeType(), 9);
    FbxObjectProperty property = switcher->GetFirstProperty();
    EXPECT_STREQ(property.GetNameChars(), "Color");
    property = switcher->GetNextProperty(property);
    const CameraPropRow switcherRows[] = {{"Camera Index", "Integer", "1", true, "", ""}};
    CameraCheckRows(switcherRows, 1, switcher, property);
    EXPECT_FALSE(property.IsValid());
    EXPECT_EQ(switcher->ReadCameraIndex(), 1);
    // The index is stored without regard to the names: 3 is accepted while the list is still
    // empty.
    switcher->WriteCameraIndex(3);
    EXPECT_EQ(switcher->ReadCameraIndex(), 3);
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);

    switcher->AddCameraName("Left");
    switcher->AddCameraName("Right");
    ASSERT_EQ(switcher->GetCameraNameCount(), 2);
    EXPECT_STREQ(switcher->GetCameraName(1), "Right");
    // Indices past the list (as a file may hold them) are refused.
    EXPECT_EQ(switcher->GetCameraName(2), nullptr);
    EXPECT_EQ(switcher->GetCameraName(-1), nullptr);
    EXPECT_EQ(switcher->GetCameraName(1 << 30), nullptr);

    FbxCameraSwitcher* other = FbxCameraSwitcher::Create(manager, "other");
    other->AddCameraName("Top");
    // The copy replaces the names rather than adding to them: Top is gone and the count is 2, not
    // 3. The index comes along.
    other->Copy(*switcher);
    ASSERT_EQ(other->GetCameraNameCount(), 2);
    EXPECT_STREQ(other->GetCameraName(0), "Left");
    EXPECT_STREQ(other->GetCameraName(1), "Right");
    EXPECT_EQ(other->ReadCameraIndex(), 3);
    // A copy from another class changes nothing.
    FbxCamera* camera = FbxCamera::Create(manager, "cam");
    other->Copy(*camera);
    EXPECT_EQ(other->GetCameraNameCount(), 2);
    // Emptying the source must not reach the copy, which holds names of its own.
    switcher->ClearCameraNames();
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);
    EXPECT_STREQ(other->GetCameraName(0), "Left");
    other->Destroy(); // names released with the switcher
}

} // namespace
