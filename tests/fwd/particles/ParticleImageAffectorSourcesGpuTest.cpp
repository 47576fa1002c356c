// Where the image affector takes its image from: a movie whose frame is
// picked by time ("Avi Fps", "Time Offset"), linked video-processing and
// field nodes (whose current output wins over the document's image or
// movie), and the editor's preview of the nearest-pixel texture. Each
// image is 16 x 16 with one filled pixel on its left or its right; one
// particle at the affector's centre is pulled towards it, so the sign of
// its push tells which image was used.

#include "ParticleAffectorTestSupport.h"

#include "core/renderer/Video.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/particles/ParticleGPUImageAffectorNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "support/LogCapture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
namespace Gpu = Tessarine::Platform::Gpu;
using Image = Tessarine::Fwd::ParticleGPUImageAffectorNode;

constexpr float kImageSourcesStep = 0.25f;

// A picture (16 x 16 unless given) whose one opaque white pixel is at
// (x, the middle row); x < 0: none.
Core::Ref<D3D11::Texture> ImageSourcesPicture(int x, uint32_t width = 16, uint32_t height = 16)
{
    std::vector<uint32_t> texels(size_t(width) * height, 0u);
    if (x >= 0) texels[size_t(height / 2) * width + uint32_t(x)] = 0xFFFFFFFFu;
    Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    EXPECT_TRUE(picture->Create(width, height, 1, Gpu::FORMAT_B8G8R8A8_UNORM, false, texels.data(), width * 4,
                                Gpu::Format(0), false, Gpu::Format(0)));
    return picture;
}

// A movie of given frame textures: SetFrame makes the truncated index
// current and remembers what it was asked for.
class ImageSourcesTestMovie : public Core::Video {
public:
    explicit ImageSourcesTestMovie(std::vector<D3D11::Texture*> frames) : m_frames(std::move(frames))
    {
        m_frameCount = int32_t(m_frames.size());
    }
    bool SetFrame(float frame, float playbackRate, float, bool) override
    {
        m_asked = frame;
        m_askedRate = playbackRate;
        m_currentFrame = int32_t(frame);
        return true;
    }
    uint8_t* GetFramePixels(int32_t) override { return nullptr; }
    Core::BaseTexture* GetTexture() override
    {
        return m_currentFrame >= 0 && m_currentFrame < m_frameCount ? m_frames[size_t(m_currentFrame)] : nullptr;
    }
    Core::BaseTexture* GetBackTexture() override { return nullptr; }

    std::vector<D3D11::Texture*> m_frames;
    float m_asked = -1.0f, m_askedRate = 0.0f;
};

// A video-processing node whose output is a given texture.
class ImageSourcesTestVideoNode : public Tessarine::Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_output; }
    D3D11::Texture* m_output = nullptr;
};

class ParticleImageAffectorSourcesGpuTest : public ParticleAffectorFixture {
protected:
    void SetUp() override
    {
        ParticleAffectorFixture::SetUp();
        StartFrame(kImageSourcesStep);
        m_left = ImageSourcesPicture(2);
        m_right = ImageSourcesPicture(13);
        m_empty = ImageSourcesPicture(-1);
        m_affector.m_velocityMode = Image::kAttract;
        m_affector.m_radius.SetValue(10.0f);
    }

    // The push the one particle at the centre gets: left < 0 < right, 0 none.
    float Push()
    {
        Load({AffectorTestParticle{{0, 0, 0}}});
        m_affector.ApplyAffector(m_context.get(), &m_buffers);
        return Displacements()[0][0];
    }

    Core::Ref<D3D11::Texture> m_left, m_right, m_empty;
    Image m_affector;
};

TEST_F(ParticleImageAffectorSourcesGpuTest, MovieFrameFollowsTimeOffsetAndRate)
{
    // Frames 0 and 1 hold the left dot, 2 and 3 the right one.
    ImageSourcesTestMovie movie({m_left.Get(), m_left.Get(), m_right.Get(), m_right.Get()});
    m_affector.SetVideoSource(&movie, false);
    struct Case {
        const char* name;
        float time, offset, fps;
        int32_t frame;
    };
    const Case cases[] = {
        {"the start", 0.2f, 0.0f, 1.0f, 0},
        {"two seconds on by the offset", 0.2f, 2.0f, 1.0f, 2},
        {"twice the rate", 1.3f, 0.0f, 2.0f, 2},
        {"past the end wraps", 5.1f, 0.0f, 1.0f, 1},
        {"before the start: the first", 0.5f, -3.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_context->m_time = c.time;
        m_affector.m_timeOffset.SetValue(c.offset);
        m_affector.m_aviFps.SetValue(c.fps);
        const float push = Push();
        EXPECT_EQ(movie.m_currentFrame, c.frame);
        EXPECT_FLOAT_EQ(movie.m_asked, float(c.frame) + 0.0001f) << "just past the frame's start";
        EXPECT_FLOAT_EQ(movie.m_askedRate, c.fps);
        EXPECT_EQ(m_affector.GetCurrentTexture(), movie.m_frames[size_t(c.frame)]);
        if (c.frame < 2) EXPECT_LT(push, -1e-3f) << "pulled to the left dot";
        else EXPECT_GT(push, 1e-3f) << "pulled to the right dot";
    }
    // A picture replaces the movie, and a movie the picture.
    m_affector.SetImageTexture(m_right.Get(), false);
    EXPECT_EQ(m_affector.GetVideoSource(), nullptr);
    EXPECT_GT(Push(), 1e-3f);
    m_affector.SetVideoSource(&movie, false);
    m_context->m_time = 0.2f;
    m_affector.m_timeOffset.SetValue(0.0f);
    EXPECT_LT(Push(), -1e-3f);
    // A movie without frames gives no image: nothing moves.
    ImageSourcesTestMovie none({});
    m_affector.SetVideoSource(&none, false);
    EXPECT_EQ(Push(), 0.0f);
    EXPECT_EQ(m_affector.GetCurrentTexture(), nullptr);
}

TEST_F(ParticleImageAffectorSourcesGpuTest, LinkedVideoAndFieldNodesWinOverTheDocumentsImage)
{
    Core::Ref<D3D11::RenderTarget> fieldOutput(new D3D11::RenderTarget());
    ASSERT_TRUE(fieldOutput->Create(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    fieldOutput->Clear(0, 0, 0, 0); // no filled pixel
    ImageSourcesTestVideoNode video;
    video.SetEndTime(100000);
    video.m_output = m_right.Get();
    Tessarine::Fwd::FieldNode field;
    field.SetEndTime(100000);
    field.m_outputTarget2D = fieldOutput.Get();
    m_affector.SetImageTexture(m_left.Get(), false);
    m_context->m_time = m_context->m_absoluteTime = 0.5f;
    EXPECT_LT(Push(), -1e-3f) << "the document's image without links";

    m_affector.m_videoNode.AddLink(&video);
    EXPECT_GT(Push(), 1e-3f) << "the video node's output";
    EXPECT_EQ(m_affector.GetCurrentTexture(), m_right.Get());
    // Render asks the video node for its output while it is in range.
    video.m_outputRequested = 0;
    m_affector.Render(m_context.get(), nullptr);
    EXPECT_EQ(video.m_outputRequested, 1);
    // The last link that yields a texture wins: the empty field output.
    m_affector.m_videoNode.AddLink(&field);
    EXPECT_EQ(Push(), 0.0f) << "the field's empty image";
    EXPECT_EQ(m_affector.GetCurrentTexture(), fieldOutput->GetTexture());
    // A disabled field, or one without an output, yields nothing.
    field.m_enabled = 0;
    EXPECT_GT(Push(), 1e-3f);
    field.m_enabled = 1;
    field.m_outputTarget2D = nullptr;
    EXPECT_GT(Push(), 1e-3f);
    // Outside its time range the video node is passed over, and not asked.
    video.SetEndTime(10);
    video.m_outputRequested = 0;
    m_affector.Render(m_context.get(), nullptr);
    EXPECT_EQ(video.m_outputRequested, 0);
    EXPECT_LT(Push(), -1e-3f) << "back to the document's image";
    m_affector.m_videoNode.ClearLinks();
}

// Each run borrows the pyramid's levels from the render-target cache and
// gives every one back exactly once; the result stays lent until the
// frame's resources are released. Sizes: one level (4 x 4: no search, so
// its dot lies under the centre), three, and a wide image whose levels
// stop at a height of 4 (its dot within the search's reach of the centre).
TEST_F(ParticleImageAffectorSourcesGpuTest, PyramidGivesEveryLevelBackOnce)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    struct Case {
        uint32_t width, height;
        int dot;
    };
    for (const Case& c : {Case{4, 4, 2}, Case{16, 16, 1}, Case{64, 8, 26}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Core::Ref<D3D11::Texture> picture = ImageSourcesPicture(c.dot, c.width, c.height);
        m_affector.SetImageTexture(picture.Get(), false);
        const int lent = CountLent(cache);
        LogCapture log;
        for (int run = 0; run < 3; ++run) {
            EXPECT_GT(std::fabs(Push()), 1e-3f) << "pulled to the dot";
            EXPECT_EQ(CountLent(cache), lent + 1) << "the nearest-pixel texture alone stays lent";
        }
        m_affector.ReleaseFrameResources();
        EXPECT_EQ(CountLent(cache), lent);
        EXPECT_EQ(log.Count(2), 0u) << log.Output();
    }
}

// The pyramid of the document's image is kept from run to run and made
// again when the image or what shapes the levels changed; a movie's frame
// and a texture the device may draw into are made again at every run.
// Each run's push is the one the source as it then stands gives.
TEST_F(ParticleImageAffectorSourcesGpuTest, PyramidIsMadeAgainOnlyWhenWhatItIsMadeFromChanges)
{
    Core::Ref<D3D11::RenderTarget> drawn(new D3D11::RenderTarget());
    ASSERT_TRUE(drawn->Create(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    drawn->Clear(0, 0, 0, 0);
    ImageSourcesTestMovie movie({m_right.Get()});
    using Tessarine::Fwd::BaseShader;
    Core::Ref<BaseShader> replacement = BaseShader::CreateFromEmbedded(Image::kEffectName);
    ASSERT_TRUE(replacement);
    m_context->m_time = m_context->m_absoluteTime = 0.5f;
    enum Side { kLeft, kRight, kNone };
    struct Case {
        const char* name;
        std::function<void()> change;
        uint64_t builds; // over two runs
        Side side;
    };
    const Case cases[] = {
        {"the first run", [&] { m_affector.SetImageTexture(m_left.Get(), false); }, 1, kLeft},
        {"the same image handed again", [&] { m_affector.SetImageTexture(m_left.Get(), false); }, 0, kLeft},
        {"another image", [&] { m_affector.SetImageTexture(m_right.Get(), false); }, 1, kRight},
        {"a threshold no pixel passes", [&] { m_affector.m_alphaThreshold.SetValue(1.5f); }, 1, kNone},
        {"the threshold back", [&] { m_affector.m_alphaThreshold.SetValue(0.1f); }, 1, kRight},
        {"no thickness", [&] { m_affector.m_thickness.SetValue(0.0f); }, 1, kNone},
        {"the thickness back", [&] { m_affector.m_thickness.SetValue(1.0f); }, 1, kRight},
        {"culled by luminance", [&] { m_affector.m_pixelCullMode = 1; }, 1, kRight},
        {"a replacement effect", [&] { m_affector.m_currentShader = replacement.Get(); }, 1, kRight},
        {"the frame's resources released", [&] { m_affector.ReleaseFrameResources(); }, 1, kRight},
        {"a texture the device draws into: every run",
         [&] { m_affector.SetImageTexture(drawn->GetTexture(), false); }, 2, kNone},
        {"a movie's frame: every run", [&] { m_affector.SetVideoSource(&movie, false); }, 2, kRight},
        {"the document's image again", [&] { m_affector.SetImageTexture(m_left.Get(), false); }, 1, kLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const uint64_t before = m_affector.GetPyramidBuildCount();
        const float first = Push(), second = Push();
        EXPECT_EQ(second, first) << "the same push from a kept pyramid";
        EXPECT_EQ(m_affector.GetPyramidBuildCount() - before, c.builds);
        if (c.side == kLeft) EXPECT_LT(first, -1e-3f);
        else if (c.side == kRight) EXPECT_GT(first, 1e-3f);
        else EXPECT_EQ(first, 0.0f);
    }
    m_affector.m_currentShader = nullptr;
    m_affector.ReleaseFrameResources();
}

TEST_F(ParticleImageAffectorSourcesGpuTest, EditorPreviewShowsTheNearestPixelsOverTheImagesSquare)
{
    // The affector at half size: its square covers the middle of the
    // orthographic view, 16..48 of the 64 x 64 target.
    m_affector.m_worldMatrix = AffectorPlace(0.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    m_affector.m_radius.SetValue(100.0f); // the range circles fall outside the view
    m_context->m_view.SetIdentity();
    m_context->m_projection.SetIdentity();
    m_context->UpdateViewMatrices();
    struct Case {
        const char* name;
        D3D11::Texture* picture;
        Rgba inside;
    };
    // Every texel's nearest filled pixel is the dot (2, 8): its texel
    // centre plus half a texel, (3 / 16, 9 / 16), drawn at alpha 0.75
    // over the cleared target.
    const Case cases[] = {
        {"one dot", m_left.Get(), Rgba{36, 108, 0, 191}},
        {"no filled pixel", m_empty.Get(), Rgba{0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_affector.SetImageTexture(c.picture, false);
        Push(); // builds the nearest-pixel texture
        ASSERT_NE(m_affector.GetNearestPixelTexture(), nullptr);
        Bind(m_target);
        m_target->Clear(0, 0, 0, 0);
        m_affector.DrawInViewport(m_context.get());
        const std::vector<Rgba> pixels = ReadPixels();
        EXPECT_EQ(CountNear(pixels, c.inside, 18, 18, 46, 46, 3), 28u * 28u) << Pixel(pixels, 32, 32);
        const Rgba clear{0, 0, 0, 0};
        EXPECT_EQ(CountNear(pixels, clear, 0, 0, 64, 14), 64u * 14u) << "nothing outside the square";
        EXPECT_EQ(CountNear(pixels, clear, 0, 50, 64, 64), 64u * 14u);
        m_affector.ReleaseFrameResources();
    }
    // Without an image there is nothing to show.
    Image bare;
    bare.m_radius.SetValue(100.0f);
    Bind(m_target);
    m_target->Clear(0, 0, 0, 0);
    bare.DrawInViewport(m_context.get());
    const Rgba clear{0, 0, 0, 0};
    EXPECT_EQ(CountNear(ReadPixels(), clear, 0, 0, 64, 64), 64u * 64u);
}

} // namespace
