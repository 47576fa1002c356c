// A layer precomp in a played document: it renders its (hidden) source
// layer off-screen every frame, so its run-time node's image carries the
// source root's background colour; a time mapped past the source's end
// leaves the image cleared, and with "Update Active" at 0 the last image
// stays and the running time stops. Played by the program, the image
// reaches the frame as a video source: previewed in the viewport, or shown
// on an image plane linked to the precomp.
#include "PlayerTestSupport.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/layers/FwdLayerPrecompNode.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "player/Client.h"
#include "player/DocumentPlayer.h"
#include "support/NoDisplay.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace Tessarine;
using namespace TessTest;

namespace {

constexpr const char* kRootClassId = "D8716FA9-188C-4B31-BF77-BD48D6BF39B0";
constexpr const char* kPrecompClassId = "E4738999-087C-43A2-A2AD-F34AF2C1277A";
constexpr const char* kSourceGuid = "0a000000-0000-4000-8000-0000000000a1";

std::string Property(const char* name, const std::string& value, int kind = 1, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"" + std::to_string(kind) + "\" numChannels=\"" +
           std::to_string(channels) + "\" value=\"" + value + "\"/>\n";
}

std::string Node(const char* classId, const char* guid, const std::string& attributes, const std::string& links = "")
{
    return std::string("<Effect classId=\"") + classId + "\" name=\"N\" guid=\"" + guid +
           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n" + links +
           "<PropertyManager><GRP name=\"Attributes\">\n" + attributes + "</GRP></PropertyManager>\n</Effect>\n";
}

std::string LayerOf(const char* name, const char* guid, bool visible, const std::string& nodes)
{
    return std::string("<Layer name=\"") + name + "\" expanded=\"1\" visible=\"" + (visible ? "1" : "0") +
           "\" solo=\"0\" guid=\"" + guid + "\" colour=\"255\">\n<Time>\n<Segment start=\"0\" end=\"1000\" "
           "localOffset=\"0\" anchors=\"0\"/>\n</Time>\n" + nodes + "</Layer>\n";
}

// A shown layer precomposing a hidden green source layer (listed after it) into a
// 32 x 16 image with the given extra precomp settings. With "blueLater" the
// source's colour turns from green at 0 to blue at one second. The shown
// layer's root clears to red and holds the extra nodes.
std::string PrecompDocument(const std::string& precompSettings, bool blueLater = false,
                            const std::string& rootLinks = "", const std::string& extraNodes = "")
{
    std::string green = Property("Background Colour", "0,1,0,1", 1, 4) + Property("Clear Screen Enabled", "1");
    if (blueLater)
        green.replace(green.find("/>"), 2,
                      "><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0,1,0,1\" interp=\"3\"/>"
                      "<Key time=\"100\" value=\"0,0,1,1\" interp=\"3\"/></Keyframe></PRP>");
    const std::string precomp = Property("Source Layer", kSourceGuid, 0) + Property("Render Width", "32") +
                                Property("Render Height", "16") + precompSettings;
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n</Settings>\n"
           "<Scene name=\"S1\" progress=\"0\" id=\"1\">\n" +
           LayerOf("Main", "0a000000-0000-4000-8000-0000000000b1", true,
                   Node(kRootClassId, "0b000000-0000-4000-8000-0000000000b2",
                        Property("Background Colour", "1,0,0,1", 1, 4) + Property("Clear Screen Enabled", "1"),
                        rootLinks) +
                       Node(kPrecompClassId, "0b000000-0000-4000-8000-0000000000b3", precomp) + extraNodes) +
           LayerOf("Source", kSourceGuid, false, Node(kRootClassId, "0b000000-0000-4000-8000-0000000000a2", green)) +
           "</Scene>\n</Tessarine>\n";
}

class PlayerLayerPrecompGpuTest : public ::testing::Test {
protected:
    // Loads the document in the player and plays the frames; the precomp.
    FwdFX::FwdLayerPrecompNode* Start(const std::string& document, int frames)
    {
        const std::string archive = ZipPlayerProject(m_folder, "precomp.zip", {{"Tessarine.script", document}});
        m_client = std::make_unique<Corvel::Client>();
        if (!StartClientInProcess(*m_client, archive, m_folder.Disk("out"))) return nullptr;
        m_player = m_client->FindPlayer(1);
        m_player->WarmUp();
        Play(frames);
        FXBase::Layer* main = m_player->m_document->GetScene(0)->GetLayer(0);
        for (int32_t i = 0; i < main->GetNumNodes(); ++i)
            if (auto* precomp = dynamic_cast<FwdFX::FwdLayerPrecompNode*>(main->GetNode(i))) return precomp;
        return nullptr;
    }
    void Play(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            m_player->AdvanceClock();
            m_player->UpdateAndRender();
        }
    }
    void TearDown() override
    {
        if (m_client) m_client->Shutdown();
    }

    // The first pixel of the image, RGBA.
    static std::array<int, 4> FirstPixel(D3D11::RenderTarget* image)
    {
        const std::vector<uint8_t> bytes =
            ReadTexture(D3D11::RenderDevice::GetGpuDevice(), D3D11::RenderDevice::GetInstance()->GetContext(),
                        image->GetTexture()->GetTexture());
        if (bytes.size() < 4) return {-1, -1, -1, -1};
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::unique_ptr<Corvel::Client> m_client;
    FXApplication::DocumentPlayer* m_player = nullptr;
};

TEST_F(PlayerLayerPrecompGpuTest, TheImageIsTheSourceLayerAtTheMappedTime)
{
    struct Case {
        const char* what;
        std::string settings;
        bool blueLater;
        std::array<int, 4> pixel;
    } cases[] = {
        {"inside the source's time bar", "", false, {0, 255, 0, 255}},
        {"offset past the source's end", Property("Time Offset", "2000"), false, {0, 0, 0, 0}},
        {"looping brings the offset time back inside", Property("Time Offset", "2000") + Property("Looping", "1"),
         false, {0, 255, 0, 255}},
        {"the source's keys play at the mapped time", Property("Time Offset", "500"), true, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        FwdFX::FwdLayerPrecompNode* precomp = Start(PrecompDocument(c.settings, c.blueLater), 5);
        ASSERT_NE(precomp, nullptr) << c.what;
        EXPECT_EQ(precomp->GetDescription(), "Source") << c.what;
        D3D11::RenderTarget* image = precomp->GetSourceNode().GetFrame();
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(image->GetWidth(), 32u) << c.what;
        EXPECT_EQ(image->GetHeight(), 16u) << c.what;
        EXPECT_EQ(FirstPixel(image), c.pixel) << c.what;
        m_client->Shutdown();
        m_client.reset();
    }
}

TEST_F(PlayerLayerPrecompGpuTest, WithUpdateInactiveTheLastImageStaysAndTheRunningTimeStops)
{
    FwdFX::FwdLayerPrecompNode* precomp = Start(PrecompDocument(Property("Update Active", "0")), 3);
    ASSERT_NE(precomp, nullptr);
    D3D11::RenderTarget* image = precomp->GetSourceNode().GetFrame();
    ASSERT_NE(image, nullptr); // the first frame renders: there was no image yet
    const double running = precomp->m_accumulatedTime;
    Play(5);
    EXPECT_EQ(precomp->GetSourceNode().GetFrame(), image);
    EXPECT_EQ(precomp->m_accumulatedTime, running);
    EXPECT_EQ(FirstPixel(image), (std::array<int, 4>{0, 255, 0, 255}));
}

class PlayerLayerPrecompPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

bool IsRed(const Rgb& c) { return c.r >= 240 && c.g <= 15 && c.b <= 15; }
bool IsGreen(const Rgb& c) { return c.g >= 240 && c.r <= 15 && c.b <= 15; }

TEST_F(PlayerLayerPrecompPeerGpuTest, TheSourceLayerReachesTheFrameThroughThePreviewOrAnImagePlane)
{
    // Without a reader the image stays off-screen: the frame is the layer's red.
    std::string png = Play("unread", PrecompDocument(""));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(IsRed(PixelRgb(png, 32, 18))) << PixelRgb(png, 32, 18);

    // The preview draws the source layer's green over the whole frame.
    png = Play("preview", PrecompDocument(Property("Preview In Viewport", "1")));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(IsGreen(PixelRgb(png, 32, 18))) << PixelRgb(png, 32, 18);
    EXPECT_TRUE(IsGreen(PixelRgb(png, 1, 1))) << PixelRgb(png, 1, 1);

    // An unlit image plane at the origin, linked to the precomp, shows it
    // in the middle of the (64 x 36) frame; the layer's red stays around it.
    const char* planeGuid = "0b000000-0000-4000-8000-0000000000b4";
    const std::string plane =
        Node("240B6939-D204-40EF-83EF-DAC9AAFE79C5", planeGuid, Property("Blend Mode", "0"),
             "<InputLinks><InputLink guid=\"0b000000-0000-4000-8000-0000000000b3\" inputName=\"Video Node\"/>"
             "</InputLinks>\n");
    png = Play("plane", PrecompDocument("", false,
                                        std::string("<CLS><ChildLink guid=\"") + planeGuid + "\" subNodeId=\"\"/></CLS>\n",
                                        plane));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(IsGreen(PixelRgb(png, 32, 18))) << PixelRgb(png, 32, 18);
    EXPECT_TRUE(IsRed(PixelRgb(png, 1, 1))) << PixelRgb(png, 1, 1);
}

} // namespace
