// "Particle Root" in played documents. The root's perspective camera looks
// 10 units down Z (zoom 3.2) at a particle system of 64 particles with a
// point emitter and a parent-to-vertex node below it whose child is a small
// orange box: the box sits where particle 0 lives (the emitter's place)
// and moves with it when the emitter gives velocity; only a root that
// updates (as a keyframed "Master Update Enabled" lets it) has a live
// particle. "Show Metrics" draws the emitter's counts over the frame. Run
// from a test, the root's export actions write a particle cache that the
// engine's cache reader plays, and a LightWave object of the live
// particles that assimp reads.
#include "PlayerTestSupport.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/particles/ParticleCacheStream.h"
#include "fwdfx/particles/FwdParticleGPUNode.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "player/Client.h"
#include "player/DocumentPlayer.h"
#include "core/system/FileStream.h"
#include "resource/BakedParticleAnimation.h"
#include "resource/BlenderPointCache.h"
#include "resource/RealflowFrame.h"
#include "resource/LwoFixture.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr int kRootWidth = 128, kHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kZoom = 3.2f, kDistance = 10.0f;
const char* const kParentToVertexLink = "<ChildLink guid=\"7a3e2f1c-5b6d-4e8f-9a0b-1c2d3e4f5a64\" subNodeId=\"\"/>";

// Where a point of the plane z = 0 lands in the frame, in pixels.
void Project(float x, float y, float& px, float& py)
{
    const float aspect = float(kRootWidth) / float(kHeight);
    px = (x * kZoom / (kDistance * aspect) + 1.0f) * 0.5f * float(kRootWidth);
    py = (1.0f - y * kZoom / kDistance) * 0.5f * float(kHeight);
}

// A velocity affector below the system that pushes particles away from its
// place, 3 right and 0.5 up, at one unit a second everywhere within 100.
const char* const kRepelLink = "<ChildLink guid=\"7a3e2f1c-5b6d-4e8f-9a0b-1c2d3e4f5a66\" subNodeId=\"\"/>";
const char* const kRepel =
    "<Effect classId=\"959E701E-C589-49E9-A339-920E46F0B14C\" name=\"Push\" "
    "guid=\"7a3e2f1c-5b6d-4e8f-9a0b-1c2d3e4f5a66\" rect=\"320 80 130 22\">"
    "<Time><Segment start=\"0\" end=\"1000\"/></Time><PropertyManager>"
    "<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"3\"/>"
    "<PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/></GRP>"
    "<GRP name=\"Attributes\"><PRP name=\"Velocity Amount\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
    "<PRP name=\"Radius\" propertyType=\"1\" numChannels=\"1\" value=\"100\"/>"
    "<PRP name=\"Inner Radius\" propertyType=\"1\" numChannels=\"1\" value=\"100\"/>"
    "<PRP name=\"Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/></GRP>"
    "</PropertyManager></Effect>";

struct Settings {
    std::string emitterX = "1";
    std::string velocity = "0";
    std::string metrics = "0";
    std::string end = "1000";
    std::string rootProperties; // more of the root's "Attributes"
    bool parentToVertex = true;
    bool repel = false;
};

std::string Document(const Settings& s)
{
    std::string document = ReadPlayerData("particle-root.script");
    document = ReplaceAll(document, "@EMITTER_X@", s.emitterX);
    document = ReplaceAll(document, "@VELOCITY@", s.velocity);
    document = Replace(document, "value=\"@METRICS@\"/>", "value=\"@METRICS@\"/>" + s.rootProperties);
    document = ReplaceAll(document, "@METRICS@", s.metrics);
    document = ReplaceAll(document, "@END@", s.end);
    document = ReplaceAll(document, "@CHILDREN@",
                          std::string(s.parentToVertex ? kParentToVertexLink : "") + (s.repel ? kRepelLink : ""));
    return ReplaceAll(document, "@EFFECTS@", s.repel ? kRepel : "");
}

class PlayerParticleRootPeerGpuTest : public ::testing::Test {
protected:
    // The earlier frames of the run are saved too, as "<name>-<frame>.png"
    // in the same folder.
    std::string Play(const std::string& name, const std::string& document, int frame,
                     const std::vector<int>& earlier = {})
    {
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", {{"Tessarine.script", document}});
        const std::string out = "out-" + name;
        std::string also;
        for (int e : earlier) also += " +automatedtestingalso " + std::to_string(e);
        m_output =
                ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                            + ShellQuote(archive) + also + " +automatedtesting " + std::to_string(frame) + " "
                            + ShellQuote(m_folder.Disk(out)) + " +width " + std::to_string(kRootWidth) + " +height "
                            + std::to_string(kRootWidth) + " 2>&1; echo \"exit=$?\"");
        if (m_output.find("exit=0") == std::string::npos || !m_folder.Exists(out + "/" + name + ".png")) return "";
        return m_folder.Disk(out + "/" + name + ".png");
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleRootPeerGpuTest, TheBoxSitsOnALiveParticle)
{
    // A root whose updates are off, keyframed on, runs as one left on.
    const char* const keyedUpdate =
            "<PRP name=\"Master Update Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"0\"><Keyframe "
            "pre=\"1\" post=\"1\"><Key time=\"0\" value=\"1\" interp=\"3\"/><Key time=\"1000\" value=\"1\" "
            "interp=\"3\"/></Keyframe></PRP>";
    const struct {
        const char* name;
        const char* emitterX;
        int frame;
        const char* rootProperties;
    } cases[] = {{"right", "1", 10, ""}, {"left", "-1.5", 10, ""}, {"later", "1", 30, ""},
                 {"keyed-update", "1", 10, keyedUpdate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.emitterX = c.emitterX;
        settings.rootProperties = c.rootProperties;
        const std::string png = Play(c.name, Document(settings), c.frame);
        ASSERT_FALSE(png.empty()) << m_output;
        const CoveredArea box = CoveredCentre(png);
        ASSERT_GT(box.count, 4) << m_output;
        ASSERT_LT(box.count, 200) << "only the box is drawn";
        float px = 0, py = 0;
        Project(std::stof(c.emitterX), 0.5f, px, py);
        EXPECT_NEAR(box.x, px, 1.5f);
        EXPECT_NEAR(box.y, py, 1.5f);
    }
}

TEST_F(PlayerParticleRootPeerGpuTest, TheBoxMovesWithItsParticleOverFrames)
{
    // The point emitter sends its particles up at the emission velocity; the
    // velocity affector pushes them away from its place on their right. Either
    // way the box leaves the emitter at a steady pace along one line.
    const struct {
        const char* name;
        bool repel;
        const char* velocity;
        float dx, dy; // direction of travel in the frame
    } cases[] = {{"emitted", false, "1", 0.0f, -1.0f}, {"pushed", true, "0", -1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.repel = c.repel;
        settings.velocity = c.velocity;
        float cx = 0, cy = 0;
        Project(1.0f, 0.5f, cx, cy);
        std::vector<float> travelled;
        // One run shows the three frames.
        const std::string last = Play(c.name, Document(settings), 50, {10, 30});
        ASSERT_FALSE(last.empty()) << m_output;
        for (int frame : {10, 30, 50}) {
            const std::string png =
                frame == 50 ? last : m_folder.Disk(std::string("out-") + c.name + "/" + c.name + "-" +
                                                   std::to_string(frame) + ".png");
            ASSERT_TRUE(std::ifstream(png).good()) << frame << "\n" << m_output;
            const CoveredArea box = CoveredCentre(png);
            ASSERT_GT(box.count, 4) << m_output;
            const float along = (box.x - cx) * c.dx + (box.y - cy) * c.dy;
            const float across = (box.x - cx) * c.dy - (box.y - cy) * c.dx;
            EXPECT_NEAR(across, 0.0f, 1.0f) << frame;
            travelled.push_back(along);
        }
        EXPECT_GT(travelled[0], 0.5f);
        EXPECT_GT(travelled[1], travelled[0] + 2.0f);
        // Constant speed: equal frame gaps, equal distances.
        EXPECT_NEAR(travelled[2] - travelled[1], travelled[1] - travelled[0], 1.5f);
    }
}

// The counts are read back (one line a frame from the fifth on) and drawn
// as text over the composed frame: the layer composition must not cover it.
TEST_F(PlayerParticleRootPeerGpuTest, ShowMetricsDrawsTheEmittersCounts)
{
    Settings settings;
    settings.parentToVertex = false;
    std::vector<std::pair<int, int>> covered[2];
    for (int metrics : {0, 1}) {
        settings.metrics = std::to_string(metrics);
        const std::string png = Play("metrics-" + settings.metrics, Document(settings), 12);
        ASSERT_FALSE(png.empty()) << m_output;
        covered[metrics] = CoveredPixels(png);
    }
    EXPECT_TRUE(covered[0].empty()) << "nothing draws the particles";
    EXPECT_GT(covered[1].size(), 20u) << "the overlay's text";
}

class PlayerParticleExportPeerGpuTest : public ::testing::Test {
protected:
    FwdFX::FwdParticleGPUNode* Start(const std::string& document)
    {
        const std::string archive = ZipPlayerProject(m_folder, "export.zip", {{"Tessarine.script", document}});
        m_client = std::make_unique<Corvel::Client>();
        if (!StartClientInProcess(*m_client, archive, m_folder.Disk("out"))) return nullptr;
        FXApplication::DocumentPlayer* player = m_client->FindPlayer(1);
        player->WarmUp();
        for (int i = 0; i < 6; ++i) {
            player->AdvanceClock();
            player->UpdateAndRender();
        }
        FXBase::Layer* layer = player->m_document->GetScene(0)->GetLayer(0);
        for (int32_t i = 0; i < layer->GetNumNodes(); ++i)
            if (auto* root = dynamic_cast<FwdFX::FwdParticleGPUNode*>(layer->GetNode(i))) return root;
        return nullptr;
    }
    void TearDown() override
    {
        FXBase::FileDialog::Set(nullptr);
        if (m_client) m_client->Shutdown();
    }

    class Dialog : public FXBase::FileDialog {
    public:
        bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
        {
            return false;
        }
        bool ShowSave(void*, const std::string&, const std::string&, const std::string&, std::string& chosen) override
        {
            chosen = m_path;
            return true;
        }
        std::string m_path;
    };

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::unique_ptr<Corvel::Client> m_client;
};

TEST_F(PlayerParticleExportPeerGpuTest, TheParticleCachePlaysInTheEnginesReader)
{
    // A time bar of half a second: 15 frames at 30 a second.
    Settings settings;
    settings.end = "50";
    FwdFX::FwdParticleGPUNode* root = Start(Document(settings));
    ASSERT_NE(root, nullptr);
    Dialog dialog;
    FXBase::FileDialog::Set(&dialog);
    dialog.m_path = m_folder.Disk("sparks.pcache");
    root->RunAction("Write Particle Cache", nullptr);
    ASSERT_TRUE(m_folder.Exists("sparks.pcache"));

    Fwd::ParticleCacheStream cache;
    ASSERT_TRUE(cache.Open(m_folder.Engine("sparks.pcache"), true));
    EXPECT_EQ(cache.GetParticleCount(), 64u);
    EXPECT_EQ(cache.GetFrameCount(), 15u);
    // The recording restarts the system at the time bar's start: the first
    // frame holds fewer live particles than the last, every one of them
    // where the point emitter put it.
    uint32_t live[2] = {0, 0};
    for (uint32_t k = 0; k < 2; ++k) {
        const int32_t slot = cache.Fetch(k ? 14 : 0);
        ASSERT_GE(slot, 0);
        const std::vector<float> positions =
            ReadBuffer<float>(D3D11::RenderDevice::GetGpuDevice(), D3D11::RenderDevice::GetGpuContext(),
                              cache.GetSlot(slot)->GetPositionBuffer()->GetBuffer());
        ASSERT_EQ(positions.size(), 64u * 4);
        for (size_t i = 0; i < 64; ++i) {
            if (!(positions[i * 4 + 3] > 0.0f)) continue;
            ++live[k];
            EXPECT_NEAR(positions[i * 4], 1.0f, 1e-4f) << i;
            EXPECT_NEAR(positions[i * 4 + 1], 0.5f, 1e-4f) << i;
        }
    }
    EXPECT_LT(live[0], live[1]);
    EXPECT_GT(live[1], 0u);
}

TEST_F(PlayerParticleExportPeerGpuTest, TheLightwaveObjectHoldsTheLiveParticles)
{
    FwdFX::FwdParticleGPUNode* root = Start(Document(Settings()));
    ASSERT_NE(root, nullptr);
    Dialog dialog;
    FXBase::FileDialog::Set(&dialog);
    dialog.m_path = m_folder.Disk("points.lwo");
    root->RunAction("Export to Lightwave (.LWO)", nullptr);
    ASSERT_TRUE(m_folder.Exists("points.lwo"));

    const std::string bytes = m_folder.Read("points.lwo");
    std::unique_ptr<TessarineResource::LwoObject> object = Read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(object);
    ASSERT_EQ(object->m_layers.size(), 1u);
    const TessarineResource::LwoLayer& layer = *object->m_layers[0];
    // Every live particle, each where the point emitter put it (the
    // emitter's place, 1 right and 0.5 up); the dead ones are left out.
    ASSERT_GT(layer.m_points.size(), 0u);
    EXPECT_LT(layer.m_points.size(), 64u) << "the emitter has not filled the system yet";
    for (const auto& point : layer.m_points) {
        EXPECT_NEAR(point.m_position[0], 1.0f, 1e-4f);
        EXPECT_NEAR(point.m_position[1], 0.5f, 1e-4f);
        EXPECT_NEAR(point.m_position[2], 0.0f, 1e-4f);
    }
    EXPECT_EQ(layer.m_polygons.m_polygons.size(), layer.m_points.size()) << "one point polygon each";
    ASSERT_EQ(layer.m_vertexMaps.size(), 1u);
    const TessarineResource::LwoVertexMap& colours = *layer.m_vertexMaps[0];
    ASSERT_EQ(colours.GetCount(), uint32_t(layer.m_points.size()));
    // The shaded colour of a white emitter, as 8-bit channels over 255.
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(colours.GetValue(0)[c], 0.0f) << c;
        EXPECT_LE(colours.GetValue(0)[c], 1.0f) << c;
    }
}

TEST_F(PlayerParticleExportPeerGpuTest, FrameFilesAndTheBakeCoverTheTimeBar)
{
    // Half a second of particles flying up at one unit a second: 15 frames
    // at 30 a second, numbered from 000000.
    Settings settings;
    settings.end = "50";
    settings.velocity = "1";
    FwdFX::FwdParticleGPUNode* root = Start(Document(settings));
    ASSERT_NE(root, nullptr);
    Dialog dialog;
    FXBase::FileDialog::Set(&dialog);
    dialog.m_path = m_folder.Disk("flow/sparks.bin");
    m_folder.Write("flow/.keep", "");
    root->RunAction("Export Data to Realflow", nullptr);
    dialog.m_path = m_folder.Disk("flow/sparks.bphys");
    root->RunAction("Export Data to Blender Cache", nullptr);
    dialog.m_path = m_folder.Disk("flow/sparks.pba");
    root->RunAction("Bake Sequence for Android", nullptr);

    // The project archive closes with the player; the engine's readers then
    // read from the disk.
    m_client->Shutdown();
    m_client.reset();
    for (const char* extension : {".bin", ".bphys"}) {
        EXPECT_TRUE(m_folder.Exists(std::string("flow/sparks000014") + extension)) << extension;
        EXPECT_FALSE(m_folder.Exists(std::string("flow/sparks000015") + extension)) << extension;
    }
    TessarineResource::RealflowFrame realflow;
    ASSERT_TRUE(realflow.Read(m_folder.Disk("flow/sparks000014.bin")));
    EXPECT_EQ(realflow.m_numParticles, 64);
    // The header's frame number and rate (the reader keeps neither).
    const std::string header = m_folder.Read("flow/sparks000014.bin");
    ASSERT_GT(header.size(), 276u);
    int32_t frameNumber = 0, frameRate = 0;
    std::memcpy(&frameNumber, header.data() + 268, 4);
    std::memcpy(&frameRate, header.data() + 272, 4);
    EXPECT_EQ(frameNumber, 14);
    EXPECT_EQ(frameRate, 30);
    TessarineResource::BlenderPointCache blender;
    ASSERT_TRUE(blender.ReadBlenderPointCache(m_folder.Disk("flow/sparks000014.bphys")));
    ASSERT_EQ(blender.m_numPoints, 64u);
    // The particles that have flown carry their upward velocity into both.
    int flying = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        if (!(blender.m_points[i].m_location[1] > 0.55f)) continue;
        ++flying;
        EXPECT_NEAR(blender.m_points[i].m_velocity[1], 1.0f, 0.01f) << i;
        EXPECT_NEAR(realflow.m_particles[i].m_velocity[1], 1.0f, 0.01f) << i;
        EXPECT_NEAR(realflow.m_particles[i].m_position[1], blender.m_points[i].m_location[1], 1e-5f) << i;
    }
    EXPECT_GT(flying, 0);

    Core::FileStreamPosix file;
    ASSERT_TRUE(file.OpenDirect(m_folder.Disk("flow/sparks.pba"), true, false));
    TessarineResource::BakedParticleAnimation baked;
    ASSERT_TRUE(baked.Load(file));
    EXPECT_EQ(baked.m_frameRate, 30);
    // A quarter of every 256: all 64 of this system.
    ASSERT_EQ(baked.m_particles.size(), 64u);
    for (int16_t frame : baked.m_keyFrames) {
        EXPECT_GE(frame, 0);
        EXPECT_LT(frame, 15);
    }
    EXPECT_GT(baked.m_keys.size(), 64u) << "moving particles keep more than one key";
}

} // namespace
