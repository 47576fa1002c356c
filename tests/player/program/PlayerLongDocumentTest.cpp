// Long documents load in about the time their size asks: a chain of Null
// nodes written deepest first and a track of many keys, generated at run
// time by scripts/gen-long-document.py, play to their frame. The chain runs
// past the deepest level the graph keeps, so the piece cut below it is
// walked and ordered as well, without recursion.
#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

TEST(PlayerLongDocumentPeerGpuTest, ChainOfNullsAndLongTrackPlayToTheirFrame)
{
    TempFolder folder;
    const std::string path = folder.Disk("long.script");
    RunCommand("/usr/bin/python3 " + ShellQuote(SourceDir() + "/scripts/gen-long-document.py") + " " +
               ShellQuote(path) + " --nulls 2200 --keys 200000");
    const std::string document = ReadFile(path);
    ASSERT_FALSE(document.empty());
    std::string output;
    // Frame 27 lies past half a second: the track's blue keys.
    const std::string png = PlayToFrame(folder, "long", document, 27, output);
    ASSERT_FALSE(png.empty()) << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    ExpectRgbNear(PixelRgb(png, 32, 32), Rgb{0, 0, 255}, 2, "the key in force at frame 27");
    EXPECT_EQ(output.find("ERROR"), std::string::npos);
}
