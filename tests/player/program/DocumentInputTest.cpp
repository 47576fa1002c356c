// Documents and archives handed to the program that it must refuse or
// keep safe: a document cut short, a number with more values than its node
// holds, a document whose parts name each other wrongly, an archive whose
// password is wrong or missing.
#include "PlayerTestSupport.h"

#include "player/ArchivePassword.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace TessTest;

namespace {

const std::string kHeadless = "env -u DISPLAY -u WAYLAND_DISPLAY ";

struct PlayerRun {
    int status = -1;
    std::string output; // standard output and error
    std::string log;
};

// Plays the archive headless for two frames with a log file.
PlayerRun Play(const TempFolder& folder, const std::string& archive, const std::string& options = "")
{
    folder.MakeFolder("out");
    const std::string command = kHeadless + TessTest::PlayerProgram() + " +document " + ShellQuote(archive) + options
                                + " +automatedtesting 2 " + ShellQuote(folder.Disk("out"))
                                + " +width 64 +height 64 +logfile " + ShellQuote(folder.Disk("log.txt"));
    PlayerRun run;
    run.output = ShellOutput(command + " 2>&1; echo \"status=$?\"");
    const size_t at = run.output.rfind("status=");
    if (at != std::string::npos) run.status = std::stoi(run.output.substr(at + 7));
    run.log = folder.Read("log.txt");
    return run;
}

std::string ProjectArchive(const TempFolder& folder, const std::string& name, const std::string& document)
{
    return ZipProject(folder, name, {{"Tessarine.script", document}},
                      Tessarine::FXApplication::ArchivePassword::GetDefault());
}

} // namespace

// A document cut short is refused with a record of the XML error and the
// line it is on, never played as if the rest of the project were not there.
TEST(DocumentInputPeerGpuTest, TruncatedDocumentIsRefused)
{
    const std::string whole = MakeDocument("<EndBehavior value=\"1\"/>");
    const std::string rootClose = "</Tessarine>";
    const size_t rootAt = whole.rfind(rootClose);
    ASSERT_NE(rootAt, std::string::npos);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"after a '<'", whole.substr(0, whole.find("<Layer") + 1)},
        {"at half length", whole.substr(0, whole.size() / 2)},
        {"inside the closing root tag", whole.substr(0, rootAt + 5)},
    };
    TempFolder folder;
    const PlayerRun good = Play(folder, ProjectArchive(folder, "whole.zip", whole));
    EXPECT_EQ(good.status, 0) << good.output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder cut;
        const PlayerRun run = Play(cut, ProjectArchive(cut, "cut.zip", c.text));
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Invalid script in project file."), std::string::npos) << run.output;
        // The line the text was cut on, not line 1.
        const size_t line = 1 + size_t(std::count(c.text.begin(), c.text.end(), '\n'));
        ASSERT_GT(line, 1u);
        const size_t record = run.log.find("XML error at line " + std::to_string(line) + ":");
        EXPECT_NE(record, std::string::npos) << run.log;
        EXPECT_NE(run.log.find("(document " + cut.Disk("cut.zip") + ")", record), std::string::npos) << run.log;
        EXPECT_FALSE(cut.Exists("out/cut.png"));
    }
}

// "Value As Text" holds one number: a document giving it three or ten
// values plays, the extra values dropped with a record.
TEST(DocumentInputPeerGpuTest, ExtraValuesOfANumberAreDroppedWhilePlaying)
{
    std::string ten = "1.5";
    for (int i = 2; i <= 10; ++i) ten += "," + std::to_string(i);
    for (const std::string& values : {std::string("1.5,3,7"), ten}) {
        SCOPED_TRACE(values);
        std::string document = MakeDocument("");
        const std::string node =
            "<Effect classId=\"FA2FC04F-3E82-4F90-8582-A6ED1D7CABD0\" name=\"Text\" "
            "guid=\"6f1c2a80-2222-11ee-8000-0242ac120002\">\n<PropertyManager>\n<GRP name=\"Attributes\">\n"
            "<PRP name=\"Value\" value=\"" + values + "\"/>\n<PRP name=\"Digit Separator\" value=\" \"/>\n"
            "</GRP>\n</PropertyManager>\n</Effect>\n";
        document.insert(document.find("</Layer>"), node);
        TempFolder folder;
        const PlayerRun run = Play(folder, ProjectArchive(folder, "values.zip", document));
        if (run.log.find("unable to create effect") != std::string::npos)
            GTEST_SKIP() << "the player does not create the base node types";
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(folder.Exists("out/values.png"));
        EXPECT_NE(run.log.find("extra values dropped"), std::string::npos) << run.log;
    }
}

// A document damaged in many spots at once plays: each spot gives exactly
// one warning record naming it, and what used to vanish without a word (the
// layer whose only segment is misspelt) is in the frame. The two "Math
// Modifier" nodes that feed each other used to overflow the stack.
TEST(DocumentInputPeerGpuTest, DamagedReferencesAreReportedAndTheRestPlays)
{
    TempFolder folder;
    std::string output;
    const std::string png =
        PlayToFrame(folder, "damaged", ReadPlayerData("damaged-references.script"), 7, output);
    ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
    ASSERT_FALSE(png.empty()) << output;

    const char* const records[] = {
        "unknown element <Segmgnt> at line",
        "inside <Time> of layer 'Damaged Box' skipped; with no segment left it plays from 0 to 100 s",
        "key of property 'Size X' of node 'Box' dropped: its time 'nan' is no number",
        "layer 'Damaged Box': input link into 'Size Y' of 'Box' comes from the node itself: dropped",
        "layer 'Damaged Box': input link into 'Scale' of 'Back' from 'Sway' dropped: it closes a loop of input links",
        "layer 'Damaged Box': nodes 'Sway' and 'Twin' share the GUID '6d2f1a4b-8e3c-4f72-ab19-3c3d4e5f6073'",
        "layer 'Damaged Box': child link of 'Root Node' names no node of the layer: "
        "'6d2f1a4b-8e3c-4f72-ab19-3c3d4e5f60ff'",
        "layer 'Damaged Box': input link into 'Position Y' of 'Box' names no node of the layer: "
        "'6d2f1a4b-8e3c-4f72-ab19-3c3d4e5f60fe'",
        "layer 'Damaged Box': input link into 'Position Z' of 'Box' names no GUID: 'not-a-guid'",
        "layer 'Damaged Box': property 'Colour Texture' of 'Box' names resource 77, which the document does not hold",
    };
    for (const char* record : records) {
        size_t count = 0;
        for (size_t at = output.find(record); at != std::string::npos; at = output.find(record, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << record << "\n" << output;
    }
    // The run-time guard against loops never had to act.
    EXPECT_EQ(output.find("envelope links nested deeper"), std::string::npos) << output;

    // The orange box, two units wide (the key whose time is no number would
    // have made it sixty), on the blue background.
    const Rgb blue{51, 102, 204};
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}})
        ExpectRgbNear(PixelRgb(png, x, y), blue, 2, "corner " + std::to_string(x) + "," + std::to_string(y));
    const size_t box = CoveredPixels(png, blue, 8).size();
    EXPECT_GT(box, 100u);
    EXPECT_LT(box, 64u * 64u / 2);
}

// Integer properties given numbers beyond the int range (a count of 2^31,
// 1e30, inf, nan) play: each is clamped (nan takes the default) with one
// record naming the property and its node, never converted to garbage.
TEST(DocumentInputPeerGpuTest, IntegersBeyondTheIntRangeAreClampedWithARecord)
{
    std::string document = ReadPlayerData("text.script");
    document = ReplaceAll(document, "@FONT@", "fonts\\DejaVuSans.ttf");
    document = ReplaceAll(document, "@SIZESCALE@", "0.04");
    document = ReplaceAll(document, "@TEXT@", "Hi");
    document = Replace(document, "<PRP name=\"Justification\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>",
                       "<PRP name=\"Justification\" propertyType=\"1\" numChannels=\"1\" value=\"2147483648\"/>\n"
                       "<PRP name=\"Kerning Mode\" propertyType=\"1\" numChannels=\"1\" value=\"nan\"/>\n"
                       "<PRP name=\"Creation Plane\" propertyType=\"1\" numChannels=\"1\" value=\"-1e30\"/>");
    ASSERT_NE(document.find("2147483648"), std::string::npos);
    TempFolder folder;
    const std::string archive = ZipProject(
        folder, "numbers.zip",
        {{"Tessarine.script", document},
         {"fonts/DejaVuSans.ttf", ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}},
        Tessarine::FXApplication::ArchivePassword::GetDefault());
    const PlayerRun run = Play(folder, archive);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(folder.Exists("out/numbers.png"));
    for (const std::string record :
         {"property \"Justification\" of node \"Text\": value 2.14748e+09 is outside the integer range, 2147483647 used",
          "property \"Kerning Mode\" of node \"Text\": value nan is outside the integer range, 0 used",
          "property \"Creation Plane\" of node \"Text\": value -1e+30 is outside the integer range, -2147483648 used"}) {
        const size_t at = run.log.find(record);
        EXPECT_NE(at, std::string::npos) << record << "\n" << run.log;
        EXPECT_EQ(run.log.find(record, at + 1), std::string::npos) << "one record a property: " << record;
    }
}

// An archive made by Info-ZIP with a password other than the player's, or
// read without any: the player says the archive could not be decrypted and
// that the password may be wrong, and never prints a password.
TEST(DocumentInputPeerTest, WrongOrMissingPasswordIsNamedAsTheLikelyCause)
{
    TempFolder folder;
    const std::string password = "Zebra-7731";
    const std::string given = "Okapi-4410";
    for (const std::string& options : {" +password " + given, std::string(" +nopassword")}) {
        SCOPED_TRACE(options);
        // Info-ZIP opens each encrypted entry with random bytes, so one
        // archive in 256 lets a wrong password past the entry's one-byte
        // check (said as an entry "damaged, or the password is wrong"):
        // such an archive is made again.
        PlayerRun run;
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::remove(folder.Disk("locked.zip").c_str());
            const std::string archive =
                ZipProject(folder, "locked.zip", {{"Tessarine.script", MakeDocument("")}}, password);
            run = Play(folder, archive, options);
            if ((run.output + run.log).find("the entry is damaged, or the password is wrong") == std::string::npos)
                break;
        }
        EXPECT_EQ(run.status, 255) << run.output;
        const std::string all = run.output + run.log;
        EXPECT_NE(all.find("could not be decrypted"), std::string::npos) << all;
        EXPECT_NE(all.find("the password may be wrong"), std::string::npos) << all;
        EXPECT_EQ(all.find("unable to unzip file to stream"), std::string::npos) << all;
        for (const std::string& secret :
             {password, given, Tessarine::FXApplication::ArchivePassword::GetDefault()})
            EXPECT_EQ(all.find(secret), std::string::npos) << all;
    }
}
