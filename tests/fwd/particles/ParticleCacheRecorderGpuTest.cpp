// The particle cache recorder's captures on a headless device: each capture
// reaches the CPU one capture late (when its slot is reused) and the last
// two at Flush, older first, holding the buffers as they were when
// captured; buffers that are missing or of different lengths capture
// nothing.
#include "d3d11/StructuredBuffer.h"
#include "fwd/particles/ParticleCacheRecorder.h"

#include "support/LogCapture.h"
#include "support/gpu/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::D3D11::StructuredBuffer;
using Tessarine::Fwd::ParticleCacheRecorder;

namespace {

constexpr uint32_t kParticles = 96;

struct ReleaseBuffer {
    void operator()(StructuredBuffer* buffer) const { buffer->Release(); }
};
using HeldBuffer = std::unique_ptr<StructuredBuffer, ReleaseBuffer>;

class ParticleCacheRecorderGpuTest : public RenderDeviceFixture {
protected:
    // A buffer of count elements of `words` 32-bit words, word j of element
    // i holding base + i * words + j.
    static HeldBuffer Buffer(uint32_t count, uint32_t words, uint32_t base)
    {
        std::vector<uint32_t> data(size_t(count) * words);
        for (size_t k = 0; k < data.size(); ++k) data[k] = base + uint32_t(k);
        HeldBuffer buffer(new StructuredBuffer());
        EXPECT_TRUE(buffer->Create(count, words * 4, false, true, data.data()));
        return buffer;
    }
    // The three buffers of capture number c.
    struct Capture {
        HeldBuffer positions, velocities, colours;
    };
    static Capture Make(uint32_t c, uint32_t count = kParticles)
    {
        return {Buffer(count, 4, c * 1000000), Buffer(count, 4, c * 1000000 + 500000), Buffer(count, 2, c * 1000000 + 900000)};
    }
    template <class T> static uint32_t Word(const std::vector<T>& values, size_t k)
    {
        uint32_t word;
        std::memcpy(&word, &values[k], 4);
        return word;
    }
};

TEST_F(ParticleCacheRecorderGpuTest, CapturesArriveOneLateAndTheRestAtFlush)
{
    ParticleCacheRecorder recorder;
    const size_t arrived[] = {0, 0, 1, 2}; // frames on the CPU after captures 0..3
    for (uint32_t c = 0; c < 4; ++c) {
        Capture buffers = Make(c);
        EXPECT_EQ(recorder.Capture(buffers.positions.get(), buffers.velocities.get(), buffers.colours.get()), int32_t(c));
        // The GPU buffers change after the capture: the capture keeps what was copied.
        buffers = Make(99);
        EXPECT_EQ(recorder.GetFrames().size(), arrived[c]) << c;
    }
    recorder.Flush();
    ASSERT_EQ(recorder.GetFrames().size(), 4u);
    EXPECT_EQ(recorder.GetParticleCount(), kParticles);
    for (uint32_t c = 0; c < 4; ++c) {
        const auto& frame = recorder.GetFrames()[c];
        ASSERT_EQ(frame.m_positions.size(), kParticles * 4u);
        ASSERT_EQ(frame.m_colours.size(), kParticles * 2u);
        for (size_t k : {size_t(0), size_t(kParticles * 4 - 1)}) {
            EXPECT_EQ(Word(frame.m_positions, k), c * 1000000 + k) << c;
            EXPECT_EQ(Word(frame.m_velocities, k), c * 1000000 + 500000 + k) << c;
        }
        EXPECT_EQ(frame.m_colours.back(), c * 1000000 + 900000 + kParticles * 2 - 1) << c;
    }
    recorder.Flush(); // nothing left
    EXPECT_EQ(recorder.GetFrames().size(), 4u);
}

TEST_F(ParticleCacheRecorderGpuTest, MismatchedBuffersCaptureNothing)
{
    ParticleCacheRecorder recorder;
    LogCapture log;
    Capture good = Make(1);
    Capture shorter = Make(2, kParticles / 2);
    EXPECT_EQ(recorder.Capture(nullptr, good.velocities.get(), good.colours.get()), -1);
    EXPECT_EQ(recorder.Capture(good.positions.get(), shorter.velocities.get(), good.colours.get()), -1);
    EXPECT_EQ(recorder.Capture(good.positions.get(), good.velocities.get(), good.colours.get()), 0);
    // A system resized in the middle of a recording is not mixed into it.
    EXPECT_EQ(recorder.Capture(shorter.positions.get(), shorter.velocities.get(), shorter.colours.get()), -1);
    recorder.Flush();
    EXPECT_EQ(recorder.GetFrames().size(), 1u);
}

} // namespace
