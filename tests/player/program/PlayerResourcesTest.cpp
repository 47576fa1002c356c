// A played project's own resources: an image (the loading-screen picture)
// read from the project archive by the image importer, and a screen that the
// layer root renders into before the frame shows it. Packed by Info-ZIP,
// played by the program, the frame read by ImageMagick.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace TessTest;

namespace {

std::string ReadData(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlayerResourcesPeerGpuTest : public ::testing::Test {
protected:
    // Plays the packed files to frame 3; the written frame's path, "" when
    // none was written.
    std::string Play(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files)
    {
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", files);
        const std::string out = "out-" + name;
        m_output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram()
                               + " +nosetup 1 +document " + ShellQuote(archive) + " +automatedtesting 3 "
                               + ShellQuote(m_folder.Disk(out)) + " +width 64 +height 64 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerResourcesPeerGpuTest, AProjectsImageAndScreenLoadAndTheLayerRendersThroughTheScreen)
{
    const std::string document = ReadData("player/screen-and-image.script");
    const std::string picture = ReadData("fwdfx/images/halves.png");
    ASSERT_FALSE(picture.empty());

    const std::string png = Play("resources", {{"Tessarine.script", document}, {"images/halves.png", picture}});
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    EXPECT_EQ(m_output.find("ASSERT"), std::string::npos) << m_output; // how error records print
    EXPECT_NE(m_output.find("Resource images\\halves.png load took"), std::string::npos) << m_output;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 32}, std::pair{62, 62}})
        EXPECT_EQ(PngPixel(png, x, y), "51,102,204") << x << "," << y;

    // Without the picture in the archive the image importer reports it, and
    // the project still plays.
    const std::string without = Play("without-picture", {{"Tessarine.script", document}});
    ASSERT_FALSE(without.empty()) << m_output;
    EXPECT_NE(m_output.find("unable to open texture: images\\halves.png"), std::string::npos) << m_output;
    EXPECT_EQ(PngPixel(without, 32, 32), "51,102,204");
}

} // namespace
