// The first rendered frame of a document: one scene, one layer, and the
// layer's root node with "Clear Screen Enabled" and a "Background Colour",
// packed by Info-ZIP as the player's archive and played by the program.
// The written frame carries the colour, a keyframed colour moves between
// frames, and without clearing the layer leaves the colour out and shows
// the layers below it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace TessTest;

namespace {

Rgb ParseRgb(const std::string& text)
{
    Rgb rgb;
    if (std::sscanf(text.c_str(), "%d,%d,%d", &rgb.r, &rgb.g, &rgb.b) != 3) return Rgb{};
    return rgb;
}

class PlayerLayerRootPeerGpuTest : public ::testing::Test {
protected:
    // The written frame's path ("" when the program failed or wrote none).
    std::string Play(const std::string& name, const std::string& document, int frame)
    {
        return PlayToFrame(m_folder, name, document, frame, m_output);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerLayerRootPeerGpuTest, TheFrameIsTheBackgroundColourOnlyWhileClearingIsOn)
{
    const std::string document = ReadPlayerData("background-colour.script");
    const std::string clearOn = "name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"";
    ASSERT_NE(document.find(clearOn), std::string::npos);
    std::string withoutClearing = document;
    withoutClearing.replace(withoutClearing.find(clearOn), clearOn.size(),
                            "name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"0\"");

    struct Case {
        const char* name;
        const std::string* document;
        Rgb expected;
    } cases[] = {
        {"clearing", &document, {51, 102, 204}}, // 0.2, 0.4, 0.8
        {"not-clearing", &withoutClearing, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, *c.document, 3);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        // Every path of the layer's scene was prepared: the frames log nothing.
        EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 32}, std::pair{62, 62}, std::pair{62, 1}}) {
            const Rgb pixel = ParseRgb(PngPixel(png, x, y));
            EXPECT_TRUE(RgbNear(pixel, c.expected, 1)) << c.name << " at " << x << "," << y << ": " << pixel;
        }
    }
}

TEST_F(PlayerLayerRootPeerGpuTest, ALayerThatDoesNotClearShowsTheLayersBelowIt)
{
    // Layers render in document order, each over the ones before it: the
    // blue top layer comes last, over the red one.
    const std::string document = ReadPlayerData("two-layers.script");
    const std::string clearOn = "name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"";
    std::string topNotClearing = document;
    topNotClearing.replace(topNotClearing.rfind(clearOn), clearOn.size(),
                           "name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"0\"");
    struct Case {
        const char* name;
        const std::string* document;
        Rgb expected;
    } cases[] = {
        {"top-clearing", &document, {0, 0, 255}},
        {"top-not-clearing", &topNotClearing, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, *c.document, 3);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        const Rgb pixel = ParseRgb(PngPixel(png, 32, 32));
        EXPECT_TRUE(RgbNear(pixel, c.expected, 1)) << c.name << ": " << pixel;
    }
}

TEST_F(PlayerLayerRootPeerGpuTest, ByDefaultOnlyTheSelectedLayerPlaysAndTheLogSaysSo)
{
    // Without "SelectLayersSeparately 0" the project plays the selected
    // layer alone (the first): the red bottom layer, not the blue top one,
    // and the log says once which layer plays and why.
    std::string document = ReadPlayerData("two-layers.script");
    const std::string setting = "<SelectLayersSeparately value=\"0\"/>";
    ASSERT_NE(document.find(setting), std::string::npos);
    document.erase(document.find(setting), setting.size());
    const std::string archive = ZipPlayerProject(m_folder, "selected.zip", {{"Tessarine.script", document}});
    const std::string png = PlayArchiveToFrame(m_folder, "selected", archive, 3, m_output,
                                               " +logfile " + ShellQuote(m_folder.Disk("selected.log")));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(RgbNear(ParseRgb(PngPixel(png, 32, 32)), Rgb{255, 0, 0}, 1)) << PngPixel(png, 32, 32);
    const std::string log = ReadFile(m_folder.Disk("selected.log"));
    const std::string record = "layer 0 \"Bottom\" plays alone, of the scene's 2 layers";
    ASSERT_NE(log.find(record), std::string::npos) << log;
    EXPECT_EQ(log.find(record, log.find(record) + 1), std::string::npos) << "said once";
    EXPECT_NE(log.find("SelectLayersSeparately value=\"0\""), std::string::npos);
}

TEST_F(PlayerLayerRootPeerGpuTest, DeferredLayersAreLitCompositedAndPutOutInLayerOrder)
{
    // With "Deferred Rendering" on, the frames go through the deferred
    // renderer's tiled lighting and composition: the layer's background
    // reaches the frame, and of two layers the later one covers the first.
    const std::string clearOn = "name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
    const std::string deferred = clearOn + "<PRP name=\"Deferred Rendering\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
    auto makeDeferred = [&](std::string document) {
        for (size_t at = document.find(clearOn); at != std::string::npos; at = document.find(clearOn, at + deferred.size()))
            document.replace(at, clearOn.size(), deferred);
        return document;
    };
    const std::string single = makeDeferred(ReadPlayerData("background-colour.script"));
    const std::string two = makeDeferred(ReadPlayerData("two-layers.script"));
    ASSERT_NE(single.find("Deferred Rendering"), std::string::npos);
    struct Case {
        const char* name;
        const std::string* document;
        Rgb expected;
    } cases[] = {
        {"deferred-single", &single, {51, 102, 204}},
        {"deferred-two", &two, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, *c.document, 3);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 32}, std::pair{62, 62}}) {
            const Rgb pixel = ParseRgb(PngPixel(png, x, y));
            EXPECT_TRUE(RgbNear(pixel, c.expected, 1)) << c.name << " at " << x << "," << y << ": " << pixel;
        }
    }
}

TEST_F(PlayerLayerRootPeerGpuTest, AKeyframedBackgroundColourMovesBetweenFrames)
{
    // Red at 0, blue at one second, linear: frames step by a thirtieth of a
    // second, so frame 3 is mostly red and frame 27 mostly blue.
    const std::string document = ReadPlayerData("background-keyframed.script");
    const std::string early = Play("early", document, 3);
    ASSERT_FALSE(early.empty()) << m_output;
    const std::string late = Play("late", document, 27);
    ASSERT_FALSE(late.empty()) << m_output;
    const Rgb a = ParseRgb(PngPixel(early, 32, 32));
    const Rgb b = ParseRgb(PngPixel(late, 32, 32));
    EXPECT_GT(a.r, 180) << a;
    EXPECT_LT(a.b, 75) << a;
    EXPECT_GT(b.b, 180) << b;
    EXPECT_LT(b.r, 75) << b;
    // Between the keys the two channels share the full value.
    for (const Rgb& c : {a, b}) {
        EXPECT_NEAR(c.r + c.b, 255, 2) << c;
        EXPECT_EQ(c.g, 0) << c;
    }
}

} // namespace
