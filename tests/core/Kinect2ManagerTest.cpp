// The Kinect managers without a sensor runtime: starting reports that Kinect
// is disabled, the device lists stay empty, and the records a runtime would
// fill answer their accessors (body copy and staleness, frame counters, the
// skeleton ring, the joint parents, device order).
#include "core/system/BaseKinect2Handler.h"
#include "core/system/DepthCameraManagers.h"
#include "core/system/Kinect2Manager.h"
#include "core/system/NotAvailableNotice.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tessarine::Core;
using TessTest::LogCapture;

TEST(Kinect2ManagerTest, StartReportsDisabledAndAddsNoDevice)
{
    // The process's manager exists from the start; another one replaces it
    // while it lives.
    Kinect2Manager* const process = Kinect2Manager::m_instance;
    ASSERT_NE(process, nullptr);
    ForgetNotAvailableNotices();
    LogCapture log(true);
    {
        Kinect2Manager manager;
        EXPECT_EQ(Kinect2Manager::m_instance, &manager);
        EXPECT_EQ(manager.Start(1, 2), Kinect2Manager::kNotAvailable);
        EXPECT_EQ(manager.Start(1, 2), Kinect2Manager::kNotAvailable); // said once a process
        EXPECT_EQ(manager.GetDeviceCount(), 0u);
        EXPECT_EQ(manager.GetDevice(0), nullptr);
        EXPECT_FALSE(manager.IsRunning());
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].message, NotAvailableText(NotAvailable::Kinect2));
        EXPECT_EQ(log.Records()[0].file, "System\\Kinect2Manager");
        EXPECT_EQ(log.Records()[0].level, LogLevel::Warning);

        // Bodies are untouched without a device.
        BaseKinect2Handler handler;
        handler.m_bodies[0].m_valid = 7;
        handler.UpdateBodies();
        EXPECT_EQ(handler.m_bodies[0].m_valid, 7);
    }
    EXPECT_EQ(Kinect2Manager::m_instance, process);
}

TEST(Kinect2ManagerTest, BodiesAreCopiedFromDeviceZeroAndGoStale)
{
    Kinect2Manager manager;
    auto owned = std::make_unique<Kinect2Device>();
    Kinect2Device* device = owned.get();
    manager.AddDevice(std::move(owned));
    EXPECT_EQ(manager.GetDevice(0), device);
    EXPECT_EQ(device->GetDepthWidth(), 512u);
    EXPECT_EQ(device->GetColourHeight(), 480u);
    EXPECT_FALSE(device->HasNewFrame()); // no frame data yet
    const uint8_t frame = 0;
    device->m_frameData = &frame;
    EXPECT_TRUE(device->HasNewFrame());
    device->m_consumedFrame = device->m_writtenFrame - 1;
    EXPECT_FALSE(device->HasNewFrame());

    device->m_bodies[2].m_positions[11][1] = 1.5f;
    device->m_bodies[2].m_orientations[3][3] = 0.5f;
    device->m_bodies[2].m_valueA = 4;
    device->m_bodyTracked[2] = 1;
    device->m_bodyFrameCounter[2] = 18;
    device->m_bodyTracked[3] = 0;

    BaseKinect2Handler handler;
    handler.UpdateBodies(); // counter 18: fresh
    EXPECT_EQ(handler.m_bodies[2].m_valid, 1);
    EXPECT_EQ(handler.m_bodies[3].m_valid, 0); // not tracked
    EXPECT_FLOAT_EQ(handler.m_bodies[2].m_positions[11][1], 1.5f);
    EXPECT_FLOAT_EQ(handler.m_bodies[2].m_orientations[3][3], 0.5f);
    EXPECT_EQ(handler.m_bodies[2].m_valueA, 4);
    handler.UpdateBodies(); // 19: still fresh
    EXPECT_EQ(handler.m_bodies[2].m_valid, 1);
    handler.UpdateBodies(); // 20: stale
    EXPECT_EQ(handler.m_bodies[2].m_valid, 0);
    device->m_bodyFrameCounter[2] = 0; // the capture side refreshed it
    handler.UpdateBodies();
    EXPECT_EQ(handler.m_bodies[2].m_valid, 1);
    EXPECT_EQ(device->m_bodyFrameCounter[2], 1);
}

class Kinect1Manager : public KinectManager {
public:
    bool IsInitialised() const { return m_initialised; }
};

TEST(Kinect2ManagerTest, FirstGenerationManagerAndDeviceRecords)
{
    ForgetNotAvailableNotices();
    LogCapture log(true);
    Kinect1Manager manager;
    EXPECT_EQ(manager.Init(4, 0, 0, 0, 640), KinectManager::kNotAvailable);
    EXPECT_FALSE(manager.IsInitialised());
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, NotAvailableText(NotAvailable::Kinect));
    EXPECT_EQ(log.Records()[0].file, "System\\KinectManager");
    EXPECT_EQ(manager.GetDeviceCount(), 0u);
    EXPECT_EQ(manager.GetDevice(0), nullptr);

    const int32_t parents[] = {-1, 0, 1, 2, 2, 4, 5, 6, 2, 8, 9, 10, 0, 12, 13, 14, 0, 16, 17, 18};
    for (int32_t j = 0; j < 20; ++j) EXPECT_EQ(KinectManager::GetJointParent(j), parents[j]) << j;
    EXPECT_EQ(KinectManager::GetJointParent(20), -1);
    EXPECT_EQ(KinectManager::GetJointParent(-5), -1);

    KinectDevice a, b, c;
    a.m_deviceId = L"c";
    b.m_deviceId = L"a";
    c.m_deviceId = L"b";
    manager.AddDevice(&a);
    manager.AddDevice(&b);
    manager.AddDevice(&c);
    manager.SortDevices();
    EXPECT_EQ(manager.GetDevice(0), &b);
    EXPECT_EQ(manager.GetDevice(1), &c);
    EXPECT_EQ(manager.GetDevice(2), &a);
    EXPECT_EQ(manager.GetDevice(3), nullptr);

    // Counters: no handle, nothing new; with one, a counter that moved.
    EXPECT_FALSE(a.HasNewFrames());
    int handle = 0;
    a.m_handle = &handle;
    EXPECT_TRUE(a.HasNewColourFrame()); // 0 against -10 + 1
    a.m_previousColourFrame = -1;
    EXPECT_FALSE(a.HasNewColourFrame());
    EXPECT_TRUE(a.HasNewDepthFrame());
    EXPECT_TRUE(a.HasNewFrames());

    // The newest skeleton frame sits before the ring index, valid and young.
    EXPECT_EQ(a.GetLatestSkeletonFrame(), nullptr);
    a.m_skeletonRingIndex = 1;
    a.m_skeletonFrames[0].m_valid = 1;
    EXPECT_EQ(a.GetLatestSkeletonFrame(), nullptr); // age 100000 at creation
    a.m_skeletonFrames[0].m_age = 19;
    EXPECT_EQ(a.GetLatestSkeletonFrame(), &a.m_skeletonFrames[0].m_frame);
    a.m_skeletonFrames[0].m_age = 20;
    EXPECT_EQ(a.GetLatestSkeletonFrame(), nullptr);
}

} // namespace
