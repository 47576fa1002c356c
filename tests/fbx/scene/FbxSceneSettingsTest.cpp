// Scene light and camera settings: defaults after Reset, the clamping setters, the shadow-plane array (growth,
// insertion of a plane that lives in the array, out-of-range look-ups, assignment), and the default-camera rules
// (producer names, case-sensitive, nodes among the scene's sources).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"

using namespace Tessarine::fbx;

namespace {

// All rows act on one settings object, so each starts from the values the earlier rows left
// behind.
TEST(SettingsLightTest, DefaultsAndClamps)
{
    FbxSceneLightSettings light;
    EXPECT_EQ(light.GetAmbientColor(), (FbxRgbaValue{0.4, 0.4, 0.4, 0.0}));
    EXPECT_EQ(light.GetFogColor(), (FbxRgbaValue{1.0, 1.0, 1.0, 0.0}));
    EXPECT_FALSE(light.GetFogEnable());
    EXPECT_FALSE(light.GetShadowEnable());
    EXPECT_EQ(light.GetFogMode(), 0);
    EXPECT_DOUBLE_EQ(light.GetFogStart(), 0.3);
    EXPECT_DOUBLE_EQ(light.GetFogEnd(), 1000.0);
    EXPECT_DOUBLE_EQ(light.GetFogDensity(), 0.002);
    EXPECT_DOUBLE_EQ(light.GetShadowIntensity(), 0.0);

    // Member pointers let one loop drive every setter and its matching getter.
    struct ClampRow {
        void (FbxSceneLightSettings::*set)(double);
        double (FbxSceneLightSettings::*get)() const;
        double in;
        double out;
    };
    // Fog start is held between 0 and the fog end: 2000 becomes 1000 and -5 becomes 0. Fog end
    // cannot fall below the start, so 0.1 becomes 0.3. That result needs the third row, which puts
    // the start back to 0.3; with the start still at 0, 0.1 would not be below it. Shadow
    // intensity is held between 0 and 300, while fog density takes even -3 unchanged.
    const std::vector<ClampRow> rows = {
            {&FbxSceneLightSettings::SetFogStart, &FbxSceneLightSettings::GetFogStart, 2000.0, 1000.0},
            {&FbxSceneLightSettings::SetFogStart, &FbxSceneLightSettings::GetFogStart, -5.0, 0.0},
            {&FbxSceneLightSettings::SetFogStart, &FbxSceneLightSettings::GetFogStart, 0.3, 0.3},
            {&FbxSceneLightSettings::SetFogEnd, &FbxSceneLightSettings::GetFogEnd, 0.1, 0.3},
            {&FbxSceneLightSettings::SetFogEnd, &FbxSceneLightSettings::GetFogEnd, 50.0, 50.0},
            {&FbxSceneLightSettings::SetShadowIntensity, &FbxSceneLightSettings::GetShadowIntensity, 500.0, 300.0},
            {&FbxSceneLightSettings::SetShadowIntensity, &FbxSceneLightSettings::GetShadowIntensity, -1.0, 0.0},
            {&FbxSceneLightSettings::SetShadowIntensity, &FbxSceneLightSettings::GetShadowIntensity, 42.0, 42.0},
            {&FbxSceneLightSettings::SetFogDensity, &FbxSceneLightSettings::GetFogDensity, -3.0, -3.0},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        (light.*rows[i].set)(rows[i].in);
        EXPECT_DOUBLE_EQ((light.*rows[i].get)(), rows[i].out);
    }

    light.SetFogMode(-9);
    light.SetFogEnable(true);
    light.AddShadowPlane(FbxShadowPlane());
    // By now the table has also left a fog end of 50, so the checks below cover both values set
    // just above and one changed by the clamping rows.
    light.Reset();
    EXPECT_EQ(light.GetFogMode(), 0);
    EXPECT_FALSE(light.GetFogEnable());
    EXPECT_EQ(light.GetShadowPlaneCount(), 0);
    EXPECT_DOUBLE_EQ(light.GetFogEnd(), 1000.0);
}

TEST(SettingsLightTest, ShadowPlanes)
{
    FbxSceneLightSettings light;
    FbxErrorState status;
    // An index equal to the count is already out of range, so index 0 fails on an empty array and
    // reports code 4.
    EXPECT_EQ(light.GetShadowPlane(0, &status), nullptr);
    EXPECT_EQ(status.GetCode(), 4);
    // The status argument is optional: a failed look-up with a null status simply answers null.
    EXPECT_EQ(light.GetShadowPlane(-1, nullptr), nullptr);

    // Each plane carries its own index in origin.x, so later checks can tell which plane sits at a
    // position. AddShadowPlane answers the index of the new plane.
    for (int i = 0; i < 9; ++i) {
        FbxShadowPlane plane;
        plane.origin = FbxVec4d(i, 0, 0, 0);
        EXPECT_EQ(light.AddShadowPlane(plane), i);
    }
    // Appending a plane that lives in the array while the array grows (8 -> 16 happened at 9; grow again at 16).
    for (int i = 9; i < 17; ++i) EXPECT_EQ(light.AddShadowPlane(*light.GetShadowPlane(0)), i);
    EXPECT_EQ(light.GetShadowPlaneCount(), 17);
    // Plane 16 was appended as a copy of plane 0 just as the array had to grow, so its x must be
    // 0. Reading the source after its storage had been given up could yield anything.
    EXPECT_DOUBLE_EQ(light.GetShadowPlane(16)->origin.x, 0.0);
    // The same status still holds code 4 from the failed look-up, so the 0 checked below shows
    // that a successful one clears it.
    FbxShadowPlane* third = light.GetShadowPlane(3, &status);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_DOUBLE_EQ(third->origin.x, 3.0);
    // Only origin was set above; enabled and the normal come from the default constructor of the
    // plane.
    EXPECT_EQ(third->enabled, 1);
    EXPECT_DOUBLE_EQ(third->normal.y, 1.0);

    FbxSceneLightSettings copy;
    // The target starts with a plane of its own to show that assignment replaces the list: the
    // count must become 17, not 18.
    copy.AddShadowPlane(FbxShadowPlane());
    light.SetShadowIntensity(7.0);
    copy = light;
    EXPECT_EQ(copy.GetShadowPlaneCount(), 17);
    EXPECT_DOUBLE_EQ(copy.GetShadowPlane(8)->origin.x, 8.0);
    EXPECT_DOUBLE_EQ(copy.GetShadowIntensity(), 7.0);
    // Clearing the source must leave the copy at 17 planes, which shows that the two do not share
    // storage. Assigning the emptied source afterwards must empty the copy as well.
    light.RemoveAllShadowPlanes();
    EXPECT_EQ(light.GetShadowPlaneCount(), 0);
    EXPECT_EQ(copy.GetShadowPlaneCount(), 17);
    copy = light;
    EXPECT_EQ(copy.GetShadowPlaneCount(), 0);

    // From here the array class is used directly, with enabled holding arbitrary marks (7 and 8)
    // that identify the planes.
    FbxShadowPlaneArray array;
    FbxShadowPlane a;
    a.enabled = 7;
    // A negative index is refused with -1, whereas one past the end is clamped: 5 on an empty
    // array inserts at 0.
    EXPECT_EQ(array.InsertAt(-1, a), -1);
    EXPECT_EQ(array.InsertAt(5, a), 0); // clamped to the count
    a.enabled = 8;
    // Inserting at the front moves the plane marked 7 from index 0 to index 1.
    EXPECT_EQ(array.InsertAt(0, a), 0);
    EXPECT_EQ(array.At(0)->enabled, 8);
    EXPECT_EQ(array.At(1)->enabled, 7);
    EXPECT_TRUE(array.Resize(3));
    // Elements added by Resize are zero-filled, not default-constructed: enabled is 0 and normal.y
    // is 0, where a constructed plane has 1 for both.
    EXPECT_EQ(array.At(2)->enabled, 0);
    EXPECT_DOUBLE_EQ(array.At(2)->normal.y, 0.0);
}

TEST(SettingsCameraTest, DefaultCameraRules)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    // A plain FbxObject is enough here, since the settings only need an object whose sources can
    // be searched.
    FbxObject* scene = FbxObject::Create(manager, "Scene");
    ASSERT_NE(scene, nullptr);
    {
        // The inner block ends the lifetime of the settings before the manager that they were
        // built on is destroyed.
        FbxSceneCameraSettings cameras(manager, scene);
        EXPECT_STREQ(cameras.GetDefaultCamera(), "Producer Perspective");
        EXPECT_EQ(cameras.GetDefaultViewingMode(), 0);
        EXPECT_FALSE(cameras.IsProducerCamera(nullptr));
        EXPECT_EQ(cameras.GetCameraSwitcher(), nullptr);

        struct NameRow {
            const char* name;
            bool accepted;
            int code;
        };
        // An unknown name gives code 1, an empty or null one code 3. Matching is exact, so a
        // different case or a trailing space is enough to be refused. The accepted rows come first
        // so that the refused ones have a changed default to preserve.
        const std::vector<NameRow> rows = {
                {"Producer Top", true, 0},
                {"Producer Bottom", true, 0},
                {"Camera Switcher", true, 0},
                {"producer perspective", false, 1},
                {"Producer Perspective ", false, 1},
                {"", false, 3},
                {nullptr, false, 3},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name == nullptr ? "(null)" : row.name);
            FbxErrorState status;
            // Copied into a string because the setter may replace the text behind the pointer the
            // getter answers.
            const std::string before = cameras.GetDefaultCamera();
            EXPECT_EQ(cameras.SetDefaultCamera(row.name, &status), row.accepted);
            EXPECT_EQ(status.GetCode(), row.code);
            // A refused name leaves the default as it was, "Camera Switcher" for the last four
            // rows. The string is built from row.name only when the row is accepted, so the null
            // name never reaches the constructor.
            EXPECT_EQ(cameras.GetDefaultCamera(), row.accepted ? std::string(row.name) : before);
            if (row.code == 1) {
                EXPECT_STREQ(status.GetMessage(), "Unable to find specified camera");
            }
        }

        cameras.SetDefaultViewingMode(5);
        FbxSceneCameraSettings other(manager, scene);
        other = cameras;
        // This is the last name the table had accepted, so assignment carries over the selected
        // camera as well as the viewing mode.
        EXPECT_STREQ(other.GetDefaultCamera(), "Camera Switcher");
        EXPECT_EQ(other.GetDefaultViewingMode(), 5);
        // Resetting the producer cameras also restores the default camera name and the viewing
        // mode.
        cameras.ResetProducerCameras();
        EXPECT_STREQ(cameras.GetDefaultCamera(), "Producer Perspective");
        EXPECT_EQ(cameras.GetDefaultViewingMode(), 0);
        // A valid producer name does not help when there is no camera to copy from.
        EXPECT_FALSE(cameras.CopyProducerCamera("Producer Top", nullptr));
        EXPECT_EQ(FbxSceneCameraSettings::FindSrcNodeByName(scene, "Nothing"), nullptr);
    }
    manager->Destroy();
}

// Describes one producer camera: the getter that answers it, the name of its node and the values
// it starts with.
struct SettingsProducerRow {
    FbxCamera* (FbxSceneCameraSettings::*get)() const;
    const char* nodeName;
    int32_t projection;
    double position[3];
    double up[3];
};

TEST(SettingsCameraTest, ProducerCameras)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    FbxObject* scene = FbxObject::Create(manager, "Scene");
    {
        FbxSceneCameraSettings cameras(manager, scene);
        // Only the perspective camera has projection 0; the six axis cameras have 1 and sit 10000
        // units out along their axis. Top and bottom lie on the Y axis, where an up vector of (0,
        // 1, 0) would run along the line to the origin, so theirs is (0, 0, -1).
        const std::vector<SettingsProducerRow> rows = {
                {&FbxSceneCameraSettings::ProducerPerspective, "Producer Perspective", 0, {0, 75, 300}, {0, 1, 0}},
                {&FbxSceneCameraSettings::ProducerFront, "Producer Front", 1, {0, 0, 10000}, {0, 1, 0}},
                {&FbxSceneCameraSettings::ProducerBack, "Producer Back", 1, {0, 0, -10000}, {0, 1, 0}},
                {&FbxSceneCameraSettings::ProducerLeft, "Producer Left", 1, {-10000, 0, 0}, {0, 1, 0}},
                {&FbxSceneCameraSettings::ProducerRight, "Producer Right", 1, {10000, 0, 0}, {0, 1, 0}},
                {&FbxSceneCameraSettings::ProducerTop, "Producer Top", 1, {0, 10000, 0}, {0, 0, -1}},
                {&FbxSceneCameraSettings::ProducerBottom, "Producer Bottom", 1, {0, -10000, 0}, {0, 0, -1}},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.nodeName);
            FbxCamera* camera = (cameras.*row.get)();
            ASSERT_NE(camera, nullptr);
            EXPECT_TRUE(cameras.IsProducerCamera(camera));
            // The camera itself is unnamed; the producer name is carried by the node that holds
            // it, as checked below.
            EXPECT_STREQ(camera->GetName(), "");
            EXPECT_EQ(FbxCamera::ReadEnum(camera->FindProperty("CameraProjectionType")), row.projection);
            double value[3];
            camera->FindProperty("Position").GetDouble3(value);
            EXPECT_EQ(std::vector<double>(value, value + 3), std::vector<double>(row.position, row.position + 3));
            camera->FindProperty("UpVector").GetDouble3(value);
            EXPECT_EQ(std::vector<double>(value, value + 3), std::vector<double>(row.up, row.up + 3));
            EXPECT_DOUBLE_EQ(camera->FindProperty("FieldOfView").GetDouble(), 40.0);
            // The expected focal length is computed by the camera from the same 40 degrees, so the
            // two properties are checked against each other instead of a fixed number.
            EXPECT_DOUBLE_EQ(camera->FindProperty("FocalLength").GetDouble(), camera->ComputeFocalLength(40.0));
            EXPECT_DOUBLE_EQ(camera->FindProperty("NearPlane").GetDouble(), 0.1);
            EXPECT_DOUBLE_EQ(camera->FindProperty("FarPlane").GetDouble(), 10000.0);
            FbxNode* node = camera->GetNode(0);
            ASSERT_NE(node, nullptr);
            EXPECT_STREQ(node->GetName(), row.nodeName);
            EXPECT_EQ(node->GetNodeAttribute(), camera);
            // Starts as true so that the check fails if Get leaves the variable untouched.
            bool show = true;
            node->Show.Get(show);
            EXPECT_FALSE(show);
            // The position is kept twice, as a property of the camera and as the translation of
            // its node, and the two must agree.
            node->LclTranslation.Get(value);
            EXPECT_EQ(std::vector<double>(value, value + 3), std::vector<double>(row.position, row.position + 3));
            // Not members of the scene.
            EXPECT_EQ(FbxSceneCameraSettings::FindSrcNodeByName(scene, row.nodeName), nullptr);
        }

        // A node of the scene makes its name acceptable, case included.
        FbxErrorState status;
        EXPECT_FALSE(cameras.SetDefaultCamera("producer perspective", &status));
        // CreateIn makes the node a source of the scene, which is where the name look-up searches.
        // The same name was refused just before this and is accepted just after.
        FbxNode* lower = FbxNode::CreateIn(scene, "producer perspective");
        ASSERT_NE(lower, nullptr);
        EXPECT_EQ(FbxSceneCameraSettings::FindSrcNodeByName(scene, "producer perspective"), lower);
        EXPECT_TRUE(cameras.SetDefaultCamera("producer perspective", &status));

        // Copy into a producer camera, then reset it.
        FbxCamera* lens = FbxCamera::Create(manager, "Lens");
        // 55 differs from the default of 10000, so it marks which cameras received the copy.
        lens->FindProperty("FarPlane").SetDouble(55.0);
        EXPECT_FALSE(cameras.CopyProducerCamera("Producer Nowhere", lens));
        EXPECT_FALSE(cameras.CopyProducerCamera("", lens));
        EXPECT_TRUE(cameras.CopyProducerCamera("Producer Left", lens));
        EXPECT_DOUBLE_EQ(cameras.ProducerLeft()->FindProperty("FarPlane").GetDouble(), 55.0);
        FbxSceneCameraSettings other(manager, scene);
        other = cameras;
        EXPECT_DOUBLE_EQ(other.ProducerLeft()->FindProperty("FarPlane").GetDouble(), 55.0);
        // Assignment copies camera values, not the cameras themselves: the other settings keep
        // their own left camera, which this object does not recognise as one of its producers.
        EXPECT_FALSE(cameras.IsProducerCamera(other.ProducerLeft()));
        cameras.ResetProducerCameras();
        // The reset undoes the copied value. The camera is fetched again through its getter, so
        // the check does not depend on the reset keeping the same object.
        EXPECT_DOUBLE_EQ(cameras.ProducerLeft()->FindProperty("FarPlane").GetDouble(), 10000.0);

        // Replacing the switcher destroys the node of the previous one.
        FbxCameraSwitcher* first = FbxCameraSwitcher::Create(manager, "");
        FbxNode* firstNode = FbxNode::Create(manager, "Camera Switcher");
        firstNode->SetNodeAttribute(first);
        cameras.SetCameraSwitcher(first);
        // Counted after both the switcher and its node exist, so a drop can only come from the
        // replacement. The check asks for fewer objects without fixing how many go.
        const int32_t before = manager->ObjectCount();
        cameras.SetCameraSwitcher(nullptr);
        EXPECT_LT(manager->ObjectCount(), before);
        EXPECT_EQ(cameras.GetCameraSwitcher(), nullptr);
    }
    manager->Destroy();
}

} // namespace
