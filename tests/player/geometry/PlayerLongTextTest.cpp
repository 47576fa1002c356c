// A "Text" node whose "Text String" is megabytes long (a damaged or hostile
// document): the node lays out only the first TextNode::kMaxTextLength
// characters, logs that once with the node's name, and the player renders
// its frame in the time and memory of a short text. The kept head is
// spaces and one word, so the frame shows the word alone; the megabytes
// after it are letters, each of which would be laid out and drawn if the
// text were not cut.
#include "PlayerTestSupport.h"

#include "scenegraph/text/TextNode.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;
using namespace Tessarine;

namespace {

const char* const kLongTextFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

TEST(PlayerLongTextPeerGpuTest, OnlyTheFirstCharactersOfALongTextAreLaidOut)
{
    // The record, the time and the memory are what this test checks:
    // unbounded, 8 MB of letters took minutes and gigabytes.
    constexpr size_t kTextBytes = 8u << 20;
    constexpr long kPeakBoundMegabytes = 300 * kSanitizerAllowance; // about 190 measured
    const size_t head = Scenegraph::TextNode::kMaxTextLength - 6;
    std::string text(head, ' ');
    text += "Hello ";
    while (text.size() < kTextBytes) text += "ABCDEFGHIJ ";

    std::string document = ReadPlayerData("text.script");
    document = ReplaceAll(document, "@FONT@", "fonts\\DejaVuSans.ttf");
    document = ReplaceAll(document, "@SIZESCALE@", "0.04");
    document = Replace(document, "@TEXT@", text);
    TempFolder folder;
    const std::string archive = ZipPlayerProject(
        folder, "long-text.zip", {{"Tessarine.script", document}, {"fonts/DejaVuSans.ttf", ReadFile(kLongTextFont)}});

    PlayerProcess player;
    const std::string log = folder.Disk("player.log");
    ASSERT_TRUE(player.Start({"+document", archive, "+automatedtesting", "2", folder.Disk("out"), "+width", "64",
                              "+height", "64", "+logfile", log},
                             folder.Disk("output.txt")));
    ASSERT_TRUE(player.WaitForEnd(60.0 * kSanitizerAllowance)) << "still running after a minute";
    EXPECT_EQ(player.TermSignal(), 0);
    EXPECT_EQ(player.ExitCode(), 0) << ReadFile(folder.Disk("output.txt"));
    EXPECT_LT(player.PeakMegabytes(), kPeakBoundMegabytes);
    RecordProperty("seconds", std::to_string(player.Seconds()));
    RecordProperty("peakMegabytes", std::to_string(player.PeakMegabytes()));

    const std::string records = ReadFile(log);
    const std::string cut = "text node \"Text\": only the first " +
                            std::to_string(Scenegraph::TextNode::kMaxTextLength) +
                            " characters of its text are laid out";
    const size_t at = records.find(cut);
    EXPECT_NE(at, std::string::npos) << records.substr(0, 4000);
    EXPECT_EQ(records.find(cut, at + 1), std::string::npos) << "one record, not one a frame";

    // "Hello" is drawn in the material's orange.
    const std::string frame = folder.Disk("out/long-text.png");
    ASSERT_TRUE(folder.Exists("out/long-text.png"));
    int orange = 0;
    for (const FramePixel& p : ReadFramePixels(frame)) orange += RgbNear(p.colour, {255, 128, 0}, 2);
    EXPECT_GT(orange, 0);
}
