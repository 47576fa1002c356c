// The mocap sensor manager: no sensor reports (identity, "no data"), and
// its recorder writes nothing while inactive, else the header, the initial
// pose and one block of the unselected half per frame.
#include "support/TempFolder.h"

#include "core/system/MocapSensorManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace MocapSensorManagerTests {

using namespace Tessarine::Core;

TEST(MocapSensorManagerTest, NoDataAndTheRecordingLayout)
{
    TessTest::TempFolder folder;
    MocapSensorManager manager;
    EXPECT_EQ(MocapSensorManager::m_instance, &manager);
    Quaternion q(1, 2, 3, 4);
    EXPECT_FALSE(manager.GetSensorOrientation(3, q));
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);

    EXPECT_TRUE(manager.StartRecording(folder.Disk("idle.msr")));
    EXPECT_FALSE(folder.Exists("idle.msr")) << "an inactive manager records nothing";

    manager.m_active = 1;
    manager.m_initialPose[2] = Quaternion(0, 1, 0, 0);
    manager.m_halves[1][5] = Quaternion(0, 0, 1, 0); // the half recorded while index 0 is selected
    EXPECT_FALSE(manager.StartRecording(folder.Disk("missing/folder/x.msr")));
    ASSERT_TRUE(manager.StartRecording(folder.Disk("take.msr")));
    manager.WriteFrame();
    manager.WriteFrame();
    EXPECT_TRUE(manager.StopRecording());
    manager.WriteFrame(); // not recording: nothing

    const std::string bytes = folder.Read("take.msr");
    ASSERT_EQ(bytes.size(), 16u + 256u + 2u * 256u);
    int32_t header[4];
    std::memcpy(header, bytes.data(), sizeof(header));
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], 16);
    EXPECT_EQ(header[3], 0);
    float value = 0;
    std::memcpy(&value, bytes.data() + 16 + 2 * 16 + 4, 4); // pose 2's y
    EXPECT_EQ(value, 1.0f);
    std::memcpy(&value, bytes.data() + 16 + 256 + 256 + 5 * 16 + 8, 4); // frame 2, sensor 5's z
    EXPECT_EQ(value, 1.0f);
}

} // namespace MocapSensorManagerTests
