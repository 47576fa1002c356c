// Documents with the path-tracing node types, played by the program over
// several frames: a lit box on a floor seen through a "Viewport Path
// Tracer" and through a "Lightmap Baker", both tracing the scene's
// "Triangle Octree"; the baker's occlusion under a still and a sliding
// camera and its direct-light blend; and the baker with settings out of
// range, which is recorded and plays on.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/PathTraceReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

class PlayerPathTracerPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const char* file, int frame)
    {
        const std::string document = ReadPlayerData(std::string("raytrace/") + file + ".script");
        EXPECT_FALSE(document.empty()) << file;
        const std::string png = PlayToFrame(m_folder, file, document, frame, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

} // namespace

namespace {

// A frame as linear values 0..1, three a pixel.
std::vector<double> PathTracerFrameValues(const std::string& png, int& width, int& height)
{
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    width = height = 0;
    for (const FramePixel& p : pixels) {
        width = std::max(width, p.x + 1);
        height = std::max(height, p.y + 1);
    }
    std::vector<double> values(size_t(width) * height * 3, 0.0);
    for (const FramePixel& p : pixels) {
        double* v = &values[(size_t(p.y) * width + p.x) * 3];
        v[0] = p.colour.r / 255.0;
        v[1] = p.colour.g / 255.0;
        v[2] = p.colour.b / 255.0;
    }
    return values;
}

// Means over blocks of size x size pixels.
std::vector<double> PathTracerBlocks(const std::vector<double>& values, int width, int height, int size)
{
    const int bw = width / size, bh = height / size;
    std::vector<double> blocks(size_t(bw) * bh * 3, 0.0);
    for (int y = 0; y < bh * size; ++y)
        for (int x = 0; x < bw * size; ++x)
            for (int c = 0; c < 3; ++c)
                blocks[(size_t(y / size) * bw + x / size) * 3 + c] +=
                    values[(size_t(y) * width + x) * 3 + c] / double(size * size);
    return blocks;
}

} // namespace

TEST_F(PlayerPathTracerPeerGpuTest, ViewportPathTracerShowsTheBoxOverSeveralFrames)
{
    const std::string png = Play("viewport-path-tracer", 6);
    ASSERT_FALSE(png.empty()) << m_output;
    // The background is left as the layer drew it.
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "background");

    // A glowing panel (emissiveness 2) hangs over the ground in front of
    // the box: the surfaces the tracer draws come out about a fifth
    // brighter than the same document's with the panel dark (a tracer
    // that lists no emissive triangle shows both alike).
    auto litMean = [](const std::string& frame) {
        double sum = 0;
        int n = 0;
        for (const FramePixel& p : ReadFramePixels(frame)) {
            if (RgbNear(p.colour, {51, 102, 204}, 2)) continue;
            sum += p.colour.g / 255.0;
            ++n;
        }
        return n ? sum / n : 0.0;
    };
    const std::string glowing = "<PRP name=\"Emissiveness\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>";
    std::string document = ReadPlayerData("raytrace/viewport-path-tracer.script");
    const size_t at = document.find(glowing);
    ASSERT_NE(at, std::string::npos);
    document.replace(at, glowing.size(), "<PRP name=\"Emissiveness\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>");
    const std::string dark = PlayToFrame(m_folder, "dark-panel", document, 6, m_output);
    ASSERT_FALSE(dark.empty()) << m_output;
    EXPECT_GT(litMean(png), 1.1 * litMean(dark)) << litMean(png) << " against " << litMean(dark);
}

TEST_F(PlayerPathTracerPeerGpuTest, LightmapBakerShowsTheBoxOverSeveralFrames)
{
    const std::string png = Play("lightmap-baker", 6);
    ASSERT_FALSE(png.empty()) << m_output;
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "background");
}

TEST_F(PlayerPathTracerPeerGpuTest, SettingsOutOfRangeAreRecordedAndPlayOn)
{
    const std::string png = Play("raytrace-bad-values", 3);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("Lightmap Baker: mode 9 / lighting mode 7 unknown"), std::string::npos) << m_output;
}

namespace {

// The camera of the room documents: a little off the middle, so that the
// room's edges do not run through pixel centres.
PtCamera RoomCamera()
{
    PtCamera camera;
    camera.eye = {0.03, 2, -1.8};
    camera.verticalFov = 60.0 * 3.14159265358979 / 180.0;
    return camera;
}

// The room of the path-traced documents as the CPU tracer sees it.
PathTraceReference LitRoom()
{
    PathTraceReference room = PathTraceReference::Box();
    room.m_light = {{0.5, 3.2, 0.5}, {0.4, 0.4, 0.4}, 20.0, 30.0, true};
    return room;
}

// Its picture with 256 paths a pixel.
std::vector<double> RoomReference(int width, int height)
{
    return LitRoom().Render(RoomCamera(), width, height, 256, 7);
}

// A played frame's relative RMSE against the reference over blocks of
// size x size.
double RoomError(const std::vector<double>& values, const std::vector<double>& reference, int width, int height,
                 int size)
{
    return PathTraceReference::RelativeRmse(PathTracerBlocks(values, width, height, size),
                                            PathTracerBlocks(reference, width, height, size));
}

} // namespace

TEST_F(PlayerPathTracerPeerGpuTest, ViewportPathTracerErrorFallsAsOneOverRootFrames)
{
    // A closed room of six walls (red left, green right) lit by one omni
    // light, traced for 16 frames with the picture after 4 kept too,
    // against a CPU path tracer of the same room. (The player counts frames
    // from 0 and the tracer traces every frame: frame 15 holds 16 traces.
    // Frames 4 and 16 hold 5 and 17, whose noise falls only to 0.54.)
    // - The error of 2 x 2 pixel blocks falls about as 1 / sqrt(traces):
    //   4 times the traces leave at most 0.6 of it (0.51 to 0.57 over a
    //   dozen runs: the joins of light paths make rare bright samples).
    //   What stays whatever the traces is small: the reference's own noise
    //   (256 paths a pixel, 0.0065 of the mean) and the 8-bit frame
    //   (about 0.004): 0.008 in all against 0.026 of noise after 16 traces.
    // - Pixel by pixel against the CPU pinhole the error falls alike (0.10
    //   to 0.055). A frame one pixel off the pinhole's keeps 0.125 at the
    //   walls' edges however long it traces, and falls to no more than 0.8
    //   of where it started.
    // - After 16 traces its 4 x 4 blocks come within 3 % of it (octree
    //   cells lost to leaks, or eye rays starting with the G-buffer's
    //   leaning corner normals, put it 25 to 40 % off).
    // - No pixel is left far darker than the reference: every one keeps at
    //   least 0.7 of it (0.85 is the least seen). Eye rays whose start
    //   missed the octree's triangles took a normal rebuilt from the
    //   neighbours, which at the frame's border beside a wall faced away
    //   from the lamp: those pixels kept a third of their light.
    const std::string png = PlayFilesToFrame(m_folder, "room",
                                             {{"Tessarine.script", ReadPlayerData("raytrace/path-traced-room.script")}},
                                             15, m_output, " +automatedtestingalso 3");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    int width = 0, height = 0, earlyWidth = 0, earlyHeight = 0;
    const std::vector<double> late = PathTracerFrameValues(png, width, height);
    const std::vector<double> early =
        PathTracerFrameValues(png.substr(0, png.size() - 4) + "-3.png", earlyWidth, earlyHeight);
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 36);
    ASSERT_EQ(earlyWidth, width);
    ASSERT_EQ(earlyHeight, height);
    const std::vector<double> reference = RoomReference(width, height);
    const double earlyError = RoomError(early, reference, width, height, 2);
    const double lateError = RoomError(late, reference, width, height, 2);
    EXPECT_LE(lateError, 0.6 * earlyError) << earlyError << " " << lateError;
    const double earlyPixelError = RoomError(early, reference, width, height, 1);
    const double latePixelError = RoomError(late, reference, width, height, 1);
    EXPECT_LE(latePixelError, 0.65 * earlyPixelError) << earlyPixelError << " " << latePixelError;
    EXPECT_LT(latePixelError, 0.08);
    EXPECT_LT(RoomError(late, reference, width, height, 4), 0.03);
    for (size_t i = 0; i + 2 < reference.size(); i += 3) {
        const double played = late[i] + late[i + 1] + late[i + 2];
        const double expected = reference[i] + reference[i + 1] + reference[i + 2];
        EXPECT_GE(played, 0.7 * expected) << "pixel " << (i / 3) % size_t(width) << ", " << (i / 3) / size_t(width);
    }
}

TEST_F(PlayerPathTracerPeerGpuTest, FinalGatheringAddsTheLightCachesBounce)
{
    // The room with the octree's light cache, traced in final-gathering
    // mode: the direct light plus one bounce read from the cache's lit
    // cells. The frame lies well above the direct light alone and within a
    // fifth of a CPU path tracer of two bounces over 4 x 4 blocks (the
    // cache lights each cell once, at its centre: the rest of the gap).
    const std::string png =
        PlayToFrame(m_folder, "gather", ReadPlayerData("raytrace/final-gather-room.script"), 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    int width = 0, height = 0;
    const std::vector<double> values = PathTracerFrameValues(png, width, height);
    ASSERT_EQ(width, 64);
    const std::vector<double> frame = PathTracerBlocks(values, width, height, 4);
    auto reference = [&](int bounces) {
        PathTraceReference room = LitRoom();
        room.m_maxBounces = bounces;
        return PathTracerBlocks(room.Render(RoomCamera(), width, height, 32, 7), width, height, 4);
    };
    const std::vector<double> direct = reference(1), twoBounces = reference(2);
    double frameSum = 0, directSum = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        frameSum += frame[i];
        directSum += direct[i];
    }
    EXPECT_GT(frameSum, 1.1 * directSum);
    EXPECT_LT(PathTraceReference::RelativeRmse(frame, twoBounces), 0.2);
}

TEST_F(PlayerPathTracerPeerGpuTest, ViewportPathTracerLightsTheRoomWallsFromTheLamp)
{
    // The room traced for 16 frames: the red left wall and the grey back
    // wall, facing the lamp, come within a quarter of the CPU reference
    // (a tracer whose surfaces lose their normals gets no direct light and
    // shows a third of it).
    const std::string document = ReadPlayerData("raytrace/path-traced-room.script");
    const std::string png = PlayToFrame(m_folder, "room-walls", document, 16, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    int width = 0, height = 0;
    const std::vector<double> values = PathTracerFrameValues(png, width, height);
    ASSERT_EQ(width, 64);
    const std::vector<double> frame = PathTracerBlocks(values, width, height, 4);
    const std::vector<double> reference =
        PathTracerBlocks(LitRoom().Render(RoomCamera(), width, height, 32, 7), width, height, 4);
    struct Wall {
        const char* name;
        int bx, by, channel;
    };
    const int blocksWide = width / 4;
    for (const Wall& wall : {Wall{"red wall", 0, 4, 0}, Wall{"back wall", 7, 4, 1}}) {
        const size_t at = (size_t(wall.by) * blocksWide + wall.bx) * 3 + size_t(wall.channel);
        EXPECT_NEAR(frame[at], reference[at], 0.25 * reference[at]) << wall.name;
    }
}

namespace {

// The camera of the baker documents: 1.5 above the floor, 4 in front of
// the centre, looking along +z with a vertical field of view of 60 degrees.
PtCamera BakerCamera()
{
    PtCamera camera;
    camera.eye = {0, 1.5, -4};
    camera.verticalFov = 60.0 * 3.14159265358979 / 180.0;
    return camera;
}

// Relative RMSE over the pixels the reference covers (non-zero there):
// the frame's other pixels (background) count as black in the blocks.
double BakerCoveredError(std::vector<double> frame, const std::vector<double>& reference, int width, int height,
                         int block)
{
    for (size_t i = 0; i + 2 < reference.size(); i += 3)
        if (reference[i] + reference[i + 1] + reference[i + 2] <= 0.0) frame[i] = frame[i + 1] = frame[i + 2] = 0.0;
    std::vector<double> a = PathTracerBlocks(frame, width, height, block);
    std::vector<double> b = PathTracerBlocks(reference, width, height, block);
    std::vector<double> fa, fb;
    for (size_t i = 0; i + 2 < b.size(); i += 3) {
        if (b[i] + b[i + 1] + b[i + 2] <= 0.0) continue;
        for (int c = 0; c < 3; ++c) {
            fa.push_back(a[i + size_t(c)]);
            fb.push_back(b[i + size_t(c)]);
        }
    }
    return PathTraceReference::RelativeRmse(fa, fb);
}

} // namespace

TEST_F(PlayerPathTracerPeerGpuTest, LightmapBakerMatchesCpuOcclusionAndPointLight)
{
    // Ambient occlusion of a cube on a floor (white sky: albedo times the
    // share of open directions) against CPU Monte Carlo; a floor under one
    // omni light against the analytic irradiance (colour x cosine, no
    // falloff inside the inner distance). Only pixels of the floor slab's
    // top face and the cube are compared: the reference leaves the rest 0.
    // (Light blurred across the slab's front edge onto its dark front face,
    // or the magenta background counted in the edge blocks, put the floor
    // 17 % off.)
    //
    // The same cube seen from a camera that slides 2 units sideways into
    // the reference place over the first 0.4 s (about a pixel and a half a
    // frame), keeping all of its history: the accumulators follow their
    // surfaces, so after 13 frames the picture is as close to the
    // reference as the still camera's. (History dropped at every move
    // leaves one or two frames of samples; history left where it was, or
    // moved the wrong way, smears the cube's edges.)
    //
    // The lit floor again in occlusion mode (open sky: exactly 1 on the
    // floor) with "Direct Lighting Blend Amount" 0.5: every floor pixel is
    // albedo x (1 + 0.5 x the lamp's unshadowed light), that is
    // 0.8 + 0.5 x the direct-light reference.
    int width = 0, height = 0;
    {
        PathTraceReference scene;
        scene.AddBox({0, -0.1, 0}, {4.4, 0.2, 4.4}, {0.8, 0.8, 0.8});
        scene.AddBox({0, 0.5, 0}, {2, 2, 2}, {0.8, 0.8, 0.8});
        scene.m_ambient = {1, 1, 1};
        scene.m_maxBounces = 1;
        const std::string png = Play("baker-occlusion", 12);
        ASSERT_FALSE(png.empty()) << m_output;
        const std::vector<double> still = PathTracerFrameValues(png, width, height);
        const std::vector<double> reference = scene.Render(BakerCamera(), width, height, 64, 3);
        EXPECT_LT(BakerCoveredError(still, reference, width, height, 4), 0.05);

        const std::string moved = Play("baker-moving-camera", 13);
        ASSERT_FALSE(moved.empty()) << m_output;
        int movedWidth = 0, movedHeight = 0;
        const std::vector<double> frame = PathTracerFrameValues(moved, movedWidth, movedHeight);
        ASSERT_EQ(frame.size(), still.size());
        // Pixel by pixel (about 0.025 apart; 0.08 with the history dropped).
        auto withoutBackground = [](std::vector<double> v) {
            for (size_t i = 0; i + 2 < v.size(); i += 3)
                if (v[i] > 0.99 && v[i + 1] < 0.01 && v[i + 2] > 0.99) v[i] = v[i + 1] = v[i + 2] = 0.0;
            return v;
        };
        EXPECT_LT(BakerCoveredError(withoutBackground(frame), withoutBackground(still), width, height, 1), 0.045)
            << "against the still camera";
    }
    {
        PathTraceReference scene;
        scene.AddBox({0, -0.1, 0}, {4.4, 0.2, 4.4}, {0.8, 0.8, 0.8});
        scene.m_light = {{0.5, 1.5, 0}, {0.5, 0.5, 0.5}, 20.0, 30.0, true};
        scene.m_maxBounces = 1;
        std::vector<double> reference;
        {
            const std::string png = Play("baker-direct-light", 6);
            ASSERT_FALSE(png.empty()) << m_output;
            const std::vector<double> frame = PathTracerFrameValues(png, width, height);
            reference = scene.Render(BakerCamera(), width, height, 1, 3);
            EXPECT_LT(BakerCoveredError(frame, reference, width, height, 2), 0.03);
        }
        const std::string png = Play("baker-direct-blend", 2);
        ASSERT_FALSE(png.empty()) << m_output;
        const std::vector<double> frame = PathTracerFrameValues(png, width, height);
        int checked = 0;
        double largestLift = 0.0;
        for (int y = 1; y + 1 < height; ++y)
            for (int x = 1; x + 1 < width; ++x) {
                // Floor pixels whose 3 x 3 neighbours are floor too.
                bool inside = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) inside = inside && reference[(size_t(y + dy) * width + x + dx) * 3] > 0.0;
                if (!inside) continue;
                const size_t at = (size_t(y) * width + x) * 3;
                EXPECT_NEAR(frame[at + 1], 0.8 + 0.5 * reference[at + 1], 0.02) << x << ", " << y;
                largestLift = std::max(largestLift, 0.5 * reference[at + 1]);
                ++checked;
            }
        EXPECT_GT(checked, 200);
        EXPECT_GT(largestLift, 0.1); // the lamp's share is well above the tolerance
    }
}

TEST_F(PlayerPathTracerPeerGpuTest, TriangleModeLightsEveryTriangleOfAMeshFinerThanThePixels)
{
    // 8,192 triangles against 16 x 9 accumulating pixels: every triangle
    // keeps its own accumulator, so the whole ball shows its occlusion
    // (nearly open everywhere: close to its albedo), none of it black.
    const std::string png = Play("baker-triangles", 4);
    ASSERT_FALSE(png.empty()) << m_output;
    int covered = 0, dark = 0;
    for (const FramePixel& p : ReadFramePixels(png)) {
        if (RgbNear(p.colour, {255, 0, 255}, 8)) continue;
        ++covered;
        dark += p.colour.r < 60;
    }
    EXPECT_GT(covered, 100);
    EXPECT_LE(dark, covered / 20) << dark << " of " << covered;
}

TEST_F(PlayerPathTracerPeerGpuTest, TriangleModeDrawsNewPathsEveryFrame)
{
    // The occlusion document's cube on its floor, accumulated per triangle:
    // each frame starts the sums from zero with new paths, so the partly
    // occluded floor's noise differs from one frame to the next (the same
    // seeds again drew the very same picture every frame).
    std::string document = ReadPlayerData("raytrace/baker-occlusion.script");
    const std::string lighting = "<PRP name=\"Lighting Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
    ASSERT_NE(document.find(lighting), std::string::npos);
    document = Replace(document, lighting,
                       lighting + "<PRP name=\"Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    const std::string png = PlayFilesToFrame(m_folder, "baker-facets", {{"Tessarine.script", document}}, 3, m_output,
                                             " +automatedtestingalso 2");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const std::vector<FramePixel> before = ReadFramePixels(png.substr(0, png.size() - 4) + "-2.png");
    const std::vector<FramePixel> after = ReadFramePixels(png);
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += !RgbNear(before[i].colour, after[i].colour, 0);
    EXPECT_GT(changed, 20) << "pixels changed from frame 2 to frame 3";
}
