// Video chains in played projects: a movie played by "Video Loader", a
// picture read from the disk by "Image File Loader" and an off-screen image
// read by "Rendered Video Source", each drawn over the frame by "Video
// Output Renderer". Movies are written by tessarine-encoder and checked by
// ffprobe, pictures made by ImageMagick; the frames the program writes are
// read back by ImageMagick.
#include "PlayerTestSupport.h"

#include "fwdfx/ExporterTestSupport.h"
#include "fwdfx/video/VideoProcessExporter.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The fake handler's frames with their left half black: a vertical edge
// down the middle.
class SplitFrameHandler : public FakeReadbackHandler {
public:
    bool WriteFrame(bool force, bool swap) override
    {
        if (!FakeReadbackHandler::WriteFrame(force, swap)) return false;
        const uint8_t* frame = FakeReadbackHandler::GetFrameData();
        m_split.assign(frame, frame + size_t(m_width) * m_height * 4);
        for (uint32_t y = 0; y < m_height; ++y)
            std::fill_n(m_split.begin() + (size_t(y) * m_width) * 4, size_t(m_width / 2) * 4, uint8_t(0));
        for (size_t i = 3; i < m_split.size(); i += 4) m_split[i] = 255;
        return true;
    }
    const uint8_t* GetFrameData() override { return m_split.empty() ? nullptr : m_split.data(); }

private:
    std::vector<uint8_t> m_split;
};

class PlayerVideoSourcesPeerGpuTest : public ::testing::Test {
protected:
    // Ten 32 x 32 frames that the handler reads back (frame k flat in
    // CaptureColour(k) from the fake one) written by the encoder as a PNG
    // QuickTime movie, checked by ffprobe; its bytes.
    std::string WriteMovie(Tessarine::Core::BaseRenderReadbackHandler& handler)
    {
        std::string encoder = TessTest::PlayerProgram();
        encoder.replace(encoder.rfind("tessarine-player"), 16, "tessarine-encoder");
        Tessarine::FXBase::VideoProcessExporter::SetEncoderProgram(encoder);
        std::unique_ptr<Tessarine::FXBase::VideoProcessExporter> exporter(
                Tessarine::FXBase::CreateVideoProcessExporter(0));
        EXPECT_TRUE(exporter->Begin(m_folder.Engine("clip.tmp"), &handler, 32, 32, 25.0, false, Four("png "), 0, 0));
        for (int k = 0; k < 10; ++k) exporter->CaptureFrame(&handler, k, false);
        exporter->End(&handler);
        Tessarine::FXBase::VideoProcessExporter::SetEncoderProgram("");
        const std::string probe = ShellOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                              "stream=codec_name,nb_read_packets -of default=nw=1 "
                                              + ShellQuote(m_folder.Disk("clip.mov")));
        EXPECT_EQ(probe, "codec_name=png\nnb_read_packets=10\n");
        return ReadFile(m_folder.Disk("clip.mov"));
    }
    std::string WriteMovie()
    {
        FakeReadbackHandler handler;
        return WriteMovie(handler);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerVideoSourcesPeerGpuTest, AVideoLoaderPlaysTheFrameItsOffsetSelectsAndAMissingMovieLeavesTheFrameEmpty)
{
    const std::string clip = WriteMovie();
    ASSERT_FALSE(clip.empty());
    const std::string document =
            ReplaceAll(ReadPlayerData("video/video-loader-output.script"), "MOVIE_FILE", "clip.mov");
    // Frame Rate 0 holds the clock: the offset picks the frame; past the
    // clip's end the last frame is held.
    for (const auto& [offset, frame] : {std::pair{"4", 4}, std::pair{"25", 9}}) {
        SCOPED_TRACE(offset);
        const std::string png = PlayFilesToFrame(
                m_folder, "movie",
                {{"Tessarine.script", ReplaceAll(document, "FRAME_OFFSET", offset)}, {"clip.mov", clip}}, 3, m_output);
        ASSERT_FALSE(png.empty()) << m_output;
        const auto want = CaptureColour(frame);
        ExpectRgbNear(PixelRgb(png, 32, 32), {want.r, want.g, want.b}, 2, "centre");
        ExpectRgbNear(PixelRgb(png, 3, 60), {want.r, want.g, want.b}, 2, "corner");
        EXPECT_EQ(m_output.find("couldnt fetch"), std::string::npos) << m_output;
    }

    // A movie that is not there: a clear record, and the program plays on
    // with nothing over the background.
    const std::string png = PlayFilesToFrame(
            m_folder, "nomovie",
            {{"Tessarine.script", ReplaceAll(ReplaceAll(document, "MOVIE_FILE", "gone.mov"), "FRAME_OFFSET", "0")}}, 3,
            m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("unable to load video file"), std::string::npos) << m_output;
    ExpectRgbNear(PixelRgb(png, 32, 32), {51, 102, 204}, 3, "background");
}

TEST_F(PlayerVideoSourcesPeerGpuTest, AnImageFileLoaderChainIsDrawnOverTheFrameByTheOutputRenderer)
{
    // 16 x 16 quadrants: red | green over blue | white, on the disk beside
    // (not inside) the project.
    const std::string picture = m_folder.Disk("quadrants.png");
    ASSERT_EQ(RunCommand("convert -size 8x8 xc:red -size 8x8 xc:lime +append \\( -size 8x8 xc:blue -size 8x8 "
                         "xc:white +append \\) -append PNG32:"
                         + ShellQuote(picture)),
              0);
    const std::string document = ReplaceAll(ReadPlayerData("video/image-file-output.script"), "PICTURE_PATH", picture);
    const std::string png = PlayToFrame(m_folder, "picture", document, 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    // The picture fills the frame, so the background shows nowhere.
    ExpectRgbNear(PixelRgb(png, 12, 12), {255, 0, 0}, 3, "top left");
    ExpectRgbNear(PixelRgb(png, 52, 12), {0, 255, 0}, 3, "top right");
    ExpectRgbNear(PixelRgb(png, 12, 52), {0, 0, 255}, 3, "bottom left");
    ExpectRgbNear(PixelRgb(png, 52, 52), {255, 255, 255}, 3, "bottom right");

    // A path that names no file: the chain does not run, the frame shows
    // the background and the program plays on.
    const std::string missing =
            ReplaceAll(ReadPlayerData("video/image-file-output.script"), "PICTURE_PATH", m_folder.Disk("none.png"));
    const std::string background = PlayToFrame(m_folder, "missing", missing, 3, m_output);
    ASSERT_FALSE(background.empty()) << m_output;
    ExpectRgbNear(PixelRgb(background, 32, 32), {51, 102, 204}, 3, "background");
}

TEST_F(PlayerVideoSourcesPeerGpuTest, ARenderedVideoSourceChainShowsTheOffScreenImageOverTheFrame)
{
    const std::string png =
            PlayToFrame(m_folder, "rendered", ReadPlayerData("video/rendered-source-output.script"), 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    // The render-to-texture node's green image, drawn over the red background.
    ExpectRgbNear(PixelRgb(png, 32, 32), {0, 255, 0}, 3, "centre");
    ExpectRgbNear(PixelRgb(png, 2, 61), {0, 255, 0}, 3, "corner");
}

TEST_F(PlayerVideoSourcesPeerGpuTest, MultiplexSourcesPicksALinkedPictureThatANullAndAFrameBufferPassOn)
{
    // Two flat pictures on the disk, each read by an image file loader;
    // the multiplex source picks one by its index and the chain below it
    // (a null node, a frame buffer holding its first frame) draws it.
    ASSERT_EQ(RunCommand("convert -size 4x4 xc:'rgb(250,120,10)' PNG32:" + ShellQuote(m_folder.Disk("first.png"))), 0);
    ASSERT_EQ(RunCommand("convert -size 4x4 xc:'rgb(10,130,140)' PNG32:" + ShellQuote(m_folder.Disk("second.png"))), 0);
    std::string document = ReadPlayerData("video/multiplex-chain.script");
    document = ReplaceAll(document, "FIRST_PATH", m_folder.Disk("first.png"));
    document = ReplaceAll(document, "SECOND_PATH", m_folder.Disk("second.png"));
    for (const auto& [index, colour] :
         {std::pair{"1.9", Rgb{10, 130, 140}}, std::pair{"-3", Rgb{250, 120, 10}}, std::pair{"7", Rgb{0, 0, 0}}}) {
        SCOPED_TRACE(index);
        const std::string png =
                PlayToFrame(m_folder, "multiplex", ReplaceAll(document, "SOURCE_INDEX", index), 3, m_output);
        ASSERT_FALSE(png.empty()) << m_output;
        // An index past the links gives an empty (transparent black) image.
        ExpectRgbNear(PixelRgb(png, 32, 32), colour, 2, "centre");
    }
}

TEST_F(PlayerVideoSourcesPeerGpuTest, CaptureNetworkAndFrameDelaySourcesWithoutADeviceOrLinkDrawNothing)
{
    // No capture device is open, no NDI runtime knows the source, no
    // frame-delay post effect is linked: the three chains do not run, the
    // background shows and the program plays on.
    const std::string png = PlayToFrame(m_folder, "inert", ReadPlayerData("video/inert-sources.script"), 3, m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    ExpectRgbNear(PixelRgb(png, 32, 32), {51, 102, 204}, 2, "centre");
    ExpectRgbNear(PixelRgb(png, 2, 2), {51, 102, 204}, 2, "corner");
}

TEST_F(PlayerVideoSourcesPeerGpuTest, AMovieThroughBlurAndEdgeDetectShowsItsEdgeOnAnImagePlane)
{
    // A movie whose frames are black on the left and coloured on the right,
    // played by a video loader; "Blur" softens it, "Edge Detect" keeps only
    // the edge, and an image plane shows the result over a magenta frame.
    SplitFrameHandler handler;
    const std::string clip = WriteMovie(handler);
    ASSERT_FALSE(clip.empty());
    const std::string png = PlayFilesToFrame(
            m_folder, "edges",
            {{"Tessarine.script", ReadPlayerData("video/video-blur-edge-plane.script")}, {"split.mov", clip}}, 3,
            m_output);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("unable to load video file"), std::string::npos) << m_output;
    const std::vector<std::pair<int, int>> plane = CoveredPixels(png, {255, 0, 255}, 2);
    ASSERT_GT(plane.size(), 100u);
    int left = 64, right = -1, top = 64, bottom = -1;
    for (const auto& [x, y] : plane) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const int middleY = (top + bottom) / 2, width = right - left + 1;
    // Flat on both sides: dark; bright down the middle, where the edge was.
    const Rgb flatLeft = PixelRgb(png, left + width / 5, middleY),
              flatRight = PixelRgb(png, right - width / 5, middleY);
    EXPECT_LT(std::max({flatLeft.r, flatLeft.g, flatLeft.b}), 40) << flatLeft;
    EXPECT_LT(std::max({flatRight.r, flatRight.g, flatRight.b}), 40) << flatRight;
    int brightest = 0;
    for (int x = left + width / 2 - 3; x <= left + width / 2 + 2; ++x) {
        const Rgb edge = PixelRgb(png, x, middleY);
        brightest = std::max({brightest, edge.r, edge.g, edge.b});
    }
    EXPECT_GT(brightest, 100);
}

} // namespace
