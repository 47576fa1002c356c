// Video filters in played documents: a layer precomp is the chain's source
// (its hidden source layer clears to one colour), the filters are its
// children one below the other, and the last one previews its output over
// the whole frame.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr const char* kVideoChainRootClassId = "D8716FA9-188C-4B31-BF77-BD48D6BF39B0";
constexpr const char* kVideoChainPrecompClassId = "E4738999-087C-43A2-A2AD-F34AF2C1277A";

std::string VideoChainProperty(const char* name, const std::string& value, int channels = 1, int kind = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"" + std::to_string(kind) + "\" numChannels=\"" +
           std::to_string(channels) + "\" value=\"" + value + "\"/>\n";
}

// A node of the document: its properties by group, its children and its input links.
struct VideoChainNode {
    std::string classId;
    std::string guid;
    std::vector<std::pair<std::string, std::string>> groups = {}; // group name, properties
    std::vector<std::string> children = {};
    std::vector<std::pair<std::string, std::string>> inputs = {}; // guid, input name

    std::string Text() const
    {
        std::string text = "<Effect classId=\"" + classId + "\" name=\"N\" guid=\"" + guid +
                           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n";
        if (!children.empty()) {
            text += "<CLS>";
            for (const std::string& child : children) text += "<ChildLink guid=\"" + child + "\" subNodeId=\"\"/>";
            text += "</CLS>\n";
        }
        if (!inputs.empty()) {
            text += "<InputLinks>";
            for (const auto& [link, name] : inputs)
                text += "<InputLink guid=\"" + link + "\" inputName=\"" + name + "\"/>";
            text += "</InputLinks>\n";
        }
        text += "<PropertyManager>";
        for (const auto& [group, properties] : groups) text += "<GRP name=\"" + group + "\">\n" + properties + "</GRP>";
        return text + "</PropertyManager>\n</Effect>\n";
    }
};

std::string VideoChainGuid(int n)
{
    return "0b000000-0000-4000-8000-0000000000" + std::to_string(10 + n);
}

std::string VideoChainLayer(const std::string& name, const std::string& guid, bool visible, const std::string& nodes)
{
    return "<Layer name=\"" + name + "\" expanded=\"1\" visible=\"" + (visible ? "1" : "0") + "\" solo=\"0\" guid=\"" +
           guid + "\" colour=\"255\">\n<Time>\n<Segment start=\"0\" end=\"1000\" localOffset=\"0\" anchors=\"0\"/>\n"
           "</Time>\n" + nodes + "</Layer>\n";
}

// The hidden layer a precomp renders: its root clears to the colour.
std::string VideoChainSourceLayer(int n, const char* colour)
{
    VideoChainNode root{kVideoChainRootClassId, VideoChainGuid(80 + n),
                        {{"Attributes", VideoChainProperty("Background Colour", colour, 4) +
                                            VideoChainProperty("Clear Screen Enabled", "1")}}};
    return VideoChainLayer("Source" + std::to_string(n), "0a000000-0000-4000-8000-0000000000a" + std::to_string(n),
                           false, root.Text());
}

// A precomp of source layer n into a 32 x 16 image, its chain below it.
VideoChainNode VideoChainPrecomp(int n, const std::string& guid, std::vector<std::string> children)
{
    return {kVideoChainPrecompClassId,
            guid,
            {{"Attributes", VideoChainProperty("Source Layer", "0a000000-0000-4000-8000-0000000000a" + std::to_string(n),
                                               1, 0) +
                                VideoChainProperty("Render Width", "32") + VideoChainProperty("Render Height", "16")}},
            std::move(children)};
}

// The document: a red main layer holding the nodes, and a green (1) and a
// blue (2) source layer.
std::string VideoChainDocument(const std::vector<VideoChainNode>& nodes)
{
    VideoChainNode root{kVideoChainRootClassId, VideoChainGuid(0),
                        {{"Attributes", VideoChainProperty("Background Colour", "1,0,0,1", 4) +
                                            VideoChainProperty("Clear Screen Enabled", "1")}}};
    std::string text = root.Text();
    for (const VideoChainNode& node : nodes) text += node.Text();
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n</Settings>\n"
           "<Scene name=\"S1\" progress=\"0\" id=\"1\">\n" +
           VideoChainLayer("Main", "0a000000-0000-4000-8000-0000000000b1", true, text) +
           VideoChainSourceLayer(1, "0,1,0,1") + VideoChainSourceLayer(2, "0,0,1,1") + "</Scene>\n</Tessarine>\n";
}

const std::string kVideoChainPreview = VideoChainProperty("Preview In Viewport", "1");

// "Transform" moving the image left by half its width, clipping what comes
// from beyond its right edge.
VideoChainNode VideoChainShiftLeft(const std::string& guid, std::vector<std::string> children, bool preview)
{
    return {"B6425DC7-7371-4400-9646-61FDEF869288",
            guid,
            {{"Transform", VideoChainProperty("Position X", "-1")},
             {"Attributes", VideoChainProperty("Wrap Mode X", "2") + (preview ? kVideoChainPreview : "")}},
            std::move(children)};
}

class PlayerVideoFilterChainPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& document)
    {
        const std::string png = PlayToFrame(m_folder, name, document, 3, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        return png;
    }
    static bool Near(const Rgb& c, const Rgb& want, int tolerance = 3)
    {
        return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
               std::abs(c.b - want.b) <= tolerance;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerVideoFilterChainPeerGpuTest, TransformClipsMirrorFoldsAndResizeCropsTheChainImage)
{
    const Rgb green{0, 255, 0}, black{0, 0, 0};
    struct Case {
        const char* name;
        std::vector<VideoChainNode> nodes;
        Rgb left, right;
    };
    const std::string precomp = VideoChainGuid(1), transform = VideoChainGuid(2), next = VideoChainGuid(3);
    const Case cases[] = {
        // The right half came from beyond the image: clipped to black.
        {"transform", {VideoChainPrecomp(1, precomp, {transform}), VideoChainShiftLeft(transform, {}, true)}, green,
         black},
        // The mirror folds the green left half over the right.
        {"mirror",
         {VideoChainPrecomp(1, precomp, {transform}), VideoChainShiftLeft(transform, {next}, false),
          {"F3DEFD39-90BE-40D8-B32D-D195CA6A52F1", next, {{"Attributes", kVideoChainPreview}}}},
         green,
         green},
        // The resize keeps the left 16 x 16 only and stretches it over 8 x 4.
        {"resize",
         {VideoChainPrecomp(1, precomp, {transform}), VideoChainShiftLeft(transform, {next}, false),
          {"18B5CB3A-315F-4EB0-BD85-3594EDF7AD07",
           next,
           {{"Source", VideoChainProperty("Source Width", "16") + VideoChainProperty("Source Height", "16")},
            {"Destination", VideoChainProperty("Destination Width", "8") +
                                VideoChainProperty("Destination Height", "4")},
            {"Attributes", kVideoChainPreview}}}},
         green,
         green},
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, VideoChainDocument(c.nodes));
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_TRUE(Near(PixelRgb(png, 8, 32), c.left)) << c.name << " " << PixelRgb(png, 8, 32);
        EXPECT_TRUE(Near(PixelRgb(png, 56, 32), c.right)) << c.name << " " << PixelRgb(png, 56, 32);
    }
}

TEST_F(PlayerVideoFilterChainPeerGpuTest, CompositeSourcesMixesOrAddsTheLinkedImage)
{
    struct Case {
        const char* name;
        std::string settings;
        Rgb colour;
    };
    const Case cases[] = {
        // Green input, blue source, plain weight 0.5: keys of 0.5 over a
        // stored 1, so the weight comes through the keys.
        {"composite",
         VideoChainProperty("Blend Mode", "0") + VideoChainProperty("Use Alpha Channel", "0") +
                 "<PRP name=\"Blend Amount\" propertyType=\"1\" numChannels=\"1\" value=\"1\"><Keyframe pre=\"1\" "
                 "post=\"1\"><Key time=\"0\" value=\"0.5\" interp=\"3\"/><Key time=\"100\" value=\"0.5\" "
                 "interp=\"3\"/></Keyframe></PRP>\n",
         {0, 128, 128}},
        {"add", VideoChainProperty("Blend Mode", "2"), {0, 255, 255}},
        // Multiply of green by blue: nothing in common.
        {"multiply", VideoChainProperty("Blend Mode", "4"), {0, 0, 0}},
    };
    const std::string greenPrecomp = VideoChainGuid(1), composite = VideoChainGuid(2), bluePrecomp = VideoChainGuid(3);
    for (const Case& c : cases) {
        // The linked precomp runs its chain first, so the composite reads
        // this frame's image.
        const std::vector<VideoChainNode> nodes = {
            VideoChainPrecomp(2, bluePrecomp, {}),
            VideoChainPrecomp(1, greenPrecomp, {composite}),
            {"13901B25-597F-4ea1-9CB9-B98800B92D8E",
             composite,
             {{"Attributes", c.settings + kVideoChainPreview}},
             {},
             {{bluePrecomp, "Composite Source"}}},
        };
        const std::string png = Play(c.name, VideoChainDocument(nodes));
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_TRUE(Near(PixelRgb(png, 32, 32), c.colour)) << c.name << " " << PixelRgb(png, 32, 32);
    }
}

} // namespace

namespace {

TEST_F(PlayerVideoFilterChainPeerGpuTest, ARenderedSourceChainIsMirroredCompositedAndDrawnByTheOutputRenderer)
{
    // Green off-screen image -> shift left with clipping (right half empty)
    // -> mirror (the green left half folds over the right) -> add the blue
    // off-screen image -> drawn over the red frame: cyan all over. Without
    // the mirror the right half would be the blue alone.
    const std::string document =
        ReplaceAll(ReadPlayerData("video/rendered-mirror-composite.script"), "BLEND_MODE", "2");
    const std::string png = Play("rendered-mirror-composite", document);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_TRUE(Near(PixelRgb(png, 8, 32), {0, 255, 255})) << PixelRgb(png, 8, 32);
    EXPECT_TRUE(Near(PixelRgb(png, 56, 32), {0, 255, 255})) << PixelRgb(png, 56, 32);
}

} // namespace
