// The shared-memory video writer against a separate reader process (the
// stand-in encoder in tests/tools): the start record, frames of several sizes
// with and without audio, the end record; owner-only objects that vanish on
// close; records that do not fit; a reader that never answers.
#include "video/VideoEncoderProcess.h"
#include "video/VideoStreamWriter.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using Tessarine::TessarineVideo::VideoEncoderProcess;
using Tessarine::TessarineVideo::VideoStreamWriter;
using namespace TessTest;

namespace {

// Shared memory and semaphore names are visible to the whole system. The process id separates test
// runs going on at once, the counter separates the names within one process.
std::string UniqueName()
{
    static int counter = 0;
    return "TessVideoTest" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

// 32-bit FNV-1a, with the multiplication wrapping modulo 2^32. Empty input returns the start value
// 811c9dc5, which is what a frame without audio shows in the expected line.
uint32_t Fnv(const std::vector<uint8_t>& bytes)
{
    uint32_t hash = 2166136261u;
    for (uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
    return hash;
}

// i * 31 alone repeats every 256 bytes; mixing in i >> 8 makes data displaced by a whole 256 bytes
// give another hash. The seed tells the records apart.
std::vector<uint8_t> Pattern(size_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t((i * 31 + seed * 7) ^ (i >> 8));
    return bytes;
}

// Builds the record as the reader takes it apart: eight 32-bit fields in bytes 0 to 31, the frame
// rate as a double at 32, the path from 40. The zero fill ends the path, which must therefore be
// shorter than the space left after byte 40.
std::vector<uint8_t> StartRecord(uint32_t width, uint32_t height, uint32_t kind, double fps, const std::string& path)
{
    std::vector<uint8_t> record(VideoStreamWriter::kStartRecordSize, 0);
    const uint32_t fields[8] = {VideoStreamWriter::kStartMagic, width, height, kind, 3, 75, 1, 0};
    std::memcpy(record.data(), fields, sizeof(fields));
    std::memcpy(record.data() + 32, &fps, sizeof(fps));
    std::memcpy(record.data() + 40, path.data(), path.size());
    return record;
}

// A file that does not exist gives an empty string, so a reader that wrote nothing shows up as a
// failed comparison.
std::string ReadWrittenFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class VideoStreamWriterTest : public ::testing::Test {
protected:
    // Starts the reader on the writer's name; its lines go to a file.
    bool StartReader(VideoEncoderProcess& reader, const std::string& name, const char* mode)
    {
        // The reader inherits these variables when it is started, so they must be set before
        // Start. They are removed afterwards so that later child processes do not see them.
        setenv("SHM_READER_MODE", mode, 1);
        setenv("SHM_READER_OUT", m_folder.Disk("reader.txt").c_str(), 1);
        const bool started = reader.Start(TessTest::ShmVideoReader(), name);
        unsetenv("SHM_READER_MODE");
        unsetenv("SHM_READER_OUT");
        return started;
    }
    std::string ReaderLines() const { return ReadWrittenFile(m_folder.Disk("reader.txt")); }

    TempFolder m_folder;
};

TEST_F(VideoStreamWriterTest, ExportReachesTheReaderRecordByRecord)
{
    const uint32_t width = 64, height = 48, frameBytes = width * height * 4;
    const std::string name = UniqueName();
    VideoStreamWriter writer;
    // The block holds the 12-byte frame header, a full frame of 12288 bytes and 1048572 bytes of
    // audio: 1060872 bytes in all.
    ASSERT_TRUE(writer.Open(name, frameBytes + 1048584));
    VideoEncoderProcess reader;
    ASSERT_TRUE(StartReader(reader, name, "consume"));

    std::ostringstream expected;
    expected << "modes 600 600 600\n";
    // The temporary record lives until the end of the full expression, so its data pointer stays
    // valid during the call.
    ASSERT_TRUE(writer.WriteRaw(StartRecord(width, height, 2, 29.97, "/tmp/out.avi").data(),
                                VideoStreamWriter::kStartRecordSize));
    expected << "start 64 48 2 3 75 1 0 29.97 /tmp/out.avi\n";

    // Frames of the full size, an empty one, one exactly filling the block;
    // audio words follow the frame bytes only when there are any.
    struct WrittenFrame {
        uint32_t frameBytes, audioBytes;
    };
    // The fourth entry needs 12 + 12288 + 1048572 bytes, exactly the block. The one-byte frame
    // after it shows whether old sizes or contents leak into a smaller record.
    const WrittenFrame frames[] = {{frameBytes, 0}, {frameBytes, 4 * 800}, {0, 16}, {frameBytes, 1048572}, {1, 0}};
    int32_t index = 0;
    for (const WrittenFrame& f : frames) {
        const std::vector<uint8_t> pixels = Pattern(f.frameBytes, uint32_t(index));
        const std::vector<uint8_t> audio = Pattern(f.audioBytes, uint32_t(index) + 100);
        // All records use the same block, so the reader must be done with the previous one before
        // it is overwritten. The first wait answers for the start record.
        ASSERT_TRUE(writer.WaitConsumed()) << index;
        ASSERT_TRUE(writer.WriteFrame(pixels.data(), audio.data(), f.frameBytes, f.audioBytes, index));
        char line[80];
        std::snprintf(line, sizeof(line), "frame %d %u %u %08x %08x\n", index, f.frameBytes, f.audioBytes,
                      Fnv(pixels), Fnv(audio));
        expected << line;
        ++index;
    }
    ASSERT_TRUE(writer.WaitConsumed());
    // The end is an ordinary frame record without data, marked by its index alone.
    ASSERT_TRUE(writer.WriteFrame(nullptr, nullptr, 0, 0, VideoStreamWriter::kEndIndex));
    expected << "end 0 0\n";
    // The end record must be consumed before Close takes the shared objects away.
    ASSERT_TRUE(writer.WaitConsumed());
    EXPECT_TRUE(writer.Close());

    // The exit is awaited before the output is read, so the reader's file is complete.
    ASSERT_TRUE(reader.WaitForExit(30000));
    EXPECT_EQ(reader.GetExitCode(), 0);
    EXPECT_EQ(ReaderLines(), expected.str());

    // Closed: the names are gone and nothing more is written or signalled.
    errno = 0;
    EXPECT_LT(shm_open(("/" + name).c_str(), O_RDONLY, 0), 0);
    EXPECT_EQ(errno, ENOENT);
    const uint8_t byte = 1;
    EXPECT_FALSE(writer.WriteRaw(&byte, 1));
    EXPECT_FALSE(writer.WriteFrame(&byte, nullptr, 1, 0, 0));
    EXPECT_FALSE(writer.WaitConsumed());
}

TEST_F(VideoStreamWriterTest, RefusesWhatCannotBeHandedOver)
{
    LogCapture log;
    const std::string name = UniqueName();
    // Longer than the block, so the same bytes can serve for writes on both sides of the 1024-byte
    // limit.
    const std::vector<uint8_t> bytes(4096, 7);

    VideoStreamWriter closed;
    EXPECT_FALSE(closed.WriteRaw(bytes.data(), 16));
    EXPECT_FALSE(closed.WriteFrame(bytes.data(), nullptr, 16, 0, 0));
    EXPECT_FALSE(closed.WaitConsumed());

    VideoStreamWriter writer;
    ASSERT_TRUE(writer.Open(name, 1024));
    // The name is taken: a second writer gets nothing and the first keeps all.
    VideoStreamWriter second;
    EXPECT_FALSE(second.Open(name, 1024));
    EXPECT_TRUE(log.Contains("Couldn't create shared memory file " + std::to_string(EEXIST)));
    EXPECT_FALSE(second.IsOpen());
    // The failed second Open must not remove the names that belong to the first writer.
    EXPECT_TRUE(writer.IsOpen());

    // Opened by name, as another process would do it. Wait(0) only polls, so it shows whether a
    // write signalled without blocking the test.
    Tessarine::Platform::NamedSemaphore written;
    ASSERT_TRUE(written.Open(name + "_event", nullptr));
    struct Refused {
        const char* what;
        uint32_t frameBytes, audioBytes;
        bool frameData, audioData;
    };
    // The block leaves 1012 bytes after the header, so 1013 is one too many. In the wrapping case
    // 0xFFFFFFF8 + 0x10 is 8 in 32 bits, which with the header makes 20 and would seem to fit; the
    // sum needs a wider type. The last two sizes fit but their pointer is null.
    const Refused refused[] = {
        {"frame past the block", 1013, 0, true, false},
        {"audio past the block", 1000, 16, true, true},
        {"counts that wrap 32 bits", 0xFFFFFFF8u, 0x10u, true, true},
        {"frame bytes without data", 16, 0, false, false},
        {"audio bytes without data", 0, 16, false, false},
    };
    for (const Refused& r : refused) {
        // Cleared for each case, so the count below belongs to this refusal alone.
        log.Clear();
        EXPECT_FALSE(writer.WriteFrame(r.frameData ? bytes.data() : nullptr, r.audioData ? bytes.data() : nullptr,
                                       r.frameBytes, r.audioBytes, 3))
            << r.what;
        EXPECT_EQ(log.Count(1), 1u) << r.what;
        EXPECT_FALSE(written.Wait(0)) << r.what << ": signalled";
    }
    // A raw record has no frame header, so its limit is the whole block: 1025 is one byte too
    // many.
    EXPECT_FALSE(writer.WriteRaw(bytes.data(), 1025));
    EXPECT_FALSE(written.Wait(0));
    // 12 + F + A exactly the block size is fine.
    EXPECT_TRUE(writer.WriteFrame(bytes.data(), bytes.data(), 1000, 12, 3));
    // The same poll succeeds now, which shows that the silence after the refusals was real.
    EXPECT_TRUE(written.Wait(0));
    // A block too small for a frame header is refused.
    EXPECT_FALSE(second.Open(UniqueName(), 11));

    // Without its signals no record could be handed over: Open fails and
    // leaves no block behind.
    const std::string squatted = UniqueName();
    // Only the second semaphore's name is occupied, so Open gets past the block before it fails
    // and has something to undo.
    Tessarine::Platform::NamedSemaphore squatter;
    ASSERT_TRUE(squatter.Create(squatted + "_consumedevent", nullptr));
    log.Clear();
    EXPECT_FALSE(second.Open(squatted, 1024));
    EXPECT_TRUE(log.Contains("Couldn't create shared memory events " + std::to_string(EEXIST)));
    EXPECT_FALSE(second.IsOpen());
    errno = 0;
    // ENOENT shows that the block was removed again and the name is free.
    EXPECT_LT(shm_open(("/" + squatted).c_str(), O_RDONLY, 0), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(VideoStreamWriterTest, ReaderThatNeverAnswersEndsTheWaits)
{
    LogCapture log;
    const std::string name = UniqueName();
    VideoStreamWriter writer;
    // Just large enough for the start record, the only one this test writes.
    ASSERT_TRUE(writer.Open(name, VideoStreamWriter::kStartRecordSize));
    VideoEncoderProcess reader;
    ASSERT_TRUE(StartReader(reader, name, "never"));
    ASSERT_TRUE(writer.WriteRaw(StartRecord(8, 8, 3, 25.0, "frames.png").data(), VideoStreamWriter::kStartRecordSize));

    writer.SetConsumedTimeout(300);
    EXPECT_FALSE(writer.WaitConsumed());
    // A timeout does not break the writer's state: a second wait ends in the same way.
    EXPECT_FALSE(writer.WaitConsumed());
    writer.Close();

    // The encoder never ends by itself: the bounded wait ends it and says so.
    EXPECT_FALSE(reader.WaitForExit(300));
    // After the timed-out wait the process must be gone, not left running.
    EXPECT_FALSE(reader.IsRunning());
    EXPECT_TRUE(log.Contains("encoder did not end within 300 ms"));
    // The start record did arrive, so the timeouts come from the missing answer and not from a
    // reader that saw nothing.
    EXPECT_NE(ReaderLines().find("start 8 8 3"), std::string::npos);
}

TEST_F(VideoStreamWriterTest, EncoderThatCannotStartIsLogged)
{
    LogCapture log;
    VideoEncoderProcess encoder;
    // The path lies in the test's own folder, where no such file was made, so the start fails with
    // ENOENT.
    EXPECT_FALSE(encoder.Start(m_folder.Disk("missing-encoder"), "OrvaneVideoProcess0"));
    EXPECT_TRUE(log.Contains("Couldn't start process " + std::to_string(ENOENT)));
    // Without a process there is no exit to report, and the wait must return false.
    EXPECT_FALSE(encoder.WaitForExit(0));
}

} // namespace
