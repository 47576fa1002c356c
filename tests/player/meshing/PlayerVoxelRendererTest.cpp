// "Voxel Renderer" and "Voxel Curl Noise Affector" in a played document: a
// voxel root of 16 x 16 x 16 cells (its own volume not drawn) hands its record
// to a curl-noise affector and then to a voxel renderer among its
// children. The renderer's effect marches the record's positions column by
// column (2 x 2 pixels a column, opacity 0.25 a cell) over the magenta
// background. With an affector effect that lacks "VoxelCurlNoise" the
// positions stay the root's, c / 16, and the frame is the CPU march of them;
// with the curl effect the positions move and the march shows it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

constexpr int kMarchedGrid = 16;

// The march of column (x, y) over the unmoved positions, 8 bits a channel.
Rgb VoxelMarchedColumn(int x, int y)
{
    float colour[3] = {0, 0, 0}, opacity = 0;
    for (int z = 0; z < kMarchedGrid; ++z) {
        const float p[3] = {float(x) / kMarchedGrid, float(y) / kMarchedGrid, float(z) / kMarchedGrid};
        for (int c = 0; c < 3; ++c) colour[c] += (1.0f - opacity) * 0.25f * p[c];
        opacity += (1.0f - opacity) * 0.25f;
    }
    auto byte = [](float v) { return int(std::lround(v * 255.0f)); };
    return {byte(colour[0]), byte(colour[1]), byte(colour[2])};
}

class PlayerVoxelRendererGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const char* curlShader)
    {
        const std::string document =
                ReplaceAll(ReadPlayerData("meshing/voxel-renderer.script"), "@CURLSHADER@", curlShader);
        const std::string png = PlayFilesToFrame(
                m_folder, name,
                {{"Tessarine.script", document},
                 {"shaders/voxel-renderer-columns.fx", ReadPlayerData("meshing/voxel-renderer-columns.fx")},
                 {"shaders/voxel-curl-noise.fx", ReadFile(TessTest::TestDataDir() + "/fwd/voxel-curl-noise.fx")}},
                3, m_output, " +height 36");
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("shader error"), std::string::npos) << m_output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerVoxelRendererGpuTest, TheRootsRecordIsMarchedAndKeptWithoutACurlTechnique)
{
    const PlayedFrame frame = Play("kept", "1");
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 36);
    for (int y = 0; y < kMarchedGrid; ++y)
        for (int x = 0; x < kMarchedGrid; ++x)
            ExpectRgbNear(frame.At(2 * x + 1, 2 * y + 1), VoxelMarchedColumn(x, y), 2,
                          "column " + std::to_string(x) + "," + std::to_string(y));
    // Past the grid's columns the background stays.
    ExpectRgbNear(frame.At(40, 10), {255, 0, 255}, 0, "right of the grid");
    ExpectRgbNear(frame.At(10, 34), {255, 0, 255}, 0, "below the grid");
}

TEST_F(PlayerVoxelRendererGpuTest, VoxelCurlNoiseMovesThePlayedPositions)
{
    const PlayedFrame frame = Play("moved", "2");
    ASSERT_EQ(frame.width, 64);
    int moved = 0;
    for (int y = 0; y < kMarchedGrid; ++y)
        for (int x = 0; x < kMarchedGrid; ++x) moved += !RgbNear(frame.At(2 * x + 1, 2 * y + 1), VoxelMarchedColumn(x, y), 6);
    EXPECT_GT(moved, kMarchedGrid * kMarchedGrid / 2);
    ExpectRgbNear(frame.At(40, 10), {255, 0, 255}, 0, "right of the grid");
}

} // namespace
