// The camera-tracking manager's records: received data latched once a
// frame, the image-buffer pool, and refusals.

#include "core/system/NCAMManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Tessarine::Core;
using TessTest::LogCapture;

namespace {

// Builds a record recognisable by one matrix element and its first image buffer; the other fields
// keep their defaults.
NCAMManager::CameraData NCAMRecord(double x, int32_t buffer)
{
    NCAMManager::CameraData data;
    data.m_cameraMatrix[12] = x;
    data.m_imageBuffers[0] = buffer;
    return data;
}

} // namespace

TEST(NCAMManagerTest, RecordsStartEmptyAndAreLatchedOnceAFrame)
{
    NCAMManager manager;
    EXPECT_EQ(NCAMManager::GetManager(), &manager);
    manager.AddInstance(new NCAMManager::BaseNCAMInstance());
    NCAMManager::BaseNCAMInstance* camera = manager.GetInstance(0);
    ASSERT_NE(camera, nullptr);
    // A reference into the instance, so these checks see the stored record itself before anything
    // has been pushed or latched.
    const NCAMManager::CameraData& fresh = camera->m_renderCopy;
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fresh.m_cameraMatrix[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    // The same test on twelve values gives ones at 0, 5 and 10, the diagonal of three rows of
    // four.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(fresh.m_lensPose[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    for (double v : fresh.m_lens) EXPECT_EQ(v, 0.0);
    for (int32_t v : fresh.m_values) EXPECT_EQ(v, 0);
    // -1 means no buffer, since 0 is a valid index.
    for (int32_t v : fresh.m_imageBuffers) EXPECT_EQ(v, -1);

    ASSERT_TRUE(manager.PushCameraData(0, NCAMRecord(1.0, -1)));
    ASSERT_TRUE(manager.PushCameraData(0, NCAMRecord(2.0, -1)));
    // Each push moves the received record to the previous one before storing the new data, whether
    // or not a latch came between.
    EXPECT_EQ(camera->m_received.m_cameraMatrix[12], 2.0);
    EXPECT_EQ(camera->m_previousReceived.m_cameraMatrix[12], 1.0);
    EXPECT_EQ(camera->m_renderCopy.m_cameraMatrix[12], 0.0) << "readers see nothing new before the latch";
    manager.LatchFrame();
    EXPECT_EQ(camera->m_renderCopy.m_cameraMatrix[12], 2.0);
    // The previous render copy is what the last latch showed, here still the default 0, not the
    // record of 1.0 that was overwritten before any latch.
    EXPECT_EQ(camera->m_previousRenderCopy.m_cameraMatrix[12], 0.0);
    ASSERT_TRUE(manager.PushCameraData(0, NCAMRecord(3.0, -1)));
    EXPECT_EQ(camera->m_renderCopy.m_cameraMatrix[12], 2.0) << "data arriving mid-frame waits for the next latch";
    manager.LatchFrame();
    EXPECT_EQ(camera->m_renderCopy.m_cameraMatrix[12], 3.0);
    EXPECT_EQ(camera->m_previousRenderCopy.m_cameraMatrix[12], 2.0);

    LogCapture log;
    EXPECT_FALSE(manager.PushCameraData(1, NCAMRecord(4.0, -1)));
    EXPECT_FALSE(manager.PushCameraData(-1, NCAMRecord(4.0, -1)));
    EXPECT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(manager.GetInstance(1), nullptr);
}

TEST(NCAMManagerTest, ImageBuffersAreReusedByShapeAndFreedWithTheirRecord)
{
    NCAMManager manager;
    manager.AddInstance(new NCAMManager::BaseNCAMInstance());
    // The arguments are camera, width, height, bytes per pixel and format. A buffer is reused only
    // if all of the last four match.
    const int32_t a = manager.AcquireImageBuffer(0, 8, 4, 4, 7);
    const int32_t b = manager.AcquireImageBuffer(0, 8, 4, 4, 7);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1) << "a buffer in use is not handed out twice";
    NCAMManager::BaseNCAMInstance* camera = manager.GetInstance(0);
    EXPECT_EQ(camera->m_imageBuffers[0]->m_width, 8);
    EXPECT_TRUE(camera->m_imageBuffers[0]->m_used);
    // Releasing keeps the buffer in the pool and only marks it unused, so index 0 stays valid and
    // can be handed out again below.
    manager.ReleaseImageBuffer(0, a);
    EXPECT_EQ(manager.AcquireImageBuffer(0, 8, 4, 3, 7), 2) << "another pixel size";
    EXPECT_EQ(manager.AcquireImageBuffer(0, 8, 4, 4, 9), 3) << "another format";
    EXPECT_EQ(manager.AcquireImageBuffer(0, 8, 4, 4, 7), a) << "the free buffer of the same shape";

    // A record's buffers go back to the pool when the record after the one
    // following it arrives (the latched copies may still name them until then).
    ASSERT_TRUE(manager.PushCameraData(0, NCAMRecord(1.0, a)));
    ASSERT_TRUE(manager.PushCameraData(0, NCAMRecord(2.0, b)));
    // The first record is now the previous one, so its buffer is still held.
    EXPECT_TRUE(camera->m_imageBuffers[size_t(a)]->m_used);
    ASSERT_TRUE(manager.PushCameraData(0, NCAMRecord(3.0, -1)));
    // The third push drops the first record and frees buffer a, while the second record, now the
    // previous one, keeps b.
    EXPECT_FALSE(camera->m_imageBuffers[size_t(a)]->m_used);
    EXPECT_TRUE(camera->m_imageBuffers[size_t(b)]->m_used);

    LogCapture log;
    manager.ReleaseImageBuffer(0, a); // twice: reported, harmless
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].file, "System\\NCAMManager");
    EXPECT_EQ(log.Records()[0].condition, "m_imageBuffers[idx]->m_used");
    EXPECT_EQ(log.Records()[0].level, 2);
    // An unknown buffer or camera is ignored silently, unlike the double release above, so the
    // record count stays at 1.
    manager.ReleaseImageBuffer(0, 99); // no such buffer: nothing
    manager.ReleaseImageBuffer(3, 0);
    EXPECT_EQ(log.Records().size(), 1u);
}

TEST(NCAMManagerTest, AbsurdImageBuffersAreRefused)
{
    NCAMManager manager;
    manager.AddInstance(new NCAMManager::BaseNCAMInstance());
    LogCapture log;
    const int32_t big = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        // The size must be computed in more than 32 bits: 65536 * 65536 * 4 is 2^34, which would
        // wrap to 0 and look like a tiny buffer.
        int32_t instance, width, height, bytesPerPixel;
    } cases[] = {
            {"a product past 32 bits", 0, 65536, 65536, 4},
            {"beyond the largest buffer", 0, big, big, big},
            {"zero width", 0, 0, 4, 4},
            {"negative height", 0, 4, -4, 4},
            {"zero bytes per pixel", 0, 4, 4, 0},
            {"no such camera", 2, 4, 4, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(manager.AcquireImageBuffer(c.instance, c.width, c.height, c.bytesPerPixel, 0), -1) << c.name;
    // Every refusal is reported once, including the unknown camera, which ReleaseImageBuffer
    // passes over in silence.
    EXPECT_EQ(log.Records().size(), std::size(cases));
    // A refused request must not leave an entry behind, because buffers are named by their index
    // in this list.
    EXPECT_TRUE(manager.GetInstance(0)->m_imageBuffers.empty());
}
