// The frame capture and the export frame source at run time. Captures are
// read back by ImageMagick: PNG and BMP hold the frame exactly, JPEG close
// to it, and without alpha the file is opaque; the countdown, the naming
// (numbers past the files that exist, a fixed name kept or replaced) and
// the failure records follow their settings (a name climbing out of its
// folder is refused); the image passes unchanged.
// The export frame is the image scaled to the export size, alpha 1 when
// alpha is not kept, and nothing is borrowed while no export runs.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/CaptureFramePostProcessNode.h"
#include "fwd/postfx/ExportVideoPostProcessNode.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kCaptureWidth = 16, kCaptureHeight = 8;

// A smooth picture with alpha running from 0.25 to 1 across it.
std::vector<uint8_t> CapturePicture(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(40 + 12 * x);
            p[1] = uint8_t(200 - 20 * y);
            p[2] = uint8_t(90 + 5 * (x + y));
            p[3] = uint8_t(64 + 191 * x / (width - 1));
        }
    return rgba;
}

// The pixels of an image file as ImageMagick reads them (RGBA, 8 bits).
std::vector<uint8_t> CaptureReadImage(const std::string& path, int& width, int& height)
{
    width = height = 0;
    std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(path)).c_str(), "%d %d", &width, &height);
    const std::string raw = ShellOutput("convert " + ShellQuote(path) + " -depth 8 rgba:-");
    if (width <= 0 || raw.size() != size_t(width) * size_t(height) * 4) return {};
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

std::set<std::string> CaptureFolderNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class CaptureExportGpuPeerTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    D3D11::RenderTarget* Picture(uint32_t width = kCaptureWidth, uint32_t height = kCaptureHeight)
    {
        D3D11::RenderTarget* target =
            Cache().GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        EXPECT_NE(target, nullptr);
        const std::vector<uint8_t> rgba = CapturePicture(width, height);
        if (target) Context()->UpdateSubresource(target->GetTexture()->GetTexture(), 0, nullptr, rgba.data(), width * 4, 0);
        return target;
    }
    // Runs one frame of the node (frame time dt) on the picture; the
    // buffer must come back as it went in.
    void Frame(Fwd::BasePostProcessNode& node, float dt = 1.0f / 30.0f)
    {
        D3D11::RenderTarget* buffer = Picture();
        D3D11::RenderTarget* const before = buffer;
        m_context->m_deltaTime = dt;
        node.ProcessColourBuffer(buffer, m_context.get());
        EXPECT_EQ(buffer, before) << "the image is not replaced";
        Cache().UnlockRenderTarget(buffer);
    }
    std::vector<uint8_t> Texels(D3D11::RenderTarget* target)
    {
        return ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
    }

    TempFolder m_folder;
};

TEST_F(CaptureExportGpuPeerTest, CapturedFilesHoldTheFrameInEachFormat)
{
    const std::vector<uint8_t> picture = CapturePicture(kCaptureWidth, kCaptureHeight);
    struct Case {
        int32_t format;
        bool writeAlpha;
        const char* file;
        int tolerance;     // colour, 8 bits
        bool alphaKept;    // else opaque
    } cases[] = {
        {3, true, "png_0000.png", 0, true},
        {3, false, "png_0000.png", 0, false},
        {0, true, "bmp_0000.bmp", 0, true},
        {1, true, "jpg_0000.jpg", 24, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string folder = "run" + std::to_string(run++);
        m_folder.MakeFolder(folder);
        Fwd::CaptureFramePostProcessNode node;
        node.m_folder = m_folder.Engine(folder);
        node.m_prefix = std::string(c.file).substr(0, 4);
        node.m_imageFileFormat = c.format;
        node.m_writeAlpha = c.writeAlpha;
        Frame(node);
        int width = 0, height = 0;
        const std::vector<uint8_t> read = CaptureReadImage(m_folder.Disk(folder + "/" + c.file), width, height);
        ASSERT_EQ(width, int(kCaptureWidth));
        ASSERT_EQ(height, int(kCaptureHeight));
        ASSERT_EQ(read.size(), picture.size());
        int worst = 0, wrongAlpha = 0;
        for (size_t i = 0; i < read.size(); ++i) {
            if (i % 4 == 3) wrongAlpha += read[i] != (c.alphaKept ? picture[i] : 255);
            else worst = std::max(worst, std::abs(int(read[i]) - int(picture[i])));
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(wrongAlpha, 0);
    }
}

TEST_F(CaptureExportGpuPeerTest, NamesCountdownAndFailuresFollowTheSettings)
{
    // The naming table.
    Fwd::CaptureFramePostProcessNode names;
    names.m_prefix = "shot_";
    struct Name {
        const char* folder;
        int32_t format, number;
        const char* numbered;
        const char* fixed;
    } table[] = {
        {"C:\\out", 3, 7, "C:\\out\\shot_0007.png", "C:\\out\\shot_.png"},
        {"C:\\out", 1, 12345, "C:\\out\\shot_12345.jpg", "C:\\out\\shot_.jpg"},
        {"C:\\out", 0, 0, "C:\\out\\shot_0000.bmp", "C:\\out\\shot_.bmp"},
        // No folder: the bare name, not one at the disk's root.
        {"", 3, 42, "shot_0042.png", "shot_.png"},
    };
    for (const Name& n : table) {
        names.m_folder = n.folder;
        names.m_imageFileFormat = n.format;
        EXPECT_EQ(names.MakeNumberedFileName(n.number), n.numbered);
        EXPECT_EQ(names.MakeFixedFileName(), n.fixed);
    }
    EXPECT_STREQ(Fwd::CaptureFramePostProcessNode::GetExtension(2), "");

    // Numbered names skip the files there; "Capture Rate" 0 captures every
    // frame, 2 seconds at 60 frames a second every 120th.
    m_folder.MakeFolder("numbered");
    for (const char* name : {"numbered/screenshot_0000.png", "numbered/screenshot_0001.png", "numbered/screenshot_0002.png"})
        m_folder.Write(name, "there");
    Fwd::CaptureFramePostProcessNode numbered;
    numbered.m_folder = m_folder.Engine("numbered");
    for (int i = 0; i < 2; ++i) Frame(numbered);
    EXPECT_TRUE(m_folder.Exists("numbered/screenshot_0003.png"));
    EXPECT_TRUE(m_folder.Exists("numbered/screenshot_0004.png"));
    EXPECT_EQ(m_folder.Read("numbered/screenshot_0000.png"), "there");

    m_folder.MakeFolder("rate");
    Fwd::CaptureFramePostProcessNode rate;
    rate.m_folder = m_folder.Engine("rate");
    rate.m_captureRate.SetValue(2.0f);
    for (int i = 0; i < 241; ++i) Frame(rate, 1.0f / 60.0f);
    EXPECT_EQ(CaptureFolderNames(m_folder.Disk("rate")),
              (std::set<std::string>{"screenshot_0000.png", "screenshot_0001.png", "screenshot_0002.png"}));

    // Every 5 seconds: the countdown restarts at each capture, and
    // switching capturing off and on, or leaving the time range and coming
    // back, captures at the next frame; outside the range (where the scene
    // renders the node only to prepare it) nothing is written.
    m_folder.MakeFolder("restart");
    Fwd::CaptureFramePostProcessNode restart;
    restart.m_folder = m_folder.Engine("restart");
    restart.m_captureRate.SetValue(5.0f);
    Frame(restart);
    EXPECT_DOUBLE_EQ(restart.GetTimer(), 5.0);
    Frame(restart);
    EXPECT_EQ(restart.GetCounter(), 0) << "one capture so far";
    restart.m_captureEnabled.SetValue(0.0f);
    Frame(restart);
    restart.m_captureEnabled.SetValue(1.0f);
    Frame(restart);
    EXPECT_TRUE(m_folder.Exists("restart/screenshot_0001.png"));
    restart.SetStartTime(1000);
    restart.SetEndTime(2000);
    restart.RenderNode(nullptr, m_context.get(), m_manager);
    EXPECT_EQ(restart.GetTimer(), 0.0) << "out of its range";
    Frame(restart);
    EXPECT_FALSE(m_folder.Exists("restart/screenshot_0002.png")) << "written out of its range";
    restart.SetStartTime(0);
    restart.SetEndTime(100000);
    restart.RenderNode(nullptr, m_context.get(), m_manager);
    Frame(restart);
    EXPECT_TRUE(m_folder.Exists("restart/screenshot_0002.png"));

    // Below 0.5 nothing is captured and the countdown stays at 0.
    m_folder.MakeFolder("off");
    Fwd::CaptureFramePostProcessNode off;
    off.m_folder = m_folder.Engine("off");
    off.m_captureEnabled.SetValue(0.49f);
    off.m_captureRate.SetValue(5.0f);
    for (int i = 0; i < 3; ++i) Frame(off);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Disk("off")));
    EXPECT_EQ(off.GetTimer(), 0.0);

    // A fixed name: replaced at each capture with "Overwrite File", else
    // written once and kept.
    for (const bool overwrite : {true, false}) {
        const std::string folder = overwrite ? "replaced" : "kept";
        m_folder.MakeFolder(folder);
        Fwd::CaptureFramePostProcessNode fixed;
        fixed.m_folder = m_folder.Engine(folder);
        fixed.m_autoNumber = false;
        fixed.m_overwrite = overwrite;
        Frame(fixed);
        ASSERT_TRUE(m_folder.Exists(folder + "/screenshot_.png"));
        m_folder.Write(folder + "/screenshot_.png", "marker");
        Frame(fixed);
        EXPECT_EQ(m_folder.Read(folder + "/screenshot_.png") == "marker", !overwrite) << folder;
    }

    // Writes that fail, and formats without an encoder: one record each,
    // however many captures; the failed number is tried again.
    LogCapture log;
    Fwd::CaptureFramePostProcessNode missing;
    missing.m_folder = m_folder.Engine("no-such-folder");
    for (int i = 0; i < 3; ++i) Frame(missing);
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_TRUE(log.Contains("screenshot_0000.png"));
    EXPECT_EQ(missing.GetCounter(), 0);
    log.Clear();
    m_folder.MakeFolder("tga");
    Fwd::CaptureFramePostProcessNode tga;
    tga.m_folder = m_folder.Engine("tga");
    tga.m_imageFileFormat = 2;
    for (int i = 0; i < 3; ++i) Frame(tga);
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Disk("tga")));
    // A name that climbs out of its folder is not written either.
    log.Clear();
    m_folder.MakeFolder("inside");
    Fwd::CaptureFramePostProcessNode climbing;
    climbing.m_folder = m_folder.Engine("inside");
    climbing.m_prefix = "..\\escape_";
    for (int i = 0; i < 2; ++i) Frame(climbing);
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_FALSE(m_folder.Exists("escape_0000.png"));
}

TEST_F(CaptureExportGpuPeerTest, TheExportFrameIsTheImageAtTheExportSize)
{
    const int lentBefore = CountLent(Cache());
    Fwd::ExportVideoPostProcessNode node;
    struct Size {
        int32_t width, height, clampedWidth, clampedHeight;
    } sizes[] = {{0, 0, 1, 1}, {20000, 10000, 16384, 10000}, {-5, 16384, 1, 16384}};
    for (const Size& s : sizes) {
        node.m_width = s.width;
        node.m_height = s.height;
        Frame(node);
        EXPECT_EQ(node.m_width, s.clampedWidth);
        EXPECT_EQ(node.m_height, s.clampedHeight);
        // Not exporting: nothing borrowed, no frame ready.
        EXPECT_EQ(node.GetFrame(), nullptr);
        EXPECT_FALSE(node.TakeFrameReady());
        EXPECT_EQ(CountLent(Cache()), lentBefore);
    }

    // A flat picture scaled to twice its size, alpha kept or made 1.
    node.m_exporting = true;
    node.m_width = int32_t(kCaptureWidth * 2);
    node.m_height = int32_t(kCaptureHeight * 2);
    for (const bool keepAlpha : {true, false}) {
        node.m_writeAlpha = keepAlpha;
        D3D11::RenderTarget* buffer = Cache().GetRenderTarget(kCaptureWidth, kCaptureHeight, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        ASSERT_NE(buffer, nullptr);
        buffer->Clear(0.2f, 0.6f, 1.0f, 0.4f);
        node.ProcessColourBuffer(buffer, m_context.get());
        EXPECT_TRUE(node.TakeFrameReady());
        EXPECT_FALSE(node.TakeFrameReady()) << "taking the flag clears it";
        ASSERT_NE(node.GetFrame(), nullptr);
        EXPECT_EQ(node.GetFrame()->GetWidth(), kCaptureWidth * 2);
        EXPECT_EQ(node.GetFrame()->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        const std::vector<uint8_t> texels = Texels(node.GetFrame());
        ASSERT_EQ(texels.size(), size_t(kCaptureWidth) * kCaptureHeight * 16);
        int wrong = 0;
        for (size_t i = 0; i < texels.size(); i += 4)
            wrong += std::abs(texels[i] - 51) > 1 || std::abs(texels[i + 1] - 153) > 1 || texels[i + 2] != 255 ||
                     std::abs(texels[i + 3] - (keepAlpha ? 102 : 255)) > 1;
        EXPECT_EQ(wrong, 0) << (keepAlpha ? "alpha kept" : "opaque");
        Cache().UnlockRenderTarget(buffer);
    }
    // The frame goes back at the next frame and when the node lets go.
    node.ReleaseFrameResources();
    EXPECT_EQ(node.GetFrame(), nullptr);
    EXPECT_EQ(CountLent(Cache()), lentBefore);
}

} // namespace
