// The video-process exporters against the stand-in encoder (tests/tools),
// which prints every record it takes: what each kind configures, names and
// sends; the start record; audio riding on the next frame; the records still
// in flight at the end; refusals; and encoders that are missing, hung or
// dead, which must never hold the caller.
#include "fwdfx/video/VideoProcessExporter.h"

#include "ExporterTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::FXBase;
using namespace TessTest;

namespace {

// A file that does not exist yet gives an empty list and no error, which lets the hung-encoder
// test poll for output that may still be on its way.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct ReaderScope {
    explicit ReaderScope(const std::string& out, const char* mode = "consume")
    {
        setenv("SHM_READER_OUT", out.c_str(), 1);
        setenv("SHM_READER_MODE", mode, 1);
        VideoProcessExporter::SetEncoderProgram(TessTest::ShmVideoReader());
    }
    ~ReaderScope()
    {
        unsetenv("SHM_READER_OUT");
        unsetenv("SHM_READER_MODE");
        VideoProcessExporter::SetEncoderProgram("");
    }
};

} // namespace

TEST(VideoProcessExporter, KindsConfigureNameAndSizeTheirExport)
{
    TempFolder folder;
    struct Case {
        int type;
        uint32_t codec;
        uint32_t width, height;
        uint32_t readbackType;
        // Plain kinds take 4 bytes a pixel. Block kinds count 4x4 blocks, rounded up on each side,
        // at 8 or 16 bytes each: 1001 pixels need 251 blocks, so "hapq" takes 251 * 251 * 16, and
        // 30 pixels need 8 blocks, so "hap1" takes 8 * 8 * 8 = 512.
        uint32_t frameBytes;
        // Every case asks for take.mp4; the kind, not the caller, decides the extension that is
        // written.
        const char* output; // relative to the folder
    };
    const Case cases[] = {
        {1, Four("jpeg"), 64, 48, 0, 64 * 48 * 4, "take.mov"},
        {2, 0, 64, 48, 0, 64 * 48 * 4, "take.avi"},
        {3, 0, 64, 48, 0, 64 * 48 * 4, "take.mp4"},
        {4, 0, 64, 48, 1, 64 * 48 * 4, "take.gif"},
        {5, 0, 1920, 1080, 1, 480 * 270 * 8, "take.dxv"},
        {0, Four("hapq"), 1001, 1001, 3, 251 * 251 * 16, "take.mov"},
        {0, Four("hap1"), 30, 30, 1, 8 * 8 * 8, "take.mov"},
        {0, Four("hapa"), 30, 30, 2, 8 * 8 * 16, "take.mov"},
        {0, Four("qdc4"), 30, 30, 5, 8 * 8 * 8, "take.mov"},
        {0, Four("jpeg"), 30, 30, 0, 30 * 30 * 4, "take.mov"},
        {0, Four("anim"), 30, 30, 4, 30 * 30 * 8, "take.mov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.width));
        const std::string out = folder.Disk("reader.txt");
        ReaderScope reader(out);
        FakeReadbackHandler handler;
        handler.m_streamSize = 1000;
        // For "anim" the frame size is only the room set aside, 30 * 30 * 8 = 7200 bytes, while
        // the frame record carries the 1000 bytes the handler reports. For the others the two are
        // equal.
        const uint32_t sent = c.codec == Four("anim") ? 1000 : c.frameBytes;
        std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(c.type));
        ASSERT_TRUE(exporter);
        ASSERT_TRUE(exporter->Begin(folder.Engine("take.mp4"), &handler, c.width, c.height, 25.0, true, c.codec, 80, 7));
        EXPECT_EQ(handler.m_type, c.readbackType);
        EXPECT_EQ(handler.m_width, c.width);
        EXPECT_EQ(exporter->GetFrameBytes(), c.frameBytes);
        EXPECT_EQ(exporter->GetOutputPath(), folder.Disk(c.output));
        // rfind with position 0 is a prefix test; a counter and a suffix follow this part of the
        // name.
        EXPECT_EQ(exporter->GetName().rfind("OrvaneVideoProcess", 0), 0u);
        EXPECT_TRUE(exporter->CaptureFrame(&handler, 0, false));
        exporter->End(&handler);
        EXPECT_FALSE(exporter->HasFailed());

        const std::vector<std::string> lines = Lines(out);
        // The least a complete run prints: modes, start, one frame and end.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "modes 600 600 600");
        std::ostringstream start;
        // The fields follow the record's order, not Begin's: 80 comes before the flag, then 7 and
        // the rate. Type 5 sends 0 in place of the 80 it was given.
        start << "start " << c.width << " " << c.height << " " << c.type << " " << (c.type == 5 ? 0 : c.codec) << " "
              << (c.type == 5 ? 0 : 80) << " 1 7 25 " << folder.Disk(c.output);
        EXPECT_EQ(lines[1], start.str());
        // The first frame is sent at its capture, the stream kind reports
        // the size the handler gives, the end record closes.
        EXPECT_EQ(lines[2].rfind("frame 0 " + std::to_string(sent) + " 0 ", 0), 0u) << lines[2];
        EXPECT_EQ(lines.back(), "end 0 0");
    }
}

TEST(VideoProcessExporter, NamesCountUpAndAudioRidesOnTheNextFrame)
{
    TempFolder folder;
    const std::string out = folder.Disk("reader.txt");
    ReaderScope reader(out);
    std::unique_ptr<VideoProcessExporter> first(CreateVideoProcessExporter(1));
    std::unique_ptr<VideoProcessExporter> second(CreateVideoProcessExporter(1));
    const std::string a = first->GetName(), b = second->GetName();
    // atoi stops at the underscore after the number. The count is shared by the exporters of the
    // whole process, so the test reads the first one's number and expects the next instead of a
    // fixed value.
    const int n = std::atoi(a.c_str() + std::strlen("OrvaneVideoProcess"));
    EXPECT_EQ(b.rfind("OrvaneVideoProcess" + std::to_string(n + 1) + "_", 0), 0u) << a << " " << b;

    FakeReadbackHandler handler;
    ASSERT_TRUE(first->Begin(folder.Engine("a.mov"), &handler, 8, 8, 30.0, false, 0, 0, 0));
    const int32_t samples[3] = {1, -2, 3};
    // The return value is false although the samples are kept: their 3 * 4 = 12 bytes appear in
    // the record of frame 0, and frame 1 carries none.
    EXPECT_FALSE(first->AddAudio(samples, 3));
    EXPECT_TRUE(first->CaptureFrame(&handler, 0, false));
    EXPECT_TRUE(first->CaptureFrame(&handler, 1, false));
    // Two more captured but not read yet: End collects them.
    handler.CopyFrame();
    handler.CopyFrame();
    first->End(&handler);
    // Two frames from CaptureFrame and two that End fetched.
    EXPECT_EQ(first->GetFrameCounter(), 4);

    const std::vector<std::string> lines = Lines(out);
    // Modes, start, four frames and end. Each frame is 8 * 8 * 4 = 256 bytes.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2].substr(0, 14), "frame 0 256 12");
    EXPECT_EQ(lines[3].substr(0, 13), "frame 1 256 0");
    EXPECT_EQ(lines[5].substr(0, 13), "frame 3 256 0");
    EXPECT_EQ(lines[6], "end 0 0");
    // The block and both signals are gone.
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + a));
    // Linux shows a POSIX shared memory block as a file in /dev/shm, and a named semaphore there
    // with the prefix "sem.", so a leftover can be seen from outside the exporter.
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/sem." + a + "_event"));
}

TEST(VideoProcessExporter, RefusesWhatCannotBeExported)
{
    TempFolder folder;
    ReaderScope reader(folder.Disk("reader.txt"));
    // Types run from 0 to 5; these are the first numbers beyond each end.
    EXPECT_EQ(CreateVideoProcessExporter(6), nullptr);
    EXPECT_EQ(CreateVideoProcessExporter(-1), nullptr);
    // Each row fails for one reason, told apart by its log message. The width serves as the height
    // too, so the last two rows ask for an empty picture and for one of 65536 x 65536.
    struct Case {
        int type;
        uint32_t codec;
        std::string path;
        uint32_t width;
        const char* message;
    };
    const Case cases[] = {
        {0, Four("xvid"), folder.Engine("a.mov"), 16, "Quicktime GPU Exporter: invalid codec."},
        {0, Four("h264"), folder.Engine("a.mov"), 16, "no H.264 encoder"},
        {1, 0, folder.Engine("x\\..\\..\\a.mov"), 16, "path refused"},
        {1, 0, "C:\\" + std::string(9000, 'a') + ".mov", 16, "unusable export path"},
        {1, 0, folder.Engine("a.mov"), 0, "cannot be exported"},
        {1, 0, folder.Engine("a.mov"), 65536, "cannot be exported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        FakeReadbackHandler handler;
        std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(c.type));
        EXPECT_FALSE(exporter->Begin(c.path, &handler, c.width, c.width, 30.0, false, c.codec, 0, 0));
        EXPECT_TRUE(log.Contains(c.message));
        // After a refused Begin the exporter must still take the usual calls: a capture answers
        // false, no shared block exists, and End has nothing to finish.
        EXPECT_FALSE(exporter->CaptureFrame(&handler, 0, false));
        EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + exporter->GetName()));
        exporter->End(&handler);
    }
    FakeReadbackHandler handler;
    std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(0));
    EXPECT_FALSE(exporter->Begin(folder.Engine("a.mov"), &handler, 16, 16, 30.0, false, Four("h264"), 0, 0));
    // The handler has received the path, in the form given to Begin, even though the export is
    // refused: the refusal comes after the handler was asked.
    EXPECT_EQ(handler.m_encoderPath, folder.Engine("a.mov"));
    // The cast relies on type 0 being created as this class.
    EXPECT_EQ(static_cast<CustomQuicktimeVideoProcessExporter*>(exporter.get())->GetMode(), 4);
}

TEST(VideoProcessExporter, AMissingHungOrDeadEncoderNeverHoldsTheCaller)
{
    TempFolder folder;
    {
        // Missing: Begin fails and leaves no block behind.
        LogCapture log;
        VideoProcessExporter::SetEncoderProgram(folder.Disk("no-such-encoder"));
        FakeReadbackHandler handler;
        std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(1));
        EXPECT_FALSE(exporter->Begin(folder.Engine("a.mov"), &handler, 8, 8, 30.0, false, 0, 0, 0));
        EXPECT_TRUE(log.Contains("Couldn't start process 2"));
        EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + exporter->GetName()));
        VideoProcessExporter::SetEncoderProgram("");
    }
    {
        // Dead: an encoder that ends at once is noticed within the long limit.
        LogCapture log;
        // The program starts, so Begin succeeds, but it exits at once without taking a record.
        VideoProcessExporter::SetEncoderProgram("/bin/true");
        FakeReadbackHandler handler;
        std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(1));
        // The limits are in milliseconds, so these are ten minutes each. If the exporter only
        // waited and did not watch the process, the test would visibly stall here.
        exporter->SetWaitLimits(600000, 600000);
        ASSERT_TRUE(exporter->Begin(folder.Engine("a.mov"), &handler, 8, 8, 30.0, false, 0, 0, 0));
        // The capture reports true even though the failure is found during it. A caller has to ask
        // HasFailed and cannot go by the return value alone.
        EXPECT_TRUE(exporter->CaptureFrame(&handler, 0, false));
        EXPECT_TRUE(exporter->HasFailed());
        EXPECT_TRUE(log.Contains("the encoder has ended"));
        // Either answer is accepted for a capture after the failure; what must not happen is a
        // false with no failure recorded.
        EXPECT_FALSE(exporter->CaptureFrame(&handler, 1, false) && !exporter->HasFailed());
        exporter->End(&handler);
        // Captures are counted even when the encoder takes none of them.
        EXPECT_EQ(exporter->GetFrameCounter(), 2);
        VideoProcessExporter::SetEncoderProgram("");
    }
    {
        // Hung: takes the start record and never answers again. Frames are
        // dropped after the limit, End sends no end record and ends it.
        const std::string out = folder.Disk("hung.txt");
        ReaderScope reader(out, "never");
        LogCapture log;
        FakeReadbackHandler handler;
        std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(1));
        // The first limit is the one for an answer, as the "200 ms" message below shows. It is
        // short so that the test is quick, while the second stays long.
        exporter->SetWaitLimits(200, 600000);
        ASSERT_TRUE(exporter->Begin(folder.Engine("a.mov"), &handler, 8, 8, 30.0, false, 0, 0, 0));
        EXPECT_TRUE(exporter->CaptureFrame(&handler, 0, false));
        EXPECT_TRUE(exporter->HasFailed());
        EXPECT_TRUE(log.Contains("did not answer within 200 ms"));
        // On a busy machine the encoder may not have started within the
        // limit: let it take the start record before it is ended.
        for (int i = 0; i < 1000 && Lines(out).size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        exporter->End(&handler);
        EXPECT_TRUE(log.Contains("ending it"));
        const std::vector<std::string> lines = Lines(out);
        // Only modes and start: neither the dropped frame nor an end record reached the encoder.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].substr(0, 5), "start");
        EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + exporter->GetName()));
    }
    {
        // Hung, and the exporter deleted without End: the destructor ends it.
        ReaderScope reader(folder.Disk("hung2.txt"), "never");
        FakeReadbackHandler handler;
        std::unique_ptr<VideoProcessExporter> exporter(CreateVideoProcessExporter(1));
        ASSERT_TRUE(exporter->Begin(folder.Engine("a.mov"), &handler, 8, 8, 30.0, false, 0, 0, 0));
        // Copied first, because the exporter can no longer be asked once it has been reset.
        const std::string name = exporter->GetName();
        exporter.reset();
        EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + name));
    }
}
