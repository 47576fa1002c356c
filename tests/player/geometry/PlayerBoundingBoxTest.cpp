// A "Bounding Box" node played by the program: the document loads and plays
// without a complaint, and the box, an editing aid, leaves the frame alone.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

TEST(PlayerBoundingBoxPeerGpuTest, ABoundingBoxPlaysAndDrawsNothingIntoTheFrame)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadPlayerData("shape-box.script");
    const std::string shape = "classId=\"5C4F85F2-C5EE-491A-94C6-2403EC4F6297\" name=\"Box\"";
    const size_t at = document.find(shape);
    ASSERT_NE(at, std::string::npos);
    document.replace(at, shape.size(), "classId=\"62A24CBC-E95C-484a-BDA0-4360ADBB904B\" name=\"Region\"");
    std::string output;
    const std::string png = PlayToFrame(folder, "box", document, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << "the node type is known\n" << output;
    for (const auto& [x, y] : {std::pair{32, 18}, std::pair{2, 2}, std::pair{60, 30}})
        EXPECT_EQ(PngPixel(png, x, y), "51,102,204") << x << "," << y;
}

} // namespace
