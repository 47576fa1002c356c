// Video resources loaded from a document in tests/data, over movies that
// ffmpeg makes with one flat colour per frame (red 20 + 8n, green 128, blue
// 230 - 8n for frame n): HAP through the prefetcher, H.264 and Motion JPEG
// through the movie readers, a PNG sequence; the right frame shows at the
// asked time; an offline file that moved is found beside the document; a
// missing file and an unknown extension leave empty resources; and the
// document saves and loads again to the same resources. Also the image strip
// action and the strip layout's limits.
#include "ResourceTestSupport.h"
#include "d3d11/TextureTestSupport.h"
#include "video/BlockImage.h"

#include "core/system/FileStream.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/video/LoadMovie.h"
#include "fwdfx/video/VideoResource.h"
#include "fxbase/application/FileDialog.h"
#include "platform/gpu/image/ImageCodecs.h"
#include "video/d3d11/ImageSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

// 64 and 48 divide by 4 and by 8, so a frame splits into whole BC1 blocks and whole 8 x 8 blocks
// of the UV packing. At 25 frames per second, frame n starts at n / 25 seconds.
constexpr int kMovieWidth = 64, kMovieHeight = 48, kMovieFrames = 25, kMovieRate = 25;

// Must stay the same formula as the geq filter in MakeFlatMovie. Frame 7 is (76, 128, 174); the
// last one, frame 24, is (212, 128, 38), so no channel leaves the byte range.
Rgba FrameColour(int n)
{
    return Rgba{20 + 8 * n, 128, 230 - 8 * n, 255};
}

// True when ffmpeg ends with status 0, so the machine needs an ffmpeg with the encoders named in
// the options. The options stand just before the output path and therefore apply to the output;
// format=rgb24 comes before geq so that its expressions set RGB rather than YUV planes.
bool MakeFlatMovie(const std::string& path, const std::string& options)
{
    return ShellStatus("ffmpeg -v error -y -f lavfi -i color=c=black:s=" + std::to_string(kMovieWidth) + "x" +
                       std::to_string(kMovieHeight) + ":r=" + std::to_string(kMovieRate) +
                       " -vf \"format=rgb24,geq=r='20+8*N':g='128':b='230-8*N'\" -frames:v " +
                       std::to_string(kMovieFrames) + " " + options + " " + ShellQuote(path)) == 0;
}

// Saves to the chosen path without asking.
class FixedSaveDialog : public FXBase::FileDialog {
public:
    // Registers itself for as long as it lives. The destructor sets the dialog to null and does
    // not bring back an earlier one, so two of these must not overlap.
    explicit FixedSaveDialog(std::string path) : m_path(std::move(path)) { Set(this); }
    ~FixedSaveDialog() override { Set(nullptr); }
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ShowSave(void*, const std::string&, const std::string& title, const std::string&, std::string& chosen) override
    {
        // Kept so that a test can tell which action asked for the path.
        m_title = title;
        chosen = m_path;
        return true;
    }
    std::string m_path, m_title;
};

class VideoResourcePeerGpuTest : public TextureGpuFixture {
protected:
    void SetUp() override
    {
        // The movies are encoded anew for each test of the fixture. Disk names go to ffmpeg and
        // the standard library, Engine names to the code under test; both lead to the same files.
        TextureGpuFixture::SetUp();
        ASSERT_TRUE(MakeFlatMovie(m_folder.Disk("clip_hap.mov"), "-pix_fmt rgba -c:v hap"));
        // With -qp 0 and 4:4:4 chroma the H.264 coding itself is lossless, which leaves the
        // conversion between RGB and YUV as the source of error.
        ASSERT_TRUE(MakeFlatMovie(m_folder.Disk("clip_h264.mp4"), "-pix_fmt yuv444p -c:v libx264 -qp 0"));
        ASSERT_TRUE(MakeFlatMovie(m_folder.Disk("clip_mjpeg.avi"), "-pix_fmt yuvj444p -c:v mjpeg -q:v 1"));
        // Writes one image per frame, shot_0001.png to shot_0025.png, so the number in a name is
        // the frame number plus 1.
        ASSERT_TRUE(MakeFlatMovie(m_folder.Disk("shot_%04d.png"), "-start_number 1"));
        Core::PushSearchFolder(m_folder.Engine() + "\\");
    }
    void TearDown() override
    {
        Core::PopSearchFolder();
        TextureGpuFixture::TearDown();
    }

    // Loads the document as if it were saved in the test's folder.
    void Load(EngineDocument& document, const std::string& text)
    {
        // The name is set before parsing, because resources are looked for beside the document
        // while it loads.
        document.Get().SetFileName(m_folder.Engine("show.tsc"));
        ASSERT_TRUE(document.Parse(text));
    }

    // Null when the id is absent or belongs to another kind of resource, so callers assert the
    // result before they use it.
    VideoResource* Video(EngineDocument& document, int32_t id)
    {
        return dynamic_cast<VideoResource*>(document.Find(id));
    }

    // The colour at the picture's centre of the frame shown at the time.
    Rgba ColourAt(VideoResource* video, double seconds)
    {
        // Rounds instead of truncating: a product such as 0.28 * 25 need not be exactly 7 in
        // floating point, and one just below a whole number would pick the frame before.
        const int frame = int(std::lround(seconds * kMovieRate));
        auto* texture = static_cast<D3D11::Texture*>(video->GetFrameTexture(frame));
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and the next line leaves before the null texture is read.
        EXPECT_TRUE(texture) << frame;
        if (!texture) return {};
        const std::vector<uint8_t> bytes = Read(texture->GetTexture());
        Gpu::Texture2DDesc desc = {};
        texture->GetTexture()->GetDesc(&desc);
        const uint32_t format = uint32_t(desc.Format);
        // HAP frames stay block compressed on the GPU, so their bytes are decoded on the CPU
        // before a pixel can be picked.
        if (format == Gpu::FORMAT_BC1_UNORM) {
            // Rounds up to whole 4 x 4 blocks, as the decoded rows have the padded width: 61 would
            // give 64, while 64 and 48 stay as they are.
            const int paddedWidth = (kMovieWidth + 3) / 4 * 4, paddedHeight = (kMovieHeight + 3) / 4 * 4;
            const std::vector<uint8_t> rgba = DecodeBlockImage(bytes.data(), paddedWidth, paddedHeight, BlockFormat::Bc1);
            const uint8_t* p = rgba.data() + (size_t(kMovieHeight / 2) * paddedWidth + kMovieWidth / 2) * 4;
            return Rgba{p[0], p[1], p[2], p[3]};
        }
        // Four bytes per pixel in rows without padding: the centre (32, 24) lies at (24 * 64 + 32)
        // * 4 = 6272.
        const uint8_t* p = bytes.data() + (size_t(kMovieHeight / 2) * kMovieWidth + kMovieWidth / 2) * 4;
        // The movie readers may deliver blue first; swapping here lets callers compare in RGBA
        // order whatever the source.
        const bool bgra = format == Gpu::FORMAT_B8G8R8A8_UNORM || format == Gpu::FORMAT_B8G8R8A8_UNORM_SRGB;
        return bgra ? Rgba{p[2], p[1], p[0], p[3]} : Rgba{p[0], p[1], p[2], p[3]};
    }

    void ExpectFrames(VideoResource* video, int tolerance)
    {
        // These are frames 0, 7, 19, 10 and 1: jumps forward and then backward, so a source that
        // can merely play onward fails.
        for (const double seconds : {0.0, 0.28, 0.76, 0.4, 0.04}) {
            const Rgba want = FrameColour(int(std::lround(seconds * kMovieRate)));
            const Rgba got = ColourAt(video, seconds);
            EXPECT_NEAR(got.r, want.r, tolerance) << seconds;
            EXPECT_NEAR(got.g, want.g, tolerance) << seconds;
            EXPECT_NEAR(got.b, want.b, tolerance) << seconds;
        }
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(VideoResourcePeerGpuTest, MoviesFromADocumentShowTheirFramesAndSurviveSaveAndLoad)
{
    const std::string text = ReadTextFile(ResourceDataPath("video-resources.xml"));
    std::string saved;
    // The second round parses what the first one saved and must meet the same expectations. The
    // log and the document are new in each round, so nothing carries over except the saved text.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as loaded" : "saved and loaded again");
        // Starts before the document loads, since the messages checked at the end of the round are
        // written during loading.
        LogCapture log;
        EngineDocument document;
        Load(document, round == 0 ? text : saved);

        VideoResource* hap = Video(document, 1);
        ASSERT_TRUE(hap);
        // Moved away: found beside the document, read through the prefetcher.
        EXPECT_TRUE(hap->IsLoaded());
        // The resource reports the place where the file was found, while the saved text checked at
        // the end of the round still holds the path the document gave.
        EXPECT_EQ(hap->GetPath(), m_folder.Engine("clip_hap.mov"));
        // HAP is served by the prefetcher and has no active video; the H.264 clip below has no
        // prefetcher.
        EXPECT_TRUE(hap->GetPrefetcher());
        EXPECT_EQ(hap->GetActiveVideo(), nullptr);
        EXPECT_EQ(hap->GetInfo(), "64 x 48 @ 25.00, 25 Frames");
        // BC1 keeps red and blue in 5 bits, in steps of about 8, hence the widest tolerance of the
        // four sources.
        ExpectFrames(hap, 10);

        VideoResource* h264 = Video(document, 2);
        ASSERT_TRUE(h264);
        EXPECT_TRUE(h264->IsLoaded());
        EXPECT_FALSE(h264->GetPrefetcher());
        EXPECT_EQ(h264->GetName(), "clip_h264.mp4");
        ExpectFrames(h264, 6);

        VideoResource* mjpeg = Video(document, 3);
        ASSERT_TRUE(mjpeg);
        EXPECT_TRUE(mjpeg->IsLoaded());
        ExpectFrames(mjpeg, 8);

        VideoResource* sequence = Video(document, 4);
        ASSERT_TRUE(sequence && sequence->GetImageSequence());
        EXPECT_TRUE(sequence->GetPrefetcher());
        EXPECT_EQ(sequence->GetImageSequence()->m_frameCount, kMovieFrames);
        // PNG is lossless, so the colours must match exactly.
        ExpectFrames(sequence, 0);
        // The importer lists every image of the loaded sequence.
        std::vector<std::string> files;
        sequence->GetImporter()->GetFiles(files);
        EXPECT_EQ(files.size(), size_t(kMovieFrames));

        // A resource whose file failed to load still exists under its id, so the document keeps it
        // when it is saved.
        for (int32_t id : {5, 6}) {
            VideoResource* empty = Video(document, id);
            ASSERT_TRUE(empty) << id;
            EXPECT_FALSE(empty->IsLoaded());
            const std::string name = empty->GetName();
            // The suffix has 17 characters. Asking for more than 17 also demands some name in
            // front of it and keeps the subtraction from wrapping below zero.
            EXPECT_TRUE(name.size() > 17 && name.compare(name.size() - 17, 17, " <Failed to load>") == 0) << name;
            FwdFX::VideoInfo info;
            // A marker value: a refused GetVideoInfo must leave the caller's structure as it was.
            info.m_width = -5;
            EXPECT_FALSE(empty->GetVideoInfo(info));
            EXPECT_EQ(info.m_width, -5);
        }
        EXPECT_TRUE(log.Contains("unable to load video file: C:\\nowhere\\missing.dxv"));
        EXPECT_TRUE(log.Contains("unable to load video file: notes.txt"));

        saved = document.Save();
        EXPECT_NE(saved.find("C:\\moved-away\\clip_hap.mov"), std::string::npos);
    }
}

TEST_F(VideoResourcePeerGpuTest, AnImageStripHoldsHalfSizeFramesInOrder)
{
    EngineDocument document;
    Load(document, ReadTextFile(ResourceDataPath("video-resources.xml")));
    VideoResource* mjpeg = Video(document, 3);
    ASSERT_TRUE(mjpeg && mjpeg->IsLoaded());
    std::vector<FXBase::ResourceAction> actions;
    mjpeg->ListActions(actions);
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].m_name, "Generate Image Strip");

    // Has to exist before the action runs, as the action gets its output path from the registered
    // dialog.
    FixedSaveDialog dialog(m_folder.Engine("strip.png"));
    mjpeg->RunAction("Generate Image Strip", nullptr);
    EXPECT_EQ(dialog.m_title, "Generate Image Strip");
    const std::string bytes = ReadTextFile(m_folder.Disk("strip.png"));
    Gpu::Image strip;
    ASSERT_TRUE(Gpu::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), strip));
    // 25 frames: 8 x 4 tiles of 32 x 24, the last seven empty.
    ASSERT_EQ(strip.width, 256u);
    ASSERT_EQ(strip.height, 96u);
    // The first tile, one in the second row, the last used tile and the first empty one.
    for (int frame : {0, 9, 24, 25}) {
        // Points at the middle of the frame's tile: frame 9 is column 1 of row 1, so x = 32 + 16 =
        // 48 and y = 24 + 12 = 36.
        const uint8_t* p = strip.Row(uint32_t(frame / 8 * 24 + 12)) + size_t(frame % 8 * 32 + 16) * 4;
        // Tiles after the last frame must be transparent black, which the exact alpha check below
        // tells from a drawn frame.
        const Rgba want = frame < kMovieFrames ? FrameColour(frame) : Rgba{0, 0, 0, 0};
        EXPECT_NEAR(p[0], want.r, 8) << frame;
        EXPECT_NEAR(p[2], want.b, 8) << frame;
        EXPECT_EQ(p[3], want.a) << frame;
    }
}

TEST_F(VideoResourcePeerGpuTest, DrawFrameFillsTheTargetWithTheFrame)
{
    EngineDocument document;
    Load(document, ReadTextFile(ResourceDataPath("video-resources.xml")));
    // Reference counted: the test owns this reference and gives it back with Release at its end.
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kMovieWidth, kMovieHeight, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    ASSERT_TRUE(m_device->PushRenderTargets(&target, 1, nullptr, false));
    // Viewport and scissor both span the whole target, so that the pixel near the corner is drawn
    // as well as the centre.
    Gpu::Viewport viewport;
    viewport.Width = float(kMovieWidth);
    viewport.Height = float(kMovieHeight);
    viewport.MaxDepth = 1;
    m_gpuContext->RSSetViewports(1, &viewport);
    Gpu::Rect scissor;
    scissor.right = kMovieWidth;
    scissor.bottom = kMovieHeight;
    m_gpuContext->RSSetScissorRects(1, &scissor);
    // HAP through the prefetcher, H.264 and motion JPEG as they decode.
    for (const auto& [id, tolerance] : {std::pair{1, 10}, std::pair{2, 6}, std::pair{3, 8}}) {
        VideoResource* video = Video(document, id);
        ASSERT_TRUE(video && video->IsLoaded()) << id;
        // Goes backward on purpose. Red is 76 in frame 7 and 36 in frame 2, a gap of 40, so a
        // picture left over from the draw before fails every tolerance used here.
        for (const int frame : {7, 2}) {
            EXPECT_TRUE(video->DrawFrame(frame, 0)) << id;
            const std::vector<uint8_t> bytes = Read(target->GetTexture()->GetTexture());
            for (const auto& [x, y] : {std::pair{kMovieWidth / 2, kMovieHeight / 2}, std::pair{3, 3}}) {
                const uint8_t* p = bytes.data() + (size_t(y) * kMovieWidth + x) * 4;
                const Rgba want = FrameColour(frame);
                EXPECT_NEAR(p[0], want.r, tolerance) << id << " frame " << frame;
                EXPECT_NEAR(p[2], want.b, tolerance) << id << " frame " << frame;
            }
        }
    }
    // HAP Q frames are scaled YCoCg: drawn through their conversion they
    // show the frame's RGB.
    ASSERT_TRUE(MakeFlatMovie(m_folder.Disk("clip_hapq.mov"), "-pix_fmt rgba -c:v hap -format hap_q"));
    {
        VideoResource hapQ(nullptr);
        ASSERT_TRUE(hapQ.Load(m_folder.Engine("clip_hapq.mov"), false, true, nullptr));
        // Makes sure that the conversion is really exercised; a clip of plain RGB blocks would
        // pass the colour checks without it.
        ASSERT_TRUE(hapQ.IsYCoCg());
        for (const int frame : {7, 2}) {
            EXPECT_TRUE(hapQ.DrawFrame(frame, 0));
            const std::vector<uint8_t> bytes = Read(target->GetTexture()->GetTexture());
            const uint8_t* p = bytes.data() + (size_t(kMovieHeight / 2) * kMovieWidth + kMovieWidth / 2) * 4;
            const Rgba want = FrameColour(frame);
            EXPECT_NEAR(p[0], want.r, 10) << "HAP Q frame " << frame;
            // Green is compared here too, because the YCoCg conversion derives all three channels
            // from shared terms.
            EXPECT_NEAR(p[1], want.g, 10) << "HAP Q frame " << frame;
            EXPECT_NEAR(p[2], want.b, 10) << "HAP Q frame " << frame;
        }
    }
    // Bit 0 packs the frame's texture coordinates (red, green) as UV
    // animation: v flipped at every pixel, the 8 x 8 blocks' corners as
    // 12-bit values, every other pixel its residual modulo 4096 against the
    // corners' integer bilinear blend, checked against the same packing of
    // the frame on the CPU.
    {
        VideoResource* hap = Video(document, 1);
        // The same frame is read back and decoded on the CPU to serve as the source of the
        // expected values, so the loss from HAP coding does not count as an error.
        auto* frameTexture = static_cast<D3D11::Texture*>(hap->GetFrameTexture(4));
        ASSERT_NE(frameTexture, nullptr);
        const std::vector<uint8_t> frameBytes = Read(frameTexture->GetTexture());
        const std::vector<uint8_t> frame = DecodeBlockImage(frameBytes.data(), kMovieWidth, kMovieHeight, BlockFormat::Bc1);
        ASSERT_TRUE(hap->DrawFrame(4, 1));
        const std::vector<uint8_t> packed = Read(target->GetTexture()->GetTexture());
        auto uv = [&](int x, int y, int c) {
            const double value = frame[(size_t(y) * kMovieWidth + x) * 4 + c] / 255.0;
            return c == 1 ? 1.0 - value : value;
        };
        // Corners beyond the right or bottom edge count as 0. Others keep their fraction, flip for
        // v and truncate to 12 bits: red 52 gives 52 / 255 * 4095 = 835.06, so 835. Pixels between
        // corners are rounded instead.
        auto corner = [&](int x, int y, int c) {
            if (x >= kMovieWidth || y >= kMovieHeight) return 0;
            double value = frame[(size_t(y) * kMovieWidth + x) * 4 + c] / 255.0;
            value -= std::floor(value);
            if (c == 1) value = 1.0 - value;
            return int(std::clamp(value * 4095.0, 0.0, 4095.0));
        };
        int checked = 0;
        // Steps of 3 and 5 share no factor with 8, so the samples fall on many different positions
        // within the blocks: 16 rows of 13 pixels, 208 in all.
        for (int y = 0; y < kMovieHeight; y += 3)
            for (int x = 0; x < kMovieWidth; x += 5) {
                // Clears the low three bits to reach the block's top left corner: x = 13 belongs
                // to the block at 8.
                const int bx = x & ~7, by = y & ~7;
                int expected[2];
                for (int c = 0; c < 2; ++c) {
                    // A corner pixel carries its own value, not a residual, since the other pixels
                    // are rebuilt from it.
                    if (x == bx && y == by) {
                        expected[c] = corner(x, y, c);
                        continue;
                    }
                    // The four weights add up to 64, so adding 32 and shifting by 6 divides with
                    // rounding. With corners of 835 and 0 beyond the edge, x = 60 in the top row
                    // gives (835 * 32 + 32) >> 6 = 418.
                    const int wx = x - bx, wy = y - by, ux = 8 - wx, uy = 8 - wy;
                    const int reference = (corner(bx, by, c) * ux * uy + corner(bx + 8, by, c) * wx * uy +
                                           corner(bx, by + 8, c) * ux * wy + corner(bx + 8, by + 8, c) * wx * wy + 32) >>
                                          6;
                    const int wanted = int(std::lround(std::clamp(uv(x, y, c), 0.0, 1.0) * 4095.0));
                    // The mask folds negative residuals into 12 bits: 100 against a reference of
                    // 103 becomes 4093.
                    expected[c] = (wanted - reference) & 0xFFF;
                }
                const uint8_t* p = packed.data() + (size_t(y) * kMovieWidth + x) * 4;
                // Red is the lowest byte. The low 12 bits hold u, the next 12 v and the top 8
                // alpha: u = 0x343 with v = 0x7F7 makes 0xFF7F7343.
                const uint32_t word = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
                EXPECT_EQ(word >> 24, 0xFFu) << x << ", " << y;
                // Residuals wrap at 4096: compare them around the circle.
                auto apart = [](int a, int b) { return std::min((a - b) & 0xFFF, (b - a) & 0xFFF); };
                // Distance is the shorter way round: 4095 and 1 are 2 apart, not 4094.
                EXPECT_LE(apart(int(word & 4095), expected[0]), 2) << x << ", " << y;
                EXPECT_LE(apart(int((word >> 12) & 4095), expected[1]), 2) << x << ", " << y;
                ++checked;
            }
        // Guards against loops that compare next to nothing and so pass.
        EXPECT_GT(checked, 100);
    }
    // A resource that did not load draws nothing.
    EXPECT_FALSE(Video(document, 5)->DrawFrame(0, 0));
    // The target is unbound before the test drops its reference to it.
    m_device->PopRenderTargets();
    target->Release();
}

TEST_F(VideoResourcePeerGpuTest, AMovieConvertedToQDVPlaysItsRedAndGreenBack)
{
    // 64 x 48 frames at 29.97 per second whose red runs across and green
    // down, moving with the frame number, in raw AVI (read by the movie
    // reader); the QDV file keeps red and green within its coding steps.
    // (The last column and row of blocks blend towards corners of 0 beyond
    // the grid and code coarsely: the pixels checked lie before them.)
    const std::string avi = m_folder.Disk("gradient.avi");
    // The largest values are 63 * 3 + 5 * 4 = 209 for red and 47 * 4 + 5 * 2 = 198 for green, so
    // nothing clips. Blue stays constant because the two-channel file does not carry it.
    ASSERT_EQ(ShellStatus("ffmpeg -v error -y -f lavfi -i color=c=black:s=64x48:r=30000/1001 -vf "
                          "\"format=rgb24,geq=r='X*3+N*4':g='Y*4+N*2':b='77'\" -frames:v 6 -pix_fmt bgra -c:v "
                          "rawvideo " +
                          ShellQuote(avi)),
              0);
    VideoResource source(nullptr);
    ASSERT_TRUE(source.Load(m_folder.Engine("gradient.avi"), false, false, nullptr));
    {
        // The inner scope ends the dialog's registration as soon as the action has run.
        FixedSaveDialog dialog(m_folder.Engine("gradient.qdv"));
        source.RunAction("Convert to 2 Channel .QDV", nullptr);
        EXPECT_EQ(dialog.m_title, "Convert to .QDV");
    }
    // The action's outcome is judged by the file; without one the load below would have nothing to
    // read.
    ASSERT_TRUE(std::filesystem::exists(m_folder.Disk("gradient.qdv")));
    VideoResource converted(nullptr);
    ASSERT_TRUE(converted.Load(m_folder.Engine("gradient.qdv"), false, false, nullptr));
    VideoInfo info;
    ASSERT_TRUE(converted.GetVideoInfo(info));
    EXPECT_EQ(info.m_width, 64);
    EXPECT_EQ(info.m_height, 48);
    EXPECT_EQ(info.m_frameCount, 6);
    EXPECT_EQ(info.m_frameRate, 29.0) << "29.97 is written as 29";
    // First frame, last frame, then back to one between them.
    for (const int frame : {0, 5, 2}) {
        auto* texture = static_cast<D3D11::Texture*>(converted.GetFrameTexture(frame));
        ASSERT_NE(texture, nullptr) << frame;
        Gpu::Texture2DDesc desc = {};
        texture->GetTexture()->GetDesc(&desc);
        ASSERT_EQ(desc.Format, Gpu::FORMAT_R16G16_FLOAT);
        const std::vector<uint8_t> bytes = Read(texture->GetTexture());
        // Two half floats make 4 bytes per pixel; the size is checked before pixels are read by
        // offset.
        ASSERT_GE(bytes.size(), size_t(64) * 48 * 4);
        for (const auto& [x, y] : {std::pair{5, 7}, std::pair{33, 20}, std::pair{50, 30}, std::pair{17, 38}}) {
            uint16_t half[2];
            // Copied out, because the byte buffer is not an array of 16-bit values.
            std::memcpy(half, bytes.data() + (size_t(y) * 64 + x) * 4, 4);
            // Expands a half float; the sign and infinities are left out because the values
            // expected lie between 0 and 1. 0x3800 has exponent 14 and no mantissa, so it is 2^-1
            // = 0.5.
            auto toFloat = [](uint16_t h) {
                const int e = (h >> 10) & 31, m = h & 1023;
                return e == 0 ? std::ldexp(m / 1024.0, -14) : std::ldexp(1.0 + m / 1024.0, e - 15);
            };
            // At x = 33 in frame 5 red should be 99 + 20 = 119; at y = 20 green should be 80 + 10
            // = 90.
            EXPECT_NEAR(toFloat(half[0]) * 255.0, std::min(x * 3 + frame * 4, 255), 3) << frame << ": " << x << ", " << y;
            EXPECT_NEAR(toFloat(half[1]) * 255.0, std::min(y * 4 + frame * 2, 255), 3) << frame << ": " << x << ", " << y;
        }
    }
    // Without a movie, nothing is written.
    VideoResource empty(nullptr);
    EXPECT_FALSE(empty.ConvertToQDV(m_folder.Engine("none.qdv")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Disk("none.qdv")));
}

TEST(VideoResourceStrip, LayoutsStayWithinTheTextureLimits)
{
    struct Case {
        uint32_t width, height, frames;
        bool made;
        uint64_t stripWidth, stripHeight;
        uint32_t shown;
    };
    // Tiles are half the frame size and the grid grows by doubling: 10 frames of 1920 x 1080 take
    // 4 x 4 tiles of 960 x 540. For 8000 x 200 the width stops at 4 tiles of 4000 and the rows go
    // on to 32. A single tile wider than 16,384 makes the layout fail.
    const Case cases[] = {
        {1920, 1080, 10, true, 3840, 2160, 10},
        {1920, 1080, 1, true, 960, 540, 1},
        {64, 48, 25, true, 256, 96, 25},
        // Tiles that fill the limit: the doubling stops there and the strip
        // shows the first frames that fit, never a side past 16,384.
        {16384, 16384, 9, true, 16384, 16384, 4},
        {8000, 200, 100, true, 16000, 3200, 100},
        {50000, 50000, 3, false, 25000, 25000, 1},
        {40000, 10, 2, false, 20000, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " + std::to_string(c.frames));
        ImageStripLayout layout;
        EXPECT_EQ(VideoResource::LayoutImageStrip(c.width, c.height, c.frames, layout), c.made);
        // Compared for refused layouts as well: their measures are still filled in, 25000 x 25000
        // for the 50000 square.
        EXPECT_EQ(layout.StripWidth(), c.stripWidth);
        EXPECT_EQ(layout.StripHeight(), c.stripHeight);
        EXPECT_EQ(layout.m_frames, c.shown);
        if (c.made) {
            EXPECT_LE(layout.StripWidth(), 16384u);
            EXPECT_LE(layout.StripHeight(), 16384u);
        }
    }
}

TEST(LoadMovieDialog, AviAsksForAlphaAndASequenceForItsFrameRate)
{
    struct Dialog : FXBase::FileDialog {
        bool ShowOpen(void*, const std::string&, const std::string&, const std::string& title, std::string& chosen) override
        {
            m_titles.push_back(title);
            chosen = m_chosen;
            return true;
        }
        bool AskYesNo(void*, const std::string& text, const std::string& caption) override
        {
            // Text and caption are joined so that one comparison covers both.
            m_questions.push_back(text + "|" + caption);
            return m_yes;
        }
        std::string m_chosen;
        bool m_yes = false;
        std::vector<std::string> m_titles, m_questions;
    } dialog;
    struct FrameRate : MovieFrameRateCallback {
        // The rate goes in as the importer's proposal and comes back changed; the proposal is
        // stored before it is overwritten.
        int32_t OnFrameRate(FXBase::ResourceImporter*, float* rate, int32_t reserved) override
        {
            m_asked = *rate;
            m_reserved = reserved;
            *rate = 12.5f;
            return m_answer;
        }
        float m_asked = 0;
        int32_t m_reserved = 0;
        int32_t m_answer = 1;
    } frameRate;
    FXBase::FileDialog::Set(&dialog);
    struct Case {
        const char* chosen;
        bool yes;
        int32_t callbackAnswer;
        bool answer;
        const char* alpha;
        size_t questions;
        float rate;
    };
    // Only the AVI names raise the alpha question, in either letter case; the others keep alpha at
    // 1 unasked. The image names take the callback's 12.5, and an answer of 2 makes the dialog
    // report false although the name and rate are already set.
    const Case cases[] = {
        {"C:\\clips\\clip.AVI", false, 1, true, "0", 1, 30.0f},
        {"C:\\clips\\clip.avi", true, 1, true, "1", 1, 30.0f},
        {"C:\\clips\\clip.mov", false, 1, true, "1", 0, 30.0f},
        {"C:\\clips\\shot_0001.PNG", false, 1, true, "1", 0, 12.5f},
        {"C:\\clips\\shot_0001.jpeg", false, 2, false, "1", 0, 12.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        auto* importer = new LoadMovie();
        dialog.m_chosen = c.chosen;
        dialog.m_yes = c.yes;
        // Questions are counted per case; the titles are left to gather over the whole test.
        dialog.m_questions.clear();
        frameRate.m_answer = c.callbackAnswer;
        EXPECT_EQ(importer->ShowOpenDialog(nullptr, nullptr, &frameRate), c.answer);
        EXPECT_EQ(importer->GetFilenameProperty(), c.chosen);
        EXPECT_EQ(importer->FindProperty("", "Alpha")->GetValueText(), c.alpha);
        ASSERT_EQ(dialog.m_questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(dialog.m_questions[0], "Use Alpha Channel?|Use Alpha Channel?");
        }
        // Exact comparison is fine, as 30 and 12.5 have exact float values.
        EXPECT_EQ(importer->m_frameRate, c.rate);
        importer->Release();
    }
    // Without a callback a sequence is taken at the rate it has.
    auto* importer = new LoadMovie();
    dialog.m_chosen = "C:\\clips\\shot_0001.png";
    EXPECT_TRUE(importer->ShowOpenDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(importer->m_frameRate, 30.0f);
    importer->Release();
    // This dialog does not unregister itself, so it is taken out before it goes out of scope.
    FXBase::FileDialog::Set(nullptr);
    // These values stem from the last case that reached the callback; the import without one left
    // them alone. The proposal was the importer's default of 30.
    EXPECT_EQ(frameRate.m_asked, 30.0f);
    EXPECT_EQ(frameRate.m_reserved, 1);
    EXPECT_EQ(dialog.m_titles.front(), "Load Video");
}
