// An image plane in a played project: a PNG made by ImageMagick (four
// quadrants: opaque red, half-transparent green, transparent, opaque white)
// drawn on the plane and blended over the layer's background colour. The
// frame is written by the program and read back through libpng and
// ImageMagick.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/gpu/GoldenImage.h"

#include "core/system/Ref.h"
#include "fwd/device/EngineRenderDevice.h"
#include "fwdfx/video/VideoResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace TessTest;

namespace {

class PlayerImagePlanePeerGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 32 x 32: red | green at alpha 0.5 over transparent | white.
        m_picture = Picture("quadrants", "-size 16x16 xc:red -size 16x16 'xc:rgba(0,255,0,0.5)' +append \\( -size "
                                         "16x16 xc:none -size 16x16 xc:white +append \\) -append");
    }

    // A picture made by ImageMagick from the arguments, as PNG bytes.
    std::string Picture(const std::string& name, const std::string& arguments)
    {
        return MagickPicture(m_folder, name, arguments);
    }

    std::string Play(const std::string& name, const std::string& document) { return Play(name, document, m_picture); }
    std::string Play(const std::string& name, const std::string& document, const std::string& picture)
    {
        return PlayFilesToFrame(m_folder, name, {{"Tessarine.script", document}, {"images/quadrants.png", picture}}, 3,
                                m_output);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_picture;
    std::string m_output;
};

// The bounding box of the pixels that differ from the background.
struct Box {
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
};

Box Covered(const std::string& png)
{
    Box box;
    std::istringstream lines(ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-"));
    std::string line;
    while (std::getline(lines, line)) {
        int x = 0, y = 0, r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
        if (std::abs(r - 51) <= 2 && std::abs(g - 102) <= 2 && std::abs(b - 204) <= 2) continue;
        box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
    }
    return box;
}

bool Near(const std::string& pixel, int r, int g, int b, int tolerance)
{
    int pr = -1000, pg = -1000, pb = -1000;
    if (std::sscanf(pixel.c_str(), "%d,%d,%d", &pr, &pg, &pb) != 3) return false;
    return std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance;
}

TEST_F(PlayerImagePlanePeerGpuTest, APictureIsBlendedOverTheBackgroundByItsAlpha)
{
    ASSERT_GT(m_picture.size(), 8u) << "ImageMagick made no picture";
    const std::string document = ReadPlayerData("image-plane.script");
    const std::string png = Play("plane", document);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;

    // The picture's upper half spans the plane's width; its transparent
    // quarter shows the background.
    const Box box = Covered(png);
    ASSERT_GT(box.maxX - box.minX, 8) << m_output;
    const int midX = (box.minX + box.maxX + 1) / 2, midY = (box.minY + box.maxY + 1) / 2;
    const int qx[2] = {(box.minX + midX) / 2, (midX + box.maxX + 1) / 2};
    const int qy[2] = {(box.minY + midY) / 2, (midY + box.maxY + 1) / 2};
    // Values: red and white as they are; green at alpha 128/255 over
    // (51, 102, 204) gives (25, 179, 102); the transparent quarter the
    // background. Two steps of rounding and filtering allowed.
    EXPECT_TRUE(Near(PngPixel(png, qx[0], qy[0]), 255, 0, 0, 2)) << PngPixel(png, qx[0], qy[0]);
    EXPECT_TRUE(Near(PngPixel(png, qx[1], qy[0]), 25, 179, 102, 2)) << PngPixel(png, qx[1], qy[0]);
    EXPECT_TRUE(Near(PngPixel(png, qx[0], qy[1]), 51, 102, 204, 2)) << PngPixel(png, qx[0], qy[1]);
    EXPECT_TRUE(Near(PngPixel(png, qx[1], qy[1]), 255, 255, 255, 2)) << PngPixel(png, qx[1], qy[1]);
    EXPECT_TRUE(Near(PngPixel(png, 1, 1), 51, 102, 204, 1));

    // The whole frame against the golden one: 2 steps per channel, and the
    // seams between the quadrants (filtered texels) may differ in a few
    // pixels.
    EXPECT_TRUE(PngMatchesGolden("golden/player-image-plane", png, {.tolerance = 2, .allowedPixels = 8}));
}

TEST_F(PlayerImagePlanePeerGpuTest, BlendModesAndFunctionsChangeHowThePictureMeetsTheBackground)
{
    const std::string document = ReadPlayerData("image-plane.script");
    const std::string blendMode = "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>";
    ASSERT_NE(document.find(blendMode), std::string::npos);
    auto with = [&](const std::string& properties) { return Replace(document, blendMode, properties); };
    auto prp = [](const char* name, const char* value) {
        return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
    };
    const Box plain = Covered(Play("reference", document));
    ASSERT_GT(plain.maxX - plain.minX, 8) << m_output;
    const int midX = (plain.minX + plain.maxX + 1) / 2, midY = (plain.minY + plain.maxY + 1) / 2;
    const int left = (plain.minX + midX) / 2, right = (midX + plain.maxX + 1) / 2;
    const int top = (plain.minY + midY) / 2, bottom = (midY + plain.maxY + 1) / 2;

    struct Case {
        const char* name;
        std::string properties;
        int transparent[3]; // the transparent quarter
        int green[3];       // the half-transparent green quarter
        int red[3];
    } cases[] = {
        // Opaque: alpha is ignored, the texels' colour shows as it is.
        {"opaque", prp("Blend Mode", "0"), {0, 0, 0}, {0, 255, 0}, {255, 0, 0}},
        // Alpha to coverage: transparent texels are not drawn, opaque ones are.
        {"coverage", prp("Blend Mode", "1"), {51, 102, 204}, {-1, -1, -1}, {255, 0, 0}},
        // Add: background + alpha x colour.
        {"add", prp("Blend Mode", "2") + prp("Blend Function", "1"), {51, 102, 204}, {51, 230, 204}, {255, 102, 204}},
        // "Alpha" keyed at 0.5 (its static value 1) halves what the blend
        // lets through: the keys reach the plane.
        {"half",
         prp("Blend Mode", "2") +
                 "<PRP name=\"Alpha\" propertyType=\"1\" numChannels=\"1\" value=\"1\"><Keyframe pre=\"1\" "
                 "post=\"1\"><Key time=\"0\" value=\"0.5\" interp=\"3\"/><Key time=\"100\" value=\"0.5\" "
                 "interp=\"3\"/></Keyframe></PRP>",
         {51, 102, 204}, {38, 140, 153}, {153, 51, 102}},
        // "Crop Right" 0.5: the right half is cut away.
        {"cropped", prp("Blend Mode", "2") + "</GRP><GRP name=\"Crop\">" + prp("Crop Right", "0.5"),
         {51, 102, 204}, {51, 102, 204}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string png = Play(c.name, with(c.properties));
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << c.name << "\n" << m_output;
        EXPECT_TRUE(Near(PngPixel(png, left, bottom), c.transparent[0], c.transparent[1], c.transparent[2], 3))
            << c.name << ": " << PngPixel(png, left, bottom);
        if (c.green[0] >= 0) {
            EXPECT_TRUE(Near(PngPixel(png, right, top), c.green[0], c.green[1], c.green[2], 3))
                << c.name << ": " << PngPixel(png, right, top);
        }
        EXPECT_TRUE(Near(PngPixel(png, left, top), c.red[0], c.red[1], c.red[2], 3))
            << c.name << ": " << PngPixel(png, left, top);
    }
}

TEST_F(PlayerImagePlanePeerGpuTest, PagesOfASheetAndTheAspectOfThePictureShapeThePlane)
{
    const std::string document = ReadPlayerData("image-plane.script");
    const std::string blendMode = "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>";
    auto prp = [](const char* name, const char* value) {
        return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
    };
    // A sheet of 2 x 2 pages: red, green / blue, white. With a frame rate
    // of 0 the frame is the frame offset, whatever the time.
    const std::string sheet = Picture("sheet", "-size 16x16 xc:red -size 16x16 xc:lime +append \\( -size 16x16 xc:blue "
                                               "-size 16x16 xc:white +append \\) -append");
    ASSERT_FALSE(sheet.empty());
    struct Page {
        const char* offset;
        const char* loopEnd;
        int rgb[3];
    } pages[] = {
        {"0", "1000", {255, 0, 0}},  {"1", "1000", {0, 255, 0}},     {"2", "1000", {0, 0, 255}},
        {"3", "1000", {255, 255, 255}}, {"5", "1000", {0, 255, 0}}, {"3", "2", {0, 255, 0}},
    };
    for (const Page& page : pages) {
        const std::string properties = blendMode + "</GRP><GRP name=\"Video\">" + prp("Frame Rate", "0") +
                                       prp("Frame Offset", page.offset) + prp("Loop End Frame", page.loopEnd) +
                                       "</GRP><GRP name=\"Texture Animation\">" +
                                       prp("Is Texture Animation Page", "1") + prp("Num Frames X", "2") +
                                       prp("Num Frames Y", "2");
        const std::string png = Play("page", Replace(document, blendMode, properties), sheet);
        ASSERT_FALSE(png.empty()) << m_output;
        const Box box = Covered(png);
        ASSERT_GT(box.maxX - box.minX, 8) << page.offset;
        const std::string centre = PngPixel(png, (box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
        EXPECT_TRUE(Near(centre, page.rgb[0], page.rgb[1], page.rgb[2], 2))
            << "offset " << page.offset << ", loop end " << page.loopEnd << ": " << centre;
    }

    // A picture twice as wide as high: "Scale X" widens the plane by 2,
    // "Scale Y" shortens it by 2; "Disabled" keeps it square.
    const std::string wide = Picture("wide", "-size 32x16 xc:orange");
    Box boxes[3];
    for (int mode = 0; mode < 3; ++mode) {
        const std::string png =
            Play("aspect", Replace(document, blendMode, blendMode + prp("Aspect-Based Scaling Mode",
                                                                          std::to_string(mode).c_str())), wide);
        ASSERT_FALSE(png.empty()) << m_output;
        boxes[mode] = Covered(png);
    }
    const int w0 = boxes[0].maxX - boxes[0].minX + 1, h0 = boxes[0].maxY - boxes[0].minY + 1;
    EXPECT_NEAR(w0, h0, 1);
    EXPECT_NEAR(boxes[1].maxX - boxes[1].minX + 1, 2 * w0, 2);
    EXPECT_NEAR(boxes[1].maxY - boxes[1].minY + 1, h0, 1);
    EXPECT_NEAR(boxes[2].maxX - boxes[2].minX + 1, w0, 1);
    EXPECT_NEAR(2 * (boxes[2].maxY - boxes[2].minY + 1), h0, 2);
}

TEST_F(PlayerImagePlanePeerGpuTest, AMovieShowsTheFrameThatItsTimeAndOffsetSelect)
{
    // Two frames made by ffmpeg, red then blue, in each kind of movie the
    // importers take: raw AVI (read whole), HAP, HAP Alpha and HAP Q (decoded
    // ahead by the prefetcher; HAP Q's scaled YCoCg shown as RGB), H.264 and
    // motion JPEG (decoded as they play), and a sequence of JPEG files
    // (ffmpeg's baseline 4:2:0, through the engine's own JPEG decoder). The
    // lossy codecs are allowed a little drift in colour.
    struct Movie {
        const char* m_file;
        const char* m_importer;
        const char* m_codec;
        int m_tolerance;
    };
    const Movie kMovies[] = {
        {"clip.avi", "955F23B0-D04A-41fc-B3F3-4C4A1303FA02", "-pix_fmt bgra -c:v rawvideo", 3},
        {"clip.mov", "955F23B0-D04A-41fc-B3F3-4C4A1303FA02", "-pix_fmt rgba -c:v hap", 6},
        {"clip.mov", "955F23B0-D04A-41fc-B3F3-4C4A1303FA02", "-pix_fmt rgba -c:v hap -format hap_alpha", 6},
        {"clip.mov", "955F23B0-D04A-41fc-B3F3-4C4A1303FA02", "-pix_fmt rgba -c:v hap -format hap_q", 12},
        {"clip.mp4", "446A2078-55F4-407a-AA83-413E428D91B2", "-pix_fmt yuv420p -c:v libx264 -crf 1", 16},
        {"clip.mov", "446A2078-55F4-407a-AA83-413E428D91B2", "-pix_fmt yuvj444p -c:v mjpeg -q:v 1", 16},
        {"seq_%d.jpg", "955F23B0-D04A-41fc-B3F3-4C4A1303FA02", "-pix_fmt yuvj420p -c:v mjpeg -q:v 1", 16},
    };
    const std::string blendMode = "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>";
    for (const Movie& movie : kMovies) {
        SCOPED_TRACE(std::string(movie.m_file) + " " + movie.m_codec);
        const std::string path = m_folder.Disk(movie.m_file);
        ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:s=16x16:r=25:d=0.04 -f lavfi -i "
                             "color=c=blue:s=16x16:r=25:d=0.04 -filter_complex '[0][1]concat=n=2:v=1' " +
                             std::string(movie.m_codec) + " " + ShellQuote(path)),
                  0);
        // A sequence is written one file a frame and named by its first.
        const bool sequence = std::strstr(movie.m_file, "%d") != nullptr;
        std::vector<std::pair<std::string, std::string>> files;
        for (int frame = 1; frame <= (sequence ? 2 : 1); ++frame) {
            const std::string name = sequence ? "seq_" + std::to_string(frame) + ".jpg" : movie.m_file;
            std::ifstream in(m_folder.Disk(name), std::ios::binary);
            files.emplace_back(name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
        const std::string file = files.front().first;
        std::string document = ReadPlayerData("image-plane.script");
        document = Replace(document, "8EF34C74-3114-42db-B535-9D071B2EC65E", movie.m_importer);
        document = Replace(document, "value=\"images\\quadrants.png\"/>",
                           "value=\"" + file +
                               "\"/><PRP name=\"Resource Offline\" propertyType=\"1\" numChannels=\"1\" "
                               "value=\"0\"/>");
        for (const auto& [offset, rgb] : {std::pair{"0", std::array<int, 3>{255, 0, 0}},
                                          std::pair{"1", std::array<int, 3>{0, 0, 255}}}) {
            // A sequence's second file is enough to show it is one.
            if (sequence && std::string(offset) == "0") continue;
            const std::string video = blendMode +
                                      "</GRP><GRP name=\"Video\"><PRP name=\"Frame Rate\" propertyType=\"1\" "
                                      "numChannels=\"1\" value=\"0\"/><PRP name=\"Frame Offset\" "
                                      "propertyType=\"1\" numChannels=\"1\" value=\"" +
                                      std::string(offset) + "\"/>";
            std::vector<std::pair<std::string, std::string>> played = files;
            played.emplace_back("Tessarine.script", Replace(document, blendMode, video));
            const std::string png = PlayFilesToFrame(m_folder, "movie", played, 3, m_output);
            ASSERT_FALSE(png.empty()) << m_output;
            EXPECT_NE(m_output.find("Resource " + file + " load took"), std::string::npos) << m_output;
            EXPECT_EQ(m_output.find("unable to load video file"), std::string::npos) << m_output;
            const Box box = Covered(png);
            ASSERT_GT(box.maxX - box.minX, 8) << m_output;
            const std::string centre = PngPixel(png, (box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
            EXPECT_TRUE(Near(centre, rgb[0], rgb[1], rgb[2], movie.m_tolerance)) << "frame " << offset << ": " << centre;
        }
    }
}

TEST_F(PlayerImagePlanePeerGpuTest, AMovieConvertedToQDVPlaysItsTwoChannels)
{
    // ffmpeg makes a raw AVI of two flat frames; the video resource's
    // conversion (run here on a headless device, as the editor runs it)
    // writes it as a two-channel QDV file, which the program then plays on
    // the plane: red and green as they were, blue 0.
    const std::string avi = m_folder.Disk("flat.avi");
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i color=c=0xC85000:s=32x32:r=25:d=0.04 -f lavfi -i "
                         "color=c=0x3CDC00:s=32x32:r=25:d=0.04 -filter_complex '[0][1]concat=n=2:v=1' -pix_fmt bgra "
                         "-c:v rawvideo " +
                         ShellQuote(avi)),
              0);
    {
        namespace Gpu = Tessarine::Platform::Gpu;
        uint32_t level = 0;
        Tessarine::Core::Ref<Gpu::Device> gpu;
        Tessarine::Core::Ref<Gpu::Context> context;
        ASSERT_EQ(Gpu::CreateDevice(nullptr, gpu.Put(), &level, context.Put()), Gpu::S_OK);
        auto device = std::make_unique<Tessarine::Fwd::RenderDevice>();
        ASSERT_TRUE(device->CreateFromDevice(gpu, context));
        {
            Tessarine::FwdFX::VideoResource source(nullptr);
            ASSERT_TRUE(source.Load(avi, false, false, nullptr));
            ASSERT_TRUE(source.ConvertToQDV(m_folder.Disk("flat.qdv")));
        }
        context->ClearState();
        device->Close();
    }
    std::ifstream in(m_folder.Disk("flat.qdv"), std::ios::binary);
    const std::string qdv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(qdv.size(), 64u);

    std::string document = ReadPlayerData("image-plane.script");
    document = Replace(document, "8EF34C74-3114-42db-B535-9D071B2EC65E", "955F23B0-D04A-41fc-B3F3-4C4A1303FA02");
    document = Replace(document, "value=\"images\\quadrants.png\"/>",
                       "value=\"flat.qdv\"/><PRP name=\"Resource Offline\" propertyType=\"1\" numChannels=\"1\" "
                       "value=\"0\"/>");
    const std::string blendMode = "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>";
    for (const auto& [offset, rgb] : {std::pair{"0", std::array<int, 3>{200, 80, 0}},
                                      std::pair{"1", std::array<int, 3>{60, 220, 0}}}) {
        const std::string video = blendMode +
                                  "</GRP><GRP name=\"Video\"><PRP name=\"Frame Rate\" propertyType=\"1\" "
                                  "numChannels=\"1\" value=\"0\"/><PRP name=\"Frame Offset\" propertyType=\"1\" "
                                  "numChannels=\"1\" value=\"" +
                                  std::string(offset) + "\"/>";
        const std::string png = PlayFilesToFrame(
            m_folder, "qdv", {{"Tessarine.script", Replace(document, blendMode, video)}, {"flat.qdv", qdv}}, 3,
            m_output);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_NE(m_output.find("Resource flat.qdv load took"), std::string::npos) << m_output;
        const Box box = Covered(png);
        ASSERT_GT(box.maxX - box.minX, 8) << m_output;
        const std::string centre = PngPixel(png, (box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
        EXPECT_TRUE(Near(centre, rgb[0], rgb[1], rgb[2], 4)) << "frame " << offset << ": " << centre;
    }
}

TEST_F(PlayerImagePlanePeerGpuTest, AScreenThatAnotherLayerRendersIntoIsThePlanesPicture)
{
    // The "Screen" layer clears its screen to orange; the plane shows the
    // screen over the other layer's blue. Without the picture the plane is
    // white (the default texture).
    const std::string document = ReadPlayerData("image-plane-screen.script");
    const std::string image = "<PRP name=\"Image\" propertyType=\"2\" numChannels=\"1\" value=\"2\"/>";
    ASSERT_NE(document.find(image), std::string::npos);
    for (const auto& [name, text, rgb] :
         {std::tuple{"screen", document, std::array<int, 3>{255, 128, 0}},
          std::tuple{"no-picture", Replace(document, image, ""), std::array<int, 3>{255, 255, 255}}}) {
        const std::string png = PlayFilesToFrame(m_folder, name, {{"Tessarine.script", text}}, 3, m_output);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const Box box = Covered(png);
        ASSERT_GT(box.maxX - box.minX, 8) << name;
        const std::string centre = PngPixel(png, (box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
        EXPECT_TRUE(Near(centre, rgb[0], rgb[1], rgb[2], 2)) << name << ": " << centre;
        EXPECT_TRUE(Near(PngPixel(png, 1, 1), 51, 102, 204, 1)) << name;
    }
}

} // namespace
