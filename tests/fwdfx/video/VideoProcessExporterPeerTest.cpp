// Exports of 30 frames through tessarine-encoder, read back by ffprobe and
// ffmpeg: every kind and codec the encoder writes gives a file of the right
// codec, size, rate and frame count, and a frame decoded from it has the
// colour that was rendered for it (so red and blue are where they belong
// and the frames are in order).
#include "fwdfx/video/VideoProcessExporter.h"

#include "ExporterTestSupport.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "video/MoviePeerSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Tessarine::FXBase;
using namespace TessTest;

namespace {

constexpr uint32_t kWidth = 64, kHeight = 48;
constexpr int kFrames = 30;

// H.264 in MP4 is not one of the node's kinds; a movie kind with that
// extension shows what the encoder makes of it.
class Mp4Exporter : public VideoProcessExporter {
public:
    Mp4Exporter() : VideoProcessExporter(1) {}

protected:
    bool MakePlan(Tessarine::Core::BaseRenderReadbackHandler*, const std::string&, uint32_t width, uint32_t height,
                  uint32_t, Plan& plan) override
    {
        plan.m_frameBytes = uint64_t(width) * height * 4;
        plan.m_extension = ".mp4";
        return true;
    }
};

// codec_name, width, height, r_frame_rate and nb_read_packets of the first
// video stream, "key=value" lines, in one run of ffprobe.
std::string Probe(const std::string& movie)
{
    return ShellOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                       "stream=codec_name,width,height,r_frame_rate,nb_read_packets -of default=nw=1 " +
                       ShellQuote(movie));
}

bool Export(VideoProcessExporter& exporter, const std::string& path, double rate, uint32_t codec)
{
    VideoProcessExporter::SetEncoderProgram(TessTest::EncoderProgram());
    FakeReadbackHandler handler;
    if (!exporter.Begin(path, &handler, kWidth, kHeight, rate, false, codec, 0, 0)) return false;
    for (int i = 0; i < kFrames; ++i) exporter.CaptureFrame(&handler, i, false);
    exporter.End(&handler);
    VideoProcessExporter::SetEncoderProgram("");
    return !exporter.HasFailed();
}

} // namespace

TEST(VideoProcessExporterPeer, ThirtyFramesBecomeAMovieFfprobeReads)
{
    TempFolder folder;
    struct Case {
        int type; // -1: the MP4 exporter above
        uint32_t codec;
        double rate;
        const char* output;
        const char* codecName;
        const char* frameRate;
        int tolerance; // for the decoded colour; -1: not compared
    };
    const Case cases[] = {
        {1, 0, 25.0, "take.mov", "hap", "25/1", 12},
        {1, Four("avc1"), 29.97, "take.mov", "h264", "30000/1001", 12},
        {-1, 0, 30.0, "take.mp4", "h264", "30/1", 12},
        {0, Four("hap1"), 25.0, "take.mov", "hap", "25/1", 12},
        {0, Four("hapa"), 60.0, "take.mov", "hap", "60/1", 12},
        {0, Four("hapq"), 24.0, "take.mov", "hap", "24/1", -1},
        {0, Four("jpeg"), 25.0, "take.mov", "mjpeg", "25/1", 12},
        {0, Four("png "), 25.0, "take.mov", "png", "25/1", 0},
        {2, 0, 25.0, "take.avi", "mjpeg", "25/1", 12},
        {4, 0, 25.0, "take.gif", "gif", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " " + c.codecName + " " + std::to_string(c.type));
        std::filesystem::remove(folder.Disk(c.output));
        std::unique_ptr<VideoProcessExporter> exporter(c.type < 0 ? new Mp4Exporter()
                                                                  : CreateVideoProcessExporter(c.type));
        ASSERT_TRUE(Export(*exporter, folder.Engine("take.tmp"), c.rate, c.codec));
        const std::string movie = folder.Disk(c.output);
        ASSERT_TRUE(std::filesystem::exists(movie));
        const std::string rate = *c.frameRate ? std::string("r_frame_rate=") + c.frameRate + "\n" : "";
        const std::string probe = Probe(movie);
        for (const std::string& line :
             {std::string("codec_name=") + c.codecName + "\n", "width=" + std::to_string(kWidth) + "\n",
              "height=" + std::to_string(kHeight) + "\n", rate, "nb_read_packets=" + std::to_string(kFrames) + "\n"})
            EXPECT_NE(probe.find(line), std::string::npos) << line << " in\n" << probe;
        if (c.tolerance < 0) continue;
        const std::string pixels = DecodeWithFfmpeg(movie, "rgba", folder.Disk("frames.raw"));
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4 * kFrames);
        for (int frame : {0, 20}) {
            const Rgb want = CaptureColour(frame);
            const size_t at = (size_t(frame) * kWidth * kHeight + size_t(kHeight / 2) * kWidth + kWidth / 2) * 4;
            const uint8_t got[3] = {uint8_t(pixels[at]), uint8_t(pixels[at + 1]), uint8_t(pixels[at + 2])};
            const uint8_t expected[3] = {uint8_t(want.r), uint8_t(want.g), uint8_t(want.b)};
            EXPECT_LE(LargestDifference(got, expected, 3), c.tolerance)
                << "frame " << frame << ": " << int(got[0]) << " " << int(got[1]) << " " << int(got[2]);
        }
    }
}

TEST(VideoProcessExporterPeer, AnImageSequenceExportWritesOneFilePerFrame)
{
    TempFolder folder;
    for (const char* extension : {".png", ".jpg", ".bmp"}) {
        SCOPED_TRACE(extension);
        std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(3));
        ASSERT_TRUE(Export(*exporter, folder.Engine(std::string("shot") + extension), 30.0, 0));
        for (int frame : {0, 29}) {
            char name[32];
            std::snprintf(name, sizeof(name), "shot%04d%s", frame, extension);
            const std::string image = folder.Disk(name);
            ASSERT_TRUE(std::filesystem::exists(image)) << name;
            const std::string pixels = DecodeWithFfmpeg(image, "rgba", folder.Disk("frame.raw"));
            ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4);
            const Rgb want = CaptureColour(frame);
            const uint8_t got[3] = {uint8_t(pixels[0]), uint8_t(pixels[1]), uint8_t(pixels[2])};
            const uint8_t expected[3] = {uint8_t(want.r), uint8_t(want.g), uint8_t(want.b)};
            EXPECT_LE(LargestDifference(got, expected, 3), 8) << name;
        }
        EXPECT_FALSE(std::filesystem::exists(folder.Disk(std::string("shot0030") + extension)));
    }
}

TEST(VideoProcessExporterPeer, WhatTheEncoderCannotWriteEndsTheExportCleanly)
{
    // DXV files and "qdc4" are refused by the encoder at the start; it still
    // takes every record, so the export ends without waits and writes nothing.
    TempFolder folder;
    for (const auto& [type, codec] : {std::pair<int, uint32_t>{5, 0u}, {0, Four("qdc4")}}) {
        LogCapture log;
        std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(type));
        exporter->SetWaitLimits(600000, 600000);
        EXPECT_TRUE(Export(*exporter, folder.Engine("take.dxv"), 30.0, codec));
        EXPECT_EQ(exporter->GetFrameCounter(), kFrames);
        EXPECT_TRUE(log.Contains("the encoder ended with code 3"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Disk()));
}
