// The video stream prefetcher on a headless device: HAP movies made by
// ffmpeg decoded ahead on the worker and compared, block image against
// ffmpeg's own decode; DXV movies and image sequences; QDV frames rebuilt by
// the compute effect; damaged frames that are never handed out.
#include "d3d11/Texture.h"
#include "video/MovFile.h"
#include "video/QDVFileReader.h"
#include "video/QDVFileWriter.h"
#include "video/d3d11/DXVFile.h"
#include "video/d3d11/ImageSequence.h"
#include "video/d3d11/QDV16File.h"
#include "video/d3d11/VideoStreamPrefetcher.h"

#include "d3d11/TextureTestSupport.h"
#include "video/BlockImage.h"
#include "video/DxvTestFile.h"
#include "video/MovBuilder.h"
#include "video/MoviePeerSupport.h"

#include <cmath>
#include <cstring>
#include <sstream>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
using Tessarine::TessarineVideo::MovFile;

namespace {

// Both sizes are multiples of 4, so the picture is exactly 25 x 15 blocks of 4 x 4 pixels and no
// padding enters the size checks.
constexpr int kPrefetchWidth = 100, kPrefetchHeight = 60, kPrefetchFrames = 6;

// One way of encoding the clip and what must come back. The options are appended to the ffmpeg
// command line, blocks picks both the decoder and the expected texture format, and yCoCg is what
// IsYCoCg must report. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores.
struct PrefetchCase {
    const char* name;
    const char* options;
    BlockFormat blocks;
    bool yCoCg;
};

const PrefetchCase kPrefetchCases[] = {
    {"Hap", "-format hap", BlockFormat::Bc1, false},
    {"HapChunks", "-format hap -chunks 3", BlockFormat::Bc1, false},
    {"HapUncompressed", "-format hap -compressor none", BlockFormat::Bc1, false},
    {"HapAlpha", "-format hap_alpha", BlockFormat::Bc3, false},
    {"HapQ", "-format hap_q -chunks 2", BlockFormat::ScaledYCoCgBc3, true},
};

// Widens a half float. Exponent 0 covers zero and subnormals, which count in steps of 2^-24.
// Otherwise the hidden bit is added as 1024: 0x3C00 has exponent 15 and mantissa 0, giving 1024 *
// 2^-10 = 1. Exponent 31 gets no infinity or NaN treatment, so inputs must be finite.
float HalfToFloat(uint16_t h)
{
    const int exponent = (h >> 10) & 31, mantissa = h & 1023;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0) return sign * std::ldexp(float(mantissa), -24);
    return sign * std::ldexp(float(mantissa + 1024), exponent - 25);
}

// Only normal halves and zero are handled, so exponent + 14 must lie in 1 to 30. For 0.75, frexp
// gives m = 0.75 and exponent 0; the exponent field becomes 14 and the mantissa (1.5 - 1) * 1024 =
// 512, which is 0x3A00.
uint16_t FloatToHalf(float f) // for values exact in half precision
{
    // Zero has no leading 1 bit: frexp would return m = 0 and the mantissa term would come out as
    // -1024.
    if (f == 0.0f) return 0;
    int exponent;
    const float m = std::frexp(std::fabs(f), &exponent); // f = m * 2^exponent, m in [0.5, 1)
    const uint16_t sign = f < 0 ? 0x8000 : 0;
    return uint16_t(sign | uint16_t((exponent + 14) << 10) | uint16_t(std::lround((m * 2.0f - 1.0f) * 1024.0f)));
}

class PrefetcherFixture : public TextureGpuFixture {
protected:
    // Requests the frame and its successor, then reads the fetched texture back to bytes. For the
    // last frame the successor wraps to frame 0. A failed fetch returns an empty vector, which the
    // callers' comparisons then reject.
    std::vector<uint8_t> Fetched(D3D11::VideoStreamPrefetcher& prefetcher, uint32_t frame)
    {
        prefetcher.RequestFrames(frame, 2);
        const int32_t slot = prefetcher.FetchFrame(frame, true);
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // vector, hence EXPECT and an explicit return.
        EXPECT_GE(slot, 0) << frame;
        if (slot < 0) return {};
        return Read(prefetcher.GetTexture(slot)->GetTexture());
    }

    // A fixture member, so it outlives the movies and prefetchers that a test body opens on its
    // files.
    TempFolder m_folder;
};

class VideoStreamPrefetcherPeerGpuTest : public PrefetcherFixture,
                                         public ::testing::WithParamInterface<PrefetchCase> {
protected:
    void SetUp() override
    {
        PrefetcherFixture::SetUp();
        m_movie = m_folder.Disk("clip.mov");
        ASSERT_TRUE(MakeTestMovie(m_movie, kPrefetchWidth, kPrefetchHeight, 25, kPrefetchFrames, true,
                                  std::string("-pix_fmt rgba -c:v hap ") + GetParam().options));
        // The reference is taken from the undamaged movie as raw RGBA, the frames one after
        // another without headers: 6 x 24000 = 144000 bytes.
        m_reference = DecodeWithFfmpeg(m_movie, "rgba", m_folder.Disk("clip.rgba"));
        // ExpectFrame indexes into the reference without a bounds check and relies on this size. A
        // fatal failure here keeps the test body from running.
        ASSERT_EQ(m_reference.size(), size_t(kPrefetchWidth) * kPrefetchHeight * 4 * kPrefetchFrames);
    }

    // The block image against ffmpeg's decode of the frame.
    void ExpectFrame(const std::vector<uint8_t>& blocks, int frame)
    {
        // A 4 x 4 block takes 8 bytes in BC1 and 16 in BC3, so half a byte or one byte per pixel:
        // 3000 or 6000 bytes for this picture. A wrong size leaves only this helper; the calling
        // test goes on.
        const bool bc1 = GetParam().blocks == BlockFormat::Bc1;
        ASSERT_EQ(blocks.size(), size_t(kPrefetchWidth) * kPrefetchHeight / (bc1 ? 2 : 1));
        const std::vector<uint8_t> ours = DecodeBlockImage(blocks.data(), kPrefetchWidth, kPrefetchHeight, GetParam().blocks);
        // The decoded image has as many bytes as one reference frame, so its size is also the
        // stride: frame 2 starts at byte 48000.
        const uint8_t* theirs = reinterpret_cast<const uint8_t*>(m_reference.data()) + size_t(frame) * ours.size();
        int worst = 0;
        // The largest difference over all bytes is kept. For BC1 each fourth byte, the alpha, is
        // left out of the comparison.
        for (size_t p = 0; p < ours.size(); ++p)
            if (!(bc1 && p % 4 == 3)) worst = std::max(worst, std::abs(int(ours[p]) - int(theirs[p])));
        // Decoders may round the interpolated block colours differently, so an exact match is not
        // required; a channel may be off by up to 4 of 255.
        EXPECT_LE(worst, 4) << "frame " << frame;
    }

    std::string m_movie;
    // Raw bytes held in a string; they may contain zeros, so use its size and not its C string
    // length.
    std::string m_reference;
};

} // namespace

TEST_P(VideoStreamPrefetcherPeerGpuTest, HapFramesArriveAsFfmpegDecodesThem)
{
    // The prefetcher is given a pointer to this object. Declared first, the movie is destroyed
    // last.
    MovFile movie;
    ASSERT_TRUE(movie.Open(m_movie));
    D3D11::VideoStreamPrefetcher prefetcher;
    ASSERT_TRUE(prefetcher.InitFromMovFile(&movie));
    EXPECT_EQ(prefetcher.GetFrameCount(), kPrefetchFrames);
    // Eight slots are more than the six frames of the clip.
    EXPECT_EQ(prefetcher.GetCacheFrameCount(), 8u);
    EXPECT_EQ(prefetcher.IsYCoCg(), GetParam().yCoCg);
    EXPECT_EQ(prefetcher.GetTextureWidth(), uint32_t(kPrefetchWidth));
    // Scaled YCoCg is stored in ordinary BC3 blocks, so the format alone cannot tell HapQ from
    // HapAlpha; the IsYCoCg check above does that.
    const Gpu::Format format = GetParam().blocks == BlockFormat::Bc1 ? Gpu::FORMAT_BC1_UNORM : Gpu::FORMAT_BC3_UNORM;

    for (int frame = 0; frame < kPrefetchFrames; ++frame) {
        const std::vector<uint8_t> blocks = Fetched(prefetcher, uint32_t(frame));
        ExpectFrame(blocks, frame);
    }
    // Requests past the end wrap to the first frames.
    prefetcher.RequestFrames(kPrefetchFrames - 1, 3);
    // The three requested frames are 5, 0 and 1, as (5 + 2) mod 6 = 1, so this fetches the last
    // one of a request that crossed the end.
    const int32_t slot = prefetcher.FetchFrame(1, true);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(prefetcher.GetTexture(slot)->GetFormat(), format);
    ExpectFrame(Read(prefetcher.GetTexture(slot)->GetTexture()), 1);
}

TEST_P(VideoStreamPrefetcherPeerGpuTest, ADamagedFrameIsNeverHandedOut)
{
    // Frame 2's stored bytes overwritten (its position from ffprobe).
    std::istringstream lines(ShellOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pos,size "
                                         "-of csv=p=0 " + ShellQuote(m_movie)));
    std::vector<std::pair<long, long>> packets;
    std::string line;
    while (std::getline(lines, line)) {
        long pos = 0, size = 0;
        // ffprobe prints the packet fields in its own order, size before pos, whatever order the
        // command asks for. The pair is then stored as position first, size second.
        if (std::sscanf(line.c_str(), "%ld,%ld", &size, &pos) == 2) packets.emplace_back(pos, size);
    }
    // Stops before packets[2] is used if the listing could not be parsed or the clip has another
    // frame count.
    ASSERT_EQ(packets.size(), size_t(kPrefetchFrames));
    std::string bytes = m_folder.Read("clip.mov");
    // The bytes are replaced in place, beginning A5, A4, A7, and the length stays the same. The
    // movie's tables and the other frames' offsets therefore remain valid and only this frame is
    // spoiled.
    for (long i = 0; i < packets[2].second; ++i) bytes[size_t(packets[2].first + i)] = char(0xA5 ^ i);
    m_folder.Write("clip.mov", bytes);

    MovFile movie;
    ASSERT_TRUE(movie.Open(m_movie));
    D3D11::VideoStreamPrefetcher prefetcher;
    ASSERT_TRUE(prefetcher.InitFromMovFile(&movie));
    // Fetched also requests the following frame, so the damaged frame 2 is already asked for while
    // frame 1 is being checked.
    ExpectFrame(Fetched(prefetcher, 1), 1);
    LogCapture log(true);
    prefetcher.RequestFrames(2, 1);
    // The result must be -1 and not a slot still holding another picture.
    EXPECT_EQ(prefetcher.FetchFrame(2, true), -1);
    // One bad frame must not stop the prefetcher: the next one still arrives and matches the
    // reference, which SetUp decoded before the damage.
    ExpectFrame(Fetched(prefetcher, 3), 3);
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoStreamPrefetcherPeerGpuTest, ::testing::ValuesIn(kPrefetchCases),
                         [](const ::testing::TestParamInfo<PrefetchCase>& c) { return std::string(c.param.name); });

using VideoStreamPrefetcherGpuTest = PrefetcherFixture;

TEST_F(VideoStreamPrefetcherGpuTest, DxvMoviesAndImageSequences)
{
    DxvSpec spec;
    spec.width = 40;
    spec.height = 24;
    spec.frames = 5;
    const Bytes file = BuildDxv(spec);
    m_folder.Write("clip.dxv", std::string(file.begin(), file.end()));
    D3D11::DXVFile dxv;
    ASSERT_TRUE(dxv.Open(m_folder.Disk("clip.dxv").c_str(), 0, false));
    {
        // The inner scope ends this prefetcher before the image sequence part begins.
        D3D11::VideoStreamPrefetcher prefetcher;
        ASSERT_TRUE(prefetcher.InitFromDXVFile(&dxv.GetReader()));
        EXPECT_FALSE(prefetcher.IsYCoCg());
        // The order covers a first frame, a step forward, a jump to the end and a step back. At
        // frame 4 the second requested frame wraps to 0.
        for (const uint32_t frame : {0u, 1u, 4u, 2u})
            EXPECT_EQ(Fetched(prefetcher, frame), FrameBlocks(spec, frame)) << frame;
    }

    // Three solid pictures whose red values are 50, 100 and 150, so red alone identifies the
    // frame. PNG32 forces an alpha channel to be written.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ShellStatus("convert -size 6x4 xc:'rgb(" + std::to_string(50 + i * 50) + ",10,20)' PNG32:" +
                              ShellQuote(m_folder.Disk("s0" + std::to_string(i) + ".png"))),
                  0);
    D3D11::ImageSequence sequence;
    ASSERT_TRUE(sequence.Open(m_folder.Disk("s00.png").c_str(), 0, false));
    D3D11::VideoStreamPrefetcher prefetcher;
    ASSERT_TRUE(prefetcher.InitFromImageSequence(&sequence));
    // Two slots for three frames: the sequence cannot be cached whole, and Fetched's two requests
    // fill the cache.
    EXPECT_EQ(prefetcher.GetCacheFrameCount(), 2u);
    for (const uint32_t frame : {0u, 2u, 1u}) {
        const std::vector<uint8_t> pixels = Fetched(prefetcher, frame);
        ASSERT_EQ(pixels.size(), 6u * 4 * 4);
        // Frame 2 must show 50 + 2 * 50 = 150; a slot left from another frame would show a
        // different red.
        EXPECT_EQ(pixels[0], 50 + frame * 50);
        EXPECT_EQ(pixels[3], 255);
    }
}

TEST_F(VideoStreamPrefetcherGpuTest, QdvFramesAreRebuiltFromPlaneAndBlocks)
{
    // A 20 x 12 picture in 8 x 8 blocks: 3 x 2 blocks, a plane of 4 x 3
    // corners (one more than the blocks each way).
    constexpr uint32_t W = 20, H = 12, PlaneW = 4, PlaneH = 3, Blocks = 12, BlockSize = 64;
    // Two half floats per corner, interleaved. The 12 blocks match the 4 x 3 corners, so a block
    // is stored for every corner although the picture covers only 3 x 2 of them.
    std::vector<uint16_t> plane(PlaneW * PlaneH * 2);
    for (uint32_t i = 0; i < PlaneW * PlaneH; ++i) {
        // The values are multiples of 0.25 here and of 0.5 in the second channel, all exact in
        // half precision, so the conversion adds no error.
        plane[2 * i] = FloatToHalf(float(i % 5) * 0.25f);
        plane[2 * i + 1] = FloatToHalf(1.0f - float(i % 3) * 0.5f);
    }
    std::vector<uint8_t> blocks(Blocks * BlockSize);
    // 37 is odd, so the bytes run through all 256 values and both nibbles take every code from 0
    // to 15.
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = uint8_t(i * 37 + 11);
    Tessarine::TessarineVideo::QDVFileWriter writer;
    const std::string path = m_folder.Disk("clip.qdv");
    ASSERT_TRUE(writer.Create(path, W, H, PlaneW, PlaneH, Blocks, BlockSize, 25, 0));
    ASSERT_TRUE(writer.AddFrame(plane.data(), blocks.data()));
    ASSERT_TRUE(writer.AddFrame(plane.data(), blocks.data()));
    ASSERT_TRUE(writer.Finish());

    D3D11::QDV16File qdv;
    ASSERT_TRUE(qdv.Open(path.c_str(), 0, false));
    EXPECT_EQ(qdv.GetTexture(), nullptr);
    EXPECT_TRUE(qdv.SetFrame(7.0f, 25.0f, 0.04f, true));
    EXPECT_EQ(qdv.m_currentFrame, 1);
    D3D11::VideoStreamPrefetcher prefetcher;
    ASSERT_TRUE(prefetcher.InitFromQDVFile(&qdv.GetReader()));
    prefetcher.RequestFrames(1, 1);
    const int32_t slot = prefetcher.FetchFrame(1, true);
    ASSERT_GE(slot, 0);
    D3D11::Texture* output = prefetcher.GetTexture(slot);
    ASSERT_EQ(output->GetWidth(), W);
    ASSERT_EQ(output->GetFormat(), Gpu::FORMAT_R16G16_FLOAT);
    const std::vector<uint8_t> texels = Read(output->GetTexture());
    // Two half floats make 4 bytes per texel: 20 * 12 * 4 = 960 bytes.
    ASSERT_EQ(texels.size(), size_t(W) * H * 4);

    // Corners outside the plane read as zero. This picture does not reach that case: the highest
    // corner used is (3, 2).
    auto corner = [&](uint32_t x, uint32_t y, int channel) {
        if (x >= PlaneW || y >= PlaneH) return 0.0f;
        return HalfToFloat(plane[(y * PlaneW + x) * 2 + channel]);
    };
    int wrong = 0;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            // Block column and row, and the pixel's index inside the block, row by row. Pixel (10,
            // 9) lies in block (1, 1) at index 8 + 2 = 10.
            const uint32_t gx = x / 8, gy = y / 8, n = (y % 8) * 8 + x % 8;
            // Block rows are PlaneW = 4 blocks apart, not 3. Pixel (10, 9) reads byte (4 + 1) * 64
            // + 10 = 330, which holds 0xBD.
            const uint8_t code = blocks[(gy * PlaneW + gx) * BlockSize + n];
            for (int c = 0; c < 2; ++c) {
                const float a = corner(gx, gy, c), b = corner(gx + 1, gy, c), cc = corner(gx, gy + 1, c),
                            d = corner(gx + 1, gy + 1, c);
                // The weights run from 0 to 7/8, so a block's first pixel sits exactly on its
                // upper left corner and the next corner belongs to the next block.
                const float fx = float(x % 8) / 8.0f, fy = float(y % 8) / 8.0f;
                const float top = a + (b - a) * fx, bottom = cc + (d - cc) * fx;
                const float value = top + (bottom - top) * fy;
                // The spread of the four corners scales the correction; where all four are equal
                // the code has no effect.
                const float range = std::max(std::max(a, b), std::max(cc, d)) - std::min(std::min(a, b), std::min(cc, d));
                // The low nibble belongs to the first channel, the high nibble to the second.
                const int e = c == 0 ? (code & 15) : (code >> 4);
                // Codes 0 to 15 map to -1 to 0.875, with 8 meaning no correction. Pixel (10, 9),
                // first channel: corners 0, 0.25, 1 and 0 interpolate to 0.1484375, the range is 1
                // and code 13 gives 0.625, so 0.7734375 is expected.
                const float expected = value + (float(e) / 16.0f * 2.0f - 1.0f) * range;
                uint16_t half;
                std::memcpy(&half, &texels[(size_t(y) * W + x) * 4 + size_t(c) * 2], 2);
                // The tolerance is absolute up to 1 and relative above. The counter rises only on
                // a mismatch, and only the first five are printed; the total is checked after the
                // loops.
                if (std::fabs(HalfToFloat(half) - expected) > 2e-3f * std::max(1.0f, std::fabs(expected)) && wrong++ < 5)
                    ADD_FAILURE() << x << "," << y << " channel " << c << ": " << HalfToFloat(half) << " vs "
                                  << expected;
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(VideoStreamPrefetcherGpuTest, MovSourcesTheEngineCannotPlayAreRefused)
{
    const std::string movie = m_folder.Disk("png.mov");
    ASSERT_TRUE(MakeTestMovie(movie, 16, 16, 25, 2, false, "-c:v png"));
    MovFile file;
    // The container itself opens; it is the PNG codec inside that the prefetcher must turn down.
    ASSERT_TRUE(file.Open(movie));
    LogCapture log(true);
    D3D11::VideoStreamPrefetcher prefetcher;
    EXPECT_FALSE(prefetcher.InitFromMovFile(&file));
    EXPECT_EQ(prefetcher.GetThread(), nullptr);
    // After a refused Init there is no worker thread, so this fetch must report failure instead of
    // waiting for a frame.
    EXPECT_EQ(prefetcher.FetchFrame(0, true), -1);
}

TEST_F(VideoStreamPrefetcherGpuTest, LzfBlockCodecsInMovFilesFillTheirPaddedTextures)
{
    struct Case {
        const char* codec;
        uint32_t width, height, paddedWidth, paddedHeight;
        Gpu::Format format;
    };
    // 1000 x 600 grows to 63 * 16 by 38 * 16. In the second case only the height changes, because
    // 36 is already a multiple of 4.
    const Case cases[] = {
        {"dxdi", 1000, 600, 1008, 608, Gpu::FORMAT_BC1_UNORM}, // padded to 16
        {"QDC4", 36, 22, 36, 24, Gpu::FORMAT_BC4_UNORM},       // padded to 4; the name in any case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        // Two frames of padded width x height / 2 bytes of blocks, each
        // stored as a 4-byte header and the LZF data.
        const size_t blockBytes = size_t(c.paddedWidth) * c.paddedHeight / 2;
        std::vector<Bytes> frames(2);
        // The zeros at the front are the version and flags of each table and, in stsz, a uniform
        // size of 0, which means that a size per sample follows. The counts come next, then one
        // entry per frame.
        Bytes mdat, sizes = {0, 0, 0, 0, 0, 0, 0, 0}, offsets = {0, 0, 0, 0};
        PutBE(offsets, frames.size(), 4);
        PutBE(sizes, frames.size(), 4);
        const Bytes ftyp = Atom("ftyp", Join({Text("qt  "), BE32(0), Text("qt  ")}));
        for (size_t f = 0; f < frames.size(); ++f) {
            frames[f].resize(blockBytes);
            // The byte depends on the block, the place in it and the frame. The second block of
            // frame 1 starts with 3 + 101 = 104, where frame 0 has 3.
            for (size_t i = 0; i < blockBytes; ++i) frames[f][i] = uint8_t((i / 8) * 3 + f * 101 + (i % 8));
            Bytes stored = {1, 2, 3, 4};
            const Bytes packed = Compress(frames[f]);
            stored.insert(stored.end(), packed.begin(), packed.end());
            // Offsets count from the start of the file: the ftyp atom, the 8-byte mdat header and
            // the frames stored so far. This must be taken before the frame is appended, and ftyp
            // and mdat must stay first in the file.
            PutBE(offsets, ftyp.size() + 8 + mdat.size(), 4);
            PutBE(sizes, stored.size(), 4);
            mdat.insert(mdat.end(), stored.begin(), stored.end());
        }
        // Two samples last 100 units each, and each chunk holds one sample, so the chunk offsets
        // are also the frame offsets.
        const Bytes table = Join({SampleDescriptions(VideoDescription(c.codec, uint16_t(c.width), uint16_t(c.height))),
                                  Atom("stts", Table({2, 100}, 1)), Atom("stsc", Table({1, 1, 1}, 1)),
                                  Atom("stsz", sizes), Atom("stco", offsets)});
        const Bytes file = Join({ftyp, Atom("mdat", mdat), Movie(Track(true, table, c.width, c.height))});
        m_folder.Write("lzf.mov", std::string(file.begin(), file.end()));

        MovFile movie;
        ASSERT_TRUE(movie.Open(m_folder.Disk("lzf.mov")));
        D3D11::VideoStreamPrefetcher prefetcher;
        ASSERT_TRUE(prefetcher.InitFromMovFile(&movie));
        EXPECT_EQ(prefetcher.GetTextureWidth(), c.paddedWidth);
        EXPECT_EQ(prefetcher.GetTextureHeight(), c.paddedHeight);
        EXPECT_FALSE(prefetcher.IsYCoCg());
        // The last frame is fetched first, so the second offset and size are used before the
        // first.
        for (const uint32_t f : {1u, 0u}) {
            prefetcher.RequestFrames(f, 1);
            const int32_t slot = prefetcher.FetchFrame(f, true);
            ASSERT_GE(slot, 0);
            EXPECT_EQ(prefetcher.GetTexture(slot)->GetFormat(), c.format);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing two vectors of up to
            // 306432 bytes.
            EXPECT_TRUE(Read(prefetcher.GetTexture(slot)->GetTexture()) == frames[f]) << f;
        }
    }
}
