// Point caches on the GPU: the frame-major position buffer of a point-level
// animation and of a point cache file, its replacement on a second upload,
// the caches that keep no buffer, and a cache's frames at a time.
#include "FwdTestSupport.h"

#include "fwd/objects/MDDFile.h"
#include "fwd/objects/PointLevelAnimation.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstring>

using namespace TessTest;

namespace {

class PointCacheGpuTest : public FwdGpuFixture {};

TEST_F(PointCacheGpuTest, PositionsAreFrameMajor)
{
    Fwd::PointLevelAnimation animation;
    animation.m_numFrames = 100;
    animation.m_numPoints = 2500;
    animation.m_positions.resize(size_t(100) * 2500 * 3);
    for (size_t i = 0; i < animation.m_positions.size(); ++i) animation.m_positions[i] = float(i);
    // The layer's upload when it is finished.
    static_cast<Tessarine::TessarineResource::PointLevelAnimation&>(animation).Upload();

    D3D11::StructuredBuffer* buffer = animation.GetPositionBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetElementCount(), 250000u);
    EXPECT_EQ(buffer->GetElementSize(), 12u);
    const std::vector<uint8_t> bytes = ReadBuffer(buffer->GetBuffer());
    ASSERT_EQ(bytes.size(), size_t(250000) * 12);
    float point[3];
    std::memcpy(point, bytes.data() + 2501 * 12, 12); // point 1 of frame 1
    EXPECT_EQ(point[0], float((1 * 2500 + 1) * 3));
    EXPECT_EQ(point[2], float((1 * 2500 + 1) * 3 + 2));

    // A second upload leaves one buffer: the first is given back.
    Ref<D3D11::StructuredBuffer> first = Ref<D3D11::StructuredBuffer>::Share(buffer);
    animation.CreateGPUData();
    EXPECT_NE(animation.GetPositionBuffer(), buffer);
    EXPECT_EQ(first->GetRefCount(), 1);
}

TEST_F(PointCacheGpuTest, NothingToUploadKeepsNoBuffer)
{
    struct Case {
        const char* name;
        int32_t frames, points;
        size_t floats;
    } cases[] = {
        {"no frames", 0, 10, 0},
        {"no points", 5, 0, 0},
        {"no positions", 5, 10, 0},
        {"fewer positions than frames × points", 5, 10, 5 * 10 * 3 - 1},
        {"negative counts", -1, -1, 30},
    };
    for (const Case& c : cases) {
        Fwd::PointLevelAnimation animation;
        animation.m_numFrames = c.frames;
        animation.m_numPoints = c.points;
        animation.m_positions.assign(c.floats, 1.0f);
        animation.CreateGPUData();
        EXPECT_EQ(animation.GetPositionBuffer(), nullptr) << c.name;
    }
}

TEST_F(PointCacheGpuTest, ACacheFileUploadsItsPositionsOrRefusesDataShorterThanItsCounts)
{
    Ref<Fwd::MDDFile> cache(new Fwd::MDDFile());
    cache->m_numFrames = 2;
    cache->m_numPoints = 3;
    cache->m_positions.resize(18);
    for (size_t i = 0; i < 18; ++i) cache->m_positions[i] = float(i) * 0.5f;
    ASSERT_TRUE(cache->CreateGPUData());
    D3D11::StructuredBuffer* first = cache->GetPositionBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetElementCount(), 6u);
    const std::vector<uint8_t> bytes = ReadBuffer(first->GetBuffer());
    ASSERT_EQ(bytes.size(), 72u);
    float point[3];
    std::memcpy(point, bytes.data() + 4 * 12, 12); // point 1 of frame 1
    EXPECT_EQ(point[0], 6.0f);

    // Made again: the first buffer is given back.
    Ref<D3D11::StructuredBuffer> held = Ref<D3D11::StructuredBuffer>::Share(first);
    ASSERT_TRUE(cache->CreateGPUData());
    EXPECT_EQ(held->GetRefCount(), 1);

    // Fewer positions than frames × points: refused, nothing read past them.
    cache->m_positions.resize(17);
    {
        LogCapture log;
        EXPECT_FALSE(cache->CreateGPUData());
        EXPECT_TRUE(log.Contains("holds fewer positions than its counts say"));
    }
    EXPECT_EQ(cache->GetPositionBuffer(), nullptr);
    // No frames: nothing to upload, and not an error.
    cache->m_numFrames = 0;
    EXPECT_TRUE(cache->CreateGPUData());
    EXPECT_EQ(cache->GetPositionBuffer(), nullptr);
}

TEST_F(PointCacheGpuTest, ACacheFindsTheFramesAroundATime)
{
    Fwd::MDDFile cache;
    int32_t a = -1, b = -1;
    float t = -1;
    EXPECT_FALSE(cache.FindFrames(0.0f, a, b, t));
    cache.m_numFrames = 4;
    cache.m_numPoints = 1;
    cache.m_positions.assign(12, 0.0f);
    for (float time : {1.0f, 2.0f, 2.0f, 4.0f}) cache.m_frames.push_back({time, cache.m_positions.data()});
    const struct {
        float time;
        int32_t a, b;
        float t;
    } cases[] = {
        {0.0f, 0, 0, 0}, {1.0f, 0, 0, 0}, {1.5f, 0, 1, 0.5f}, {2.0f, 0, 1, 1.0f}, {3.0f, 2, 3, 0.5f},
        {4.0f, 2, 3, 1.0f}, {9.0f, 3, 3, 0}, {std::nanf(""), 0, 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(cache.FindFrames(c.time, a, b, t)) << c.time;
        EXPECT_EQ(a, c.a) << c.time;
        EXPECT_EQ(b, c.b) << c.time;
        EXPECT_FLOAT_EQ(t, c.t) << c.time;
    }
}

} // namespace
