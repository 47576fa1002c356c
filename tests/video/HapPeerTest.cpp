// HAP movies made by ffmpeg: the MOV reader finds the frames ffprobe lists,
// and HAP-decoded frames match ffmpeg's own decode of the same file.
#include "video/HapDecode.h"
#include "video/MovFile.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "video/BlockImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::TessarineVideo;
using namespace TessTest;

namespace {

// Both sides must stay multiples of 4, as DecodeBlockImage expects. The size gives 40 x 24 = 960
// blocks per frame.
constexpr int kHapWidth = 160, kHapHeight = 96, kHapFrames = 10;

// One way of encoding the test movie and what must be read back from it. The blocks field chooses
// the CPU decoder for the comparison, while textureFormat is what HapDecode has to report. The
// name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
struct HapCase {
    const char* name;
    const char* format;     // ffmpeg's -format
    const char* options;    // further encoder options
    const char* codec;      // the sample description's format
    BlockFormat blocks;
    unsigned textureFormat;
};

const HapCase kHapCases[] = {
    {"Hap", "hap", "", "Hap1", BlockFormat::Bc1, HapTextureFormatRgbDxt1},
    {"HapChunks", "hap", "-chunks 4", "Hap1", BlockFormat::Bc1, HapTextureFormatRgbDxt1},
    {"HapUncompressed", "hap", "-compressor none", "Hap1", BlockFormat::Bc1, HapTextureFormatRgbDxt1},
    {"HapUncompressedChunks", "hap", "-compressor none -chunks 4", "Hap1", BlockFormat::Bc1,
     HapTextureFormatRgbDxt1},
    {"HapAlpha", "hap_alpha", "", "Hap5", BlockFormat::Bc3, HapTextureFormatRgbaDxt5},
    {"HapAlphaChunks", "hap_alpha", "-chunks 4", "Hap5", BlockFormat::Bc3, HapTextureFormatRgbaDxt5},
    {"HapAlphaUncompressed", "hap_alpha", "-compressor none", "Hap5", BlockFormat::Bc3, HapTextureFormatRgbaDxt5},
    {"HapQ", "hap_q", "", "HapY", BlockFormat::ScaledYCoCgBc3, HapTextureFormatYCoCgDxt5},
    {"HapQChunks", "hap_q", "-chunks 4", "HapY", BlockFormat::ScaledYCoCgBc3, HapTextureFormatYCoCgDxt5},
    {"HapQUncompressed", "hap_q", "-compressor none -chunks 2", "HapY", BlockFormat::ScaledYCoCgBc3,
     HapTextureFormatYCoCgDxt5},
};

// Where one stored frame lies in the movie file, in bytes, according to ffprobe.
struct Packet {
    uint64_t pos = 0, size = 0;
};

std::vector<Packet> ProbePackets(const std::string& path)
{
    std::istringstream lines(ShellOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pos,size "
                                         "-of default=nw=1 " +
                                         ShellQuote(path)));
    std::vector<Packet> packets;
    std::string line;
    while (std::getline(lines, line)) {
        // Each size line opens a new packet and the pos line after it fills in the same one, so
        // this depends on ffprobe printing the size first. The rfind call with position 0 only
        // tests for a prefix.
        if (line.rfind("size=", 0) == 0) packets.emplace_back(), packets.back().size = std::stoull(line.substr(5));
        if (line.rfind("pos=", 0) == 0 && !packets.empty()) packets.back().pos = std::stoull(line.substr(4));
    }
    return packets;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes unchanged on Windows, where text mode would alter line endings.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HapPeerTest : public ::testing::TestWithParam<HapCase> {
protected:
    // Encodes the movie and lets ffmpeg decode it again into one raw RGBA file, the reference for
    // the comparison. This runs anew for each test and case, and a failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        const HapCase& c = GetParam();
        m_movie = m_folder.Disk("clip.mov");
        // A moving picture with a partly transparent background.
        const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=s=" + std::to_string(kHapWidth) + "x" +
                                    std::to_string(kHapHeight) + ":r=25:alpha=90 -frames:v " + std::to_string(kHapFrames) +
                                    " -pix_fmt rgba -c:v hap -format " + c.format + " " + c.options + " " +
                                    ShellQuote(m_movie);
        ASSERT_EQ(ShellStatus(command), 0) << command;
        const std::string raw = m_folder.Disk("clip.rgba");
        ASSERT_EQ(ShellStatus("ffmpeg -v error -y -i " + ShellQuote(m_movie) + " -f rawvideo -pix_fmt rgba " +
                              ShellQuote(raw)),
                  0);
        m_reference = ReadFile(raw);
        // 160 * 96 * 4 * 10 = 614,400 bytes. The exact size matters because the frames are later
        // cut out of this string by offset alone.
        ASSERT_EQ(m_reference.size(), size_t(kHapWidth) * kHapHeight * 4 * kHapFrames);
    }

    TempFolder m_folder;
    std::string m_movie;
    std::string m_reference;
};

} // namespace

TEST_P(HapPeerTest, FramesWhereFfprobeFindsThem)
{
    const HapCase& c = GetParam();
    MovFile movie;
    ASSERT_TRUE(movie.Open(m_movie));
    EXPECT_EQ(movie.GetCodecName(), c.codec);
    EXPECT_EQ(movie.GetWidth(), uint32_t(kHapWidth));
    EXPECT_EQ(movie.GetHeight(), uint32_t(kHapHeight));
    EXPECT_NEAR(movie.GetFrameRate(), 25.0, 1e-9);

    const std::vector<Packet> packets = ProbePackets(m_movie);
    // Both counts are checked with fatal assertions, since the loop below uses the frame number as
    // an index into the packets.
    ASSERT_EQ(packets.size(), size_t(kHapFrames));
    ASSERT_EQ(movie.GetFrameCount(), uint32_t(kHapFrames));
    if (std::string(c.options).find("compressor none") != std::string::npos) {
        // kHapFrames of one size: ffmpeg stores a constant sample size and puts
        // several frames in a chunk.
        const MovFile::SampleTable& table = movie.GetVideoTracks()[0].track->sampleTable;
        // In a MOV file a non-zero sample size applies to all samples; zero would mean a table
        // with one size for each.
        EXPECT_NE(table.sampleSize, 0u);
        // With several frames in a chunk, the position of a frame is the chunk offset plus the
        // sizes of the frames before it. The byte comparison below would catch a reader that
        // returned the chunk's first frame each time.
        EXPECT_GT(table.sampleToChunk[0].samplesPerChunk, 1u);
    }
    const std::string file = ReadFile(m_movie);
    for (int i = 0; i < kHapFrames; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(movie.GetFrameSize(i), packets[size_t(i)].size);
        std::string frame(packets[size_t(i)].size, '\0');
        ASSERT_TRUE(movie.ReadFrame(i, frame.data(), frame.size()));
        // The expected bytes are cut straight out of the movie file at ffprobe's position, so the
        // reader's own offsets play no part in them.
        EXPECT_EQ(frame, file.substr(packets[size_t(i)].pos, packets[size_t(i)].size));
    }
}

TEST_P(HapPeerTest, DecodedFramesMatchFfmpeg)
{
    const HapCase& c = GetParam();
    MovFile movie;
    ASSERT_TRUE(movie.Open(m_movie));
    const bool bc1 = c.blocks == BlockFormat::Bc1;
    // A BC1 block has 8 bytes for 16 pixels, half a byte per pixel, and a BC3 block 16. A frame
    // therefore takes 7,680 or 15,360 bytes.
    const unsigned capacity = bc1 ? kHapWidth * kHapHeight / 2 : kHapWidth * kHapHeight;
    std::vector<uint8_t> stored, blocks(capacity);
    for (int i = 0; i < kHapFrames; ++i) {
        SCOPED_TRACE(i);
        stored.resize(movie.GetFrameSize(i));
        ASSERT_TRUE(movie.ReadFrame(i, stored.data(), stored.size()));
        unsigned written = 0, format = 0;
        // Index 0 is the only texture in these frames, and the jobs run in order without a
        // context.
        ASSERT_EQ(HapDecode(stored.data(), unsigned(stored.size()), 0, &HapRunJobsInOrder, nullptr, blocks.data(),
                            capacity, &written, &format),
                  HapResultSuccess);
        // The buffer has exactly the size of the blocks, so a decoded frame must fill it
        // completely.
        EXPECT_EQ(written, capacity);
        EXPECT_EQ(format, c.textureFormat);

        const std::vector<uint8_t> ours = DecodeBlockImage(blocks.data(), kHapWidth, kHapHeight, c.blocks);
        // One RGBA frame is 61,440 bytes, and the reference holds the frames back to back in movie
        // order.
        const uint8_t* theirs = reinterpret_cast<const uint8_t*>(m_reference.data()) + size_t(i) * ours.size();
        // Both decode the same blocks: only the rounding of the
        // interpolated colours may differ.
        int worst = 0;
        double total = 0.0;
        for (size_t p = 0; p < ours.size(); ++p) {
            if (bc1 && p % 4 == 3) continue; // DXT1 frames carry no alpha
            const int d = std::abs(int(ours[p]) - int(theirs[p]));
            worst = std::max(worst, d);
            total += d;
        }
        // DecodeColourBlock divides integers and drops the fraction, so (2 * 8 + 0) / 3 gives 5
        // instead of 5.33. The first limit allows for such steps in a single byte, and the second
        // keeps the mean low so that a small error all over the picture still fails.
        EXPECT_LE(worst, 4);
        EXPECT_LT(total / double(ours.size()), 0.5);
        // Consecutive frames differ: every frame is its own, not the first of its chunk.
        if (i > 0) {
            // This compares two reference frames. As ours were just matched with the reference, a
            // reader that kept returning one frame could not pass. Frame 0 is left out because
            // nothing lies before it in the buffer.
            EXPECT_NE(0, std::memcmp(theirs, theirs - ours.size(), ours.size()));
        }
    }
}

// Runs both tests for each row of kHapCases and names them after the row, for example
// Formats/HapPeerTest.DecodedFramesMatchFfmpeg/HapQ, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Formats, HapPeerTest, ::testing::ValuesIn(kHapCases),
                         [](const ::testing::TestParamInfo<HapCase>& caseInfo) { return std::string(caseInfo.param.name); });
