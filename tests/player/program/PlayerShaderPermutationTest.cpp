// A played document's list of used shader permutations is compiled while it
// loads, through the engine's render device, and the device's frame capture
// writes the automated-testing frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace TessTest;

namespace {

std::string ReadPermutationData(const std::string& name)
{
    std::ifstream in(TessTest::TestDataDir() + "/player/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PlayerShaderPermutationPeerGpuTest, TheDocumentsPermutationsArePrecompiledAtLoad)
{
    NoDisplay noDisplay;
    TempFolder folder;
    struct Case {
        const char* name;
        const char* entries;
        const char* record;
    } cases[] = {
        // The same key twice and a token that does not parse: one compile.
        {"listed", "version_001 1000_0 1000_0 zz_1 ", "Precompiled 1 shaders."},
        {"empty", "version_001 ", "Precompiled 0 shaders."},
    };
    for (const Case& c : cases) {
        std::string document = ReadPermutationData("background-colour.script");
        const std::string settings = "<Settings>";
        ASSERT_NE(document.find(settings), std::string::npos);
        document.insert(document.find(settings) + settings.size(),
                        std::string("\n\t\t<ShaderCombinations entries=\"") + c.entries + "\"/>");
        const std::string archive = ZipPlayerProject(folder, std::string(c.name) + ".zip",
                                                     {{"Tessarine.script", document}});
        const std::string log = folder.Disk(std::string(c.name) + ".log");
        const std::string output =
                ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                            + ShellQuote(archive) + " +automatedtesting 1 " + ShellQuote(folder.Disk("out"))
                            + " +width 64 +height 64 +logfile " + ShellQuote(log) + " 2>&1; echo \"exit=$?\"");
        EXPECT_NE(output.find("exit=0"), std::string::npos) << c.name << "\n" << output;
        const std::string text = folder.Read(std::string(c.name) + ".log");
        EXPECT_NE(text.find(c.record), std::string::npos) << c.name << "\n" << text;
        // The precompile comes before the first frame is drawn.
        EXPECT_LT(text.find(c.record), text.find("automated-testing frame saved")) << c.name;
        const std::string frame = folder.Disk("out/" + std::string(c.name) + ".png");
        EXPECT_EQ(PngPixel(frame, 32, 32), "51,102,204") << c.name;
    }
}

} // namespace
