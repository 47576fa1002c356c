// "Optical Flow" in a played document: a movie of a textured square moving
// three pixels right and down per frame (written by tessarine-encoder, checked
// by ffprobe) plays one movie frame per player frame; the flow node below
// it outputs the velocity scaled by 0.25, so red and green read 3 x 0.25
// on the square (block vectors, upsampled from 8 x 8 blocks, mix with the
// blocks around it).
#include "PlayerTestSupport.h"

#include "fwdfx/ExporterTestSupport.h"
#include "fwdfx/video/VideoProcessExporter.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kFlowMovieSide = 32;

// Frame k: black, with a 16 x 16 square of 2 x 2 cells, dark or light by
// a hash of the cell (no period to mistake the motion for), whose top
// left corner is at (4 + 3k, 2 + 3k).
class FlowMovieHandler : public FakeReadbackHandler {
public:
    bool WriteFrame(bool force, bool swap) override
    {
        if (!FakeReadbackHandler::WriteFrame(force, swap)) return false;
        const int32_t left = 4 + 3 * m_index++;
        m_pixels.assign(size_t(kFlowMovieSide) * kFlowMovieSide * 4, 0);
        for (uint32_t y = 0; y < kFlowMovieSide; ++y) {
            for (uint32_t x = 0; x < kFlowMovieSide; ++x) {
                uint8_t* p = &m_pixels[(y * kFlowMovieSide + x) * 4];
                const int32_t u = int32_t(x) - left, v = int32_t(y) - 2 - 3 * (m_index - 1);
                const uint32_t cell = uint32_t(u / 2) * 73856093u ^ uint32_t(v / 2) * 19349663u;
                if (u >= 0 && u < 16 && v >= 0 && v < 16) p[0] = p[1] = p[2] = ((cell >> 7) & 1) ? 230 : 70;
                p[3] = 255;
            }
        }
        return true;
    }
    const uint8_t* GetFrameData() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }

private:
    int32_t m_index = 0;
    std::vector<uint8_t> m_pixels;
};

class PlayerOpticalFlowPeerGpuTest : public ::testing::Test {
protected:
    std::string WriteFlowMovie()
    {
        std::string encoder = TESS_PLAYER_PROGRAM;
        encoder.replace(encoder.rfind("tessarine-player"), 16, "tessarine-encoder");
        Tessarine::FXBase::VideoProcessExporter::SetEncoderProgram(encoder);
        FlowMovieHandler handler;
        std::unique_ptr<Tessarine::FXBase::VideoProcessExporter> exporter(
                Tessarine::FXBase::CreateVideoProcessExporter(0));
        EXPECT_TRUE(exporter->Begin(m_folder.Engine("square.tmp"), &handler, kFlowMovieSide, kFlowMovieSide, 30.0,
                                    false, Four("png "), 0, 0));
        for (int k = 0; k < 8; ++k) exporter->CaptureFrame(&handler, k, false);
        exporter->End(&handler);
        Tessarine::FXBase::VideoProcessExporter::SetEncoderProgram("");
        const std::string probe = ShellOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                              "stream=codec_name,nb_read_packets -of default=nw=1 "
                                              + ShellQuote(m_folder.Disk("square.mov")));
        EXPECT_EQ(probe, "codec_name=png\nnb_read_packets=8\n");
        return ReadFile(m_folder.Disk("square.mov"));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerOpticalFlowPeerGpuTest, TheFlowImageEncodesTheSquaresMotion)
{
    const std::string movie = WriteFlowMovie();
    ASSERT_FALSE(movie.empty());
    const std::string document = ReplaceAll(ReadPlayerData("video/optical-flow-movie.script"), "MOVIE_FILE",
                                            "square.mov");
    struct Case {
        const char* name;
        const char* levels;
        const char* mode;
        const char* dilate;
        int low, high;
    } cases[] = {
            // Three levels: the coarsest is 8 x 8.
            {"pyramid", "3", "0", "0", 160, 222},
            // Block vectors ("Num Dilate Passes" -3: none): one per 8 x 8
            // block, blurred by the three doublings back to the frame.
            {"blocks", "3", "2", "-3", 60, 255},
    };
    for (const Case& c : cases) {
        std::string text = ReplaceAll(document, "NUM_LEVELS", c.levels);
        text = ReplaceAll(ReplaceAll(text, "FLOW_MODE", c.mode), "DILATE_PASSES", c.dilate);
        const std::string png = PlayFilesToFrame(m_folder, c.name, {{"Tessarine.script", text}, {"square.mov", movie}}, 3,
                                            m_output);
        ASSERT_FALSE(png.empty()) << c.name << "\n" << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        const Rgb square = PixelRgb(png, 36, 32);
        for (int channel : {square.r, square.g}) {
            EXPECT_GE(channel, c.low) << c.name << " " << square;
            EXPECT_LE(channel, c.high) << c.name << " " << square;
        }
    }
}

} // namespace
