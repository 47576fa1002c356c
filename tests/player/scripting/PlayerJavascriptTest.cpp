// "javascript-box.script" played by the program: its "Javascript Node" runs
// box.js, which logs at compile time, writes into a "Text" node, colours
// "Box" from a JSON text it fetches from a local Python HTTP server, moves
// the box across the screen by the layer time and ends the player at 2 s;
// a key the player is handed reaches its OnKeyPress. Beside it, stuck.js
// loops for ever in its Update: the script time limit ("+scripttimelimit
// 0.3") stops it once with a warning and the document plays on; broken.js
// does not compile, which is said once, not on every frame; undefined.js
// throws in every Update, which is said once with its node, script and line,
// and then as a count.
#include "PlayerTestSupport.h"

#include "support/FolderHttpServer.h"
#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The lines of the output that hold the text.
std::vector<std::string> LinesWith(const std::string& output, const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

TEST(PlayerJavascriptPeerGpuTest, AScriptMovesAndColoursTheBoxAnswersKeysAndEndsThePlayer)
{
    NoDisplay noDisplay;
    TempFolder folder;
    folder.Write("www/colour.json", R"({"name": "grün", "rgb": [0, 1, 0], "unused": null})");
    FolderHttpServer server(folder, "www");
    ASSERT_FALSE(server.Base().empty()) << "the local HTTP server did not start";
    const std::string document = ReadPlayerData("scripting/javascript-box.script");
    const std::string script = Replace(ReadPlayerData("scripting/box.js"), "HTTP_URL", server.Base() + "/colour.json");
    const std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", document},
                                                                     {"box.js", script},
                                                                     {"stuck.js", ReadPlayerData("scripting/stuck.js")},
                                                                     {"broken.js", ReadPlayerData("scripting/broken.js")},
                                                                     {"undefined.js", ReadPlayerData("scripting/undefined.js")}};
    const std::string limit = " +scripttimelimit 0.3";

    // Frames 15 (0.5 s) and 45 (1.5 s) at the automated step of 1/30 s; the
    // A key is handed over for frame 20.
    std::string output;
    const std::string late = PlayFilesToFrame(folder, "javascript-box", files, 45, output,
                                              " +automatedtestingalso 15 +automatedtestingkey 20 a" + limit);
    ASSERT_FALSE(late.empty()) << output;
    const std::string early = folder.Disk("out-javascript-box/javascript-box-15.png");
    ASSERT_TRUE(folder.Exists("out-javascript-box/javascript-box-15.png")) << output;

    // Compiled once, on the first active frame; the text and the colour.
    EXPECT_EQ(LinesWith(output, "Javascript: compiled at 0 in layer Scripted").size(), 1u) << output;
    EXPECT_EQ(LinesWith(output, "Javascript: text Grüße").size(), 1u) << output;
    EXPECT_EQ(LinesWith(output, "Javascript: colour 0.000000,1.000000,0.000000,1.000000 grün").size(), 1u) << output;
    const std::vector<std::string> keys = LinesWith(output, "Javascript: key A at ");
    ASSERT_EQ(keys.size(), 1u) << output;
    EXPECT_EQ(LinesWith(output, "Javascript: exit").size(), 0u) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // The endless loop is stopped once and not called again; the broken
    // script's error is said once.
    EXPECT_EQ(LinesWith(output, "Javascript: stuck compiled").size(), 1u) << output;
    const std::vector<std::string> stopped = LinesWith(output, "stopped: it ran longer than 0.3 s");
    ASSERT_EQ(stopped.size(), 1u) << output;
    EXPECT_NE(stopped[0].find("stuck"), std::string::npos) << stopped[0];
    const std::vector<std::string> syntax = LinesWith(output, "SyntaxError");
    ASSERT_EQ(syntax.size(), 1u) << output;
    // Script errors are warnings, on the terminal as a user runs the player,
    // each naming the node (when one ran it), the script and the line.
    EXPECT_NE(syntax[0].find("WARNING: Javascript: SyntaxError: "), std::string::npos) << syntax[0];
    EXPECT_NE(syntax[0].find("(script \"broken.js\", line 3)"), std::string::npos) << syntax[0];
    const std::string undefinedError =
            "WARNING: Javascript: ReferenceError: y is not defined (node \"Undefined\", script \"undefined.js\", line 3)";
    const std::vector<std::string> undefinedLines = LinesWith(output, "ReferenceError");
    ASSERT_EQ(undefinedLines.size(), 2u) << output;
    EXPECT_NE(undefinedLines[0].find(undefinedError), std::string::npos) << undefinedLines[0];
    EXPECT_NE(undefinedLines[1].find(undefinedError + ": 10 times"), std::string::npos) << undefinedLines[1];

    // The box is green and has moved from left of the centre to right of it.
    const CoveredArea before = CoveredCentre(early, Rgb{0, 0, 0});
    const CoveredArea after = CoveredCentre(late, Rgb{0, 0, 0});
    ASSERT_GT(before.count, 20) << early;
    ASSERT_GT(after.count, 20) << late;
    EXPECT_LT(before.x, 28.0f);
    EXPECT_GT(after.x, 36.0f);
    EXPECT_NEAR(before.x + after.x, 64.0f, 3.0f);
    EXPECT_NEAR(before.y, after.y, 1.0f);
    for (const std::string& png : {early, late}) {
        const Rgb centre = PixelRgb(png, int(png == early ? before.x : after.x), int(before.y));
        EXPECT_GT(centre.g, 60) << png << " " << centre;
        EXPECT_LT(centre.r, centre.g / 4) << png << " " << centre;
        EXPECT_LT(centre.b, centre.g / 4) << png << " " << centre;
    }

    // With no frame to save, the script ends the run at 2 s.
    const std::string archive = folder.Disk("javascript-box.zip");
    const auto start = std::chrono::steady_clock::now();
    const std::string free =
            ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                        + ShellQuote(archive) + " +width 64 +height 36" + limit + " 2>&1; echo \"exit=$?\"");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(free.find("exit=0"), std::string::npos) << free;
    EXPECT_EQ(LinesWith(free, "Javascript: exit at ").size(), 1u) << free;
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 30.0);
}

// "javascript-nul.script" runs nul.js, which holds a NUL byte below its first
// statement: the script is refused whole with one error record naming the
// file and the byte, and neither the part before the NUL nor the part after
// it runs; the document plays on to its frame.
TEST(PlayerJavascriptTest, AScriptWithANulByteIsRefusedWithARecordAndNotRunInPart)
{
    TempFolder folder;
    const std::string script = ReadPlayerData("scripting/nul.js");
    const size_t nul = script.find('\0');
    ASSERT_NE(nul, std::string::npos) << "nul.js has lost its NUL byte";
    const std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", ReadPlayerData("scripting/javascript-nul.script")}, {"nul.js", script}};
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "javascript-nul", files, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    const std::vector<std::string> refused = LinesWith(output, "nul.js holds a NUL byte at byte ");
    ASSERT_EQ(refused.size(), 1u) << output;
    EXPECT_NE(refused[0].find("ASSERT: Javascript: nul.js"), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find("at byte " + std::to_string(nul) + " of " + std::to_string(script.size())),
              std::string::npos)
            << refused[0];
    EXPECT_EQ(LinesWith(output, "Javascript: nul:").size(), 0u) << output;
}

} // namespace
