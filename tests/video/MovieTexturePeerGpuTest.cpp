// Movie textures on a headless device: AVI and other-codec MOV movies made
// by ffmpeg, DXV movies and image sequences, played into their texture pairs
// by the frame rules of each kind; frames that cannot be decoded leave the
// textures as they were.
#include "d3d11/Texture.h"
#include "video/d3d11/AviVfw.h"
#include "video/d3d11/DXVFile.h"
#include "video/d3d11/ImageSequence.h"
#include "video/d3d11/QDV16File.h"
#include "video/d3d11/Quicktime.h"

#include "d3d11/TextureTestSupport.h"
#include "video/DxvTestFile.h"
#include "video/MoviePeerSupport.h"

#include <cstring>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;

namespace {

// Shared ground for the movie tests: a folder for the generated files and two helpers that bring
// both sides of a comparison into byte vectors. Pixels supplies what a texture holds and Frame
// what ffmpeg decoded, so one EXPECT_EQ covers a whole picture.
class MovieTexturePeerGpuTest : public TextureGpuFixture {
protected:
    // The movie classes hand out the base type. The cast is valid only because the textures passed
    // in are D3D11::Texture objects.
    std::vector<uint8_t> Pixels(Tessarine::Core::BaseTexture* texture)
    {
        return Read(static_cast<D3D11::Texture*>(texture)->GetTexture());
    }
    // Cuts one picture out of the concatenated reference. The range is not checked here, so
    // callers first assert that the reference holds all the frames. At 24 x 12 pixels a frame
    // takes 1152 bytes, and frame 2 starts at byte 2304.
    std::vector<uint8_t> Frame(const std::string& frames, size_t frameBytes, int frame) const
    {
        const auto* start = reinterpret_cast<const uint8_t*>(frames.data()) + frameBytes * size_t(frame);
        return std::vector<uint8_t>(start, start + frameBytes);
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(MovieTexturePeerGpuTest, AviFramesGoTopDownIntoAlternatingTextures)
{
    constexpr int W = 24, H = 12, Frames = 4;
    const std::string movie = m_folder.Disk("clip.avi");
    // PNG is lossless, which is what allows the exact comparisons below; a lossy codec would need
    // a tolerance.
    ASSERT_TRUE(MakeTestMovie(movie, W, H, 25, Frames, true, "-pix_fmt rgba -c:v png"));
    // The reference is decoded in the byte order of the B8G8R8A8 texture, so no channels need
    // swapping before the comparison.
    const std::string reference = DecodeWithFfmpeg(movie, "bgra", m_folder.Disk("clip.bgra"));
    const size_t frameBytes = size_t(W) * H * 4;
    ASSERT_EQ(reference.size(), frameBytes * Frames);

    D3D11::AviVfw avi;
    {
        LogCapture log(true);
        // Before OpenFile there is no movie to read from, so SetFrame has to fail and log the
        // reason.
        EXPECT_FALSE(avi.SetFrame(0.0f, 25.0f, 0.04f, false));
        EXPECT_TRUE(HasRecord(log, "Avi", 2, "false", "invalid movieResource"));
    }
    ASSERT_TRUE(avi.OpenFile(movie, true, true));
    ASSERT_NE(avi.GetTexture(), nullptr);
    EXPECT_EQ(static_cast<D3D11::Texture*>(avi.GetTexture())->GetFormat(), Gpu::FORMAT_B8G8R8A8_UNORM);
    // No frame is shown after opening. Since -1 differs from every real index, the request for
    // frame 0 that follows counts as a change and loads the picture.
    EXPECT_EQ(avi.m_currentFrame, -1);

    ASSERT_TRUE(avi.SetFrame(0.0f, 25.0f, 0.04f, false));
    EXPECT_EQ(avi.m_currentFrame, 0);
    EXPECT_EQ(Pixels(avi.GetTexture()), Frame(reference, frameBytes, 0));
    // The same index again (0.4 rounds to 0) swaps nothing.
    Tessarine::Core::BaseTexture* front = avi.GetTexture();
    Tessarine::Core::BaseTexture* back = avi.GetBackTexture();
    ASSERT_TRUE(avi.SetFrame(0.4f, 25.0f, 0.04f, false));
    EXPECT_EQ(avi.GetTexture(), front);
    EXPECT_EQ(avi.GetBackTexture(), back);
    // 1.6 rounds to 2; the old front becomes the back.
    ASSERT_TRUE(avi.SetFrame(1.6f, 25.0f, 0.04f, false));
    EXPECT_EQ(avi.m_currentFrame, 2);
    EXPECT_EQ(avi.GetTexture(), back);
    EXPECT_EQ(avi.GetBackTexture(), front);
    EXPECT_EQ(Pixels(avi.GetTexture()), Frame(reference, frameBytes, 2));
    // A new frame goes into the texture that is not on show, then the two trade places. That is
    // why the back still holds frame 0, and frame 1, which was skipped, appears in neither.
    EXPECT_EQ(Pixels(avi.GetBackTexture()), Frame(reference, frameBytes, 0));

    struct Rule {
        float frame;
        bool loop;
        int32_t index;
    };
    // The index is rounded first and then brought into the range 0 to 3. With looping, 4 wraps to
    // 0, and 5.2 rounds to 5 and wraps to 1; without it, 9 stops at 3. A negative frame gives 0
    // even when looping: -3 does not wrap to 1.
    for (const Rule& r : {Rule{4.0f, true, 0}, Rule{5.2f, true, 1}, Rule{9.0f, false, 3}, Rule{-3.0f, false, 0},
                          Rule{-3.0f, true, 0}}) {
        SCOPED_TRACE(r.frame);
        ASSERT_TRUE(avi.SetFrame(r.frame, 25.0f, 0.04f, r.loop));
        EXPECT_EQ(avi.m_currentFrame, r.index);
        EXPECT_EQ(Pixels(avi.GetTexture()), Frame(reference, frameBytes, r.index));
    }
}

TEST_F(MovieTexturePeerGpuTest, QuicktimeMoviesSeekByTimeIntoRgbaTextures)
{
    constexpr int W = 20, H = 10, Frames = 6;
    const std::string movie = m_folder.Disk("clip.mov");
    // The qtrle codec is lossless too and keeps the alpha channel, so the pictures must match byte
    // for byte.
    ASSERT_TRUE(MakeTestMovie(movie, W, H, 25, Frames, true, "-pix_fmt argb -c:v qtrle"));
    const std::string reference = DecodeWithFfmpeg(movie, "rgba", m_folder.Disk("clip.rgba"));
    const size_t frameBytes = size_t(W) * H * 4;
    ASSERT_EQ(reference.size(), frameBytes * Frames);

    D3D11::Quicktime quicktime;
    ASSERT_TRUE(quicktime.Open(movie.c_str(), 0, false));
    EXPECT_EQ(quicktime.m_frameCount, Frames);
    EXPECT_FLOAT_EQ(quicktime.m_frameRate, 25.0f);
    // Unlike the AVI movie, this one stands at frame 0 as soon as it is open.
    EXPECT_EQ(quicktime.m_currentFrame, 0);
    EXPECT_EQ(static_cast<D3D11::Texture*>(quicktime.GetTexture())->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);

    // The order jumps forwards and backwards, so a reader that could only step ahead would fail at
    // frame 1.
    for (const int frame : {0, 3, 1, 5}) {
        SCOPED_TRACE(frame);
        // The fraction is dropped here, not rounded: 3.7 shows frame 3, where the AVI movie would
        // go to 4. The play rate is the requested rate over the movie's own, 25 / 25 = 1.
        ASSERT_TRUE(quicktime.SetFrame(float(frame) + 0.7f, 25.0f, 0.04f, false));
        EXPECT_FLOAT_EQ(quicktime.GetMovie().GetPlayRate(), 1.0f);
        EXPECT_EQ(quicktime.m_currentFrame, frame);
        EXPECT_EQ(Pixels(quicktime.GetTexture()), Frame(reference, frameBytes, frame));
    }
    // Played at 50 frames per second the movie's rate doubles; the same
    // frame again draws nothing new and swaps nothing.
    Tessarine::Core::BaseTexture* front = quicktime.GetTexture();
    ASSERT_TRUE(quicktime.SetFrame(5.0f, 50.0f, 0.02f, false));
    EXPECT_FLOAT_EQ(quicktime.GetMovie().GetPlayRate(), 2.0f);
    EXPECT_EQ(quicktime.GetTexture(), front);
}

TEST_F(MovieTexturePeerGpuTest, DxvAndQdvMoviesOpenWithTheirHeaders)
{
    DxvSpec spec;
    spec.width = 20;
    spec.height = 14; // 4 block rows, the last one partly used
    spec.frames = 3;
    spec.frameRate = 0;
    const Bytes file = BuildDxv(spec);
    m_folder.Write("clip.dxv", std::string(file.begin(), file.end()));

    D3D11::DXVFile dxv;
    ASSERT_TRUE(dxv.Open(m_folder.Disk("clip.dxv").c_str(), 0, false));
    EXPECT_EQ(dxv.m_frameCount, 3);
    EXPECT_EQ(dxv.m_frameRate, 30.0f); // a stored rate of 0
    EXPECT_EQ(dxv.m_currentFrame, 0);
    const D3D11::Texture* texture = static_cast<D3D11::Texture*>(dxv.GetTexture());
    EXPECT_EQ(texture->GetFormat(), Gpu::FORMAT_BC1_UNORM);
    EXPECT_EQ(texture->GetWidth(), 20u);
    for (const float frame : {1.9f, 4.0f}) {
        // Fractions are dropped, so 1.9 gives frame 1. Without looping, 4.0 lies past the end and
        // stops at the last frame, 2.
        const int32_t index = frame > 3 ? 2 : 1;
        ASSERT_TRUE(dxv.SetFrame(frame, 25.0f, 0.04f, false));
        EXPECT_EQ(dxv.m_currentFrame, index);
        // The texture holds BC1 data, so this compares compressed blocks and not decoded texels.
        EXPECT_EQ(Pixels(dxv.GetTexture()), FrameBlocks(spec, uint32_t(index)));
    }
    // With looping the same request wraps instead: 4 modulo 3 frames is 1.
    ASSERT_TRUE(dxv.SetFrame(4.0f, 25.0f, 0.04f, true));
    EXPECT_EQ(dxv.m_currentFrame, 1);

    // A QDV movie has no textures of its own; it only keeps its index.
    D3D11::QDV16File qdv;
    EXPECT_FALSE(qdv.Open(m_folder.Disk("missing.qdv").c_str(), 0, false));
}

TEST_F(MovieTexturePeerGpuTest, AFrameThatCannotBeDecodedKeepsTheFrameShown)
{
    DxvSpec spec;
    spec.frames = 3;
    Bytes file = BuildDxv(spec);
    // Damage frame 1's compressed data.
    const uint32_t frame0 = uint32_t(file[52]) | uint32_t(file[53]) << 8;
    // The frame data follows a table at byte 52 with four bytes for each frame, the first entry
    // being frame 0's stored size. With three frames, frame 1 starts at 64 plus that size. Only
    // the low 16 bits of the size were read, so frame 0 must stay below 65536 bytes.
    const size_t frame1 = 52 + 4 * spec.frames + frame0;
    // The bytes are overwritten in place, leaving the first eight of the frame, the file length
    // and the size table as they were. The movie therefore still opens, and the damage shows only
    // when frame 1 is decoded.
    for (size_t i = frame1 + 8; i < frame1 + 24; ++i) file[i] = 0xFF;
    m_folder.Write("damaged.dxv", std::string(file.begin(), file.end()));

    D3D11::DXVFile dxv;
    ASSERT_TRUE(dxv.Open(m_folder.Disk("damaged.dxv").c_str(), 0, true));
    ASSERT_TRUE(dxv.SetFrame(0.0f, 25.0f, 0.04f, false));
    Tessarine::Core::BaseTexture* front = dxv.GetTexture();
    const std::vector<uint8_t> shown = Pixels(front);
    // The back texture is recorded as well, because a failed decode must not leave a partial
    // picture there either.
    const std::vector<uint8_t> before = Pixels(dxv.GetBackTexture());
    {
        LogCapture log(true);
        EXPECT_FALSE(dxv.SetFrame(1.0f, 25.0f, 0.04f, false));
        EXPECT_TRUE(HasRecord(log, "Avi", 2, "false", "unable to get movieFrame"));
    }
    EXPECT_EQ(dxv.m_currentFrame, 0);
    // Equal pointers show that no swap took place; the pixel checks that follow show that neither
    // texture was written.
    EXPECT_EQ(dxv.GetTexture(), front);
    EXPECT_EQ(Pixels(dxv.GetTexture()), shown);
    EXPECT_EQ(Pixels(dxv.GetBackTexture()), before);
    // One bad frame does not stop the movie: a later intact frame still decodes.
    ASSERT_TRUE(dxv.SetFrame(2.0f, 25.0f, 0.04f, false));
    EXPECT_EQ(Pixels(dxv.GetTexture()), FrameBlocks(spec, 2));

    // The same for an image sequence whose next file vanished.
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(ShellStatus("convert -size 6x4 xc:'rgb(" + std::to_string(i * 40) + ",10,20)' PNG32:" +
                              ShellQuote(m_folder.Disk("s" + std::to_string(i) + ".png"))),
                  0);
    D3D11::ImageSequence sequence;
    ASSERT_TRUE(sequence.Open(m_folder.Disk("s1.png").c_str(), 0, false));
    EXPECT_EQ(sequence.m_currentFrame, -1);
    ASSERT_TRUE(sequence.SetFrame(0.0f, 30.0f, 1.0f / 30, false));
    // The file is removed only after Open, so the sequence already covers three frames when the
    // second one goes missing.
    std::filesystem::remove(m_folder.Disk("s2.png"));
    LogCapture log(true);
    EXPECT_FALSE(sequence.SetFrame(1.0f, 30.0f, 1.0f / 30, false));
    EXPECT_EQ(sequence.m_currentFrame, 0);
    EXPECT_EQ(Pixels(sequence.GetTexture())[0], 40);
    ASSERT_TRUE(sequence.SetFrame(2.0f, 30.0f, 1.0f / 30, false));
    // Frame 2 still means s3.png, whose red is 3 x 40 = 120. The gap does not shift the frames
    // after it.
    EXPECT_EQ(Pixels(sequence.GetTexture())[0], 120);
}

TEST_F(MovieTexturePeerGpuTest, SixteenBitPngSequencesPlayInSixteenBitTextures)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(ShellStatus("convert -size 5x3 xc:'rgb(" + std::to_string(10 + i) + "%,50%,70%)' -depth 16 PNG64:" +
                              ShellQuote(m_folder.Disk("deep_0" + std::to_string(i) + ".png"))),
                  0);
    D3D11::ImageSequence sequence;
    ASSERT_TRUE(sequence.Open(m_folder.Disk("deep_00.png").c_str(), 0, false));
    sequence.SetFrameRate(24.0f);
    EXPECT_EQ(sequence.m_frameRate, 24.0f);
    EXPECT_EQ(static_cast<D3D11::Texture*>(sequence.GetTexture())->GetFormat(), Gpu::FORMAT_R16G16B16A16_UNORM);
    // Frame 1 is deep_01.png, the file with 11% red; the opened file, deep_00.png, has 10%, so the
    // red value tells them apart.
    ASSERT_TRUE(sequence.SetFrame(1.0f, 24.0f, 1.0f / 24, false));
    const std::vector<uint8_t> texels = Pixels(sequence.GetTexture());
    // Four channels of two bytes make 8 bytes a texel, 120 bytes in all. Red lies at bytes 0 and
    // 1, alpha at 6 and 7.
    ASSERT_EQ(texels.size(), 5u * 3 * 8);
    uint16_t red, alpha;
    std::memcpy(&red, &texels[0], 2);
    std::memcpy(&alpha, &texels[6], 2);
    // 0.11 x 65535 is 7208.85, which rounds to 7209. A detour through 8 bits would give 28 x 257 =
    // 7196, so this also proves that the full depth survives.
    EXPECT_EQ(red, uint16_t(0.11 * 65535 + 0.5));
    EXPECT_EQ(alpha, 65535);
}
