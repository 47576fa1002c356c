// "Environment Map" played by the program: an orange box on a black metal
// floor that reflects, drawn with deferred shading. The environment is an
// equirectangular picture made by ImageMagick inside the archive (red above
// the horizon, blue below); the floor, looking down at it, shows the red
// sky only with the node in the scene, and the box (no environment
// mapping) stays as it is. Where the floor mirrors the sky and where its
// reflections meet the box is traced on the CPU from the document's
// camera and shapes over the whole floor, not only the row at the box's
// foot.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

// What the mirror floor of the document shows at a pixel of the 64 x 36
// frame: traced from the lens (z -6, zoom 3.2) to the floor (y -1.05, x and
// z within 6) and on from there, mirrored, to the box's front face (z -1, x
// within 1, y from the floor to 0.4); for the box, the pixel that shows the
// point the reflection meets.
struct FloorTrace {
    enum Sees { kNoFloor, kSky, kBox } sees = kNoFloor;
    int boxX = 0, boxY = 0;
};

FloorTrace TraceFloor(int px, int py)
{
    const double t = 1.0 / 3.2, aspect = 64.0 / 36.0, pixelsPerSlope = 18.0 / t;
    const double dx = ((px + 0.5) / 32.0 - 1.0) * aspect * t, dy = (1.0 - (py + 0.5) / 18.0) * t;
    FloorTrace trace;
    if (dy >= 0.0) return trace;
    // The ray (dx, dy, 1) meets the floor at z = -6 + s; the box's face,
    // 5 away, hides what lies behind it.
    const double s = -1.05 / dy, x = s * dx, z = -6.0 + s;
    const bool behindTheBox = z > -1.0 && std::fabs(5.0 * dx) <= 1.0;
    if (std::fabs(x) > 6.0 || std::fabs(z) > 6.0 || behindTheBox) return trace;
    trace.sees = FloorTrace::kSky;
    // Mirrored, the ray rises again as steeply as it fell.
    if (z >= -1.0) return trace;
    const double u = -1.0 - z, bx = x + u * dx, by = -1.05 - u * dy;
    if (std::fabs(bx) > 1.0 || by > 0.4) return trace;
    trace.sees = FloorTrace::kBox;
    trace.boxX = int(std::floor(32.0 + bx / 5.0 * pixelsPerSlope));
    trace.boxY = int(std::floor(18.0 - by / 5.0 * pixelsPerSlope));
    return trace;
}

// Whether the pixel and its eight neighbours see the same.
bool FloorSeesAround(int px, int py, FloorTrace::Sees what)
{
    for (int y = py - 1; y <= py + 1; ++y)
        for (int x = px - 1; x <= px + 1; ++x)
            if (TraceFloor(x, y).sees != what) return false;
    return true;
}

class PlayerEnvironmentMapGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = m_folder.Disk("sky.png");
        RunCommand("convert -size 64x16 xc:red -size 64x16 xc:blue -append PNG32:" + ShellQuote(path));
        m_sky = ReadFile(path);
        ASSERT_GT(m_sky.size(), 8u) << "ImageMagick made no picture";
    }

    std::string Play(const std::string& name, const std::string& document)
    {
        std::string output;
        const std::string png =
            PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"images/sky.png", m_sky}}, 3, output);
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_sky;
};

TEST_F(PlayerEnvironmentMapGpuTest, TheMetalFloorReflectsTheSkyAndTheBoxKeepsItsColour)
{
    const std::string document = ReadPlayerData("postfx3d/reflective-floor.script");
    const std::string envmapLink = "\t\t\t\t<ChildLink guid=\"3c5e7a91-4d2b-4e6f-9a8b-7c6d5e4f0006\"/>\n";
    ASSERT_NE(document.find(envmapLink), std::string::npos);
    const std::string mapped = Play("envmap-on", document);
    const std::string plain = Play("envmap-off", Replace(document, envmapLink, ""));
    ASSERT_FALSE(mapped.empty());
    ASSERT_FALSE(plain.empty());
    // The black floor has nothing of its own; with the map it mirrors the
    // sky above the horizon at full strength wherever the CPU traces the
    // sky (a metal facing the eye at a grazing angle takes nearly all of
    // it), far beside the box as well as near. Without the map the
    // screen-space reflections still show the box on every row the CPU
    // traces to it, in the colour of the box's point it meets, dimmed at
    // most by half by their fades; the sky they miss stays black.
    const PlayedFrame mappedFrame = ReadPlayedFrame(mapped), plainFrame = ReadPlayedFrame(plain);
    ASSERT_EQ(mappedFrame.height, 36);
    ASSERT_EQ(plainFrame.height, 36);
    int sky = 0, box = 0;
    for (int y = 1; y < 35; ++y)
        for (int x = 1; x < 63; ++x) {
            const std::string where = "the floor at " + std::to_string(x) + ", " + std::to_string(y);
            const FloorTrace trace = TraceFloor(x, y);
            if (FloorSeesAround(x, y, FloorTrace::kSky)) {
                ++sky;
                ExpectRgbNear(plainFrame.At(x, y), {0, 0, 0}, 2, where + ", plain");
                const Rgb floor = mappedFrame.At(x, y);
                EXPECT_GT(floor.r, 180) << where;
                EXPECT_LT(floor.g + floor.b, 20) << where;
            } else if (FloorSeesAround(x, y, FloorTrace::kBox)) {
                ++box;
                const Rgb floor = plainFrame.At(x, y), face = plainFrame.At(trace.boxX, trace.boxY);
                EXPECT_LE(floor.r, face.r + 2) << where << " and the box at " << trace.boxX << ", " << trace.boxY;
                EXPECT_GE(floor.r, face.r / 2 - 2) << where << " and the box at " << trace.boxX << ", " << trace.boxY;
                EXPECT_GE(floor.r, floor.g) << where;
                EXPECT_GE(floor.g, floor.b) << where;
            }
        }
    EXPECT_GT(sky, 300);
    EXPECT_GT(box, 60);
    // The box takes no environment mapping.
    ExpectRgbNear(PixelRgb(mapped, 32, 29), PixelRgb(plain, 32, 29), 2, "the box");
}

} // namespace
