// The masking, keying and frame-history post effects in played documents.
// A box (1, 0.5, 0) over a (0.2, 0.4, 0.8) background runs through one
// effect node: the keys replace or mask the box's colour (the automatic
// key measures the background from the border), the level types threshold,
// remap, swizzle and equalise it. In a second document an "Invert" whose
// blend rises from 0 to 1 over the first second animates the frame, and
// the frame stores show earlier frames of it.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

std::string MaskingSetting(const char* name, const std::string& value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>\n";
}

// The document with its effect node: the class, the name and the
// property groups' XML.
std::string MaskingDocument(const char* file, const char* guid, const char* classId, const std::string& groups)
{
    const std::string node = std::string("<Effect classId=\"") + classId + "\" name=\"Effect\" guid=\"" + guid +
                             "\" rect=\"0 120 130 142\"><Time><Segment start=\"0\" end=\"1000\"/></Time>"
                             "<PropertyManager>" + groups + "</PropertyManager></Effect>";
    return Replace(ReadPlayerData(file), "EFFECT_NODE", node);
}

std::string MaskingAttributes(const std::string& settings)
{
    return "<GRP name=\"Attributes\">" + settings + "</GRP>";
}

class PlayerMaskingFrameHistoryPeerGpuTest : public ::testing::Test {
protected:
    // The frame's background (a corner) and box (the middle) colours.
    bool Play(const std::string& name, const std::string& document, int frame, Rgb& background, Rgb& box)
    {
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, frame, output);
        EXPECT_FALSE(png.empty()) << name << ": " << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << name << ": " << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << name << ": " << output;
        if (png.empty()) return false;
        const int height = std::atoi(ShellOutput("identify -format '%h' " + ShellQuote(png)).c_str());
        background = PixelRgb(png, 2, 2);
        box = PixelRgb(png, 32, height / 2);
        return true;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

constexpr const char* kMaskingFile = "image-masking-box.script";
constexpr const char* kMaskingGuid = "6d2f1a4b-8e3c-4f72-8b19-3c3d4e5f6063";
const Rgb kMaskingBackground{51, 102, 204}, kMaskingBox{255, 128, 0};

TEST_F(PlayerMaskingFrameHistoryPeerGpuTest, KeysAndLevelTypesReshapeTheBoxAndItsBackground)
{
    struct Case {
        const char* name;
        const char* classId;
        std::string groups;
        Rgb background, box;
        int tolerance;
    } cases[] = {
            {"replace-colour", "16431FD0-CB7E-427C-9B13-9DC72DEE67FA",
             MaskingAttributes(MaskingSetting("Colour", "1,0.5,0,1", 4) + MaskingSetting("Replace Colour", "0,1,0,1", 4)),
             kMaskingBackground, {0, 255, 0}, 2},
            // The default inverted mask: black at the key, white away from it.
            {"key-colour-mask", "DE630F41-CAD2-46D5-96BC-3F66CD3D852D",
             MaskingAttributes(MaskingSetting("Key Colour", "1,0.5,0,1", 4) + MaskingSetting("Output Mask Only", "1") +
                               MaskingSetting("Colour Difference", "0.01")),
             {255, 255, 255}, {0, 0, 0}, 2},
            // The border is the background: it keys out, the box stays.
            {"auto-key-colour-mask", "816C3D80-8FBE-4329-9DEB-97A745272E30",
             MaskingAttributes(MaskingSetting("Output Mask Only", "1") + MaskingSetting("Colour Difference", "0.25")),
             {0, 0, 0}, {255, 255, 255}, 2},
            // Red from blue and blue from red.
            {"channel-boolean", "2945F3E8-8E47-43C8-B83D-9E8A374FA367",
             "<GRP name=\"Swizzle Channels\">" + MaskingSetting("Red Source", "2") + MaskingSetting("Blue Source", "0") +
                     "</GRP>",
             {204, 102, 51}, {0, 128, 255}, 1},
            // Out Min 1 and Out Max 0: each channel turned over.
            {"range-remap", "16D677A2-96A9-4CFA-AAFF-694C57C5BB2F",
             MaskingAttributes(MaskingSetting("Out Min", "1") + MaskingSetting("Out Max", "0")), {204, 153, 51},
             {0, 127, 255}, 1},
            // A hard mask of the mean level above 0.48: the box (0.5) is
            // white, the background (0.467) black.
            {"threshold", "0532B725-D8D1-4A0D-8F33-9B64EDE7AF6A",
             MaskingAttributes(MaskingSetting("Threshold", "0.48") + MaskingSetting("Falloff Range", "0.00001") +
                               MaskingSetting("Output Mode", "1")),
             {0, 0, 0}, {255, 255, 255}, 1},
    };
    for (const Case& c : cases) {
        Rgb background, box;
        if (!Play(c.name, MaskingDocument(kMaskingFile, kMaskingGuid, c.classId, c.groups), 3, background, box)) continue;
        ExpectRgbNear(background, c.background, c.tolerance, std::string(c.name) + ": background");
        ExpectRgbNear(box, c.box, c.tolerance, std::string(c.name) + ": box");
    }

    // Histogram Normalise: the box holds the brightest bin, so it turns white.
    Rgb background, box;
    if (Play("histogram-normalise",
             MaskingDocument(kMaskingFile, kMaskingGuid, "DBFEC257-3BC5-41DD-9189-3309A84FEE37", ""), 3, background,
             box)) {
        ExpectRgbNear(box, {255, 255, 255}, 2, "histogram: box");
        // The background becomes the grey of its share of the pixels.
        EXPECT_EQ(background.r, background.g);
        EXPECT_EQ(background.g, background.b);
    }
}

constexpr const char* kHistoryFile = "frame-history-box.script";
constexpr const char* kHistoryGuid = "7e3a2b5c-9f4d-4a83-9c2a-4d4e5f607064";

TEST_F(PlayerMaskingFrameHistoryPeerGpuTest, FrameStoresShowEarlierFramesOfAnAnimatedLayer)
{
    const char* delayClass = "CA0ED092-C03B-4DEF-A313-67812859B05C";
    // The animation without a store: frame 12 (delay 0 passes the image).
    Rgb plainBackground, plainBox;
    ASSERT_TRUE(Play("plain-12", MaskingDocument(kHistoryFile, kHistoryGuid, delayClass,
                                                 MaskingAttributes(MaskingSetting("Num Delay Frames", "0"))),
                     12, plainBackground, plainBox));
    ASSERT_GT(plainBackground.r, 60) << "the invert has started";

    // Frame 22 delayed by 10 shows frame 12, in full colour or as grey.
    Rgb background, box;
    if (Play("delay-10", MaskingDocument(kHistoryFile, kHistoryGuid, delayClass,
                                         MaskingAttributes(MaskingSetting("Num Delay Frames", "10"))),
             22, background, box)) {
        ExpectRgbNear(background, plainBackground, 1, "delayed background");
        ExpectRgbNear(box, plainBox, 1, "delayed box");
    }
    if (Play("delay-10-grey", MaskingDocument(kHistoryFile, kHistoryGuid, delayClass,
                                              MaskingAttributes(MaskingSetting("Num Delay Frames", "10") +
                                                                MaskingSetting("Buffer Format", "1"))),
             22, background, box)) {
        const int grey = int(0.2989 * plainBackground.r + 0.5867 * plainBackground.g + 0.1144 * plainBackground.b + 0.5);
        ExpectRgbNear(background, {grey, grey, grey}, 2, "grey delayed background");
    }

    // A frame buffer that does not regrab and a one-frame loop that only
    // plays both hold the first frame, at 1/30 s: each channel c of it is
    // c + (255 - 2c) / 30.
    auto first = [](const Rgb& c) {
        auto at = [](int v) { return int(v + (255 - 2 * v) / 30.0 + 0.5); };
        return Rgb{at(c.r), at(c.g), at(c.b)};
    };
    struct Hold {
        const char* name;
        const char* classId;
        std::string settings;
    } holds[] = {
            {"frame-buffer", "DB620119-0AC0-4B48-928C-985DB8310773", MaskingSetting("Frame Grab Active", "0")},
            {"frame-loop", "E33451EB-7163-4952-A286-55A180EFE87D",
             MaskingSetting("Frame Buffer Size", "1") + MaskingSetting("Capturing Enabled", "0")},
    };
    for (const Hold& h : holds)
        if (Play(h.name, MaskingDocument(kHistoryFile, kHistoryGuid, h.classId, MaskingAttributes(h.settings)), 22,
                 background, box)) {
            ExpectRgbNear(background, first(kMaskingBackground), 1, std::string(h.name) + ": background");
            ExpectRgbNear(box, first(kMaskingBox), 1, std::string(h.name) + ": box");
        }

    // The difference of a still frame to the frame before is black.
    if (Play("frame-difference",
             MaskingDocument(kMaskingFile, kMaskingGuid, "690C08FB-F268-4391-92DA-1E7EF11C88EF", ""), 3, background,
             box)) {
        ExpectRgbNear(background, {0, 0, 0}, 1, "difference: background");
        ExpectRgbNear(box, {0, 0, 0}, 1, "difference: box");
    }
}

} // namespace

namespace {

TEST_F(PlayerMaskingFrameHistoryPeerGpuTest, AFrameDelayFrameSourceShowsAnEarlierFrameOfTheDelayedImage)
{
    // A layer precomp of the animated layer runs through a frame delay
    // holding 3 frames; a "Frame Delay Frame" source draws the delay's
    // frame 2 (0 the newest) over the whole frame. The source reads the
    // delay before the precomp's chain stores this frame's image, so frame
    // 2 is three frames back, the frame the delay itself shows: at frame 22
    // the animated layer's background as it was at frame 19.
    Rgb plainBackground, plainBox;
    ASSERT_TRUE(Play("plain-19", MaskingDocument(kHistoryFile, kHistoryGuid, "CA0ED092-C03B-4DEF-A313-67812859B05C",
                                                 MaskingAttributes(MaskingSetting("Num Delay Frames", "0"))),
                     19, plainBackground, plainBox));
    Rgb background, centre;
    if (Play("frame-delay-frame", Replace(ReadPlayerData("frame-delay-frame.script"), "FRAME_INDEX", "2"), 22,
             background, centre))
        ExpectRgbNear(background, plainBackground, 1, "the delayed frame's background");
}

} // namespace
