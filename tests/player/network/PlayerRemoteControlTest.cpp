// A grey box played with "+remotecontrol 0": the player reports the port
// the system gave its remote-control server, a peer written apart from the
// engine (tests/tools/comms_client.py) sets the box's material colour to
// red over loopback, and a later frame shows the box red; another peer
// removes the box, sends a large selection and adds and removes nodes and
// a layer while the document plays on. Peers that hold every slot, by
// never finishing a message or by sending nothing, do not keep an editor
// out. File names that climb out of the receive folder are refused aloud,
// the others kept inside, and floods of refusals keep the log within its
// bound while the frames come.
#include "PlayerTestSupport.h"
#include "core/system/LogRateLimit.h"
#include "support/ScopedEnv.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The played document with a peer run beside it; the peer's output.
struct RemoteRun {
    std::string peer;
    std::string log;
    int exitCode = -1;
    std::chrono::steady_clock::duration duration{}; // from the player's start to its end
};

// Frames of a played test take a tenth of a millisecond, and nothing ties
// them to the peer: the player holds its frame (playing on) until the test
// writes the hold file, which it does once the peer has returned. The peer
// returns once the engine answered a request sent after its last edit, so
// its edits are applied by then and the frame shows them.
RemoteRun PlayWithRemotePeer(TempFolder& folder, const std::string& peerArguments,
                             const std::vector<std::string>& playerOptions = {})
{
    RemoteRun run;
    const std::string document = ReadPlayerData("network/remote-box.script");
    const std::string archive = ZipPlayerProject(folder, "remote.zip", {{"Tessarine.script", document}});
    const std::string log = folder.Disk("player.log");
    PlayerProcess player;
    std::vector<std::string> arguments = {"+document", archive, "+automatedtesting", "3", folder.Disk("out"),
                                          "+automatedtestingholdfile", folder.Disk("peer-done"), "+width", "64",
                                          "+height", "36", "+remotecontrol", "0"};
    arguments.insert(arguments.end(), playerOptions.begin(), playerOptions.end());
    const auto start = std::chrono::steady_clock::now();
    if (!player.Start(arguments, log)) return run;
    const std::string portLine = "Comms Manager: Using port: ";
    if (!player.WaitForText(log, portLine, 30)) {
        run.log = ReadFile(log);
        return run;
    }
    std::string text = ReadFile(log);
    const int port = std::atoi(text.c_str() + text.find(portLine) + portLine.size());
    run.peer = ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/comms_client.py "
                           + peerArguments.substr(0, peerArguments.find(' ')) + " " + std::to_string(port)
                           + peerArguments.substr(peerArguments.find(' ')));
    folder.Write("peer-done", "");
    if (player.WaitForEnd(60)) run.exitCode = player.ExitCode();
    run.duration = std::chrono::steady_clock::now() - start;
    run.log = ReadFile(log);
    return run;
}

TEST(PlayerRemoteControlGpuTest, APeerTurnsTheBoxRed)
{
    TempFolder folder;
    const RemoteRun run = PlayWithRemotePeer(folder, "set 5b3f7d21-9c04-4e1a-b2d3-6e7f8091a2b0"
                                             " 5b3f7d21-9c04-4e1a-b2d3-6e7f8091a2b2 Material Colour 1 0 0 1");
    ASSERT_EQ(run.exitCode, 0) << run.peer << run.log;
    EXPECT_NE(run.peer.find("set ok"), std::string::npos) << run.peer << run.log;

    const std::string frame = folder.Disk("out/remote.png");
    ASSERT_TRUE(folder.Exists("out/remote.png")) << run.log;
    // The box covers the frame's centre: red there, blue background at the corner.
    const Rgb centre = PixelRgb(frame, 32, 18);
    EXPECT_GT(centre.r, 60) << centre << " " << run.peer;
    EXPECT_LT(centre.g * 3, centre.r) << centre << " " << run.peer;
    EXPECT_LT(centre.b * 3, centre.r) << centre << " " << run.peer;
    const Rgb corner = PixelRgb(frame, 1, 1);
    EXPECT_GT(corner.b, corner.r) << corner;
}

TEST(PlayerRemoteControlGpuTest, RemovedNodesAreLetGoWhileTheDocumentPlays)
{
    // The box is removed, a 1 MiB selection follows (it would take the
    // freed node's memory), nodes are added, removed and added again and a
    // layer comes: the player plays on to its frame, where the box is gone.
    TempFolder folder;
    const RemoteRun run = PlayWithRemotePeer(folder, "edit 5b3f7d21-9c04-4e1a-b2d3-6e7f8091a2b0"
                                             " 5b3f7d21-9c04-4e1a-b2d3-6e7f8091a2b2"
                                             " 5C4F85F2-C5EE-491A-94C6-2403EC4F6297");
    ASSERT_EQ(run.exitCode, 0) << run.peer << run.log;
    EXPECT_NE(run.peer.find("edit ok"), std::string::npos) << run.peer << run.log;
    const std::string frame = folder.Disk("out/remote.png");
    ASSERT_TRUE(folder.Exists("out/remote.png")) << run.log;
    const Rgb centre = PixelRgb(frame, 32, 18);
    EXPECT_GT(centre.b, centre.r) << centre;
    EXPECT_GT(centre.b, centre.g) << centre;
}

TEST(PlayerRemoteControlGpuTest, PeersHoldingEverySlotDoNotLockTheEditorOut)
{
    // With a limit of a quarter second: eight peers that each began a
    // message and send one byte of it every 0.05 s are dropped and an
    // editor gets in;
    // then eight that send nothing fill the slots again, and the next
    // editor takes the slot of one of them and turns the box red.
    TempFolder folder;
    const RemoteRun run = PlayWithRemotePeer(folder, "crowd 5b3f7d21-9c04-4e1a-b2d3-6e7f8091a2b0"
                                             " 5b3f7d21-9c04-4e1a-b2d3-6e7f8091a2b2 Material Colour 1 0 0 1",
                                             {"+remotecontroltimeout", "0.25"});
    ASSERT_EQ(run.exitCode, 0) << run.peer << run.log;
    EXPECT_NE(run.peer.find("trickling-editor in"), std::string::npos) << run.peer;
    EXPECT_NE(run.peer.find("tricklers-closed 8"), std::string::npos) << run.peer;
    EXPECT_NE(run.peer.find("silent-accepted 8"), std::string::npos) << run.peer;
    EXPECT_NE(run.peer.find("silent-editor in"), std::string::npos) << run.peer;
    EXPECT_NE(run.peer.find("silent-closed 1"), std::string::npos) << run.peer;
    EXPECT_NE(run.peer.find("crowd ok"), std::string::npos) << run.peer << run.log;
    EXPECT_NE(run.log.find("did not complete a message within 250 ms"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("gives its slot to a new connection"), std::string::npos) << run.log;

    const std::string frame = folder.Disk("out/remote.png");
    ASSERT_TRUE(folder.Exists("out/remote.png")) << run.log;
    const Rgb centre = PixelRgb(frame, 32, 18);
    EXPECT_GT(centre.r, 60) << centre << " " << run.peer;
    EXPECT_LT(centre.g * 3, centre.r) << centre << " " << run.peer;
}

TEST(PlayerRemoteControlGpuTest, ReceivedFilesStayInsideOrAreRefusedAloudWithinTheLogBound)
{
    TempFolder folder;
    ScopedEnv data("XDG_DATA_HOME", folder.Disk("data").c_str());
    const std::string received = folder.Disk("data/tessarine/received/");
    std::string deep;
    for (int i = 0; i < 2100; ++i) deep += "d/";
    // Each name either lands at its place inside the receive folder or is
    // refused with a record that quotes it and says why.
    const struct {
        std::string name;
        std::string inside; // where it lands, or ""
        std::string refusal;
    } names[] = {
            {"../up-1", "", "climbs"},
            {"..\\..\\up-2", "", "climbs"},
            {"sub/../../up-3", "", "climbs"},
            {"./../up-4", "", "climbs"},
            {"sub\\..\\..\\up-5", "", "climbs"},
            {"..", "", "climbs"},
            {folder.Disk("abs-6"), "", "an absolute path"},
            {"\\\\server\\share\\unc-7", "", "an absolute path"},
            {"C:\\drive-8", "", "a drive"},
            {"c:/drive-9", "", "a drive"},
            {"", "", "an empty name"},
            {".", "", "the name of a folder"},
            {"sub/", "", "the name of a folder"},
            {"sub/.", "", "the name of a folder"},
            {std::string(300, 'n'), "", "a name longer than the file system takes"},
            {deep + "deep", "", "a path longer than the file system takes"},
            {"%2e%2e/%2e%2e/enc-17", "%2e%2e/%2e%2e/enc-17", ""}, // nothing is decoded
            {"....//dots-18", "..../dots-18", ""},
            {"~/tilde-19", "~/tilde-19", ""},
            {"$HOME/dollar-20", "$HOME/dollar-20", ""},
            {"`touch tick-21`", "`touch tick-21`", ""},
            {"con", "con", ""},
            {"\xC3\xA9t\xC3\xA9/caf\xC3\xA9", "\xC3\xA9t\xC3\xA9/caf\xC3\xA9", ""},
            {"ctl\x01name", "ctl\x01name", ""},
            {"way", "way", ""},
            {"way/below", "", "cannot be written"}, // a file is in the way
    };
    std::string list;
    for (const auto& n : names) list += n.name + std::string(1, '\0');
    folder.Write("names", list);

    const RemoteRun run = PlayWithRemotePeer(folder, "files " + folder.Disk("names"));
    ASSERT_EQ(run.exitCode, 0) << run.peer << run.log.substr(0, 20000);
    EXPECT_NE(run.peer.find("names-synced 1"), std::string::npos) << run.peer;
    EXPECT_NE(run.peer.find("floods-synced 1"), std::string::npos) << run.peer;
    EXPECT_NE(run.peer.find("empty-synced 1"), std::string::npos) << run.peer;
    ASSERT_TRUE(folder.Exists("out/remote.png")) << run.log.substr(0, 20000);

    std::istringstream lines(run.log);
    std::vector<std::string> records;
    for (std::string line; std::getline(lines, line);)
        if (line.find("Comms Manager: refusing a received file") != std::string::npos ||
            line.find("received files refused") != std::string::npos)
            records.push_back(line);
    // True when a record holds both texts.
    const auto said = [&](const std::string& text, const std::string& also = "") {
        return std::any_of(records.begin(), records.end(), [&](const std::string& r) {
            return r.find(text) != std::string::npos && r.find(also) != std::string::npos;
        });
    };
    for (const auto& n : names) {
        const std::string quoted = Tessarine::Core::QuotePeerText(n.name);
        if (!n.inside.empty()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(received + n.inside)) << quoted;
            EXPECT_FALSE(said(quoted)) << quoted;
        } else {
            EXPECT_TRUE(said(n.refusal, "): " + quoted)) << quoted;
        }
    }
    EXPECT_TRUE(said("whose message ends early")) << "a name with a 0 byte";
    // Nothing landed outside the receive folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Disk(""))) {
        const std::string path = entry.path().string();
        if (path.rfind(received, 0) == 0) continue;
        const std::string name = entry.path().filename().string();
        for (const char* canary : {"up-", "abs-", "unc-", "drive-", "flood-"})
            EXPECT_NE(name.rfind(canary, 0), 0u) << path;
    }

    // The floods of refusals (5 names of 1 MiB, 2,000 short ones) and the
    // 2,000 empty files: each kind of refusal writes at most its first ten
    // records and one a second after them (and its count at the end), each
    // quoting a short prefix, so 2,011 refusals of names that climb out
    // take at most 10 + seconds + 2 records of at most 400 bytes.
    const double seconds = std::chrono::duration<double>(run.duration).count();
    size_t climbing = 0, longest = 0;
    uint64_t counted = 0; // the refusals the records tell of, one each or in a count
    for (const std::string& record : records) {
        longest = std::max(longest, record.size());
        if (record.find("(a \"..\" that climbs)") == std::string::npos) continue;
        ++climbing;
        const size_t quiet = record.find("(and ");
        const size_t more = record.find("Comms Manager: ");
        if (record.find("refusing") != std::string::npos)
            counted += 1 + (quiet == std::string::npos ? 0 : std::strtoull(record.c_str() + quiet + 5, nullptr, 10));
        else
            counted += std::strtoull(record.c_str() + more + 15, nullptr, 10);
    }
    EXPECT_LE(double(climbing), Tessarine::Core::LogRateLimit::kSaidFirst + seconds + 2) << seconds;
    EXPECT_LT(longest, 400u);
    std::string shown;
    for (const std::string& record : records) shown += record.substr(0, 200) + "\n";
    EXPECT_EQ(counted, 2011u) << "6 names of the table, 5 long and 2,000 short ones\n" << shown;
    EXPECT_LT(run.log.size(), 256u * 1024) << "the whole log";
    size_t empty = 0;
    for (const auto& entry : std::filesystem::directory_iterator(received + "empty")) empty += entry.is_regular_file();
    EXPECT_EQ(empty, 2000u);
    EXPECT_EQ(run.peer.find("answers-during-empty 0"), std::string::npos) << run.peer;
}

} // namespace
