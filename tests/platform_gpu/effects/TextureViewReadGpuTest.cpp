// Textures read in effects through their views: multisampled ones sample by
// sample (a four-sample colour target and four-sample depth buffers, through
// their typeless resources' depth and stencil views, loaded with
// Texture2DMS.Load into a single-sample target and read back with no resolve
// in between), and views whose channels move (stencil in green, A8 in alpha).
#include "EffectTestSupport.h"
#include "support/TestPaths.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

// tests/data/platform_gpu/multisample-read.fx
std::string MsReadEffectSource()
{
    // Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty
    // string, with no error reported here.
    std::ifstream in(TessTest::TestDataDir() + "/platform_gpu/multisample-read.fx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Side in pixels of the sources and of the result, so source and result texels match one to one.
constexpr uint32_t kMsSize = 8;
constexpr uint32_t kMsSamples = 4;


// Tests alternate between drawing into a source texture and calling ReadSample, which copies one
// sample of it into m_result. ReadSample leaves m_result bound as the target, so a test has to
// bind its own target again before the next fill.
class TextureViewReadGpuTest : public GpuEffectFixture {
protected:
    void SetUp() override
    {
        GpuEffectFixture::SetUp();
        ASSERT_NE(Make(MsReadEffectSource()), nullptr);
        // A float target keeps values outside 0 to 1, which the clear to -1 and the stencil value
        // 7 both need.
        m_result = MakeTarget(kMsSize, kMsSize, FORMAT_R32G32B32A32_FLOAT);
        ASSERT_EQ(m_device->CreateRenderTargetView(m_result, nullptr, m_resultRtv.Put()), S_OK);
        Viewport vp{0, 0, float(kMsSize), float(kMsSize), 0, 1};
        m_context->RSSetViewports(1, &vp);
        // With no input layout the vertex shader gets no vertex data and has to build its
        // positions from system values.
        m_context->IASetInputLayout(nullptr);
        m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
    void TearDown() override
    {
        // Unbinds the views from the context before they are released. The base teardown comes
        // last because this call still needs m_context.
        m_context->ClearState();
        m_resultRtv.Reset();
        m_result.Reset();
        GpuEffectFixture::TearDown();
    }

    // Draws one triangle into whatever target is bound. Effect variables must be set beforehand,
    // since ApplyPass comes first here.
    void Run(const char* technique)
    {
        ApplyPass(technique);
        m_context->Draw(3, 0);
    }

    // Sample `sample` (ignored by single-sample reads) of every pixel read through `variable` into the
    // single-sample result: its texel (x, y).
    std::array<float, 4> ReadSample(const char* technique, const char* variable, ShaderResourceView* srv,
                                    int sample, uint32_t x = 2, uint32_t y = 5)
    {
        // No test expects -1, so a draw that wrote nothing cannot pass for a read of zero.
        const float clear[4] = {-1, -1, -1, -1};
        m_context->ClearRenderTargetView(m_resultRtv, clear);
        RenderTargetView* rtvs[] = {m_resultRtv};
        // Also takes the source off the output stage, colour or depth. Direct3D 11 does not let a
        // texture be read while it is bound for writing, so this has to precede the draw.
        m_context->OMSetRenderTargets(1, rtvs, nullptr);
        Var(variable)->AsShaderResource()->SetResource(srv);
        Var("Sample")->AsScalar()->SetInt(sample);
        Run(technique);
        // Emptied so that the effect does not hold on to the view while a later fill writes the
        // same texture.
        Var(variable)->AsShaderResource()->SetResource(nullptr);
        std::vector<uint8_t> pixels = Read(m_result);
        std::array<float, 4> v{};
        // Rows are taken as packed, 16 bytes per texel: the default (2, 5) starts at (5 * 8 + 2) *
        // 16 = 672. Both x and y must stay below kMsSize.
        std::memcpy(v.data(), &pixels[(size_t(y) * kMsSize + x) * 16], 16);
        return v;
    }

    Ref<Texture2D> m_result;
    Ref<RenderTargetView> m_resultRtv;
};

TEST_F(TextureViewReadGpuTest, ColourSamplesReadOneByOne)
{
    Ref<Texture2D> source = MakeTarget(kMsSize, kMsSize, FORMAT_R8G8B8A8_UNORM,
                                       BIND_RENDER_TARGET | BIND_SHADER_RESOURCE, kMsSamples);
    ASSERT_TRUE(source);
    Ref<RenderTargetView> rtv;
    Ref<ShaderResourceView> srv;
    ASSERT_EQ(m_device->CreateRenderTargetView(source, nullptr, rtv.Put()), S_OK);
    ASSERT_EQ(m_device->CreateShaderResourceView(source, nullptr, srv.Put()), S_OK);
    ShaderResourceViewDesc srvDesc;
    srv->GetDesc(&srvDesc);
    // Without a description the view takes its dimension from the resource, so four samples must
    // give the multisampled kind.
    EXPECT_EQ(srvDesc.ViewDimension, SRV_DIMENSION_TEXTURE2DMS);

    // Cleared: every sample holds the clear colour.
    const float colour[4] = {0.6f, 0.2f, 0.4f, 1};
    m_context->ClearRenderTargetView(rtv, colour);
    for (int s = 0; s < int(kMsSamples); ++s) {
        std::array<float, 4> v = ReadSample("ReadColour", "Colour", srv, s);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(v[c], colour[c], 1.0f / 255) << "sample " << s << " channel " << c;
    }

    // Drawn per sample: each sample keeps its own value.
    RenderTargetView* rtvs[] = {rtv};
    // The reads above left m_result bound; without this the fill would miss the source.
    m_context->OMSetRenderTargets(1, rtvs, nullptr);
    Run("FillColour");
    for (int s = 0; s < int(kMsSamples); ++s) {
        std::array<float, 4> v = ReadSample("ReadColour", "Colour", srv, s);
        // Samples hold 0.2, 0.4, 0.6 and 0.8. A resolve on the way would turn all of them into the
        // average 0.5.
        EXPECT_NEAR(v[0], 0.2f + 0.2f * float(s), 1.0f / 255) << "sample " << s;
        EXPECT_NEAR(v[1], 0.5f, 1.0f / 255) << "sample " << s;
    }
}

TEST_F(TextureViewReadGpuTest, DepthAndStencilSamplesReadThroughTheirViews)
{
    // One typeless resource and the typed formats of its views; FORMAT_UNKNOWN as stencilRead
    // marks a format without stencil.
    struct DepthCase {
        Format resource, depthView, depthRead, stencilRead;
        float step; // the depth format's precision
    };
    // Tolerances follow the stored precision: a 16-bit step is 1/65535, about 1.5e-5, hence 2e-5,
    // while 32-bit floats hold 0.25 exactly.
    const DepthCase cases[] = {
        {FORMAT_R24G8_TYPELESS, FORMAT_D24_UNORM_S8_UINT, FORMAT_R24_UNORM_X8_TYPELESS, FORMAT_X24_TYPELESS_G8_UINT,
         1e-6f},
        {FORMAT_R32_TYPELESS, FORMAT_D32_FLOAT, FORMAT_R32_FLOAT, FORMAT_UNKNOWN, 1e-7f},
        {FORMAT_R32G8X24_TYPELESS, FORMAT_D32_FLOAT_S8X24_UINT, FORMAT_R32_FLOAT_X8X24_TYPELESS,
         FORMAT_X32_TYPELESS_G8X24_UINT, 1e-7f},
        {FORMAT_R16_TYPELESS, FORMAT_D16_UNORM, FORMAT_R16_UNORM, FORMAT_UNKNOWN, 2e-5f},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(unsigned(c.resource)));
        Texture2DDesc desc;
        desc.Width = desc.Height = kMsSize;
        desc.Format = c.resource;
        desc.BindFlags = BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE;
        desc.SampleDesc.Count = kMsSamples;
        Ref<Texture2D> depth;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, depth.Put()), S_OK);
        DepthStencilViewDesc dsvDesc;
        // A typeless resource has no format that a view could inherit, so each view has to name
        // its own.
        dsvDesc.Format = c.depthView;
        dsvDesc.ViewDimension = DSV_DIMENSION_TEXTURE2DMS;
        Ref<DepthStencilView> dsv;
        ASSERT_EQ(m_device->CreateDepthStencilView(depth, &dsvDesc, dsv.Put()), S_OK);
        ShaderResourceViewDesc srvDesc;
        srvDesc.Format = c.depthRead;
        srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2DMS;
        Ref<ShaderResourceView> depthSrv, stencilSrv;
        ASSERT_EQ(m_device->CreateShaderResourceView(depth, &srvDesc, depthSrv.Put()), S_OK);
        // Only the format differs from the depth view, so the description is reused. Without
        // stencil, stencilSrv stays null and the stencil check below is skipped.
        if (c.stencilRead != FORMAT_UNKNOWN) {
            srvDesc.Format = c.stencilRead;
            ASSERT_EQ(m_device->CreateShaderResourceView(depth, &srvDesc, stencilSrv.Put()), S_OK);
        }

        m_context->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 0.25f, 7);
        for (int s = 0; s < int(kMsSamples); ++s) {
            EXPECT_NEAR(ReadSample("ReadDepth", "Depth", depthSrv, s)[0], 0.25f, c.step) << "cleared, sample " << s;
            if (stencilSrv) {
                EXPECT_EQ(ReadSample("ReadStencil", "Stencil", stencilSrv, s)[0], 7.0f) << "stencil, sample " << s;
            }
        }

        // Written per sample: each sample keeps its own depth.
        m_context->OMSetRenderTargets(0, nullptr, dsv);
        Run("FillDepth");
        // Expected depths are 0.1, 0.3, 0.5 and 0.7 over a buffer cleared to 0.25, so the
        // technique must write them whether they are nearer or farther than what is stored. None
        // equals 0.25, so a sample left unwritten is noticed.
        for (int s = 0; s < int(kMsSamples); ++s)
            EXPECT_NEAR(ReadSample("ReadDepth", "Depth", depthSrv, s)[0], 0.1f + 0.2f * float(s), c.step + 1e-6f)
                << "drawn, sample " << s;
    }
}

// Views whose channels are not the stored ones: a stencil view reads the
// stencil in green (Direct3D's X24_TYPELESS_G8_UINT), an A8 texture reads
// (0, 0, 0, a).
TEST_F(TextureViewReadGpuTest, SwizzledViewsReadTheirChannelsWhereDirect3DPutsThem)
{
    // A8: one byte of 0x80 per texel.
    std::vector<uint8_t> alpha(kMsSize * kMsSize, 0x80);
    Texture2DDesc desc;
    desc.Width = desc.Height = kMsSize;
    desc.Format = FORMAT_A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    // One byte per texel, so the row pitch equals the width.
    SubresourceData init{alpha.data(), kMsSize, 0};
    Ref<Texture2D> a8;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &init, a8.Put()), S_OK);
    Ref<ShaderResourceView> a8View;
    ASSERT_EQ(m_device->CreateShaderResourceView(a8, nullptr, a8View.Put()), S_OK);
    const std::array<float, 4> a8Read = ReadSample("ReadPlain", "Plain", a8View, 0);
    EXPECT_NEAR(a8Read[0], 0, 1e-6f);
    // 0x80 is 128 of 255, about 0.502. With red required to be zero, a view that leaves the byte
    // in the first channel fails.
    EXPECT_NEAR(a8Read[3], 128.0f / 255, 1e-3f);

    // Stencil views of single-sample depth buffers, with and without 32-bit depth.
    struct StencilCase {
        Format resource, depthView, stencilRead;
    };
    for (const StencilCase& c : {StencilCase{FORMAT_R24G8_TYPELESS, FORMAT_D24_UNORM_S8_UINT, FORMAT_X24_TYPELESS_G8_UINT},
                                 StencilCase{FORMAT_R32G8X24_TYPELESS, FORMAT_D32_FLOAT_S8X24_UINT,
                                             FORMAT_X32_TYPELESS_G8X24_UINT}}) {
        SCOPED_TRACE("format " + std::to_string(unsigned(c.resource)));
        // Size carries over from the A8 texture; only format and bind flags change.
        desc.Format = c.resource;
        desc.BindFlags = BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE;
        Ref<Texture2D> depth;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, depth.Put()), S_OK);
        DepthStencilViewDesc dsvDesc;
        dsvDesc.Format = c.depthView;
        dsvDesc.ViewDimension = DSV_DIMENSION_TEXTURE2D;
        Ref<DepthStencilView> dsv;
        ASSERT_EQ(m_device->CreateDepthStencilView(depth, &dsvDesc, dsv.Put()), S_OK);
        ShaderResourceViewDesc srvDesc;
        srvDesc.Format = c.stencilRead;
        srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2D;
        // Single-sample views carry a mip range, which the multisampled views in the test above do
        // not have.
        srvDesc.MipLevels = 1;
        Ref<ShaderResourceView> stencil;
        ASSERT_EQ(m_device->CreateShaderResourceView(depth, &srvDesc, stencil.Put()), S_OK);
        m_context->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 0.25f, 7);
        // The result was cleared to -1, so a red of exactly 0 was written by the draw and is not a
        // leftover.
        const std::array<float, 4> read = ReadSample("ReadPlainStencil", "PlainStencil", stencil, 0);
        EXPECT_EQ(read[0], 0.0f) << "red reads nothing";
        EXPECT_EQ(read[1], 7.0f) << "the stencil is in green";
    }
}

} // namespace
