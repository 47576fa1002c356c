// The player's command line: splitting, every "+" option, missing values.
#include "player/ArgumentVector.h"
#include "player/CommandLine.h"
#include "player/LaunchSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tessarine::FXApplication;

namespace {

// Gathers everything one CommandLine::Parse call writes through its references, together with its
// return value, so a check can look at all of it at once. Each member starts from a known value,
// which lets a test tell a setting the parser left alone from one it wrote.
struct Parsed {
    LaunchSettings settings;
    // The starting text is neither empty nor a password used in the cases. Thus "+nopassword"
    // shows as "", "+password x" as "x", and an option that lacks its value as an untouched
    // "default".
    std::string password = "default";
    std::string logFile;
    bool result = false;
};

// Runs the parser on a fresh LaunchSettings, so nothing carries over from one case to the next.
// The arguments come in by value because the program name is added to this copy.
Parsed Parse(std::vector<std::string> args)
{
    // The first element stands for the program name, as in main's argv, so the cases list their
    // options alone. It has to go in before the pointers below are taken, since inserting moves
    // the strings.
    args.insert(args.begin(), "tessarine-player");
    std::vector<const char*> argv;
    // The loop must bind by reference: c_str() of a copy would dangle after each turn. The
    // pointers stay good until the function returns, as args is not changed again.
    for (const std::string& a : args) argv.push_back(a.c_str());
    // This argv has no closing null pointer, unlike main's, so the count passed here is what
    // bounds it.
    ArgumentVector vector(int(argv.size()), argv.data());
    Parsed parsed;
    parsed.result = CommandLine::Parse(vector, parsed.settings, parsed.password, parsed.logFile);
    return parsed;
}

// Goes through the constructor that takes a whole command line as one string, then reads the
// pieces back in order. They are copied into strings of their own, so the result outlives the
// local vector.
std::vector<std::string> Split(const std::string& text)
{
    ArgumentVector vector(text);
    std::vector<std::string> out;
    for (int32_t i = 0; i < vector.GetCount(); ++i) out.push_back(vector.Get(i));
    return out;
}

} // namespace

// The program name is an ordinary first element here: splitting drops nothing, and an empty text
// gives no elements at all.
TEST(ArgumentVectorTest, SplitsQuotedAndPlainArguments)
{
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // A quote ends a quoted argument when a blank or the end of the text follows. In "a"b c" the
    // second quote has b after it, so it stays in the argument and the last quote closes it,
    // giving a"b c. A pair of quotes with nothing between is an empty argument, a tab separates
    // like a space, and runs of blanks add no empty pieces.
    const Case cases[] = {
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog \"a\"b c\"", {"prog", "a\"b c"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"  prog   x\ty  ", {"prog", "x", "y"}},
        {"prog \"unclosed arg", {"prog", "unclosed arg"}},
        {"prog \"end\"", {"prog", "end"}},
        {"", {}},
    };
    // Whole vectors are compared, so a wrong count or order fails as well as a wrong piece. The
    // text is printed because the cases have no names.
    for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.expected) << c.text;
}

TEST(CommandLineTest, EveryOptionIgnoringCase)
{
    using Check = std::function<void(const Parsed&)>;
    // Pairs a command line, without the program name, with a check on its outcome. The
    // std::function lets lambdas of different types share one array.
    struct Case {
        std::vector<std::string> args;
        Check check;
    };
    // The option names are spelt in varying case on purpose. A case may also check what it did not
    // set: "+scene 1" serves to read the default ports. For "+directshowdevice", 3 ends as device
    // 1 and 0 as device 0.
    const Case cases[] = {
        {{"+DOCUMENT", "/p/show.exe"},
         [](const Parsed& p) {
             EXPECT_EQ(p.settings.m_documentPath, "/p/show.exe");
             EXPECT_TRUE(p.settings.m_documentFromCommandLine);
         }},
        {{"+Windowed", "0"}, [](const Parsed& p) { EXPECT_FALSE(p.settings.m_windowed); }},
        {{"+vsync", "0"}, [](const Parsed& p) { EXPECT_FALSE(p.settings.m_verticalSync); }},
        {{"+LOOPING", "1"}, [](const Parsed& p) { EXPECT_TRUE(p.settings.m_looping); }},
        {{"+deletesource", "1"}, [](const Parsed& p) { EXPECT_TRUE(p.settings.m_deleteSource); }},
        {{"+debug", "1"}, [](const Parsed& p) { EXPECT_TRUE(p.settings.m_debug); }},
        {{"+nosetup", "1"}, [](const Parsed& p) { EXPECT_FALSE(p.settings.m_showSetupDialog); }},
        {{"+nosetup", "0"}, [](const Parsed& p) { EXPECT_TRUE(p.settings.m_showSetupDialog); }},
        {{"+scene", "3"}, [](const Parsed& p) { EXPECT_EQ(p.settings.m_scene, 3); }},
        {{"+monitor", "2", "+scene", "1"},
         [](const Parsed& p) {
             // The monitor is kept as text even when it looks like a number, unlike the scene read
             // after it.
             EXPECT_EQ(p.settings.m_displayName, "2");
             EXPECT_EQ(p.settings.m_scene, 1);
         }},
        {{"+GPU", "Radeon X"}, [](const Parsed& p) { EXPECT_EQ(p.settings.m_adapterName, "Radeon X"); }},
        {{"+width", "1920", "+height", "1080"},
         [](const Parsed& p) {
             EXPECT_EQ(p.settings.m_width, 1920);
             EXPECT_EQ(p.settings.m_height, 1080);
         }},
        {{"+fixedviewport", "1", "+fixedViewportWidth", "300", "+FIXEDVIEWPORTHEIGHT", "200"},
         [](const Parsed& p) {
             EXPECT_TRUE(p.settings.m_fixedViewport);
             EXPECT_EQ(p.settings.m_fixedViewportWidth, 300);
             EXPECT_EQ(p.settings.m_fixedViewportHeight, 200);
         }},
        {{"+password", "s3cret"}, [](const Parsed& p) { EXPECT_EQ(p.password, "s3cret"); }},
        {{"+nopassword"}, [](const Parsed& p) { EXPECT_EQ(p.password, ""); }},
        {{"+nopassword", "+password", "x"}, [](const Parsed& p) { EXPECT_EQ(p.password, "x"); }},
        {{"+password", "x", "+NoPassword"}, [](const Parsed& p) { EXPECT_EQ(p.password, ""); }},
        {{"+artnetoffset", "12", "+artnetchangeoffset", "5"},
         [](const Parsed& p) {
             EXPECT_EQ(p.settings.m_artnetOffset, 12);
             EXPECT_EQ(p.settings.m_artnetChangeOffset, 5);
         }},
        {{"+logfile", "/tmp/x.log"}, [](const Parsed& p) { EXPECT_EQ(p.logFile, "/tmp/x.log"); }},
        {{"+ShaderCache", "/tmp/cache"},
         [](const Parsed& p) {
             // The flag tells that the option was given; the path cannot, since an empty one is a
             // valid value.
             EXPECT_TRUE(p.settings.m_shaderCacheFromCommandLine);
             EXPECT_EQ(p.settings.m_shaderCacheFolder, "/tmp/cache");
         }},
        // An empty folder is a setting too: it turns the files off.
        {{"+shadercache", ""},
         [](const Parsed& p) {
             EXPECT_TRUE(p.settings.m_shaderCacheFromCommandLine);
             EXPECT_EQ(p.settings.m_shaderCacheFolder, "");
         }},
        {{"+artnetoffsetlist", "1", "2", "3", "+scene", "4"},
         [](const Parsed& p) {
             // The list has no count of its own: it ends at "+scene", which must then be read as
             // an option, hence the scene check. The ASSERT leaves this lambda alone, so later
             // cases still run.
             ASSERT_EQ(p.settings.m_artnetOffsetCount, 3);
             EXPECT_EQ(p.settings.m_artnetOffsetList[0], 1);
             EXPECT_EQ(p.settings.m_artnetOffsetList[2], 3);
             EXPECT_EQ(p.settings.m_scene, 4);
         }},
        {{"+artnetoffsetlist"}, [](const Parsed& p) { EXPECT_EQ(p.settings.m_artnetOffsetCount, 0); }},
        {{"+automatedtesting", "300", "/tmp/out"},
         [](const Parsed& p) {
             EXPECT_TRUE(p.settings.m_automatedTesting);
             EXPECT_EQ(p.settings.m_automatedTestingFrame, 300);
             EXPECT_EQ(p.settings.m_automatedTestingFolder, "/tmp/out");
         }},
        // Earlier frames to save, as many as given, in their order.
        {{"+automatedtestingalso", "10", "+AutomatedTestingAlso", "30", "+automatedtesting", "50", "/tmp/out"},
         [](const Parsed& p) {
             EXPECT_EQ(p.settings.m_automatedTestingAlso, (std::vector<int32_t>{10, 30}));
             EXPECT_EQ(p.settings.m_automatedTestingFrame, 50);
         }},
        {{"+automatedtestingpick", "-0.25", "0.5"},
         [](const Parsed& p) {
             // The leading minus of "-0.25" must not make it look like an option; it is taken as
             // the first coordinate.
             EXPECT_TRUE(p.settings.m_automatedTestingPick);
             EXPECT_FLOAT_EQ(p.settings.m_automatedTestingPickPosition[0], -0.25f);
             EXPECT_FLOAT_EQ(p.settings.m_automatedTestingPickPosition[1], 0.5f);
         }},
        // Keys by the character they type, Shift included for capitals and
        // shifted punctuation; named modifiers add to it; an empty or
        // unknown key is refused (start-up stops on it) and the next one read.
        {{"+automatedtestingkey", "5", "b", "+automatedtestingkey", "6", "B", "+automatedtestingkey", "7",
          "SHIFT+b", "+automatedtestingkey", "8", "ctrl+alt+!", "+automatedtestingkey", "9", "",
          "+automatedtestingkey", "10", "shift+", "+automatedtestingkey", "11", "\xE9", "+automatedtestingkey",
          "12", " "},
         [](const Parsed& p) {
             const auto& keys = p.settings.m_automatedTestingKeys;
             // Eight keys are given and five kept: those for frames 9 (empty), 10 (a modifier with
             // no key) and 11 (a byte outside ASCII) are dropped. The loop below indexes five
             // entries, so a wrong size has to stop here.
             ASSERT_EQ(keys.size(), 5u);
             // The columns are frame, key and modifier bits. Letters are stored as capitals, so b
             // and B share a key and differ in bit 1, Shift. "ctrl+alt+!" is stored as key 1 with
             // 7: Shift from the exclamation mark plus the two named modifiers.
             const uint32_t expected[5][3] = {{5, 'B', 0}, {6, 'B', 1}, {7, 'B', 1}, {8, '1', 7}, {12, 32, 0}};
             for (size_t i = 0; i < 5; ++i) {
                 EXPECT_EQ(uint32_t(keys[i].m_frame), expected[i][0]) << i;
                 EXPECT_EQ(keys[i].m_key, expected[i][1]) << i;
                 EXPECT_EQ(keys[i].m_modifiers, expected[i][2]) << i;
             }
         }},
        // A point off the frame is kept on its edge.
        {{"+automatedtestingpick", "3", "-7"},
         [](const Parsed& p) {
             // Both coordinates run from -1 to 1, so 3 becomes 1 and -7 becomes -1.
             EXPECT_FLOAT_EQ(p.settings.m_automatedTestingPickPosition[0], 1.0f);
             EXPECT_FLOAT_EQ(p.settings.m_automatedTestingPickPosition[1], -1.0f);
         }},
        {{"+ncamserver", "10.0.0.9", "+ncamport", "4000"},
         [](const Parsed& p) {
             EXPECT_EQ(p.settings.m_ncamServer, "10.0.0.9");
             EXPECT_EQ(p.settings.m_ncamPort, 4000);
         }},
        {{"+ArtnetPort", "0"}, [](const Parsed& p) { EXPECT_EQ(p.settings.m_artnetPort, 0); }},
        {{"+scene", "1"}, [](const Parsed& p) { EXPECT_EQ(p.settings.m_artnetPort, 6454); }},
        {{"+exposecoloursascolours", "1"}, [](const Parsed& p) { EXPECT_TRUE(p.settings.m_exposeColoursAsColours); }},
        {{"+directshowdevice", "3"}, [](const Parsed& p) { EXPECT_EQ(p.settings.m_webcamDevice, 1); }},
        {{"+directshowdevice", "0"}, [](const Parsed& p) { EXPECT_EQ(p.settings.m_webcamDevice, 0); }},
        // The remote-control server: loopback unless an address is given.
        {{"+remotecontrol", "0"},
         [](const Parsed& p) {
             EXPECT_TRUE(p.settings.m_remoteControl);
             // A value without a colon is a port alone, and port 0 is accepted as a value.
             EXPECT_EQ(p.settings.m_remoteControlAddress, "127.0.0.1");
             EXPECT_EQ(p.settings.m_remoteControlPort, 0);
         }},
        {{"+remotecontrol", "0", "+remotecontroltimeout", "0.5"},
         [](const Parsed& p) { EXPECT_DOUBLE_EQ(p.settings.m_remoteControlTimeout, 0.5); }},
        // An argument that is no option nor an option's value is kept for
        // start-up to refuse; a value after an unknown option names it.
        {{"show.zip", "+width", "320"},
         [](const Parsed& p) {
             EXPECT_EQ(p.settings.m_strayArgument, "show.zip");
             EXPECT_EQ(p.settings.m_width, 320);
         }},
        {{"+widht", "320", "other"},
         [](const Parsed& p) {
             // An unknown option takes no value, so "320" becomes the stray argument. The first
             // stray is the one kept: "other" does not replace it.
             EXPECT_EQ(p.settings.m_strayArgument, "320");
             EXPECT_EQ(p.settings.m_unknownOptionBefore, "+widht");
         }},
        {{"+width", "320", "+unknown", "-5"},
         [](const Parsed& p) {
             // "-5" starts with a minus and is not recorded as stray, unlike the "320" of the case
             // above.
             EXPECT_EQ(p.settings.m_strayArgument, "");
             EXPECT_EQ(p.settings.m_unknownOption, "+unknown");
         }},
        {{"+remotecontrolbudget", "64"},
         [](const Parsed& p) { EXPECT_DOUBLE_EQ(p.settings.m_remoteControlBudgetMiB, 64.0); }},
        {{"+RemoteControl", "10.1.2.3:3776", "+boothfeed", "0.0.0.0:7600"},
         [](const Parsed& p) {
             EXPECT_EQ(p.settings.m_remoteControlAddress, "10.1.2.3");
             EXPECT_EQ(p.settings.m_remoteControlPort, 3776);
             EXPECT_EQ(p.settings.m_boothFeedAddress, "0.0.0.0");
             EXPECT_EQ(p.settings.m_boothFeedPort, 7600);
         }},
        {{"+scene", "1"},
         [](const Parsed& p) {
             EXPECT_FALSE(p.settings.m_remoteControl);
             EXPECT_EQ(p.settings.m_boothFeedPort, 7500);
             EXPECT_EQ(p.settings.m_boothPageAddress, "127.0.0.1");
             EXPECT_EQ(p.settings.m_boothPagePort, 8910);
         }},
        {{"+boothpage", "0"}, [](const Parsed& p) { EXPECT_EQ(p.settings.m_boothPagePort, 0); }},
        // An argument that names no option is skipped alone.
        {{"stray", "+scene", "2", "-x", "+width", "10"},
         [](const Parsed& p) {
             // Neither "stray" nor "-x" swallows what follows it, so both real options still get
             // their values.
             EXPECT_EQ(p.settings.m_scene, 2);
             EXPECT_EQ(p.settings.m_width, 10);
         }},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.args);
        // A failure inside a lambda shows just that lambda's line, so the trace adds the case's
        // first argument.
        SCOPED_TRACE(c.args.front());
        // Holds for the cases with strays, unknown options and refused keys too: those are noted
        // in the settings, not reported through the return value.
        EXPECT_TRUE(parsed.result);
        c.check(parsed);
    }
}

TEST(CommandLineTest, ValueAnOptionDoesNotTakeIsKeptForStartUpToRefuse)
{
    // The first refusal is kept, naming the option, the value and what the
    // option takes; the value is not applied and parsing goes on.
    const struct {
        // Needs at least two entries, as the trace below reads args[1].
        std::vector<std::string> args;
        const char* option;
        const char* value;
        // The exact wording is compared, so rephrasing it in the parser means changing this table
        // too.
        const char* takes;
    } cases[] = {
        {{"+debug", "yes"}, "+debug", "yes", "0 or 1"},
        {{"+looping", "2"}, "+looping", "2", "0 or 1"},
        {{"+width", "abc", "+height", "x"}, "+width", "abc", "a whole number above 0"},
        {{"+height", "0"}, "+height", "0", "a whole number above 0"},
        {{"+width", "64px"}, "+width", "64px", "a whole number above 0"},
        {{"+scene", "-1"}, "+scene", "-1", "a whole number from 0"},
        {{"+oscport", "70000"}, "+oscport", "70000", "a port from 0 to 65535"},
        {{"+scripttimelimit", "soon"}, "+scripttimelimit", "soon", "a number from 0"},
        {{"+remotecontrol", "127.0.0.1:port"}, "+remotecontrol", "127.0.0.1:port",
         "[ADDRESS:]PORT, a port from 0 to 65535"},
        {{"+automatedtesting", "ten", "/tmp/out"}, "+automatedtesting", "ten", "a whole number from 0"},
        {{"+automatedtestingalso", "x"}, "+automatedtestingalso", "x", "a whole number from 0"},
        {{"+automatedtestingpick", "0", "up"}, "+automatedtestingpick", "up", "a number"},
        {{"+automatedtestingkey", "5", "shift+"}, "+automatedtestingkey", "shift+",
         "a key typed as [shift+][ctrl+][alt+]C"},
        {{"+artnetoffsetlist", "1", "two"}, "+artnetoffsetlist", "two", "a whole number"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.args);
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        // A refused value still returns true; false is for a missing one. The caller has to look
        // at the refusal fields to notice it.
        EXPECT_TRUE(parsed.result);
        // The "+width abc +height x" case has two bad values and expects the first, so a later
        // refusal must not overwrite an earlier one.
        EXPECT_EQ(parsed.settings.m_refusedValueOption, c.option);
        EXPECT_EQ(parsed.settings.m_refusedValue, c.value);
        EXPECT_EQ(parsed.settings.m_refusedValueTakes, c.takes);
    }
    const Parsed width = Parse({"+width", "abc"});
    // Compared with a fresh LaunchSettings, not a literal, so the test holds if the default width
    // changes.
    EXPECT_EQ(width.settings.m_width, LaunchSettings().m_width);
    // An empty option name means nothing was refused. The values include 0 for a switch and a
    // fraction for the time limit.
    EXPECT_TRUE(Parse({"+width", "64", "+looping", "0", "+scripttimelimit", "0.5"}).settings.m_refusedValueOption.empty());
}

TEST(CommandLineTest, MissingValueEndsParsingKeepingEarlierValues)
{
    // Options that need one value. "+nopassword" takes none and does not belong here; those with
    // several values are tested one by one below.
    const char* const kOneValue[] = {
        "+document", "+windowed", "+vsync",   "+looping",       "+deleteSource",       "+debug",
        "+nosetup",  "+scene",    "+monitor", "+gpu",           "+width",              "+height",
        "+fixedviewport", "+fixedviewportwidth", "+fixedviewportheight", "+password",   "+artnetoffset",
        "+logfile", "+artnetchangeoffset", "+ncamserver", "+ncamport", "+exposecoloursascolours",
        "+directshowdevice", "+shadercache", "+artnetport",
    };
    for (const char* option : kOneValue) {
        // The option comes last, so nothing is left for its value. When it is "+scene" itself, the
        // 5 from its first use must survive.
        const Parsed parsed = Parse({"+scene", "5", option});
        EXPECT_FALSE(parsed.result) << option;
        EXPECT_EQ(parsed.settings.m_scene, 5) << option;
        // Matters most for "+password" without a value, which must not clear the password.
        EXPECT_EQ(parsed.password, "default") << option;
    }

    // "+automatedtesting" sets its flag before testing for its values.
    Parsed frameOnly = Parse({"+automatedtesting", "120"});
    EXPECT_FALSE(frameOnly.result);
    EXPECT_TRUE(frameOnly.settings.m_automatedTesting);
    // The frame is stored before the folder is found missing, so a false result can leave the
    // settings partly filled.
    EXPECT_EQ(frameOnly.settings.m_automatedTestingFrame, 120);
    EXPECT_TRUE(frameOnly.settings.m_automatedTestingFolder.empty());

    Parsed none = Parse({"+automatedtesting"});
    EXPECT_FALSE(none.result);
    EXPECT_TRUE(none.settings.m_automatedTesting);

    Parsed alsoNone = Parse({"+automatedtestingalso"});
    EXPECT_FALSE(alsoNone.result);
    EXPECT_TRUE(alsoNone.settings.m_automatedTestingAlso.empty());

    // A pick needs both coordinates.
    Parsed half = Parse({"+automatedtestingpick", "0.5"});
    EXPECT_FALSE(half.result);
    // Unlike "+automatedtesting", the flag stays clear until both values are there.
    EXPECT_FALSE(half.settings.m_automatedTestingPick);

    // A key needs its frame and the key.
    Parsed keyless = Parse({"+automatedtestingkey", "5"});
    EXPECT_FALSE(keyless.result);
    // A frame without its key adds no half-filled entry to the list.
    EXPECT_TRUE(keyless.settings.m_automatedTestingKeys.empty());
}

TEST(CommandLineTest, ArtnetOffsetListKeepsThirtyTwoAndReadsTheNextOption)
{
    std::vector<std::string> args = {"+artnetoffsetlist"};
    // Values start at 100 so that each tells its own index: 100 is entry 0 and 139 is entry 39.
    for (int i = 0; i < 40; ++i) args.push_back(std::to_string(i + 100));
    args.push_back("+LOOPING");
    args.push_back("1");
    const Parsed parsed = Parse(args);
    EXPECT_TRUE(parsed.result);
    // Stops here on a wrong count, before entry 31 is read.
    ASSERT_EQ(parsed.settings.m_artnetOffsetCount, LaunchSettings::kMaxArtnetOffsets);
    // The last entry kept: 100 + 31 = 131. The index is a literal, so it has to change along with
    // kMaxArtnetOffsets.
    EXPECT_EQ(parsed.settings.m_artnetOffsetList[31], 131);
    // Shows that the eight surplus numbers, 132 to 139, were passed over and the option after them
    // was read.
    EXPECT_TRUE(parsed.settings.m_looping);
}
