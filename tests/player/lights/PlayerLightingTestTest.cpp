// "Lighting Test" played by the program: a wall under one white lamp linked
// to a lighting test whose author effect fills the lookup volume with 0.5
// and adds 0.1 of red per light, read through that volume and the light's
// record, to the layer's lighting buffer. Without a "Shader" the node does
// nothing.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerLightingTestGpuTest, TheAuthorsEffectAddsToTheLayersLighting)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string effect = ReadPlayerData("shaders/lighting-test-red.fx");
    auto play = [&](const char* name, const char* shader) {
        std::string output;
        const std::string document = ReplaceAll(ReadPlayerData("lighting-test.script"), "@SHADER@", shader);
        const std::string png = PlayFilesToFrame(
                folder, name, {{"Tessarine.script", document}, {"shaders/lighting-test-red.fx", effect}}, 3, output);
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        return png;
    };
    const std::string plain = play("without", "0");
    ASSERT_FALSE(plain.empty());
    const std::string tested = play("with", "1");
    ASSERT_FALSE(tested.empty());
    // 0.1 more red, over the lit wall and its dim edges alike.
    for (int x : {4, 32, 50}) {
        const Rgb a = PixelRgb(plain, x, 18), b = PixelRgb(tested, x, 18);
        EXPECT_NEAR(b.r - a.r, 26, 3) << x;
        ExpectRgbNear({a.g, a.g, a.b}, {b.g, b.g, b.b}, 1, "green and blue");
    }
}

} // namespace
