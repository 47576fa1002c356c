// Typeless aliasing, multisampling and resolve, staging reads that do not
// wait, queries, cube and array views, mips, and the block-compressed twin.
#include "GpuTestSupport.h"

#include <chrono>
#include <thread>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

class GpuResourceTest : public GpuFixture {};

const char* kFullscreenVs = R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = p;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.5, 1.0);
}
)";

} // namespace

TEST_F(GpuResourceTest, TypelessTextureAliasesThroughViews)
{
    // Stored typeless, rendered as UNORM, read as UINT and as one R32_UINT word.
    Texture2DDesc desc;
    desc.Width = desc.Height = 8;
    desc.Format = FORMAT_R8G8B8A8_TYPELESS;
    desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS;
    Ref<Texture2D> texture;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
    RenderTargetViewDesc rtvDesc;
    rtvDesc.Format = FORMAT_R8G8B8A8_UNORM;
    rtvDesc.ViewDimension = RTV_DIMENSION_TEXTURE2D;
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, &rtvDesc, &rtv), S_OK);
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_context->ClearRenderTargetView(rtv, color);

    ShaderResourceViewDesc srvDesc;
    srvDesc.Format = FORMAT_R8G8B8A8_UINT;
    srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2D;
    Ref<ShaderResourceView> srv;
    ASSERT_EQ(m_device->CreateShaderResourceView(texture, &srvDesc, &srv), S_OK);
    UnorderedAccessViewDesc uavDesc;
    uavDesc.Format = FORMAT_R32_UINT;
    uavDesc.ViewDimension = UAV_DIMENSION_TEXTURE2D;
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(texture, &uavDesc, &uav), S_OK);

    // Compute reads the UINT view and writes each texel's word plus one through the R32 view.
    auto blob = MakeBlob(STAGE_COMPUTE, R"(#version 450
layout(local_size_x = 8, local_size_y = 8) in;
uniform usampler2D Source;
layout(r32ui) uniform uimage2D Words;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    uvec4 c = texelFetch(Source, p, 0);
    imageStore(Words, p, uvec4((c.r | (c.a << 24)) + uint(p.x), 0u, 0u, 0u));
}
)", {Binding(ShaderBindingKind::Texture, 0, "Source"), Binding(ShaderBindingKind::Image, 0, "Words")});
    // The UAV and an SRV of one texture cannot be bound together; read through a copy.
    Ref<Texture2D> copy;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &copy), S_OK);
    m_context->CopyResource(copy, texture);
    Ref<ShaderResourceView> copyView;
    ASSERT_EQ(m_device->CreateShaderResourceView(copy, &srvDesc, &copyView), S_OK);
    Ref<ComputeShader> cs;
    ASSERT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), &cs), S_OK);
    m_context->CSSetShader(cs);
    ShaderResourceView* srvs[] = {copyView};
    UnorderedAccessView* uavs[] = {uav};
    m_context->CSSetShaderResources(0, 1, srvs);
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    m_context->Dispatch(1, 1, 1);
    std::vector<uint8_t> image = Read(texture);
    EXPECT_EQ(Texel(image, 8, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Texel(image, 8, 3, 5), 0xFF0000FFu + 3);

    // sRGB view of the same storage: a clear of 0.5 is stored encoded.
    rtvDesc.Format = FORMAT_R8G8B8A8_UNORM_SRGB;
    Ref<RenderTargetView> srgb;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, &rtvDesc, &srgb), S_OK);
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    m_context->ClearRenderTargetView(srgb, half);
    EXPECT_TRUE(Near(Read(texture), 8, 1, 1, {188, 188, 188, 255}));
}

TEST_F(GpuResourceTest, MultisampledRenderResolves)
{
    Ref<Texture2D> msaa = MakeTarget(32, 32, FORMAT_R8G8B8A8_UNORM, BIND_RENDER_TARGET, 4);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(msaa, nullptr, &rtv), S_OK);
    const float black[4] = {0, 0, 0, 1};
    m_context->ClearRenderTargetView(rtv, black);
    // Half-plane split along the diagonal: edge pixels come out partly covered.
    auto vs = MakeBlob(STAGE_VERTEX, R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
void main() {
    vec2 p[3] = vec2[](vec2(-1, 1), vec2(1, 1), vec2(-1, -1));
    gl_Position = vec4(p[gl_VertexID], 0.5, 1.0);
}
)");
    auto ps = MakeBlob(STAGE_PIXEL, "#version 450\nlayout(location = 0) out vec4 t;\nvoid main() { t = vec4(1); }\n");
    Ref<VertexShader> vertex;
    Ref<PixelShader> pixel;
    ASSERT_EQ(m_device->CreateVertexShader(vs.data(), vs.size(), &vertex), S_OK);
    ASSERT_EQ(m_device->CreatePixelShader(ps.data(), ps.size(), &pixel), S_OK);
    RenderTargetView* rtvs[] = {rtv};
    m_context->OMSetRenderTargets(1, rtvs, nullptr);
    Viewport vp{0, 0, 32, 32, 0, 1};
    m_context->RSSetViewports(1, &vp);
    m_context->VSSetShader(vertex);
    m_context->PSSetShader(pixel);
    m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_context->Draw(3, 0);
    Ref<Texture2D> resolved = MakeTarget(32, 32);
    m_context->ResolveSubresource(resolved, 0, msaa, 0, FORMAT_R8G8B8A8_UNORM);
    std::vector<uint8_t> image = Read(resolved);
    EXPECT_TRUE(Near(image, 32, 2, 2, {255, 255, 255, 255}));
    EXPECT_TRUE(Near(image, 32, 29, 29, {0, 0, 0, 255}));
    int partial = 0;
    for (uint32_t i = 0; i < 32; ++i) {
        uint8_t v = image[(size_t(i) * 32 + (31 - i)) * 4];
        partial += v > 10 && v < 245;
    }
    EXPECT_GT(partial, 8); // the diagonal is antialiased
}

TEST_F(GpuResourceTest, StagingReadDoesNotWaitButArrives)
{
    Ref<Texture2D> target = MakeTarget(256, 256);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, &rtv), S_OK);
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    m_context->ClearRenderTargetView(rtv, color);
    Texture2DDesc desc;
    target->GetDesc(&desc);
    desc.Usage = USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = CPU_ACCESS_READ;
    Ref<Texture2D> staging;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
    m_context->CopyResource(staging, target);
    MappedSubresource mapped;
    HRESULT hr = DXGI_ERROR_WAS_STILL_DRAWING;
    int polls = 0;
    auto start = std::chrono::steady_clock::now();
    while ((hr = m_context->Map(staging, 0, MAP_READ, MAP_FLAG_DO_NOT_WAIT, &mapped)) == DXGI_ERROR_WAS_STILL_DRAWING &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        ++polls;
        std::this_thread::yield();
    }
    ASSERT_EQ(hr, S_OK) << "after " << polls << " polls";
    EXPECT_EQ(mapped.RowPitch, 256u * 4u);
    const uint8_t* row = static_cast<const uint8_t*>(mapped.pData) + 200 * mapped.RowPitch;
    EXPECT_EQ(row[4 * 100 + 1], 255);
    EXPECT_EQ(row[4 * 100 + 0], 0);
    m_context->Unmap(staging, 0);
}

TEST_F(GpuResourceTest, TimestampsIncreaseAndEventsComplete)
{
    QueryDesc desc;
    desc.Query = QUERY_TIMESTAMP_DISJOINT;
    Ref<Query> disjoint, first, second, event;
    ASSERT_EQ(m_device->CreateQuery(&desc, &disjoint), S_OK);
    desc.Query = QUERY_TIMESTAMP;
    ASSERT_EQ(m_device->CreateQuery(&desc, &first), S_OK);
    ASSERT_EQ(m_device->CreateQuery(&desc, &second), S_OK);
    desc.Query = QUERY_EVENT;
    ASSERT_EQ(m_device->CreateQuery(&desc, &event), S_OK);
    Ref<Texture2D> target = MakeTarget(256, 256);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, &rtv), S_OK);

    m_context->Begin(disjoint);
    m_context->End(first);
    const float color[4] = {1, 1, 1, 1};
    for (int i = 0; i < 20; ++i) m_context->ClearRenderTargetView(rtv, color);
    m_context->End(second);
    m_context->End(disjoint);
    m_context->End(event);

    auto wait = [&](Query* q, void* data, uint32_t size) {
        HRESULT hr;
        while ((hr = m_context->GetData(q, data, size, 0)) == S_FALSE) std::this_thread::yield();
        return hr;
    };
    uint64_t t0 = 0, t1 = 0;
    QueryDataTimestampDisjoint info;
    int32_t done = 0;
    ASSERT_EQ(wait(first, &t0, sizeof(t0)), S_OK);
    ASSERT_EQ(wait(second, &t1, sizeof(t1)), S_OK);
    ASSERT_EQ(wait(disjoint, &info, sizeof(info)), S_OK);
    ASSERT_EQ(wait(event, &done, sizeof(done)), S_OK);
    EXPECT_GT(t0, 0u);
    EXPECT_GT(t1, t0);
    EXPECT_EQ(info.Frequency, 1000000000ull);
    EXPECT_EQ(info.Disjoint, 0);
    EXPECT_EQ(done, 1);
    uint32_t small = 0;
    EXPECT_EQ(m_context->GetData(first, &small, sizeof(small), 0), E_INVALIDARG);
}

TEST_F(GpuResourceTest, ReadOnlyDepthIsSampledWhileBound)
{
    Texture2DDesc desc;
    desc.Width = desc.Height = 16;
    desc.Format = FORMAT_R24G8_TYPELESS;
    desc.BindFlags = BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE;
    Ref<Texture2D> depth;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &depth), S_OK);
    DepthStencilViewDesc dsvDesc;
    dsvDesc.Format = FORMAT_D24_UNORM_S8_UINT;
    dsvDesc.ViewDimension = DSV_DIMENSION_TEXTURE2D;
    Ref<DepthStencilView> writable, readOnly;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, &dsvDesc, &writable), S_OK);
    dsvDesc.Flags = DSV_READ_ONLY_DEPTH;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, &dsvDesc, &readOnly), S_OK);
    ShaderResourceViewDesc srvDesc;
    srvDesc.Format = FORMAT_R24_UNORM_X8_TYPELESS;
    srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2D;
    Ref<ShaderResourceView> srv;
    ASSERT_EQ(m_device->CreateShaderResourceView(depth, &srvDesc, &srv), S_OK);
    m_context->ClearDepthStencilView(writable, CLEAR_DEPTH, 0.25f, 0);

    Ref<Texture2D> target = MakeTarget(16, 16);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, &rtv), S_OK);
    auto vs = MakeBlob(STAGE_VERTEX, kFullscreenVs);
    auto ps = MakeBlob(STAGE_PIXEL, R"(#version 450
uniform sampler2D Depth;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 target;
void main() { target = vec4(texelFetch(Depth, ivec2(gl_FragCoord.xy), 0).r); }
)", {Binding(ShaderBindingKind::Texture, 0, "Depth")});
    Ref<VertexShader> vertex;
    Ref<PixelShader> pixel;
    ASSERT_EQ(m_device->CreateVertexShader(vs.data(), vs.size(), &vertex), S_OK);
    ASSERT_EQ(m_device->CreatePixelShader(ps.data(), ps.size(), &pixel), S_OK);
    RenderTargetView* rtvs[] = {rtv};
    m_context->OMSetRenderTargets(1, rtvs, readOnly);
    ShaderResourceView* srvs[] = {srv};
    m_context->PSSetShaderResources(0, 1, srvs);
    // Bound with the read-only view, the depth stays readable.
    ShaderResourceView* bound = nullptr;
    m_context->PSGetShaderResources(0, 1, &bound);
    EXPECT_EQ(bound, srv.get());
    if (bound) bound->Release();
    Viewport vp{0, 0, 16, 16, 0, 1};
    m_context->RSSetViewports(1, &vp);
    m_context->VSSetShader(vertex);
    m_context->PSSetShader(pixel);
    DepthStencilDesc lessEqual;
    lessEqual.DepthFunc = COMPARISON_ALWAYS;
    Ref<DepthStencilState> state;
    ASSERT_EQ(m_device->CreateDepthStencilState(&lessEqual, &state), S_OK);
    m_context->OMSetDepthStencilState(state, 0);
    m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_context->Draw(3, 0);
    EXPECT_TRUE(Near(Read(target), 16, 5, 5, {64, 64, 64, 64}));

    // Binding the writable view pushes the depth out of the input slots.
    m_context->OMSetRenderTargets(1, rtvs, writable);
    m_context->PSGetShaderResources(0, 1, &bound);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(GpuResourceTest, CubeArrayMipAndSliceViews)
{
    // A cube array of two cubes, three levels; each face filled through its own slice view.
    Texture2DDesc desc;
    desc.Width = desc.Height = 8;
    desc.MipLevels = 3;
    desc.ArraySize = 12;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE;
    desc.MiscFlags = RESOURCE_MISC_TEXTURECUBE | RESOURCE_MISC_GENERATE_MIPS;
    Ref<Texture2D> cube;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &cube), S_OK);
    for (uint32_t slice = 0; slice < 12; ++slice) {
        RenderTargetViewDesc rtvDesc;
        rtvDesc.ViewDimension = RTV_DIMENSION_TEXTURE2DARRAY;
        rtvDesc.FirstArraySlice = slice;
        rtvDesc.ArraySize = 1;
        Ref<RenderTargetView> rtv;
        ASSERT_EQ(m_device->CreateRenderTargetView(cube, &rtvDesc, &rtv), S_OK);
        const float color[4] = {slice / 11.0f, 0, 0, 1};
        m_context->ClearRenderTargetView(rtv, color);
    }
    Ref<ShaderResourceView> all;
    ASSERT_EQ(m_device->CreateShaderResourceView(cube, nullptr, &all), S_OK);
    ShaderResourceViewDesc cubeArrayDesc;
    all->GetDesc(&cubeArrayDesc);
    EXPECT_EQ(cubeArrayDesc.ViewDimension, SRV_DIMENSION_TEXTURECUBEARRAY);
    m_context->GenerateMips(all);
    // Level 2 of slice 7 is 2x2 and keeps the slice's colour.
    std::vector<uint8_t> level = Read(cube, 2 + 7 * 3);
    ASSERT_EQ(level.size(), 2u * 2u * 4u);
    EXPECT_TRUE(Near(level, 2, 1, 1, {int(7 / 11.0f * 255 + 0.5f), 0, 0, 255}));
    // A 2D-array view of one level, and a 2D view of one slice.
    ShaderResourceViewDesc levelDesc;
    levelDesc.ViewDimension = SRV_DIMENSION_TEXTURE2DARRAY;
    levelDesc.MostDetailedMip = 1;
    levelDesc.MipLevels = 1;
    Ref<ShaderResourceView> levelView;
    EXPECT_EQ(m_device->CreateShaderResourceView(cube, &levelDesc, &levelView), S_OK);
    levelDesc.ViewDimension = SRV_DIMENSION_TEXTURE3D;
    Ref<ShaderResourceView> wrong;
    EXPECT_LT(m_device->CreateShaderResourceView(cube, &levelDesc, &wrong), 0);
}

TEST_F(GpuResourceTest, BlockCompressedTextureWrittenAsIntegers)
{
    // An 8x8 BC1 texture is 2x2 blocks of 8 bytes; compute writes each block as one R32G32_UINT texel.
    Texture2DDesc desc;
    desc.Width = desc.Height = 8;
    desc.Format = FORMAT_BC1_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS;
    Ref<Texture2D> bc1;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &bc1), S_OK);
    UnorderedAccessViewDesc uavDesc;
    uavDesc.Format = FORMAT_R32G32_UINT;
    uavDesc.ViewDimension = UAV_DIMENSION_TEXTURE2D;
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(bc1, &uavDesc, &uav), S_OK);
    // Block: colour0 = pure red (0xF800), colour1 = 0, all indices 0 -> every texel red.
    auto blob = MakeBlob(STAGE_COMPUTE, R"(#version 450
layout(local_size_x = 2, local_size_y = 2) in;
layout(rg32ui) uniform writeonly uimage2D Blocks;
void main() { imageStore(Blocks, ivec2(gl_GlobalInvocationID.xy), uvec4(0x0000F800u, 0u, 0u, 0u)); }
)", {Binding(ShaderBindingKind::Image, 0, "Blocks")});
    Ref<ComputeShader> cs;
    ASSERT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), &cs), S_OK);
    m_context->CSSetShader(cs);
    UnorderedAccessView* uavs[] = {uav};
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    m_context->Dispatch(1, 1, 1);
    std::vector<uint8_t> blocks = Read(bc1);
    ASSERT_EQ(blocks.size(), 32u);
    for (int b = 0; b < 4; ++b) {
        uint32_t word;
        std::memcpy(&word, &blocks[b * 8], 4);
        EXPECT_EQ(word, 0x0000F800u) << b;
    }
}
