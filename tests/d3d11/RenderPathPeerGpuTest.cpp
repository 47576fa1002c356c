// The render path end to end: a headless render device, a texture loaded
// from a PNG that ImageMagick wrote, an effect drawing it (tinted through a
// parameter) over a vertex buffer with the pass's input layout into a render
// target borrowed from the render-target cache, and the pixels read back.
#include "ShaderTestSupport.h"

#include "core/renderer/RenderDeviceSettings.h"
#include "core/system/Window.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "support/Command.h"
#include "support/NoDisplay.h"
#include "support/TempFolder.h"

#include <fstream>
#include <vector>

using namespace TessTest;
using D3D11::RenderDevice;
using D3D11::Shader;
using Tessarine::Fwd::VertexStream;

namespace {

// The names here are a contract with the test body: SRCTEXTURE and TINT are looked up as semantics
// and RenderTexture as the technique. Positions pass through unchanged, so vertices are given in
// clip space. Point sampling at equal source and target size returns exact texels.
const char* kCopyEffect = R"(
Texture2D Source : SRCTEXTURE;
float4 Tint : TINT = { 1, 1, 1, 1 };
SamplerState PointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
struct VSOut { float4 Pos : SV_Position; float2 Uv : TEXCOORD0; };
VSOut VS(float3 p : POSITION, float2 uv : TEXCOORD0) { VSOut o; o.Pos = float4(p, 1); o.Uv = uv; return o; }
float4 PS(VSOut i) : SV_Target { return Source.Sample(PointClamp, i.Uv) * Tint; }
technique11 RenderTexture
{
    pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); }
}
)";

constexpr uint32_t kWidth = 16, kHeight = 8;

// Each channel follows its own pattern, so swapped channels, mirrored axes or shifted rows would
// show. The largest values, 15 * 16 + 8 = 248 for red and 7 * 32 + 16 = 240 for green, still fit
// in a byte.
uint8_t Red(uint32_t x, uint32_t) { return uint8_t(x * 16 + 8); }
uint8_t Green(uint32_t, uint32_t y) { return uint8_t(y * 32 + 16); }
uint8_t Blue(uint32_t x, uint32_t y) { return uint8_t((x ^ y) * 16); }
// A checkerboard of two alpha values, neither of them zero, so lost or multiplied alpha is noticed
// too.
uint8_t Alpha(uint32_t x, uint32_t y) { return (x + y) % 2 ? 255 : 128; }

TEST(RenderPathPeerGpuTest, PngDrawnThroughAnEffectIntoACachedTarget)
{
    // The picture, written as PNG by ImageMagick.
    TempFolder folder;
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) rgba.insert(rgba.end(), {Red(x, y), Green(x, y), Blue(x, y), Alpha(x, y)});
    // The stream is a temporary that closes at the end of this statement, so the data is on disk
    // before the command below reads it.
    std::ofstream(folder.Disk("source.rgba"), std::ios::binary)
        .write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
    // Raw RGBA has no header, so size and depth must be given on the command line. The png32
    // prefix keeps an 8-bit alpha channel in the result.
    ASSERT_EQ(RunCommand("convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -depth 8 rgba:'" +
                         folder.Disk("source.rgba") + "' png32:'" + folder.Disk("source.png") + "'"),
              0);

    // The device, headless on the null window.
    NoDisplay noDisplay;
    auto* window = new Tessarine::Core::Window();
    ASSERT_TRUE(window->Create(int32_t(kWidth), int32_t(kHeight), "render path", 1, nullptr, 0, 0));
    auto device = std::make_unique<RenderDevice>();
    Tessarine::Core::RenderDeviceSettings settings;
    settings.m_width = kWidth;
    settings.m_height = kHeight;
    ASSERT_TRUE(device->Create(settings, {window}));
    ASSERT_NE(device->GetDevice(), nullptr);
    Gpu::Context* context = device->GetContext();

    auto* texture = new D3D11::Texture();
    ASSERT_TRUE(texture->LoadFromFile(folder.Disk("source.png")));
    Ref<D3D11::Shader> shader(new Shader());
    ASSERT_TRUE(shader->CreateFromSource("copy.fx", kCopyEffect, std::strlen(kCopyEffect), nullptr, nullptr, 0))
        << shader->GetErrors();

    // Two triangles over the whole target: position, then texture coordinate.
    const float quad[] = {-1, 1, 0, 0, 0,  1, 1, 0, 1, 0,  -1, -1, 0, 0, 1,
                          -1, -1, 0, 0, 1,  1, 1, 0, 1, 0,  1, -1, 0, 1, 1};
    auto* vertices = new D3D11::VertexBuffer();
    ASSERT_TRUE(vertices->Create(sizeof quad, false, quad));
    // Both streams read the same interleaved buffer. A vertex is five floats, 20 bytes, with the
    // position at 0 and the texture coordinate after three floats, at 12.
    VertexStream streams[2];
    streams[0].m_vertexBuffer = vertices->GetVertexBuffer();
    streams[0].m_element.SemanticName = "POSITION";
    streams[0].m_element.Format = Gpu::FORMAT_R32G32B32_FLOAT;
    streams[0].m_element.AlignedByteOffset = 0;
    streams[1] = streams[0];
    streams[1].m_element.SemanticName = "TEXCOORD";
    streams[1].m_element.Format = Gpu::FORMAT_R32G32_FLOAT;
    streams[1].m_element.AlignedByteOffset = 12;
    streams[0].m_stride = streams[1].m_stride = 20;

    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    ASSERT_NE(cache, nullptr);
    // The target is only borrowed: it stays locked in the cache until it is handed back at the
    // end, and is not released here.
    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(kWidth), int32_t(kHeight), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->GetWidth(), kWidth);

    Gpu::RenderTargetView* view = target->GetView();
    context->OMSetRenderTargets(1, &view, nullptr);
    // Binding a render target does not change the viewport in Direct3D 11, so it is set to the
    // target's size explicitly.
    Gpu::Viewport viewport;
    viewport.Width = float(kWidth);
    viewport.Height = float(kHeight);
    context->RSSetViewports(1, &viewport);
    Gpu::Buffer* buffer = vertices->GetVertexBuffer();
    const uint32_t stride = 20, offset = 0;
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);

    // The drawing helpers' way: parameters by semantic, then the technique
    // by name and each pass with its input layout.
    ASSERT_NE(shader->GetParamBySemantic("SRCTEXTURE"), nullptr);
    shader->GetParamBySemantic("SRCTEXTURE")->SetTexture(texture);
    // Only green is halved, which shows that the parameter reached the shader: a green of 48 must
    // come back as 24.
    const float tint[4] = {1, 0.5f, 1, 1};
    shader->GetParamBySemantic("TINT")->SetFloat4(tint);
    // Six vertices make the two triangles, and the result of 1 matches the single pass P0.
    EXPECT_EQ(DrawTechnique(*shader, "RenderTexture", streams, 2, 6), 1u);
    device->BroadcastEndFrame();

    // Read back through a staging texture.
    auto* readback = new D3D11::Texture();
    // The CPU cannot map a render target directly, and CopyResource requires the same size and
    // format on both sides.
    ASSERT_TRUE(readback->CreateStaging(kWidth, kHeight, Gpu::FORMAT_R8G8B8A8_UNORM));
    context->CopyResource(readback->GetTexture(), target->GetTexture()->GetTexture());
    void* data = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(readback->LockRead(0, &data, &pitch, true));
    int worst = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Rows are stepped by the returned pitch, since the driver may pad them beyond the 16
            // * 4 = 64 bytes of pixels.
            const uint8_t* p = static_cast<const uint8_t*>(data) + y * pitch + x * 4;
            const int expected[4] = {Red(x, y), (Green(x, y) + 1) / 2, Blue(x, y), Alpha(x, y)};
            for (int c = 0; c < 4; ++c) {
                // One step of difference is allowed for rounding between bytes and floats. The
                // worst case is kept for the summary check after the loop.
                worst = std::max(worst, std::abs(int(p[c]) - expected[c]));
                EXPECT_LE(std::abs(int(p[c]) - expected[c]), 1) << "pixel " << x << ", " << y << " channel " << c;
            }
        }
    readback->Unlock(0);
    EXPECT_LE(worst, 1);

    // Unbinds the target, vertex buffer and texture first, so the context no longer holds on to
    // them when they are given up below.
    context->ClearState();
    cache->UnlockRenderTarget(target);
    readback->Release();
    vertices->Release();
    texture->Release();
    shader.Reset();
    // Closed only after the texture, buffer and shader made on this device are released. The
    // window goes last because the device was created on it.
    device->Close();
    device.reset();
    window->Release();
}

} // namespace
