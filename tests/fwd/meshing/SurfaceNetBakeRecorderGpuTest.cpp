// The bake recorder: the four-slot ring reads each frame back when its
// slot comes round again and the rest at the end, in recording order; the
// packed net reads back through the file format equal to the masks
// recorded; a grid that changes or exceeds 256 cells stops the recording
// with a record.
#include "BakedSurfaceNetTestSupport.h"
#include "FwdTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TessTest;
namespace Fwd = Tessarine::Fwd;
using Tessarine::TessarineResource::BakedSurfaceNet;

namespace {

class SurfaceNetBakeRecorderGpuTest : public FwdGpuFixture {};

// Writes the masks into the frame buffer as the mask kernel does: one
// 32-bit value per cell, the mask in its low byte (the rest is noise the
// recorder must drop).
bool RecorderWriteMasks(Fwd::SurfaceNetBakeRecorder& recorder, const std::vector<uint8_t>& masks, uint32_t n)
{
    Tessarine::D3D11::StructuredBuffer* buffer = recorder.GetFrameBuffer(n, n, n);
    if (!buffer) return false;
    auto* values = static_cast<uint32_t*>(buffer->Lock());
    if (!values) return false;
    for (size_t i = 0; i < masks.size(); ++i) values[i] = 0xAB00u << 8 | masks[i];
    buffer->Unlock();
    return true;
}

TEST_F(SurfaceNetBakeRecorderGpuTest, TheRingReadsFramesBackInRecordingOrder)
{
    const struct {
        int32_t frames;
        std::vector<uint32_t> beforeEnd, all;
    } cases[] = {
            {6, {0, 1}, {0, 1, 2, 3, 4, 5}},
            {2, {}, {0, 1}},
            {9, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    const uint32_t n = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        Fwd::SurfaceNetBakeRecorder recorder;
        for (int32_t f = 0; f < c.frames; ++f)
            ASSERT_TRUE(RecorderWriteMasks(recorder, std::vector<uint8_t>(n * n * n, uint8_t(f + 1)), n));
        EXPECT_EQ(recorder.GetReadBackOrder(), c.beforeEnd);
        recorder.ReadBackPending();
        EXPECT_EQ(recorder.GetReadBackOrder(), c.all);
        ASSERT_EQ(recorder.GetFrameCount(), size_t(c.frames));
        for (int32_t f = 0; f < c.frames; ++f) EXPECT_EQ(recorder.GetFrame(size_t(f))[5], uint8_t(f + 1));
        recorder.ReadBackPending();
        EXPECT_EQ(recorder.GetFrameCount(), size_t(c.frames)) << "each frame is read back once";
    }
}

TEST_F(SurfaceNetBakeRecorderGpuTest, RecordedMasksSurviveTheFileRoundTrip)
{
    // A sphere moving along x over seven frames at 16^3, one frame all
    // inside and one all outside (entries of 0 cells).
    const uint32_t n = 16;
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 5; ++f) frames.push_back(BakedSphereMasks(int32_t(n), 5.0f + float(f), 8, 8, 4));
    frames.push_back(std::vector<uint8_t>(n * n * n, 255));
    frames.push_back(std::vector<uint8_t>(n * n * n, 0));

    Fwd::SurfaceNetBakeRecorder recorder;
    for (const auto& masks : frames) ASSERT_TRUE(RecorderWriteMasks(recorder, masks, n));
    recorder.ReadBackPending();
    BakedSurfaceNet built;
    recorder.BuildBakedSurfaceNet(built, 15);
    recorder.Clear();
    EXPECT_EQ(recorder.GetFrameCount(), 0u);

    BakedSurfaceNet loaded;
    ASSERT_TRUE(BakedNetFromBytes(loaded, SavedBakedAnimation(built)));
    const BakedSurfaceNet expected = BakedNetOfMasks(frames, int32_t(n), 15);
    EXPECT_EQ(loaded.m_numFrames, 7);
    EXPECT_EQ(loaded.m_frameRate, 15);
    EXPECT_EQ(loaded.m_gridSize[0], 16);
    EXPECT_FALSE(loaded.m_hasShades);
    EXPECT_EQ(loaded.m_cells, expected.m_cells);
    ASSERT_EQ(loaded.m_frames.size(), expected.m_frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(loaded.m_frames[f].m_firstCell, expected.m_frames[f].m_firstCell) << f;
        EXPECT_EQ(loaded.m_frames[f].m_numCells, expected.m_frames[f].m_numCells) << f;
    }
    EXPECT_GT(loaded.m_frames[0].m_numCells, 0);
    EXPECT_EQ(loaded.m_frames[5].m_numCells, 0);
    EXPECT_EQ(loaded.m_frames[6].m_firstCell, loaded.m_frames[5].m_firstCell);
    // The first word of the first frame is its lowest z, then y, then x.
    const uint32_t first = loaded.m_cells[0];
    EXPECT_EQ(first >> 24, frames[0][(first & 0xFF) + n * (((first >> 8) & 0xFF) + n * ((first >> 16) & 0xFF))]);
}

TEST_F(SurfaceNetBakeRecorderGpuTest, AGridChangeOrOversizedGridStopsTheRecording)
{
    const struct {
        const char* name;
        uint32_t first[3], second[3];
        bool firstTaken;
    } cases[] = {
            {"changed", {8, 8, 8}, {16, 8, 8}, true},
            {"too large", {257, 4, 4}, {4, 4, 4}, false},
            {"empty", {0, 4, 4}, {4, 4, 4}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Fwd::SurfaceNetBakeRecorder recorder;
        EXPECT_EQ(recorder.GetFrameBuffer(c.first[0], c.first[1], c.first[2]) != nullptr, c.firstTaken);
        EXPECT_EQ(recorder.GetFrameBuffer(c.second[0], c.second[1], c.second[2]), nullptr);
        EXPECT_TRUE(recorder.HasFailed());
        EXPECT_TRUE(log.Contains("bake stopped")) << log.Output();
        recorder.Clear();
        EXPECT_FALSE(recorder.HasFailed());
        EXPECT_NE(recorder.GetFrameBuffer(4, 4, 4), nullptr);
    }
}

} // namespace
