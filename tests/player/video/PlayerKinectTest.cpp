// Depth-camera chains in played projects. A recording made here (left half
// near, right half far) plays through "Kinect Source" into "Kinect Stream
// Exporter", whose action records the chain into a new ".kinect" file by
// stepping the layer in the player's process; that recording then plays in
// the player program through "Kinect Source" -> "Kinect Colour Key", which
// masks the near half. A one-frame first-generation recording written
// here plays its colours as stored. The two-image sources play from layer
// precomps: the colour-and-depth source feeding "Luminance From Depth" and
// "Kinect Surface Mask", the geometry-image source, and a RealSense stream
// source without a streamer, which leaves the frame to the background.
#include "PlayerTestSupport.h"

#include "fwdfx/ResourceTestSupport.h"
#include "fwd/video/KinectStream.h"
#include "fwd/video/KinectStreamWriter.h"
#include "fwdfx/video/FwdVideoKinectNodes.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "player/Client.h"
#include "player/DocumentPlayer.h"
#include "support/DataFiles.h"
#include "support/LogCapture.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <lzf.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr uint32_t kKinectTakeWidth = 32, kKinectTakeHeight = 16;
constexpr uint16_t kKinectNearSample = 8000, kKinectFarSample = 24000;
const uint8_t kKinectNearColour[4] = {200, 40, 10, 255};
const uint8_t kKinectFarColour[4] = {10, 60, 220, 255};

// Two frames of a first-generation camera: the left half near in the near
// colour, the right half far in the far colour.
std::string KinectTakeBytes(const TempFolder& folder)
{
    std::vector<uint8_t> colour(kKinectTakeWidth * kKinectTakeHeight * 4);
    std::vector<uint16_t> depth(kKinectTakeWidth * kKinectTakeHeight);
    for (uint32_t i = 0; i < depth.size(); ++i) {
        const bool near = i % kKinectTakeWidth < kKinectTakeWidth / 2;
        std::memcpy(&colour[i * 4], near ? kKinectNearColour : kKinectFarColour, 4);
        depth[i] = near ? kKinectNearSample : kKinectFarSample;
    }
    Fwd::KinectStreamWriter writer;
    EXPECT_TRUE(writer.Create(folder.Engine("take.kinect"), kKinectTakeWidth, kKinectTakeHeight, kKinectTakeWidth, kKinectTakeHeight));
    for (int f = 0; f < 2; ++f) EXPECT_TRUE(writer.AppendFrame(colour.data(), depth.data()));
    EXPECT_TRUE(writer.Finish());
    return folder.Read("take.kinect");
}

std::string KinectChainDocument(const std::string& recording, const std::string& chain)
{
    return Replace(Replace(ReadPlayerData("video/kinect-chain.script"), "RECORDING_FILE", recording), "CHAIN", chain);
}

std::string KinectEffect(const char* classId, const char* guid, const char* child, const std::string& settings,
                         const char* segment = "start=\"0\" end=\"1000\"")
{
    std::string text = std::string("<Effect classId=\"") + classId + "\" name=\"N\" guid=\"" + guid +
                       "\" rect=\"0 80 130 102\">\n<Time><Segment " + segment + "/></Time>\n";
    if (child) text += std::string("<CLS><ChildLink guid=\"") + child + "\" subNodeId=\"\"/></CLS>\n";
    return text + "<PropertyManager><GRP name=\"Attributes\">\n" + settings + "</GRP></PropertyManager>\n</Effect>\n";
}

std::string KinectSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

constexpr const char* kKinectExporterClass = "61CD6FDF-6FD3-48C4-B962-584BC5E6CFEF";
constexpr const char* kKinectColourKeyClass = "BD1B6E28-7085-4E76-A9CE-33104B66FCB4";
constexpr const char* kKinectOutputClass = "1460A017-F6F4-4bc7-BFDA-C0C80B3FE9EB";
constexpr const char* kKinectSourceGuid = "6e400000-0000-4000-8000-0000000000d2";
constexpr const char* kKinectChildGuid = "6e400000-0000-4000-8000-0000000000d3";
constexpr const char* kKinectOutputGuid = "6e400000-0000-4000-8000-0000000000d4";

class PlayerKinectPeerGpuTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FXBase::FileDialog::Set(nullptr);
        if (m_client) m_client->Shutdown();
    }

    // Plays the project in this process and runs the action of the exporter
    // with the guid into "<name>.kinect"; the written bytes ("" for none).
    std::string RunExporter(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                            const char* exporterGuid)
    {
        const std::string archive = ZipPlayerProject(m_folder, name + ".zip", files);
        if (m_client) m_client->Shutdown();
        m_client = std::make_unique<Corvel::Client>();
        if (!StartClientInProcess(*m_client, archive, m_folder.Disk("out-" + name))) return "";
        FXApplication::DocumentPlayer* player = m_client->FindPlayer(1);
        player->WarmUp();
        for (int i = 0; i < 2; ++i) {
            player->AdvanceClock();
            player->UpdateAndRender();
        }
        FXBase::Layer* layer = player->m_document->GetScene(0)->GetLayer(0);
        auto* exporter = dynamic_cast<FwdFX::FwdVideoKinectSaverNode*>(layer->FindNodeByGuid(exporterGuid));
        EXPECT_NE(exporter, nullptr);
        if (!exporter) return "";
        SaveDialog dialog;
        dialog.m_answer = m_folder.Disk(name + ".kinect");
        FXBase::FileDialog::Set(&dialog);
        exporter->RunAction("Optimise Kinect Sequence", nullptr);
        FXBase::FileDialog::Set(nullptr);
        EXPECT_EQ(dialog.m_filter, "Kinect Stream Files (*.kinect)");
        EXPECT_EQ(dialog.m_title, "Kinect Stream Files");
        EXPECT_EQ(dialog.m_extension, ".kinect");
        return m_folder.Read(name + ".kinect");
    }

    // The take through the exporter (its time bar 0 to 0.2 s, at the
    // framerate).
    std::string Export(const std::string& name, const std::string& framerate)
    {
        const std::string document = KinectChainDocument(
                "data\\take.kinect",
                KinectEffect(kKinectExporterClass, kKinectChildGuid, kKinectOutputGuid,
                             KinectSetting("Export Colour Stream", "1") + KinectSetting("Framerate", framerate),
                             "start=\"0\" end=\"20\"") +
                        KinectEffect(kKinectOutputClass, kKinectOutputGuid, nullptr, ""));
        return RunExporter(name, {{"Tessarine.script", document}, {"data/take.kinect", KinectTakeBytes(m_folder)}},
                           kKinectChildGuid);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::unique_ptr<Corvel::Client> m_client;
    std::string m_output;
};

uint32_t KinectFileWord(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST_F(PlayerKinectPeerGpuTest, TheExporterRecordsTheChainAndTheRecordingPlaysThroughAColourKey)
{
    // Framerate 0 records at 1 frame a second (one frame in 0.2 s), 120 at
    // 60 (twelve frames).
    EXPECT_EQ(KinectFileWord(Export("slow", "0"), 20), 1u);
    const std::string take = Export("fast", "120");
    ASSERT_EQ(KinectFileWord(take, 0), 1u);
    for (auto [offset, value] : {std::pair<size_t, uint32_t>{4, kKinectTakeWidth}, {8, kKinectTakeHeight}, {12, kKinectTakeWidth},
                                 {16, kKinectTakeHeight}, {20, 12}})
        EXPECT_EQ(KinectFileWord(take, offset), value) << offset;

    // The recorded frame: the take's colours as they were stored (red
    // first) and its depth, as written samples.
    uint64_t offset = 0;
    std::memcpy(&offset, take.data() + 24, 8);
    const uint32_t colourLength = KinectFileWord(take, 36), depthLength = KinectFileWord(take, 40);
    ASSERT_GT(colourLength, 0u);
    ASSERT_LE(offset + colourLength + depthLength, take.size());
    std::vector<uint8_t> colour(kKinectTakeWidth * kKinectTakeHeight * 4);
    std::vector<uint16_t> depth(kKinectTakeWidth * kKinectTakeHeight);
    ASSERT_EQ(lzf_decompress(take.data() + offset, colourLength, colour.data(), unsigned(colour.size())),
              colour.size());
    ASSERT_EQ(lzf_decompress(take.data() + offset + colourLength, depthLength, depth.data(), unsigned(depth.size() * 2)),
              depth.size() * 2);
    const size_t nearPixel = 8 * kKinectTakeWidth + 4, farPixel = 8 * kKinectTakeWidth + 28;
    EXPECT_EQ(std::vector<uint8_t>(colour.begin() + nearPixel * 4, colour.begin() + nearPixel * 4 + 4),
              std::vector<uint8_t>(kKinectNearColour, kKinectNearColour + 4));
    EXPECT_EQ(std::vector<uint8_t>(colour.begin() + farPixel * 4, colour.begin() + farPixel * 4 + 4),
              std::vector<uint8_t>(kKinectFarColour, kKinectFarColour + 4));
    EXPECT_NEAR(depth[nearPixel], kKinectNearSample, 1);
    EXPECT_NEAR(depth[farPixel], kKinectFarSample, 1);

    // The source's own action rewrites its loaded take at half the rate:
    // of two frames, the first; both depths lie inside near 0 to far 1.
    auto* source = dynamic_cast<FwdFX::FwdVideoKinectSourceNode*>(
            m_client->FindPlayer(1)->m_document->GetScene(0)->GetLayer(0)->FindNodeByGuid(kKinectSourceGuid));
    ASSERT_NE(source, nullptr);
    SaveDialog dialog;
    dialog.m_answer = m_folder.Disk("half.kinect");
    FXBase::FileDialog::Set(&dialog);
    source->RunAction("Optimise Kinect Sequence (Half FPS)", nullptr);
    FXBase::FileDialog::Set(nullptr);
    const std::string half = m_folder.Read("half.kinect");
    EXPECT_EQ(KinectFileWord(half, 20), 1u);
    EXPECT_EQ(KinectFileWord(half, 12), kKinectTakeWidth);
    m_client->Shutdown();
    m_client.reset();

    // The recording through the colour key: the near half (inside near 0
    // to far 0.3) is white in the mask, the far half black.
    const std::string document = KinectChainDocument(
            "data\\played.kinect",
            KinectEffect(kKinectColourKeyClass, kKinectChildGuid, kKinectOutputGuid,
                         KinectSetting("Near Plane", "0") + KinectSetting("Far Plane", "0.3") +
                                 KinectSetting("Output Mask Only", "1")) +
                    KinectEffect(kKinectOutputClass, kKinectOutputGuid, nullptr, ""));
    const std::string png = PlayFilesToFrame(
            m_folder, "keyed", {{"Tessarine.script", document}, {"data/played.kinect", take}}, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    ExpectRgbNear(PixelRgb(png, 12, 32), {255, 255, 255}, 2, "near half");
    ExpectRgbNear(PixelRgb(png, 52, 32), {0, 0, 0}, 2, "far half");
}

TEST(PlayerKinectGpuTest, AFirstGenerationRecordingPlaysItsColoursAsStored)
{
    // One 8 x 8 frame of a first-generation camera (depth 8 rows high, not
    // 424), its pixels' bytes pure red, every depth inside the source's
    // default window.
    NoDisplay noDisplay;
    TempFolder folder;
    KinectFrameBytes frame;
    for (int i = 0; i < 64; ++i) {
        frame.colour += std::string("\xff\x00\x00\xff", 4);
        AppendValue<uint16_t>(frame.samples, 16000);
    }
    const std::string document = KinectChainDocument(
            "data\\red.kinect", KinectEffect(kKinectOutputClass, kKinectChildGuid, nullptr, ""));
    std::string output;
    const std::string png = PlayFilesToFrame(
            folder, "red", {{"Tessarine.script", document}, {"data/red.kinect", KinectStreamBytes(8, 8, 8, 8, {frame})}},
            1, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    ExpectRgbNear(PixelRgb(png, 32, 32), {255, 0, 0}, 2, "the recording's red");
}

// ---- two-image sources from layer precomps

constexpr const char* kKinectDepthSourceChild = "6e500000-0000-4000-8000-0000000000e5";
constexpr const char* kKinectDepthSourceOutput = "6e500000-0000-4000-8000-0000000000e6";

std::string DepthSourcesDocument(const char* sourceClass, const std::string& links, const std::string& settings,
                                 const std::string& chain)
{
    std::string document = ReadPlayerData("video/depth-sources.script");
    document = Replace(document, "SOURCE_CLASS", sourceClass);
    document = Replace(document, "INPUT_LINKS", links);
    document = Replace(document, "SOURCE_SETTINGS", settings);
    return Replace(document, "CHAIN", chain);
}

std::string DepthSourceLink(const char* guid, const char* input)
{
    return std::string("<InputLink guid=\"") + guid + "\" inputName=\"" + input + "\"/>\n";
}

constexpr const char* kKinectColourPrecomp = "6e500000-0000-4000-8000-0000000000e2";
constexpr const char* kKinectDepthPrecomp = "6e500000-0000-4000-8000-0000000000e3";

class PlayerDepthSourcesPeerGpuTest : public ::testing::Test {
protected:
    Rgb Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png.empty() ? Rgb{} : PixelRgb(png, 32, 32);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerDepthSourcesPeerGpuTest, TwoImageSourcesFeedTheDepthKeysAndMasks)
{
    const std::string colourAndDepth = "FEB2C1CC-B6B1-4873-AEA9-EF9A06E17C87";
    const std::string links = DepthSourceLink(kKinectColourPrecomp, "Colour Source") +
                              DepthSourceLink(kKinectDepthPrecomp, "Depth Source");
    const std::string output = KinectEffect(kKinectOutputClass, kKinectDepthSourceOutput, nullptr, "");
    // Depth 0.5 (128 / 255) between the windowed near 0 and far 1:
    // (0.502 - 3200 / 32768) / (32000 / 32768), to the power 1.
    const Rgb luminance =
            Play("luminance",
                 DepthSourcesDocument(colourAndDepth.c_str(), links, "",
                                      KinectEffect("DC960FE7-8ECE-4B57-B481-929E59736F90", kKinectDepthSourceChild,
                                                   kKinectDepthSourceOutput, KinectSetting("Falloff", "1")) +
                                              output));
    ExpectRgbNear(luminance, {105, 105, 105}, 2, "luminance from depth");
    // A flat depth faces the camera: its normal (0, 0, -1) shown as colour,
    // with the mask's alpha kept by a surface direction across it.
    const Rgb surface =
            Play("surface", DepthSourcesDocument(colourAndDepth.c_str(), links, "",
                                                 KinectEffect("E5284F31-0DA2-4153-AE29-7CD7199A43AB",
                                                              kKinectDepthSourceChild, kKinectDepthSourceOutput,
                                                              KinectSetting("Surface Pitch", "90")) +
                                                         output));
    ExpectRgbNear(surface, {128, 128, 0}, 2, "surface mask");
    // The geometry-image source's colour image is opaque white.
    const Rgb geometry =
            Play("geometry", DepthSourcesDocument("B91F6CAD-828F-4FA6-B87B-C85E2768C5BF",
                                                  DepthSourceLink(kKinectDepthPrecomp, "Geometry Image Source"), "",
                                                  KinectEffect(kKinectOutputClass, kKinectDepthSourceChild, nullptr, "")));
    ExpectRgbNear(geometry, {255, 255, 255}, 1, "geometry image source");
    // Without a RealSense streamer the source makes nothing: the background
    // shows, and bad settings play on.
    const Rgb realsense = Play(
            "realsense", DepthSourcesDocument("7854A579-1B39-4554-BA10-5BD681A270AA", "",
                                              KinectSetting("Hole Fill Iterations", "50") +
                                                      KinectSetting("Realsense Stream Port", "-3"),
                                              KinectEffect(kKinectOutputClass, kKinectDepthSourceChild, nullptr, "")));
    ExpectRgbNear(realsense, {51, 102, 204}, 1, "background");
}

TEST_F(PlayerKinectPeerGpuTest, AnExporterWhoseSecondImageIsNotFloatDepthRefusesToWrite)
{
    // The geometry-image source's second image holds 8-bit positions.
    const std::string document = DepthSourcesDocument(
            "B91F6CAD-828F-4FA6-B87B-C85E2768C5BF", DepthSourceLink(kKinectDepthPrecomp, "Geometry Image Source"), "",
            KinectEffect(kKinectExporterClass, kKinectDepthSourceChild, kKinectDepthSourceOutput, "") +
                    KinectEffect(kKinectOutputClass, kKinectDepthSourceOutput, nullptr, ""));
    LogCapture log;
    EXPECT_EQ(RunExporter("positions", {{"Tessarine.script", document}}, kKinectDepthSourceChild), "");
    EXPECT_FALSE(m_folder.Exists("positions.kinect"));
    EXPECT_TRUE(log.Contains("Kinect Stream Exporter records depth images of 32-bit floats only")) << log.Output();
}

} // namespace
