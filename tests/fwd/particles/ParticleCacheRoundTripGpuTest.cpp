// A particle system recorded and played back on the GPU: the recorder
// captures three frames of a system's buffers and writes them as a
// ".pcache"; the cache emitter plays the file into another system's
// buffers, and at each frame's time every slot stands where the recording
// had its particle, with its colour, the frames wrapping after the last.

#include "FwdTestSupport.h"

#include "core/renderer/ExrWriter.h"
#include "core/system/FileStream.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleCacheRecorder.h"
#include "fwd/particles/ParticleCacheStream.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUCacheEmitterNode.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
using RoundTripVec4 = std::array<float, 4>;

// With 64 particles the red value k / 64 runs from 0 to 63 / 64 in steps that a half holds
// exactly, and three frames are enough for playback to run past the end and wrap.
constexpr uint32_t kRoundTripParticles = 64, kRoundTripFrames = 3;

// Particle k of recorded frame f: positions that no half-float holds.
RoundTripVec4 RecordedPosition(uint32_t f, uint32_t k)
{
    // Frame 2, particle 10 stands at x = 0.2 + 0.13 = 0.33, y = sin(3.7), z = -0.7 + 0.011 * 20 =
    // -0.48. The product f * k moves each particle at its own pace along z, so a slot filled from
    // the wrong particle or frame shows up. The w of 3 is a positive remaining life.
    return {0.1f * float(f) + 0.013f * float(k), std::sin(0.37f * float(k)), -0.7f + 0.011f * float(f * k), 3.0f};
}

// Its colour, four halves: red k / 64 and alpha 1 in (red | blue << 16),
// (green | alpha << 16); green steps with the frame.
std::array<uint32_t, 2> RecordedColour(uint32_t f, uint32_t k)
{
    // Particle 32 of frame 1 packs red 0.5 (0x3800) under blue 0.25 (0x3400) as 0x34003800, and
    // green 0.5 under alpha 1 (0x3C00) as 0x3C003800. These values are exact in a half, which is
    // what lets the playback check compare whole words for equality.
    return {uint32_t(Core::FloatToHalf(float(k) / 64.0f)) | uint32_t(Core::FloatToHalf(0.25f)) << 16,
            uint32_t(Core::FloatToHalf(0.5f * float(f))) | uint32_t(Core::FloatToHalf(1.0f)) << 16};
}

class ParticleCacheRoundTripGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }
    void TearDown() override
    {
        // The stream and the buffers are given up before the base teardown, while what the base
        // set up still exists.
        m_stream.Close();
        m_owned.clear();
        FwdGpuFixture::TearDown();
    }
    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        // m_owned keeps a reference, so the plain pointer handed back stays valid until TearDown
        // clears the list; growth of the vector moves the references, not the buffers.
        m_owned.emplace_back(Tessarine::Fwd::ObjectCompute::Make(count, size, data, true));
        EXPECT_NE(m_owned.back().Get(), nullptr);
        return m_owned.back();
    }

    // Three frames of a recorded system, captured on the GPU and written.
    void Record(const std::string& path)
    {
        std::vector<RoundTripVec4> positions(kRoundTripParticles), velocities(kRoundTripParticles, {0, 0, 0, 5});
        std::vector<uint32_t> colours(2 * kRoundTripParticles);
        D3D11::StructuredBuffer* p = Buffer(positions.data(), kRoundTripParticles, 16);
        D3D11::StructuredBuffer* v = Buffer(velocities.data(), kRoundTripParticles, 16);
        D3D11::StructuredBuffer* c = Buffer(colours.data(), kRoundTripParticles, 8);
        Tessarine::Fwd::ParticleCacheRecorder recorder;
        recorder.Reset();
        Core::FileStreamPosix file;
        // A failed ASSERT in this helper returns from Record only; the test then goes on to its
        // own checks on the opened stream.
        ASSERT_TRUE(file.Create(path, true, false));
        ASSERT_TRUE(recorder.BeginFile(file));
        for (uint32_t f = 0; f < kRoundTripFrames; ++f) {
            for (uint32_t k = 0; k < kRoundTripParticles; ++k) {
                positions[k] = RecordedPosition(f, k);
                const auto colour = RecordedColour(f, k);
                colours[2 * k] = colour[0];
                colours[2 * k + 1] = colour[1];
            }
            Context()->UpdateSubresource(p->GetBuffer(), 0, nullptr, positions.data(), 0, 0);
            Context()->UpdateSubresource(c->GetBuffer(), 0, nullptr, colours.data(), 0, 0);
            ASSERT_EQ(recorder.Capture(p, v, c), int32_t(f));
            ASSERT_TRUE(recorder.WriteFrames(file));
        }
        // Flush and one more WriteFrames bring out frames that the calls in the loop may not have
        // written yet. They must come before EndFile, and the count of three is checked only after
        // it.
        recorder.Flush();
        ASSERT_TRUE(recorder.WriteFrames(file));
        ASSERT_TRUE(recorder.EndFile(file));
        EXPECT_EQ(recorder.GetWrittenFrameCount(), kRoundTripFrames);
        file.Close();
    }

    TempFolder m_folder;
    Tessarine::Fwd::ParticleCacheStream m_stream;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

TEST_F(ParticleCacheRoundTripGpuTest, RecordedFramesPlayBackWhereTheyWereRecorded)
{
    Record(m_folder.Disk("round.pcache"));
    ASSERT_TRUE(m_stream.Open(m_folder.Engine("round.pcache"), true));
    ASSERT_EQ(m_stream.GetParticleCount(), kRoundTripParticles);
    ASSERT_EQ(m_stream.GetFrameCount(), kRoundTripFrames);

    Tessarine::Fwd::ParticleGPUCacheEmitterNode emitter;
    emitter.m_cacheStream = &m_stream;
    emitter.m_playbackRate.SetValue(1.0f);
    emitter.m_emitterActive.SetValue(1.0f);
    emitter.m_materialIndex = 1;
    emitter.m_worldMatrix.SetIdentity();
    Tessarine::Fwd::ParticleGPUBufferSet buffers;
    // A w of -1 marks a slot as dead, so a live particle found later was put there by the emitter.
    const std::vector<RoundTripVec4> dead(kRoundTripParticles, {0, 0, 0, -1}), zero(kRoundTripParticles);
    const std::vector<uint32_t> properties(4 * kRoundTripParticles, 0), colours(2 * kRoundTripParticles, 0);
    buffers.m_positionLife = Buffer(dead.data(), kRoundTripParticles, 16);
    buffers.m_velocityTime = Buffer(zero.data(), kRoundTripParticles, 16);
    buffers.m_property = Buffer(properties.data(), kRoundTripParticles, 16);
    buffers.m_colour = Buffer(colours.data(), kRoundTripParticles, 8);
    buffers.m_affectorVelocity = Buffer(zero.data(), kRoundTripParticles, 16);
    buffers.m_particleCount = kRoundTripParticles;
    buffers.m_stepDelta = 1.0f / 60.0f;

    // Frames 0, 1, 2, then 3 and 4 (past the last) wrap to 0 and 1.
    for (uint32_t frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const uint32_t recorded = frame % kRoundTripFrames;
        // Killing all slots again before each Emit stops positions left from the round before from
        // passing the checks.
        Context()->UpdateSubresource(buffers.m_positionLife->GetBuffer(), 0, nullptr, dead.data(), 0, 0);
        // Times fall on whole frames, so no blend of two frames is expected: round 4 asks for time
        // 4 / kFramesPerSecond, which wraps to recorded frame 1.
        m_context->m_time = float(frame) / Tessarine::Fwd::ParticleCacheStream::kFramesPerSecond;
        emitter.Emit(m_context.get(), &buffers);
        const auto positions = ReadStructuredBuffer<RoundTripVec4>(buffers.m_positionLife);
        const auto played = ReadStructuredBuffer<uint32_t>(buffers.m_colour);
        for (uint32_t k = 0; k < kRoundTripParticles; ++k) {
            const RoundTripVec4 expected = RecordedPosition(recorded, k);
            // The largest x is 0.2 + 0.013 * 63 = 1.019, where the tolerance is just under 0.001;
            // values below 1 share the floor of 1 / 1024.
            for (int a = 0; a < 3; ++a) {
                // Within what a half float keeps of the value.
                const float tolerance = std::max(std::fabs(expected[a]), 1.0f) / 1024.0f;
                EXPECT_NEAR(positions[k][a], expected[a], tolerance) << "particle " << k << " axis " << a;
            }
            EXPECT_GT(positions[k][3], 0.0f) << "particle " << k;
            const auto colour = RecordedColour(recorded, k);
            EXPECT_EQ(played[2 * k], colour[0]) << "particle " << k;
            EXPECT_EQ(played[2 * k + 1], colour[1]) << "particle " << k;
        }
    }
}

} // namespace
