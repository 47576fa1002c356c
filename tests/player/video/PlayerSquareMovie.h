#pragma once
// A small movie of a textured square on black written by tessarine-encoder
// (beside the player) and checked with ffprobe: eight PNG frames whose
// grey values come from a function of (x, y, frame index), 0 for black.
#include "PlayerTestSupport.h"

#include "fwdfx/ExporterTestSupport.h"
#include "fwdfx/video/VideoProcessExporter.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TessTest {

using SquareMovieGrey = std::function<uint8_t(int32_t x, int32_t y, int32_t frame)>;

class SquareMovieHandler : public FakeReadbackHandler {
public:
    SquareMovieHandler(uint32_t side, SquareMovieGrey grey) : m_side(side), m_grey(std::move(grey)) {}

    bool WriteFrame(bool force, bool swap) override
    {
        if (!FakeReadbackHandler::WriteFrame(force, swap)) return false;
        const int32_t frame = m_index++;
        m_pixels.assign(size_t(m_side) * m_side * 4, 0);
        for (uint32_t y = 0; y < m_side; ++y) {
            for (uint32_t x = 0; x < m_side; ++x) {
                uint8_t* p = &m_pixels[(y * m_side + x) * 4];
                p[0] = p[1] = p[2] = m_grey(int32_t(x), int32_t(y), frame);
                p[3] = 255;
            }
        }
        return true;
    }
    const uint8_t* GetFrameData() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }

private:
    uint32_t m_side;
    SquareMovieGrey m_grey;
    int32_t m_index = 0;
    std::vector<uint8_t> m_pixels;
};

// Frame k: black, with a 16 x 16 square of 2 x 2 cells, dark or light by a
// hash of the cell (no period to mistake the motion for), whose top left
// corner is at (4 + 3k, 2 + 3k): three pixels right and down per frame.
inline uint8_t MovingCellSquareGrey(int32_t x, int32_t y, int32_t frame)
{
    const int32_t u = x - 4 - 3 * frame, v = y - 2 - 3 * frame;
    if (u < 0 || u >= 16 || v < 0 || v >= 16) return 0;
    const uint32_t cell = uint32_t(u / 2) * 73856093u ^ uint32_t(v / 2) * 19349663u;
    return ((cell >> 7) & 1) ? 230 : 70;
}

// Writes "square.mov" into the folder and returns its bytes.
inline std::string WriteSquareMovie(TempFolder& folder, uint32_t side, SquareMovieGrey grey)
{
    std::string encoder = TessTest::PlayerProgram();
    encoder.replace(encoder.rfind("tessarine-player"), 16, "tessarine-encoder");
    Tessarine::FXBase::VideoProcessExporter::SetEncoderProgram(encoder);
    SquareMovieHandler handler(side, std::move(grey));
    std::unique_ptr<Tessarine::FXBase::VideoProcessExporter> exporter(Tessarine::FXBase::CreateVideoProcessExporter(0));
    EXPECT_TRUE(exporter->Begin(folder.Engine("square.tmp"), &handler, side, side, 30.0, false, Four("png "), 0, 0));
    for (int k = 0; k < 8; ++k) exporter->CaptureFrame(&handler, k, false);
    exporter->End(&handler);
    Tessarine::FXBase::VideoProcessExporter::SetEncoderProgram("");
    const std::string probe = ShellOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                          "stream=codec_name,nb_read_packets -of default=nw=1 "
                                          + ShellQuote(folder.Disk("square.mov")));
    EXPECT_EQ(probe, "codec_name=png\nnb_read_packets=8\n");
    return ReadFile(folder.Disk("square.mov"));
}

} // namespace TessTest
