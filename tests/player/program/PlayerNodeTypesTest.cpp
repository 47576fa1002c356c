// Documents that use what the player brings along: one node of every base
// node type, and a resource of every base importer (a WAV made by sox, a
// file a node wrote, a placeholder). Each is played by tessarine-player and
// by the player's own application in this process, which lets the test look
// at the nodes between frames. The warm-up before the first frame reaches
// every scene.
#include "PlayerTestSupport.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadSound.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/effect/DummyEffect.h"
#include "fxbase/effect/PlaySoundA.h"
#include "fxbase/effect/ValueStringNode.h"
#include "player/Client.h"
#include "player/DocumentPlayer.h"
#include "support/LogCapture.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr const char* kValueTextClassId = "FA2FC04F-3E82-4F90-8582-A6ED1D7CABD0";

// What a clean run never logs or prints.
const char* const kFaults[] = {"unable to create", "Invalid script", "WARNING", "ASSERT"};

std::string Guid(int32_t index)
{
    return "0b000000-0000-4000-8000-" + std::string(10, '0') + std::to_string(10 + index);
}

// A scene whose layers hold the effects, each layer playing for ten
// seconds; a layer of hidden effects is not visible.
std::string Scene(const std::vector<std::string>& layers, const std::vector<std::string>& hidden = {}, int32_t id = 1)
{
    const std::string number = std::to_string(id);
    std::string text = "<Scene name=\"S" + number + "\" progress=\"0\" id=\"" + number + "\">\n";
    int32_t index = 0;
    for (const auto* list : {&layers, &hidden}) {
        for (const std::string& effects : *list) {
            text += "<Layer name=\"L\" expanded=\"1\" visible=\"" + std::string(list == &layers ? "1" : "0") +
                    "\" solo=\"0\" guid=\"0a000000-0000-4000-8000-0000000" + std::to_string(100 * id + index++) +
                    "\" colour=\"255\">\n<Time>\n<Segment start=\"0\" end=\"1000\" localOffset=\"0\" anchors=\"0\"/>\n"
                    "</Time>\n" + effects + "</Layer>\n";
        }
    }
    return text + "</Scene>\n";
}

std::string Effect(const std::string& classId, const std::string& name, const std::string& guid,
                   const std::string& properties = "")
{
    return "<Effect classId=\"" + classId + "\" name=\"" + name + "\" guid=\"" + guid +
           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n" +
           (properties.empty() ? "" : "<PropertyManager>" + properties + "</PropertyManager>\n") + "</Effect>\n";
}

std::string Document(const std::string& body)
{
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n</Settings>\n" +
           body + "</Tessarine>\n";
}

// The "Value" of a "Value As Text" keyframed linearly over the first second.
std::string KeyedValue(const std::string& from, const std::string& to)
{
    return "<GRP name=\"Attributes\"><PRP name=\"Value\" propertyType=\"1\" numChannels=\"1\" value=\"0\">"
           "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"" + from + "\" interp=\"3\"/>"
           "<Key time=\"100\" value=\"" + to + "\" interp=\"3\"/></Keyframe></PRP></GRP>";
}

// One node of every base node type; "Value As Text" has its value
// keyframed from 0 to 10.
std::string EveryNodeType()
{
    std::string effects;
    for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i) {
        const FXBase::BaseNodeType* type = FXBase::GetBaseNodeType(i);
        const bool value = std::string(type->m_classId) == kValueTextClassId;
        effects += Effect(type->m_classId, type->m_name, Guid(i), value ? KeyedValue("0", "10") : "");
    }
    return Document(Scene({effects}));
}

std::string NodeTypesResourceElement(int32_t id, const std::string& classId, const std::string& properties)
{
    return "<Resource id=\"" + std::to_string(id) + "\" classId=\"" + classId +
           "\"><PropertyManager><GRP name=\"\">" + properties + "</GRP></PropertyManager></Resource>\n";
}

std::string Prp(const std::string& name, const std::string& value)
{
    return "<PRP name=\"" + name + "\" value=\"" + value + "\"/>";
}

// A resource of every base importer, the sound played by a "Play Sound".
// The sound's analysis cache goes to the project's folder plus the sound's
// folder in the archive.
std::string EveryImporter(const std::string& soundPath = "tone.wav")
{
    const std::string resources =
        "<ResourceManager>\n" +
        NodeTypesResourceElement(1, FXBase::LoadSound::kClassId,
                        Prp("Filename", soundPath) + Prp("Resource Offline", "0") + Prp("Markers", "")) +
        NodeTypesResourceElement(2, "3D650562-CBEF-4774-91F0-9CC1F6CA126D",
                        Prp("Filename", "generated\\points.bin") + Prp("String Data", "four points")) +
        NodeTypesResourceElement(3, FXBase::XmlFormat::kDummyImporterClassId, Prp("Filename", "gone\\old.dat")) +
        "</ResourceManager>\n";
    const std::string play =
        Effect(FXBase::kPlaySoundClassId, "Play Sound", Guid(0),
               "<GRP name=\"Attributes\"><PRP name=\"Sound\" propertyType=\"2\" value=\"1\"/></GRP>");
    return Document(resources + Scene({play}));
}

// Every warning and error record taken, one per line.
std::string Faults(const LogCapture& log)
{
    std::string faults;
    for (const LogRecord& record : log.Records())
        if (record.level >= 1) faults += record.file + ": " + record.message + "\n";
    return faults;
}

class PlayerNodeTypesPeerGpuTest : public ::testing::Test {
protected:
    // The project, packed as the player's projects are.
    std::string Pack(const std::string& name, const std::string& document,
                     std::vector<std::pair<std::string, std::string>> assets = {})
    {
        assets.insert(assets.begin(), {"Tessarine.script", document});
        return ZipPlayerProject(m_folder, name, assets);
    }

    // A WAV file made by sox, as bytes.
    std::string ToneWav()
    {
        const std::string path = m_folder.Disk("tone.wav");
        EXPECT_EQ(RunCommand("sox -r 44100 -n -c 2 -b 16 " + ShellQuote(path) + " synth 0.5 sine 440"), 0);
        return m_folder.Read("tone.wav");
    }

    // Plays the archive headless with tessarine-player up to frame 3; what
    // it printed and logged, after checking that it saved its frame and
    // ended with 0.
    std::string PlayProgram(const std::string& archive)
    {
        m_folder.MakeFolder("out");
        const std::string log = m_folder.Disk("log.txt");
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +document "
                                    + ShellQuote(archive) + " +automatedtesting 3 " + ShellQuote(m_folder.Disk("out"))
                                    + " +width 64 +height 64 +logfile " + ShellQuote(log) + " 2>&1; echo \"exit=$?\"";
        const std::string output = ShellOutput(command);
        EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
        const std::string name = archive.substr(archive.find_last_of('/') + 1);
        EXPECT_TRUE(m_folder.Exists("out/" + name.substr(0, name.find('.')) + ".png")) << output;
        return output + m_folder.Read("log.txt");
    }

    // The program's application started in this process as the program
    // starts it, warmed up and ready for its first frame.
    std::unique_ptr<Corvel::Client> Start(const std::string& archive)
    {
        auto client = std::make_unique<Corvel::Client>();
        client->SetExecutablePath(m_folder.Disk("bin/tessarine-player"));
        const std::vector<std::string> args = {"tessarine-player", "+document", archive, "+nosetup", "1",
                                               "+width", "64", "+height", "64", "+automatedtesting", "100000",
                                               m_folder.Disk("out")};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        const bool started = client->Init(FXApplication::ArgumentVector(int(argv.size()), argv.data())) &&
                             client->OpenProjectFile() && client->CreateRenderDevice() && client->LoadDocument() == 1;
        EXPECT_TRUE(started);
        if (!started) return nullptr;
        client->FindPlayer(1)->WarmUp();
        return client;
    }

    static void Frame(FXApplication::DocumentPlayer* player)
    {
        player->AdvanceClock();
        player->UpdateAndRender();
    }

    static FXBase::Layer* FirstLayer(FXApplication::DocumentPlayer* player)
    {
        return player->m_document->GetScene(0)->GetLayer(0);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

} // namespace

TEST_F(PlayerNodeTypesPeerGpuTest, EveryBaseNodeTypeIsCreatedAndEvaluatesInThePlayer)
{
    const std::string archive = Pack("nodes.zip", EveryNodeType());
    LogCapture log;
    auto client = Start(archive);
    ASSERT_NE(client, nullptr);
    FXApplication::DocumentPlayer* player = client->FindPlayer(1);
    FXBase::Layer* layer = FirstLayer(player);
    for (int32_t i = 0; i < FXBase::kNumBaseNodeTypes; ++i) {
        const FXBase::BaseNodeType* type = FXBase::GetBaseNodeType(i);
        FXBase::Node* node = layer->FindNodeByGuid(Guid(i));
        ASSERT_NE(node, nullptr) << type->m_name;
        // Only the placeholder's own type may be the placeholder.
        if (std::string(type->m_classId) != FXBase::XmlFormat::kDummyEffectClassId) {
            EXPECT_EQ(dynamic_cast<FXBase::DummyEffect*>(node), nullptr) << type->m_name;
        }
    }

    // The keyframed value at two frames of 1/30 s: 0.1 s and 0.5 s.
    auto* value = dynamic_cast<FXBase::ValueStringNode*>(layer->FindNodeByName("Value As Text"));
    ASSERT_NE(value, nullptr);
    for (int frame = 1; frame <= 15; ++frame) {
        Frame(player);
        if (frame == 3) {
            EXPECT_NEAR(value->m_value, 1.0f, 1e-4);
        }
    }
    EXPECT_NEAR(value->m_value, 5.0f, 1e-4);
    client->Shutdown();
    EXPECT_EQ(Faults(log), "");
}

TEST_F(PlayerNodeTypesPeerGpuTest, AResourceOfEveryBaseImporterLoadsInThePlayer)
{
    const std::string archive = Pack("resources.zip", EveryImporter(),
                                     {{"tone.wav", ToneWav()}, {"generated/points.bin", "0123456789abcdef"}});
    LogCapture log;
    auto client = Start(archive);
    ASSERT_NE(client, nullptr);
    FXApplication::DocumentPlayer* player = client->FindPlayer(1);
    FXBase::ResourceManager* resources = player->m_document->GetResourceManager();
    ASSERT_EQ(resources->GetNumResources(), 3);

    auto* sound = dynamic_cast<FXBase::SoundResource*>(resources->FindResource(1));
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->GetSound(), nullptr);
    auto* generated = dynamic_cast<FXBase::NodeGeneratedResource*>(resources->FindResource(2));
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->GetSize(), 16u);
    EXPECT_EQ(generated->GetStringData(), "four points");
    EXPECT_NE(dynamic_cast<FXBase::DummyResource*>(resources->FindResource(3)), nullptr);

    auto* play = dynamic_cast<FXBase::PlaySoundA*>(FirstLayer(player)->FindNodeByGuid(Guid(0)));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetSound(), sound->GetSound());
    for (int frame = 0; frame < 3; ++frame) Frame(player);
    client->Shutdown();
    EXPECT_EQ(Faults(log), "");
}

TEST_F(PlayerNodeTypesPeerGpuTest, TheProgramPlaysBothDocumentsCleanly)
{
    const std::string nodes = Pack("nodes.zip", EveryNodeType());
    const std::string resources =
        Pack("resources.zip", EveryImporter(), {{"tone.wav", ToneWav()}, {"generated/points.bin", "0123"}});
    for (const std::string& archive : {nodes, resources}) {
        const std::string printed = PlayProgram(archive);
        for (const char* fault : kFaults) EXPECT_EQ(printed.find(fault), std::string::npos) << fault << "\n" << printed;
    }
}

TEST_F(PlayerNodeTypesPeerGpuTest, ASoundInASubfolderKeepsItsAnalysisCache)
{
    const std::string archive = Pack("subfolder.zip", EveryImporter("sounds\\tone.wav"),
                                     {{"sounds/tone.wav", ToneWav()}, {"generated/points.bin", "0123"}});
    // The first start writes the cache into a folder it makes; the second
    // reads it.
    for (int run = 0; run < 2; ++run) {
        const std::string printed = PlayProgram(archive);
        for (const char* fault : kFaults) EXPECT_EQ(printed.find(fault), std::string::npos) << fault << "\n" << printed;
        EXPECT_EQ(printed.find("unable to write analysis"), std::string::npos) << printed;
        EXPECT_TRUE(m_folder.Exists("sounds/tone.fft")) << run;
    }
}

TEST_F(PlayerNodeTypesPeerGpuTest, WarmUpRendersTheVisibleLayersOfEveryScene)
{
    // Scene 1 plays; the warm-up also renders scene 2, but not its hidden
    // layer.
    auto node = [](int32_t guid) { return Effect(kValueTextClassId, "Value As Text", Guid(guid)); };
    const std::string archive = Pack("scenes.zip", Document(Scene({node(0)}, {}, 1) + Scene({node(1)}, {node(2)}, 2)));
    auto client = Start(archive);
    ASSERT_NE(client, nullptr);
    FXBase::Scene* second = client->FindPlayer(1)->m_document->GetScene(1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetNumLayers(), 2);
    FXBase::Node* shown = second->GetLayer(0)->FindNodeByGuid(Guid(1));
    FXBase::Node* hidden = second->GetLayer(1)->FindNodeByGuid(Guid(2));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(shown->GetRenderedThisFrame());
    EXPECT_FALSE(hidden->GetRenderedThisFrame());
    client->Shutdown();
}
