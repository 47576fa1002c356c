// "Photon Visualiser" with "Line Renderer" in a played document: an omni
// "Light" in front of a white square wall, a "Triangle Octree" over the
// wall, photons emitted from the lamp and drawn as red lines, and the
// wall's own edges drawn in green by a second renderer. Both renderers are
// moved far to the side by their own transforms, which must not move what
// they draw: the edges follow the wall's transform and the photon lines
// hold world positions.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/gpu/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

const char* const kPhotonWallQuad = "v -2 -2 0\nv 2 -2 0\nv 2 2 0\nv -2 2 0\nf 1 2 3 4\n";

struct PhotonLinesFrame {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;

    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    // Pixels of the 64 x 36 frame where one channel stands above 150 and the other two below 90.
    int CountDominant(int channel) const
    {
        int n = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = At(x, y);
                bool others = true;
                for (int c = 0; c < 3; ++c) others = others && (c == channel || p[c] < 90);
                n += p[channel] > 150 && others ? 1 : 0;
            }
        return n;
    }
};

class PlayerPhotonLinesGpuTest : public ::testing::Test {
protected:
    PhotonLinesFrame Play(const std::string& name, const char* thick,
                          const std::vector<std::pair<std::string, std::string>>& changes = {},
                          const char* wall = kPhotonWallQuad)
    {
        std::string document = ReplaceAll(ReadPlayerData("raytrace/photon-lines.script"), "@THICK@", thick);
        for (const auto& [from, to] : changes) document = ReplaceAll(document, from, to);
        return PlayDocument(name, document, wall);
    }

    // A document of its own, with the wall quad beside it.
    PhotonLinesFrame PlayDocument(const std::string& name, const std::string& document,
                                  const char* wall = kPhotonWallQuad,
                                  std::vector<std::pair<std::string, std::string>> files = {})
    {
        files.emplace_back("Tessarine.script", document);
        files.emplace_back("quad.obj", wall);
        const std::string png = PlayFilesToFrame(m_folder, name, files, 3, m_output);
        PhotonLinesFrame frame;
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        if (!png.empty()) {
            EXPECT_TRUE(GoldenDetail::ReadPng(png, frame.rgba, frame.width, frame.height));
        }
        return frame;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerPhotonLinesGpuTest, PhotonPathsAndObjectEdgesAreDrawnWhereTheyAre)
{
    const PhotonLinesFrame thin = Play("photon-lines-thin", "0");
    ASSERT_EQ(thin.width, 64u);
    // The wall's middle keeps its own white: edges are lines, not a fill.
    const uint8_t* middle = thin.At(32, 18);
    EXPECT_GT(middle[0], 200);
    EXPECT_GT(middle[1], 200);
    // Its outline in green, where the wall is (the renderer's own transform
    // would put it far off screen).
    const int edges = thin.CountDominant(1);
    EXPECT_GT(edges, 20) << m_output;
    // Photons leave the lamp in front of the wall in every direction; their
    // lines are red, grown at the rate the keys give (the stored one is 0).
    EXPECT_GT(thin.CountDominant(0), 20) << m_output;

    // Thick lines are quads built per line: the same outline covers more
    // pixels.
    const PhotonLinesFrame thick = Play("photon-lines-thick", "1");
    ASSERT_EQ(thick.width, 64u);
    EXPECT_GT(thick.CountDominant(1), edges + 20);
}

// A wall with a zero-area face and a face with a vertex that is not a
// number, and values out of every range: a negative photon capacity (the
// largest), more paths than are traced, a pre-roll of years (at a low
// rate, so that a minute of photons stays quick to trace), a blend mode
// past the table and a negative thickness. The document plays on: the
// pre-roll is shortened with a warning and the wall's good face is drawn.
TEST_F(PlayerPhotonLinesGpuTest, DegenerateFacesAndBadValuesLogAndPlayOn)
{
    const char* const wall = "v -2 -2 0\nv 2 -2 0\nv 2 2 0\nv -2 2 0\nv nan 0 0\n"
                             "f 1 2 3 4\nf 1 1 2\nf 1 5 2\n";
    auto value = [](const char* property, const char* v) {
        return std::string("name=\"") + property + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + v + "\"";
    };
    const PhotonLinesFrame frame = Play("photon-lines-bad-values", "1",
                                        {{value("Emission Rate", "2000"), value("Emission Rate", "10")},
                                         {value("Max Num Photons", "256"), value("Max Num Photons", "-1")},
                                         {value("Num Paths Per Ray", "1"), value("Num Paths Per Ray", "300")},
                                         {value("Pre-Roll Time", "0"), value("Pre-Roll Time", "1e9")},
                                         {value("Blend Mode", "0"), value("Blend Mode", "12")},
                                         {value("Thickness", "10"), value("Thickness", "-3")}},
                                        wall);
    ASSERT_EQ(frame.width, 64u);
    EXPECT_NE(m_output.find("shortened to 60 s"), std::string::npos) << m_output;
    // The wall's good face is drawn.
    EXPECT_GT(frame.At(32, 18)[0], 200);
    EXPECT_GT(frame.At(32, 18)[2], 200);
}

// Reflections: a black metallic mirror (rough 0.5, reflections on) in a
// deferred frame, photons from a lamp in front of it drawn by a renderer
// whose "Alpha" is 0, so the lines themselves leave no trace. With
// "Reflections" on the mirror shows the red lines' glossy reflections in
// its lighting; off, it stays black.
TEST_F(PlayerPhotonLinesGpuTest, ReflectionsOfThePhotonLinesLightAMirror)
{
    const std::string document = ReadPlayerData("raytrace/line-reflections.script");
    ASSERT_FALSE(document.empty());
    struct Case {
        const char* name;
        const char* reflections;
        bool reflected;
    };
    for (const Case& c : {Case{"line-reflections-on", "1", true}, Case{"line-reflections-off", "0", false}}) {
        SCOPED_TRACE(c.name);
        const PhotonLinesFrame frame = PlayDocument(c.name, ReplaceAll(document, "@REFLECTIONS@", c.reflections));
        ASSERT_EQ(frame.width, 64u);
        int red = 0, other = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                const uint8_t* p = frame.At(x, y);
                red += p[0] > 40 && p[1] < p[0] / 4 && p[2] < p[0] / 4 ? 1 : 0;
                other += p[1] > 40 || p[2] > 40 ? 1 : 0;
            }
        if (c.reflected) {
            EXPECT_GT(red, 10) << m_output;
        } else {
            EXPECT_EQ(red, 0);
        }
        // The lines are red: nothing else is reflected or drawn.
        EXPECT_EQ(other, 0);
    }
}

// A stereo camera shows the two eyes side by side: the wall's edges are
// drawn once in each eye's half, through that eye. The left eye, one unit
// to the left, sees the square right of its half's middle; the right eye
// sees it left of its half's middle.
TEST_F(PlayerPhotonLinesGpuTest, EachStereoViewDrawsTheEdgesThroughItsEye)
{
    const PhotonLinesFrame frame = PlayDocument("line-renderer-stereo",
                                                ReadPlayerData("raytrace/line-renderer-stereo.script"));
    ASSERT_EQ(frame.width, 64u);
    double sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x) {
            const uint8_t* p = frame.At(x, y);
            if (p[1] > 150 && p[0] < 90 && p[2] < 90) {
                const int half = x < frame.width / 2 ? 0 : 1;
                sum[half] += x;
                ++count[half];
            }
        }
    // Each half holds an outline of at least its top and bottom sides.
    ASSERT_GT(count[0], 20) << m_output;
    ASSERT_GT(count[1], 20) << m_output;
    const double quarter = frame.width / 4.0;
    EXPECT_GT(sum[0] / count[0], quarter + 0.5);
    EXPECT_LT(sum[1] / count[1], 3 * quarter - 0.5);
}

// A thick line of a single view fades into the scene's depth instead of
// being cut by it: a rod leaning through the wall (from in front of it at
// the bottom to behind it at the top) is drawn by its edges, 1.2 units
// wide. Behind the wall it is hidden, in front of it whole, and over the
// 0.6 units of depth either side of the crossing it blends into the wall
// row by row.
TEST_F(PlayerPhotonLinesGpuTest, AThickLineFadesIntoTheWallItCrosses)
{
    const char* rod = "v -0.002 -3 -2.5\nv 0.002 -3 -2.5\nv 0.002 3 3.5\nv -0.002 3 3.5\nf 1 2 3 4\n";
    // One-sample and multisampled layers (the per-sample techniques).
    for (const char* antialiasing : {"0", "1"}) {
        SCOPED_TRACE(std::string("Antialiasing ") + antialiasing);
        const std::string document =
                ReplaceAll(ReadPlayerData("raytrace/line-soft-depth.script"), "@AA@", antialiasing);
        const PhotonLinesFrame frame = PlayDocument(std::string("line-soft-depth-") + antialiasing, document,
                                                    kPhotonWallQuad, {{"rod.obj", rod}});
        ASSERT_EQ(frame.width, 64u);
        // The rod's middle column: the greenest (least red) pixel of the bottom row.
        auto greenness = [&](uint32_t x) { return 255 - frame.At(x, 35)[0] + frame.At(x, 35)[1]; };
        uint32_t column = 0;
        for (uint32_t x = 1; x < frame.width; ++x)
            if (greenness(x) > greenness(column)) column = x;
        ASSERT_GE(column, 5u);
        // Down that column over the white wall: hidden rows are white, whole
        // rows green, faded ones between.
        int hidden = 0, whole = 0, faded = 0, wallRows = 0;
        for (uint32_t y = 0; y < frame.height; ++y) {
            if (frame.At(column - 5, y)[0] < 200) continue; // off the wall
            ++wallRows;
            const uint8_t red = frame.At(column, y)[0];
            EXPECT_GT(frame.At(column, y)[1], 240) << "row " << y;
            hidden += red > 245 ? 1 : 0;
            whole += red < 40 ? 1 : 0;
            faded += red >= 40 && red <= 245 ? 1 : 0;
        }
        EXPECT_GE(wallRows, 18) << m_output;
        EXPECT_GE(hidden, 4);
        EXPECT_GE(whole, 4);
        // A depth test would cut the rod within a row.
        EXPECT_GE(faded, 4);
    }
}

} // namespace
