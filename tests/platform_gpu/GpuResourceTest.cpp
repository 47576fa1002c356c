// Typeless aliasing, multisampling and resolve, staging reads that do not
// wait, queries, cube and array views, mips, and the block-compressed twin.
#include "GpuTestSupport.h"

#include <chrono>
#include <thread>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

class GpuResourceTest : public GpuFixture {};

// A full-screen triangle and a pixel shader writing the depth it loads.
const char* kDepthShaders = R"(
Texture2D Depth : register(t0);
struct V { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
V VS(uint id : SV_VertexID)
{
    V o;
    float2 p = float2((id << 1) & 2, id & 2);
    o.uv = p;
    o.pos = float4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.5, 1.0);
    return o;
}
float4 PS(V v) : SV_Target { return Depth.Load(int3(v.pos.xy, 0)).r; }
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
    auto blob = HlslBlob(STAGE_COMPUTE, R"(
Texture2D<uint4> Source : register(t0);
RWTexture2D<uint> Words : register(u0);
[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint4 c = Source.Load(int3(id.xy, 0));
    Words[id.xy] = (c.r | (c.a << 24)) + id.x;
}
)");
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
    auto blobs = HlslBlobs(R"(
float4 VS(uint id : SV_VertexID) : SV_Position
{
    const float2 p[3] = {float2(-1, 1), float2(1, 1), float2(-1, -1)};
    return float4(p[id], 0.5, 1.0);
}
float4 PS() : SV_Target { return 1; }
)", {{STAGE_VERTEX, "VS"}, {STAGE_PIXEL, "PS"}});
    ASSERT_EQ(blobs.size(), 2u);
    const std::vector<uint8_t>& vs = blobs[0];
    const std::vector<uint8_t>& ps = blobs[1];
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
    auto blobs = HlslBlobs(kDepthShaders, {{STAGE_VERTEX, "VS"}, {STAGE_PIXEL, "PS"}});
    ASSERT_EQ(blobs.size(), 2u);
    const std::vector<uint8_t>& vs = blobs[0];
    const std::vector<uint8_t>& ps = blobs[1];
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
    DispatchWith(R"(
RWTexture2D<uint2> Blocks : register(u0);
[numthreads(2, 2, 1)]
void main(uint3 id : SV_DispatchThreadID) { Blocks[id.xy] = uint2(0x0000F800u, 0u); }
)", uav, 1, 1, 1);
    std::vector<uint8_t> blocks = Read(bc1);
    ASSERT_EQ(blocks.size(), 32u);
    for (int b = 0; b < 4; ++b) {
        uint32_t word;
        std::memcpy(&word, &blocks[b * 8], 4);
        EXPECT_EQ(word, 0x0000F800u) << b;
    }
}

TEST_F(GpuResourceTest, VolumeAndLineTexturesRoundTrip)
{
    // 3D: a slice written with UpdateSubresource, a compute UAV over all
    // slices adds each slice's index, read back through a staging volume.
    Texture3DDesc desc;
    desc.Width = desc.Height = desc.Depth = 4;
    desc.Format = FORMAT_R32_FLOAT;
    desc.BindFlags = BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS;
    Ref<Texture3D> volume;
    ASSERT_EQ(m_device->CreateTexture3D(&desc, nullptr, &volume), S_OK);
    float slice[16];
    for (float& v : slice) v = 0.5f;
    Box box{0, 0, 2, 4, 4, 3};
    m_context->UpdateSubresource(volume, 0, &box, slice, 16, 64);
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(volume, nullptr, &uav), S_OK);
    DispatchWith(R"(
RWTexture3D<float> Volume : register(u0);
[numthreads(4, 4, 4)]
void main(uint3 id : SV_DispatchThreadID) { Volume[id] = Volume[id] + float(id.z); }
)", uav, 1, 1, 1);
    desc.Usage = USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = CPU_ACCESS_READ;
    Ref<Texture3D> staging;
    ASSERT_EQ(m_device->CreateTexture3D(&desc, nullptr, &staging), S_OK);
    m_context->CopyResource(staging, volume);
    MappedSubresource mapped;
    ASSERT_EQ(m_context->Map(staging, 0, MAP_READ, 0, &mapped), S_OK);
    ASSERT_EQ(mapped.RowPitch, 16u);
    ASSERT_EQ(mapped.DepthPitch, 64u);
    const auto* texels = static_cast<const float*>(mapped.pData);
    EXPECT_FLOAT_EQ(texels[1 * 16 + 5], 1.0f);
    EXPECT_FLOAT_EQ(texels[2 * 16 + 5], 2.5f);
    EXPECT_FLOAT_EQ(texels[3 * 16 + 15], 3.0f);
    m_context->Unmap(staging, 0);

    // 1D array: the second slice's texels come back as written.
    Texture1DDesc lineDesc;
    lineDesc.Width = 8;
    lineDesc.ArraySize = 2;
    lineDesc.Format = FORMAT_R8_UNORM;
    lineDesc.BindFlags = BIND_SHADER_RESOURCE;
    uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8}, second[8] = {9, 10, 11, 12, 13, 14, 15, 16};
    SubresourceData data[2] = {{first, 8, 0}, {second, 8, 0}};
    Ref<Texture1D> line;
    ASSERT_EQ(m_device->CreateTexture1D(&lineDesc, data, &line), S_OK);
    lineDesc.Usage = USAGE_STAGING;
    lineDesc.BindFlags = 0;
    lineDesc.CPUAccessFlags = CPU_ACCESS_READ;
    Ref<Texture1D> lineCopy;
    ASSERT_EQ(m_device->CreateTexture1D(&lineDesc, nullptr, &lineCopy), S_OK);
    m_context->CopyResource(lineCopy, line);
    ASSERT_EQ(m_context->Map(lineCopy, 1, MAP_READ, 0, &mapped), S_OK);
    EXPECT_EQ(0, std::memcmp(mapped.pData, second, 8));
    m_context->Unmap(lineCopy, 1);
}
