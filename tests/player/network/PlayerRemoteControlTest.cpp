// A grey box played with "+remotecontrol 0": the player reports the port
// the system gave its remote-control server, a peer written apart from the
// engine (tests/tools/comms_client.py) sets the box's material colour to
// red over loopback, and a later frame shows the box red; another peer
// removes the box, sends a large selection and adds and removes nodes and
// a layer while the document plays on. Peers that hold every slot, by
// never finishing a message or by sending nothing, do not keep an editor
// out.
#include "PlayerTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The played document with a peer run beside it; the peer's output.
struct RemoteRun {
    std::string peer;
    std::string log;
    int exitCode = -1;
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

} // namespace
