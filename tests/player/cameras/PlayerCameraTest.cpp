// A document camera in a played document: the layer's root links a
// "Camera" whose near and far clip planes are equal. When the scene looks
// through it, its projection is refused and the camera's name is logged,
// once for the whole run; a camera left on another display head is never
// looked through, and a sound camera logs nothing. The frame still shows
// the root's background colour.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class PlayerCameraPeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerCameraPeerGpuTest, TheSceneLooksThroughTheDocumentCamera)
{
    const std::string document = ReadPlayerData("camera.script");
    const std::string farClip = "<PRP name=\"Far Clip\" propertyType=\"1\" numChannels=\"1\" value=\"5\"/>";
    ASSERT_NE(document.find(farClip), std::string::npos);
    auto with = [&](const std::string& replacement) {
        std::string changed = document;
        changed.replace(changed.find(farClip), farClip.size(), replacement);
        return changed;
    };
    const std::string headOne =
        with(farClip + "<PRP name=\"Display Head Index\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    const std::string sound = with("<PRP name=\"Far Clip\" propertyType=\"1\" numChannels=\"1\" value=\"300\"/>");
    struct Case {
        const char* name;
        const std::string* document;
        size_t refusals;
    } cases[] = {
        {"near-equals-far", &document, 1},
        {"other-head", &headOne, 0},
        {"sound", &sound, 0},
    };
    for (const Case& c : cases) {
        const std::string png = PlayToFrame(m_folder, c.name, *c.document, 3, m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(Count(m_output, "camera 'Lens': degenerate projection"), c.refusals) << c.name << "\n" << m_output;
        EXPECT_EQ(Count(m_output, "WARNING"), c.refusals) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
        EXPECT_EQ(PngPixel(png, 32, 32), "51,102,204") << c.name;
    }
}

} // namespace
