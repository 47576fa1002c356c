// Documents naming the engine's node types: the player registers the
// engine plug-in after the base plug-in, so the built types are created
// and driven, and a type whose class is not built yet is logged and
// skipped while the document still plays.
#include "PlayerTestSupport.h"

#include "fwdfx/base/FwdNode.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "player/Client.h"
#include "player/DocumentPlayer.h"
#include "scenegraph/Node.h"
#include "support/LogCapture.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr const char* kNullClassId = "7EA4164D-A7A7-4724-9179-75CDB318A845";
constexpr const char* kUnbuiltClassId = "F00DF00D-0000-4000-8000-000000000002"; // a class this program does not build

// One layer: a "Null" whose "Position X" runs from 0 to 10 over the first
// second, then a "Voxel Global Illumination" holding a "Null" of its own (skipped with it).
std::string EngineDocument()
{
    auto effect = [](const char* classId, const char* name, const char* guid, const std::string& inside) {
        return std::string("<Effect classId=\"") + classId + "\" name=\"" + name + "\" guid=\"" + guid +
               "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n" + inside + "</Effect>\n";
    };
    const std::string keyed =
        "<PropertyManager><GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" "
        "value=\"0\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0\" interp=\"3\"/>"
        "<Key time=\"100\" value=\"10\" interp=\"3\"/></Keyframe></PRP></GRP></PropertyManager>\n";
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n</Settings>\n"
           "<Scene name=\"S1\" progress=\"0\" id=\"1\">\n<Layer name=\"L\" expanded=\"1\" visible=\"1\" solo=\"0\" "
           "guid=\"0a000000-0000-4000-8000-000000000001\" colour=\"255\">\n<Time>\n<Segment start=\"0\" end=\"1000\" "
           "localOffset=\"0\" anchors=\"0\"/>\n</Time>\n" +
           effect(kNullClassId, "Mover", "0b000000-0000-4000-8000-000000000001", keyed) +
           effect(kUnbuiltClassId, "Arm", "0b000000-0000-4000-8000-000000000002",
                  effect(kNullClassId, "Inner", "0b000000-0000-4000-8000-000000000003", "")) +
           "</Layer>\n</Scene>\n</Tessarine>\n";
}

class PlayerEngineNodeTypesPeerGpuTest : public ::testing::Test {
protected:
    std::string Pack() { return ZipPlayerProject(m_folder, "engine.zip", {{"Tessarine.script", EngineDocument()}}); }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerEngineNodeTypesPeerGpuTest, TheProgramPlaysAndLogsTheTypeThatIsNotBuilt)
{
    const std::string archive = Pack();
    m_folder.MakeFolder("out");
    const std::string log = m_folder.Disk("log.txt");
    const std::string output =
            ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                        + ShellQuote(archive) + " +automatedtesting 3 " + ShellQuote(m_folder.Disk("out"))
                        + " +width 64 +height 64 +logfile " + ShellQuote(log) + " 2>&1; echo \"exit=$?\"");
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_TRUE(m_folder.Exists("out/engine.png")) << output;
    const std::string logged = output + m_folder.Read("log.txt");
    EXPECT_NE(logged.find("unable to create effect"), std::string::npos) << logged;
}

TEST_F(PlayerEngineNodeTypesPeerGpuTest, TheNullMovesItsRuntimeNodeInThePlayer)
{
    const std::string archive = Pack();
    LogCapture log;
    auto client = std::make_unique<Corvel::Client>();
    const std::vector<std::string> args = {"tessarine-player", "+document", archive, "+nosetup", "1", "+width", "64",
                                           "+height", "64", "+automatedtesting", "100000", m_folder.Disk("out")};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    ASSERT_TRUE(client->Init(FXApplication::ArgumentVector(int(argv.size()), argv.data())) &&
                client->OpenProjectFile() && client->CreateRenderDevice() && client->LoadDocument() == 1);
    FXApplication::DocumentPlayer* player = client->FindPlayer(1);
    player->WarmUp();
    FXBase::Layer* layer = player->m_document->GetScene(0)->GetLayer(0);

    // The bone and everything inside it were skipped.
    ASSERT_EQ(layer->GetNumNodes(), 1);
    auto* null = dynamic_cast<FwdFX::FwdNode*>(layer->GetNode(0));
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->GetName(), "Mover");
    EXPECT_EQ(null->GetDescriptor().m_description, "Null Node");
    EXPECT_TRUE(log.Contains("unable to create effect"));

    // Fifteen frames of 1/30 s: the run-time envelope follows the keys.
    Scenegraph::Envelope* x = null->GetTransformNode()->GetTransformEnvelope(Scenegraph::Node::kPositionX);
    for (int frame = 1; frame <= 15; ++frame) {
        player->AdvanceClock();
        player->UpdateAndRender();
    }
    x->Evaluate(0.5f);
    EXPECT_NEAR(x->GetValue(), 5.0f, 1e-4);
    EXPECT_EQ(null->GetTransformNode()->m_active, 1u);
    client->Shutdown();
}

} // namespace
