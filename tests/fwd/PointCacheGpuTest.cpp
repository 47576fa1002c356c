// Point caches on the GPU: the frame-major position buffer of a point-level
// animation, its replacement on a second upload, and the animations that
// keep no buffer.
#include "FwdTestSupport.h"

#include "fwd/PointLevelAnimation.h"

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

} // namespace
