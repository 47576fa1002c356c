// A "Flat Colour" generator in played documents. Linked to a material's
// "Colour Texture", the box the material shades shows the generated colour
// (and a keyframed colour changes it from frame to frame), from the first
// frame of a box that comes into range after the start, with the driver's
// shader cache on or off (the warm-up prepares the nodes out of range at
// time 0 too, which makes the texture before that frame); linked to an
// image plane's "Video Node", the plane shows it; previewed, it fills the
// view; as a child of a layer precomp or of a render-to-texture node it
// draws over their image with its blend mode. Its "Export Image Sequence" action writes the
// image over the node's time bar as numbered TGA or TIFF files, which
// ImageMagick reads back.
#include "PlayerTestSupport.h"

#include "fwdfx/generators/FwdClearGeneratorNode.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "player/Client.h"
#include "player/DocumentPlayer.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

const char* const kColour = "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0.5,0.25,1\"/>";

// Plays a document to one frame and hands back its PNG. The members go in reverse order, so the
// folder with the pictures lasts until the test body is done.
class PlayerGeneratorPeerGpuTest : public ::testing::Test {
protected:
    // An "ERROR" in the output fails the test but does not stop it, and the path is still
    // returned. Callers check for an empty path themselves, before they read pixels.
    std::string Play(const std::string& name, const std::string& document, int frame)
    {
        const std::string png = PlayToFrame(m_folder, name, document, frame, m_output);
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << name << "\n" << m_output;
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerGeneratorPeerGpuTest, ABoxShowsTheColourOfTheGeneratorItsMaterialLinks)
{
    const std::string document = ReadPlayerData("generator-material.script");
    ASSERT_NE(document.find(kColour), std::string::npos);
    // The link is looked up before it is cut out, so a data file that no longer holds this text
    // stops the test before anything plays.
    const std::string link = "<InputLink guid=\"5d2e4f60-7a8b-4c9d-8e0f-1a2b3c4d5e02\" inputName=\"Colour Texture\"/>";
    ASSERT_NE(document.find(link), std::string::npos);
    const std::string unlinked = Replace(document, link, "");
    // The inserted text closes the group the colour stands in and opens "Attributes" without
    // closing it: the document's own closing tag does that, which keeps the tags balanced.
    const std::string inactive =
        Replace(document, kColour,
                std::string(kColour) + "</GRP><GRP name=\"Attributes\"><PRP name=\"Active\" propertyType=\"1\" "
                                       "numChannels=\"1\" value=\"0\"/>");
    const struct {
        const char* name;
        const std::string* document;
        Rgb centre;
    } cases[] = {
        {"linked", &document, {255, 128, 64}},
        {"unlinked", &unlinked, {255, 255, 255}},
        // Nothing drawn: the texture is transparent black.
        {"inactive", &inactive, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::string png = Play(c.name, *c.document, 3);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        ExpectRgbNear(PixelRgb(png, 32, 18), c.centre, 1, std::string(c.name) + " centre");
        // The corner keeps the background in all three cases, so a black or white centre comes
        // from the box and not from a view that failed to draw.
        ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{51, 102, 204}, 1, std::string(c.name) + " background");
    }
}

TEST_F(PlayerGeneratorPeerGpuTest, AKeyframedColourChangesTheBoxFromFrameToFrame)
{
    // Red up to 0.2 s, blue from 1 s on.
    const std::string keyed = Replace(
        ReadPlayerData("generator-material.script"), kColour,
        "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0,0,1\"><Keyframe pre=\"1\" post=\"1\">"
        "<Key time=\"0\" value=\"1,0,0,1\" interp=\"3\"/><Key time=\"20\" value=\"1,0,0,1\" interp=\"3\"/>"
        "<Key time=\"100\" value=\"0,0,1,1\" interp=\"3\"/></Keyframe></PRP>");
    // Frame n shows the time (n + 1) / 30 s: frame 3 is at 0.13 s, before the second red key at 20
    // hundredths.
    const std::string early = Play("early", keyed, 3);
    ASSERT_FALSE(early.empty()) << m_output;
    ExpectRgbNear(PixelRgb(early, 32, 18), Rgb{255, 0, 0}, 1, "early frame");
    // Frame 40 is at 41 / 30 = 1.37 s, past the last key at 100 hundredths, so the change from red
    // to blue is over.
    const std::string late = Play("late", keyed, 40);
    ASSERT_FALSE(late.empty()) << m_output;
    ExpectRgbNear(PixelRgb(late, 32, 18), Rgb{0, 0, 255}, 1, "late frame");
}

TEST_F(PlayerGeneratorPeerGpuTest, ABoxComingIntoRangeShowsTheGeneratedColourOnItsFirstFrame)
{
    // The box from 20 hundredths: frame 5 is its first.
    const std::string from0 = "<Segment start=\"0\" end=\"1000\"/>\n\t\t\t\t</Time>\n\t\t\t\t<InputLinks>\n"
                              "\t\t\t\t\t<InputLink guid=\"5d2e4f60-7a8b-4c9d-8e0f-1a2b3c4d5e06\"";
    const std::string document = ReadPlayerData("generator-material.script");
    ASSERT_NE(document.find(from0), std::string::npos);
    // The inner replacement changes only the start inside the matched piece; the rest goes back as
    // it was. Frame 4 is at 5 / 30 s, 16 hundredths and too early; frame 5 is at exactly 20.
    const std::string late = Replace(document, from0, Replace(from0, "start=\"0\"", "start=\"20\""));
    for (const bool driverCache : {true, false}) {
        const std::string name = driverCache ? "cache" : "nocache";
        if (!driverCache) ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        // One play saves frames 4 and 5 besides its last frame, 6. Both checks thus see the same
        // run, and frame 5 really is the first with the box.
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", late}}, 6, m_output,
                                                 " +automatedtestingalso 4 +automatedtestingalso 5");
        ::unsetenv("MESA_SHADER_CACHE_DISABLE");
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        const std::string out = m_folder.Disk("out-" + name + "/" + name);
        ExpectRgbNear(PixelRgb(out + "-4.png", 32, 18), Rgb{51, 102, 204}, 1, name + ": frame 4, before the box");
        ExpectRgbNear(PixelRgb(out + "-5.png", 32, 18), Rgb{255, 128, 64}, 1, name + ": the box's first frame");
    }
}

TEST_F(PlayerGeneratorPeerGpuTest, APreviewedGeneratorFillsTheView)
{
    const std::string document = ReadPlayerData("generator-material.script");
    // The new property goes in just before "Width", so it lands in the generator's own property
    // group. The check below makes sure the text did change.
    const std::string previewed =
        Replace(document, "<PRP name=\"Width\"",
                "<PRP name=\"Preview In Viewport\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/><PRP name=\"Width\"");
    ASSERT_NE(previewed, document);
    const std::string png = Play("preview", previewed, 3);
    ASSERT_FALSE(png.empty()) << m_output;
    ExpectRgbNear(PixelRgb(png, 32, 18), Rgb{255, 128, 64}, 1, "centre");
    // Unpreviewed, this corner shows the background (51, 102, 204); the generated colour here
    // means that the whole view is covered.
    ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{255, 128, 64}, 1, "corner");
}

TEST_F(PlayerGeneratorPeerGpuTest, AGeneratorChildDrawsOverItsPrecompsImage)
{
    const std::string document = ReadPlayerData("generator-precomp.script");
    const std::string amount = "<PRP name=\"Blend Amount\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>";
    const std::string mode = "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>";
    ASSERT_NE(document.find(amount), std::string::npos);
    ASSERT_NE(document.find(mode), std::string::npos);
    // Without the amount and with mode 0 the blue covers fully. The pattern includes the closing
    // "/>" so that it hits the value and not the "1" of propertyType or numChannels.
    const std::string solid = Replace(Replace(document, amount, ""), mode, Replace(mode, "\"1\"/>", "\"0\"/>"));
    const std::string childless =
        Replace(document, "<ChildLink guid=\"6e3f5071-8b9c-4dae-9f10-2b3c4d5e6f03\" subNodeId=\"\"/>", "");
    // Blue over green at an amount of 0.5 gives half of each, 127.5 or 128. The other two cases
    // show the two colours alone, so a mix cannot be mistaken for either.
    const struct {
        const char* name;
        const std::string* document;
        Rgb colour;
    } cases[] = {
        {"half blended", &document, {0, 128, 128}},
        {"solid", &solid, {0, 0, 255}},
        {"no child", &childless, {0, 255, 0}},
    };
    for (const auto& c : cases) {
        const std::string png = Play(c.name, *c.document, 3);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        ExpectRgbNear(PixelRgb(png, 32, 18), c.colour, 1, std::string(c.name) + " centre");
    }
}

TEST_F(PlayerGeneratorPeerGpuTest, AnImagePlaneShowsAGeneratorDirectlyOrOverARenderToTextureNodesTexture)
{
    // The image plane shows the node's texture: its red background with a
    // green box, which a solid blue generator among the node's children
    // covers entirely.
    const std::string document = ReadPlayerData("render-to-texture.script");
    // The generator's link is added right after this one, which makes it a further child beside
    // the box instead of replacing it.
    const std::string children = "<ChildLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e04\" subNodeId=\"\"/>";
    const std::string layerEnd = "\t\t</Layer>";
    ASSERT_NE(document.find(children), std::string::npos);
    ASSERT_NE(document.find(layerEnd), std::string::npos);
    const std::string flat =
        "<Effect classId=\"CE4BE790-4D41-4BAF-B68D-4D3BAE1E5B2A\" name=\"Flat Colour\" "
        "guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e0f\" rect=\"0 160 130 182\">\n<Time><Segment start=\"0\" "
        "end=\"1000\"/></Time>\n<PropertyManager><GRP name=\"Rendering\">"
        "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"0,0,1,1\"/>"
        "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
        "</GRP></PropertyManager>\n</Effect>\n";
    // Two edits are needed: the child link names the generator by its guid, and the node itself is
    // added at the end of the layer for that guid to find.
    const std::string covered =
        Replace(Replace(document, children,
                        children + "<ChildLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e0f\" subNodeId=\"\"/>"),
                layerEnd, flat + layerEnd);
    // The image plane's "Video Node" linked to the generator itself (no
    // child of anything) shows the generator's image.
    const std::string direct = Replace(
        Replace(document, layerEnd, flat + layerEnd),
        "<InputLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e02\" inputName=\"Video Node\"/>",
        "<InputLink guid=\"3c5d7e9f-1a2b-4c3d-8e4f-5a6b7c8d9e0f\" inputName=\"Video Node\"/>");
    // The generator's own guid ends in 9e0f too, so the search includes the input's name: only the
    // changed link can match.
    ASSERT_NE(direct.find("9e0f\" inputName=\"Video Node\""), std::string::npos);
    // The first pair spells out its type so that the list has one; the second, a bare braced pair,
    // is converted to it.
    for (const auto& [name, text] : {std::pair<const char*, const std::string*>{"render-to-texture", &covered},
                                     {"image-plane", &direct}}) {
        const std::string png = Play(name, *text, 3);
        ASSERT_FALSE(png.empty()) << name << "\n" << m_output;
        ExpectRgbNear(PixelRgb(png, 32, 18), Rgb{0, 0, 255}, 1, std::string(name) + " plane centre");
        ExpectRgbNear(PixelRgb(png, 1, 1), Rgb{51, 102, 204}, 2, std::string(name) + " background");
    }
}

// Answers the save dialog with a fixed path.
class FixedSaveDialog : public FXBase::FileDialog {
public:
    // Reports that no file was chosen and leaves the path alone; these tests only save.
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    // Keeps what the caller asked for, so the test can check the title and extension afterwards,
    // and returns true as if the user had picked m_path.
    bool ShowSave(void*, const std::string& filter, const std::string& title, const std::string& extension,
                  std::string& chosen) override
    {
        m_filter = filter;
        m_title = title;
        m_extension = extension;
        chosen = m_path;
        return true;
    }
    std::string m_path, m_filter, m_title, m_extension;
};

// Runs the player inside the test's process, because the test needs the live node to call its
// action and to answer the dialog.
class PlayerGeneratorExportPeerGpuTest : public ::testing::Test {
protected:
    // Loads the document in the player, plays a few frames; the generator.
    FwdFX::FwdClearGeneratorNode* Start(const std::string& document)
    {
        // Returns null when the client does not start or the layer has no such generator, so
        // callers must check. The node belongs to the document: the pointer is good only until the
        // client shuts down.
        const std::string archive = ZipPlayerProject(m_folder, "export.zip", {{"Tessarine.script", document}});
        m_client = std::make_unique<Corvel::Client>();
        if (!StartClientInProcess(*m_client, archive, m_folder.Disk("out"))) return nullptr;
        FXApplication::DocumentPlayer* player = m_client->FindPlayer(1);
        player->WarmUp();
        // The clock moves before each frame is drawn, in the order the player runs its frames.
        for (int i = 0; i < 2; ++i) {
            player->AdvanceClock();
            player->UpdateAndRender();
        }
        FXBase::Layer* layer = player->m_document->GetScene(0)->GetLayer(0);
        // Looks in the first layer of the first scene and takes the first node of the type; a
        // second generator there would go unnoticed.
        for (int32_t i = 0; i < layer->GetNumNodes(); ++i)
            if (auto* generator = dynamic_cast<FwdFX::FwdClearGeneratorNode*>(layer->GetNode(i))) return generator;
        return nullptr;
    }
    void TearDown() override
    {
        // The dialog is a local of the test body and is gone by now, so its pointer is taken back
        // before the client shuts down. This runs after a failed assertion too.
        FXBase::FileDialog::Set(nullptr);
        // The client is still null if the test stopped before Start created it.
        if (m_client) m_client->Shutdown();
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::unique_ptr<Corvel::Client> m_client;
};

TEST_F(PlayerGeneratorExportPeerGpuTest, TheImageSequenceIsWrittenOneFilePerTwentyFifthOfASecond)
{
    // A solid 8 x 4 orange whose time bar runs from 1 s to 1.4 s: ten frames.
    std::string document = ReadPlayerData("generator-material.script");
    // Width and height are made different, so an export that swapped them would show in the sizes
    // read back below.
    document = Replace(document, "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"16\"/>",
                       "<PRP name=\"Width\" propertyType=\"1\" numChannels=\"1\" value=\"8\"/>");
    document = Replace(document, "<PRP name=\"Height\" propertyType=\"1\" numChannels=\"1\" value=\"16\"/>",
                       "<PRP name=\"Height\" propertyType=\"1\" numChannels=\"1\" value=\"4\"/>"
                       "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>");
    const std::string generatorTime = "name=\"Flat Colour\" guid=\"5d2e4f60-7a8b-4c9d-8e0f-1a2b3c4d5e02\" "
                                      "rect=\"0 40 130 62\">\n\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"1000\"/>";
    ASSERT_NE(document.find(generatorTime), std::string::npos);
    // From 100 to 140 hundredths is 0.4 s, which at 25 images a second makes ten files, 0000 to
    // 0009.
    document = Replace(document, generatorTime, Replace(generatorTime, "start=\"0\" end=\"1000\"", "start=\"100\" end=\"140\""));

    FwdFX::FwdClearGeneratorNode* generator = Start(document);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->GetDescription(), " 8 x 4");
    FixedSaveDialog dialog;
    FXBase::FileDialog::Set(&dialog);
    // The ending of the chosen name decides the format, although the dialog itself is offered
    // ".png".
    const struct {
        const char* name;
        const char* magick;
    } formats[] = {{"seq/flat.tga", "TGA"}, {"seq/flat.tif", "TIFF"}};
    for (const auto& f : formats) {
        // Puts an empty file beside the images to come, so that the folder "seq" is there before
        // the export writes into it.
        m_folder.Write(std::string(f.name) + ".keep", "");
        dialog.m_path = m_folder.Disk(f.name);
        generator->RunAction("Export Image Sequence", nullptr);
        EXPECT_EQ(dialog.m_title, "Export Image Sequence");
        EXPECT_EQ(dialog.m_extension, ".png");
        // Both endings are four characters long, so cutting four splits "seq/flat.tga" into
        // "seq/flat" and ".tga"; the number goes between them, as in "seq/flat0003.tga". An ending
        // of another length would break this.
        const std::string stem = m_folder.Disk(std::string(f.name).substr(0, std::string(f.name).size() - 4));
        const std::string extension = std::string(f.name).substr(std::string(f.name).size() - 4);
        for (int k = 0; k < 10; ++k) {
            char number[8];
            std::snprintf(number, sizeof(number), "%04d", k);
            const std::string file = stem + number + extension;
            // Error output is joined in, so a missing or unreadable file fails the comparison with
            // ImageMagick's own message in view.
            EXPECT_EQ(ShellOutput("identify -format '%m %w %h' " + ShellQuote(file) + " 2>&1"),
                      std::string(f.magick) + " 8 4")
                << file;
        }
        // The first 8 characters are "seq/flat". An eleventh file would mean that the end of the
        // time bar, 1.4 s, was counted as an image as well.
        EXPECT_FALSE(m_folder.Exists(std::string(f.name).substr(0, 8) + "0010" + extension)) << f.name;
        // The texel as ImageMagick reads it (TGA and TIFF alike).
        const std::string last = stem + "0009" + extension;
        Rgb texel;
        // ImageMagick gives channels from 0 to 1; times 255, plus 0.5 and cut to a whole number
        // rounds them back, so a stored 128 reads as 128. Column 3, row 2 lies inside the 8 x 4
        // image.
        const std::string text =
            ShellOutput("convert " + ShellQuote(last) + " -depth 8 -format '%[fx:int(255*p{3,2}.r+0.5)],"
                        "%[fx:int(255*p{3,2}.g+0.5)],%[fx:int(255*p{3,2}.b+0.5)]' info:");
        // Anything but three numbers, such as an error text, stops here before unset channels are
        // compared.
        ASSERT_EQ(std::sscanf(text.c_str(), "%d,%d,%d", &texel.r, &texel.g, &texel.b), 3) << last << ": " << text;
        ExpectRgbNear(texel, Rgb{255, 128, 64}, 1, last);
    }

    // A name that climbs out of its folder is refused: nothing is written.
    dialog.m_path = m_folder.Disk("seq/../climbed.tga");
    generator->RunAction("Export Image Sequence", nullptr);
    // The path leads to "climbed.tga" beside "seq", and numbering starts at 0000, so this is the
    // first file such an export would leave.
    EXPECT_FALSE(m_folder.Exists("climbed0000.tga"));
}

} // namespace
