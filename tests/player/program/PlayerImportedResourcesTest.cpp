// The imported asset kinds of a played project that have no node of their
// own in the frame: a colour look-up table, an application icon made by
// ImageMagick, and broken Cinema 4D and FBX scenes. The tables and icons
// load from the project archive; each scene is refused with its reader's
// reason and the project still plays to its frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

using namespace TessTest;

namespace {

std::string ResourceElement(int id, const char* classId, const std::string& file)
{
    return "<Resource id=\"" + std::to_string(id) + "\" classId=\"" + classId +
           "\"><PropertyManager><GRP name=\"\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"" +
           file + "\"/></GRP></PropertyManager></Resource>\n";
}

// A 2 x 2 x 2 table that swaps red and blue.
std::string SwapCube()
{
    std::string text = "TITLE \"swap\"\nLUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                text += std::to_string(b) + " " + std::to_string(g) + " " + std::to_string(r) + "\n";
    return text;
}

TEST(PlayerImportedResourcesPeerGpuTest, TablesAndIconsLoadAndBrokenScenesLeaveThePlayRunning)
{
    NoDisplay noDisplay;
    TempFolder folder;
    ASSERT_EQ(ShellStatus("convert -size 16x16 xc:red " + ShellQuote(folder.Disk("app.ico"))), 0);
    const std::string icon = ReadFile(folder.Disk("app.ico"));
    ASSERT_FALSE(icon.empty());

    const std::string resources = "<ResourceManager>\n" +
                                  ResourceElement(1, "79041D59-777C-44E7-8C17-DB25186FB19F", "grades\\swap.cube") +
                                  ResourceElement(2, "43DBD5BEDF744E4496327C8063303D14", "app.ico") +
                                  ResourceElement(3, "6D0097D4-60AC-49FC-A79E-9D2C55005FA1", "set.c4d") +
                                  ResourceElement(4, "7AA023C0-21D1-4F0A-A756-FEFE7698E4FB", "set.fbx") +
                                  ResourceElement(5, "79041D59-777C-44E7-8C17-DB25186FB19F", "broken.cube") +
                                  "</ResourceManager>\n";
    std::string document = MakeDocument("<EndBehavior value=\"1\"/>\n");
    document.insert(document.find("</Settings>\n") + 12, resources);

    std::string output;
    const std::string png = PlayFilesToFrame(folder, "imported",
                                             {{"Tessarine.script", document},
                                              {"grades/swap.cube", SwapCube()},
                                              {"app.ico", icon},
                                              {"set.c4d", "C4D6"},
                                              {"set.fbx", "Kaydara FBX Binary  "},
                                              {"broken.cube", "TITLE \"no size\"\n"}},
                                             2, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_NE(output.find("Resource grades\\swap.cube load took"), std::string::npos) << output;
    EXPECT_NE(output.find("Resource app.ico load took"), std::string::npos) << output;
    // A truncated scene file is refused with the reader's error.
    // One record, the resource's, with the reader's reason.
    EXPECT_NE(output.find("unable to load c4d file: set.c4d: unable to read Cinema 4D scene: error code"),
              std::string::npos)
            << output;
    EXPECT_EQ(output.find("unable to read Cinema 4D scene"), output.rfind("unable to read Cinema 4D scene")) << output;
    EXPECT_NE(output.find("unable to load FBX file: set.fbx: error "), std::string::npos) << output;
    EXPECT_EQ(output.find("not available yet"), std::string::npos) << output;
    // A table that does not parse is refused, and only that one.
    EXPECT_NE(output.find("unable to load Cube LUT file: broken.cube"), std::string::npos) << output;
    EXPECT_EQ(output.find("unable to load Cube LUT file: grades\\swap.cube"), std::string::npos) << output;
}

} // namespace
