// Typeless aliasing, multisampling and resolve, staging reads that do not
// wait, queries, cube and array views, mips, and the block-compressed twin.
#include "support/gpu/GpuFixture.h"

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/gl/GlFunctions.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

// These tests drive the fixture's GPU device and context through resource creation, views, copies,
// queries and driver reports. A test builds its own resources, issues GPU work, then brings the
// result back through Read or a mapped staging texture and compares texels with values worked out
// by hand. Within a test the steps build on one another, since later checks often reuse a texture,
// descriptor or captured image from earlier ones. Two tests collect log messages in function-local
// statics, which they clear before installing a hook, and they put the previous hook back
// afterwards.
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
    // The typeless format leaves the interpretation to the views, so UNORM, UINT, sRGB and
    // R32_UINT views can all be made over the same four bytes per texel.
    desc.Format = FORMAT_R8G8B8A8_TYPELESS;
    desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS;
    Ref<Texture2D> texture;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, texture.Put()), S_OK);
    RenderTargetViewDesc rtvDesc;
    rtvDesc.Format = FORMAT_R8G8B8A8_UNORM;
    rtvDesc.ViewDimension = RTV_DIMENSION_TEXTURE2D;
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, &rtvDesc, rtv.Put()), S_OK);
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Red with full alpha is stored as the bytes FF 00 00 FF, which read as one little-endian word
    // give 0xFF0000FF. The compute pass starts from that word.
    m_context->ClearRenderTargetView(rtv, color);

    ShaderResourceViewDesc srvDesc;
    srvDesc.Format = FORMAT_R8G8B8A8_UINT;
    srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2D;
    Ref<ShaderResourceView> srv;
    ASSERT_EQ(m_device->CreateShaderResourceView(texture, &srvDesc, srv.Put()), S_OK);
    UnorderedAccessViewDesc uavDesc;
    uavDesc.Format = FORMAT_R32_UINT;
    uavDesc.ViewDimension = UAV_DIMENSION_TEXTURE2D;
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(texture, &uavDesc, uav.Put()), S_OK);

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
    // The copy is made from the same descriptor, so it matches in size and format as CopyResource
    // requires, and srvDesc can be used again for its UINT view.
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, copy.Put()), S_OK);
    m_context->CopyResource(copy, texture);
    Ref<ShaderResourceView> copyView;
    ASSERT_EQ(m_device->CreateShaderResourceView(copy, &srvDesc, copyView.Put()), S_OK);
    Ref<ComputeShader> cs;
    ASSERT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), cs.Put()), S_OK);
    m_context->CSSetShader(cs);
    ShaderResourceView* srvs[] = {copyView};
    UnorderedAccessView* uavs[] = {uav};
    m_context->CSSetShaderResources(0, 1, srvs);
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    // One group of 8 x 8 threads covers the 8 x 8 texture exactly, so every texel is written once.
    m_context->Dispatch(1, 1, 1);
    std::vector<uint8_t> image = Read(texture);
    EXPECT_EQ(Texel(image, 8, 0, 0), 0xFF0000FFu);
    // The shader adds the column to the word, so x = 3 gives 0xFF0000FF + 3 = 0xFF000102. The
    // carry passes from the red byte into the green one, which shows that the texel was written as
    // a single 32-bit integer and not as four channels.
    EXPECT_EQ(Texel(image, 8, 3, 5), 0xFF0000FFu + 3);

    // sRGB view of the same storage: a clear of 0.5 is stored encoded.
    rtvDesc.Format = FORMAT_R8G8B8A8_UNORM_SRGB;
    Ref<RenderTargetView> srgb;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, &rtvDesc, srgb.Put()), S_OK);
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    m_context->ClearRenderTargetView(srgb, half);
    // Encoding 0.5 gives 1.055 * 0.5^(1/2.4) - 0.055, about 0.735, and 0.735 * 255 is about 188.
    // Alpha is not encoded, so 1.0 stays 255. Through the plain UNORM view the same clear would
    // have stored about 128.
    EXPECT_TRUE(Near(Read(texture), 8, 1, 1, {188, 188, 188, 255}));
}

TEST_F(GpuResourceTest, MultisampledRenderResolves)
{
    Ref<Texture2D> msaa = MakeTarget(32, 32, FORMAT_R8G8B8A8_UNORM, BIND_RENDER_TARGET, 4);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(msaa, nullptr, rtv.Put()), S_OK);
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
    ASSERT_EQ(m_device->CreateVertexShader(vs.data(), vs.size(), vertex.Put()), S_OK);
    ASSERT_EQ(m_device->CreatePixelShader(ps.data(), ps.size(), pixel.Put()), S_OK);
    RenderTargetView* rtvs[] = {rtv};
    m_context->OMSetRenderTargets(1, rtvs, nullptr);
    Viewport vp{0, 0, 32, 32, 0, 1};
    m_context->RSSetViewports(1, &vp);
    m_context->VSSetShader(vertex);
    m_context->PSSetShader(pixel);
    m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // The three vertices run top left, top right, bottom left, which is clockwise on screen and so
    // front-facing under Direct3D's default culling. They cover the upper left half of the target.
    m_context->Draw(3, 0);
    Ref<Texture2D> resolved = MakeTarget(32, 32);
    // The resolve averages each pixel's samples into a single-sample texture, and it is that
    // texture which is read back. It has to follow the draw, as it takes the samples as they
    // stand.
    m_context->ResolveSubresource(resolved, 0, msaa, 0, FORMAT_R8G8B8A8_UNORM);
    std::vector<uint8_t> image = Read(resolved);
    // Pixel (2, 2) lies well inside the triangle and (29, 29) well outside, so neither is touched
    // by the edge and both keep a pure colour after the resolve.
    EXPECT_TRUE(Near(image, 32, 2, 2, {255, 255, 255, 255}));
    EXPECT_TRUE(Near(image, 32, 29, 29, {0, 0, 0, 255}));
    int partial = 0;
    for (uint32_t i = 0; i < 32; ++i) {
        // The edge runs from the top right corner to the bottom left, so row i is probed at column
        // 31 - i: row 0 at x = 31, row 31 at x = 0. The factor 4 steps over RGBA8 texels, and the
        // byte read is red.
        uint8_t v = image[(size_t(i) * 32 + (31 - i)) * 4];
        // Fully covered pixels hold 255 and uncovered ones 0; the margins of 10 leave both out, so
        // only blended values count. Without multisampling every pixel would be one or the other
        // and the count would stay 0.
        partial += v > 10 && v < 245;
    }
    EXPECT_GT(partial, 8); // the diagonal is antialiased
}

TEST_F(GpuResourceTest, StagingReadDoesNotWaitButArrives)
{
    Ref<Texture2D> target = MakeTarget(256, 256);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, rtv.Put()), S_OK);
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    m_context->ClearRenderTargetView(rtv, color);
    Texture2DDesc desc;
    // Starting from the target's own description keeps size and format equal, which the
    // whole-resource copy needs. Only the usage, bind and CPU access fields change, because a
    // staging texture cannot be bound to the pipeline.
    target->GetDesc(&desc);
    desc.Usage = USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = CPU_ACCESS_READ;
    Ref<Texture2D> staging;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, staging.Put()), S_OK);
    m_context->CopyResource(staging, target);
    MappedSubresource mapped;
    HRESULT hr = DXGI_ERROR_WAS_STILL_DRAWING;
    int polls = 0;
    auto start = std::chrono::steady_clock::now();
    // Map is called before the clock is looked at, so there is at least one attempt and hr holds
    // the result of the latest one. A copy that is still pending after 20 seconds ends the loop
    // with DXGI_ERROR_WAS_STILL_DRAWING, which fails the assertion below instead of hanging the
    // test.
    while ((hr = m_context->Map(staging, 0, MAP_READ, MAP_FLAG_DO_NOT_WAIT, &mapped)) == DXGI_ERROR_WAS_STILL_DRAWING &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        ++polls;
        std::this_thread::yield();
    }
    ASSERT_EQ(hr, S_OK) << "after " << polls << " polls";
    EXPECT_EQ(mapped.RowPitch, 256u * 4u);
    // Rows are found by RowPitch. In row 200, texel 100 starts at byte 400, so byte 401 is its
    // green channel and byte 400 its red one.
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
    ASSERT_EQ(m_device->CreateQuery(&desc, disjoint.Put()), S_OK);
    desc.Query = QUERY_TIMESTAMP;
    ASSERT_EQ(m_device->CreateQuery(&desc, first.Put()), S_OK);
    ASSERT_EQ(m_device->CreateQuery(&desc, second.Put()), S_OK);
    desc.Query = QUERY_EVENT;
    ASSERT_EQ(m_device->CreateQuery(&desc, event.Put()), S_OK);
    Ref<Texture2D> target = MakeTarget(256, 256);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, rtv.Put()), S_OK);

    // The disjoint query is a bracket with a Begin and an End, and both timestamps must fall
    // inside it for its frequency and disjoint flag to apply to them. Timestamp and event queries
    // mark a single point and so take only an End.
    m_context->Begin(disjoint);
    m_context->End(first);
    const float color[4] = {1, 1, 1, 1};
    // The repeated clears give the GPU work between the two stamps, so that the second can be
    // expected to be strictly later than the first.
    for (int i = 0; i < 20; ++i) m_context->ClearRenderTargetView(rtv, color);
    m_context->End(second);
    m_context->End(disjoint);
    m_context->End(event);

    // GetData answers S_FALSE while the result is pending, so this polls, yielding the processor
    // between tries, and hands back the first other result, success or error. The size passed in
    // must be that of the query's own result type.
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
    // A frequency of 1,000,000,000 ticks per second means the timestamps count nanoseconds.
    EXPECT_EQ(info.Frequency, 1000000000ull);
    EXPECT_EQ(info.Disjoint, 0);
    EXPECT_EQ(done, 1);
    uint32_t small = 0;
    // A timestamp is 8 bytes, so a 4-byte destination is refused even though the result is ready.
    // The earlier successful wait on this query rules out S_FALSE as the answer.
    EXPECT_EQ(m_context->GetData(first, &small, sizeof(small), 0), E_INVALIDARG);
}

TEST_F(GpuResourceTest, ReadOnlyDepthIsSampledWhileBound)
{
    Texture2DDesc desc;
    desc.Width = desc.Height = 16;
    // Typeless storage is what lets one texture carry both a D24_UNORM_S8_UINT depth view and an
    // R24_UNORM_X8_TYPELESS shader view.
    desc.Format = FORMAT_R24G8_TYPELESS;
    desc.BindFlags = BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE;
    Ref<Texture2D> depth;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, depth.Put()), S_OK);
    DepthStencilViewDesc dsvDesc;
    dsvDesc.Format = FORMAT_D24_UNORM_S8_UINT;
    dsvDesc.ViewDimension = DSV_DIMENSION_TEXTURE2D;
    Ref<DepthStencilView> writable, readOnly;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, &dsvDesc, writable.Put()), S_OK);
    // The second view differs from the first only in this flag. It promises that depth will not be
    // written through the view, and that is the condition for sampling the same texture while it
    // is bound as depth.
    dsvDesc.Flags = DSV_READ_ONLY_DEPTH;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, &dsvDesc, readOnly.Put()), S_OK);
    ShaderResourceViewDesc srvDesc;
    srvDesc.Format = FORMAT_R24_UNORM_X8_TYPELESS;
    srvDesc.ViewDimension = SRV_DIMENSION_TEXTURE2D;
    Ref<ShaderResourceView> srv;
    ASSERT_EQ(m_device->CreateShaderResourceView(depth, &srvDesc, srv.Put()), S_OK);
    // The clear writes depth, so it goes through the writable view. Stencil is left out of the
    // flags, so the last argument has no effect.
    m_context->ClearDepthStencilView(writable, CLEAR_DEPTH, 0.25f, 0);

    Ref<Texture2D> target = MakeTarget(16, 16);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, rtv.Put()), S_OK);
    auto blobs = HlslBlobs(kDepthShaders, {{STAGE_VERTEX, "VS"}, {STAGE_PIXEL, "PS"}});
    ASSERT_EQ(blobs.size(), 2u);
    const std::vector<uint8_t>& vs = blobs[0];
    const std::vector<uint8_t>& ps = blobs[1];
    Ref<VertexShader> vertex;
    Ref<PixelShader> pixel;
    ASSERT_EQ(m_device->CreateVertexShader(vs.data(), vs.size(), vertex.Put()), S_OK);
    ASSERT_EQ(m_device->CreatePixelShader(ps.data(), ps.size(), pixel.Put()), S_OK);
    RenderTargetView* rtvs[] = {rtv};
    // The read-only view is bound before the shader resource. Had the writable view been bound
    // here, the depth texture could not have stayed in the pixel shader's slot.
    m_context->OMSetRenderTargets(1, rtvs, readOnly);
    ShaderResourceView* srvs[] = {srv};
    m_context->PSSetShaderResources(0, 1, srvs);
    // Bound with the read-only view, the depth stays readable.
    ShaderResourceView* bound = nullptr;
    m_context->PSGetShaderResources(0, 1, &bound);
    EXPECT_EQ(bound, srv.Get());
    // The getter adds a reference for its caller, so it is given back here. The check on null
    // matters when the expectation above has failed and the slot was empty.
    if (bound) bound->Release();
    Viewport vp{0, 0, 16, 16, 0, 1};
    m_context->RSSetViewports(1, &vp);
    m_context->VSSetShader(vertex);
    m_context->PSSetShader(pixel);
    DepthStencilDesc lessEqual;
    // The triangle is drawn at depth 0.5, behind the stored 0.25, so Direct3D's default LESS
    // comparison would reject every pixel and leave nothing to check. ALWAYS lets the draw through
    // whatever the stored depth is.
    lessEqual.DepthFunc = COMPARISON_ALWAYS;
    Ref<DepthStencilState> state;
    ASSERT_EQ(m_device->CreateDepthStencilState(&lessEqual, state.Put()), S_OK);
    m_context->OMSetDepthStencilState(state, 0);
    m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_context->Draw(3, 0);
    // The shader returns the loaded depth as a scalar, which HLSL spreads over all four channels,
    // alpha included: 0.25 * 255 = 63.75, stored as 64.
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
    // Six faces for each of two cubes make 12 slices. Slice 7 is therefore the second face of the
    // second cube.
    desc.ArraySize = 12;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE;
    // GENERATE_MIPS is needed for the GenerateMips call below, and in Direct3D it also requires
    // both of the bind flags set above.
    desc.MiscFlags = RESOURCE_MISC_TEXTURECUBE | RESOURCE_MISC_GENERATE_MIPS;
    Ref<Texture2D> cube;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, cube.Put()), S_OK);
    for (uint32_t slice = 0; slice < 12; ++slice) {
        RenderTargetViewDesc rtvDesc;
        rtvDesc.ViewDimension = RTV_DIMENSION_TEXTURE2DARRAY;
        rtvDesc.FirstArraySlice = slice;
        // A one-slice array view limits the clear to a single face. A wider view would paint its
        // neighbours too and lose the distinct colour that identifies each slice.
        rtvDesc.ArraySize = 1;
        Ref<RenderTargetView> rtv;
        ASSERT_EQ(m_device->CreateRenderTargetView(cube, &rtvDesc, rtv.Put()), S_OK);
        const float color[4] = {slice / 11.0f, 0, 0, 1};
        m_context->ClearRenderTargetView(rtv, color);
    }
    Ref<ShaderResourceView> all;
    // With no descriptor the device chooses the view itself. Reading the description back shows
    // the choice: twelve cube-flagged slices become a cube array rather than a plain 2D array or a
    // single cube.
    ASSERT_EQ(m_device->CreateShaderResourceView(cube, nullptr, all.Put()), S_OK);
    ShaderResourceViewDesc cubeArrayDesc;
    all->GetDesc(&cubeArrayDesc);
    EXPECT_EQ(cubeArrayDesc.ViewDimension, SRV_DIMENSION_TEXTURECUBEARRAY);
    m_context->GenerateMips(all);
    // Level 2 of slice 7 is 2x2 and keeps the slice's colour.
    std::vector<uint8_t> level = Read(cube, 2 + 7 * 3);
    // A subresource index is mip + slice * mip count, so level 2 of slice 7 is 2 + 7 * 3 = 23. Two
    // halvings take 8 texels to 2, which gives 2 * 2 texels of 4 bytes, or 16 bytes.
    ASSERT_EQ(level.size(), 2u * 2u * 4u);
    // Slice 7 was cleared to 7/11, which is about 162 of 255. A flat colour survives the averaging
    // unchanged, so any other value would mean that faces were mixed or the wrong subresource was
    // read.
    EXPECT_TRUE(Near(level, 2, 1, 1, {int(7 / 11.0f * 255 + 0.5f), 0, 0, 255}));
    // A 2D-array view of one level, and a 2D view of one slice.
    ShaderResourceViewDesc levelDesc;
    levelDesc.ViewDimension = SRV_DIMENSION_TEXTURE2DARRAY;
    levelDesc.MostDetailedMip = 1;
    levelDesc.MipLevels = 1;
    Ref<ShaderResourceView> levelView;
    EXPECT_EQ(m_device->CreateShaderResourceView(cube, &levelDesc, levelView.Put()), S_OK);
    // Only the dimension is changed from the view accepted above. A volume view cannot be made
    // over a 2D texture, and failure shows as a negative HRESULT.
    levelDesc.ViewDimension = SRV_DIMENSION_TEXTURE3D;
    Ref<ShaderResourceView> wrong;
    EXPECT_LT(m_device->CreateShaderResourceView(cube, &levelDesc, wrong.Put()), 0);
}

TEST_F(GpuResourceTest, BlockCompressedTextureWrittenAsIntegers)
{
    // An 8x8 BC1 texture is 2x2 blocks of 8 bytes; compute writes each block as one R32G32_UINT texel.
    Texture2DDesc desc;
    desc.Width = desc.Height = 8;
    desc.Format = FORMAT_BC1_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS;
    Ref<Texture2D> bc1;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, bc1.Put()), S_OK);
    UnorderedAccessViewDesc uavDesc;
    // A BC1 block and an R32G32_UINT texel are both 8 bytes, so the view is addressed in blocks: 2
    // x 2 texels for the 8 x 8 texture, the same as the shader's thread group.
    uavDesc.Format = FORMAT_R32G32_UINT;
    uavDesc.ViewDimension = UAV_DIMENSION_TEXTURE2D;
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(bc1, &uavDesc, uav.Put()), S_OK);
    // Block: colour0 = pure red (0xF800), colour1 = 0, all indices 0 -> every texel red.
    DispatchWith(R"(
RWTexture2D<uint2> Blocks : register(u0);
[numthreads(2, 2, 1)]
void main(uint3 id : SV_DispatchThreadID) { Blocks[id.xy] = uint2(0x0000F800u, 0u); }
)", uav, 1, 1, 1);
    std::vector<uint8_t> blocks = Read(bc1);
    // Read returns the compressed bytes and not decoded colours: 4 blocks of 8 bytes are 32, where
    // 8 x 8 decoded RGBA8 texels would be 256.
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
    ASSERT_EQ(m_device->CreateTexture3D(&desc, nullptr, volume.Put()), S_OK);
    float slice[16];
    for (float& v : slice) v = 0.5f;
    // The box is left, top, front, right, bottom, back, with the last three exclusive, so this
    // selects the whole of slice 2 alone. In the upload below, 16 is the bytes per row of four
    // floats and 64 the bytes per slice.
    Box box{0, 0, 2, 4, 4, 3};
    m_context->UpdateSubresource(volume, 0, &box, slice, 16, 64);
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(volume, nullptr, uav.Put()), S_OK);
    DispatchWith(R"(
RWTexture3D<float> Volume : register(u0);
[numthreads(4, 4, 4)]
void main(uint3 id : SV_DispatchThreadID) { Volume[id] = Volume[id] + float(id.z); }
)", uav, 1, 1, 1);
    desc.Usage = USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = CPU_ACCESS_READ;
    Ref<Texture3D> staging;
    ASSERT_EQ(m_device->CreateTexture3D(&desc, nullptr, staging.Put()), S_OK);
    m_context->CopyResource(staging, volume);
    MappedSubresource mapped;
    ASSERT_EQ(m_context->Map(staging, 0, MAP_READ, 0, &mapped), S_OK);
    // The lookups below treat the mapped memory as one tight array, which holds only when a row is
    // 16 bytes and a slice 64, so both pitches are asserted first.
    ASSERT_EQ(mapped.RowPitch, 16u);
    ASSERT_EQ(mapped.DepthPitch, 64u);
    const auto* texels = static_cast<const float*>(mapped.pData);
    // Texels are indexed as z * 16 + y * 4 + x. Slices 1 and 3 were not uploaded and count from
    // zero, giving 0 + 1 = 1 and 0 + 3 = 3, while slice 2 gives 0.5 + 2 = 2.5.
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
    // Initial data is one entry per subresource, so a two-slice array with a single level takes
    // two entries, in slice order.
    SubresourceData data[2] = {{first, 8, 0}, {second, 8, 0}};
    Ref<Texture1D> line;
    ASSERT_EQ(m_device->CreateTexture1D(&lineDesc, data, line.Put()), S_OK);
    lineDesc.Usage = USAGE_STAGING;
    lineDesc.BindFlags = 0;
    lineDesc.CPUAccessFlags = CPU_ACCESS_READ;
    Ref<Texture1D> lineCopy;
    ASSERT_EQ(m_device->CreateTexture1D(&lineDesc, nullptr, lineCopy.Put()), S_OK);
    m_context->CopyResource(lineCopy, line);
    // With one level per slice, subresource 1 is the second slice. The Unmap has to name the same
    // subresource.
    ASSERT_EQ(m_context->Map(lineCopy, 1, MAP_READ, 0, &mapped), S_OK);
    EXPECT_EQ(0, std::memcmp(mapped.pData, second, 8));
    m_context->Unmap(lineCopy, 1);
}

namespace {

// Creates a texture for the tests below and reports a failed creation with EXPECT, since the fatal
// ASSERT form cannot be used in a function that returns a value. Staging textures get both CPU
// read and write access, so one texture can be filled and later inspected. When texels are given,
// mips and slices must stay at 1, because only one initial-data entry is passed on.
Ref<Texture2D> MakeTexture(Device* device, uint32_t w, uint32_t h, Format format, Usage usage, uint32_t bind,
                           const void* texels = nullptr, uint32_t mips = 1, uint32_t slices = 1)
{
    Texture2DDesc desc;
    desc.Width = w;
    desc.Height = h;
    desc.MipLevels = mips;
    desc.ArraySize = slices;
    desc.Format = format;
    desc.Usage = usage;
    desc.BindFlags = bind;
    if (usage == USAGE_STAGING) desc.CPUAccessFlags = CPU_ACCESS_READ | CPU_ACCESS_WRITE;
    // Both pitches are left at 0, so the callers hand in rows with no padding between them.
    SubresourceData init{texels, 0, 0};
    Ref<Texture2D> t;
    EXPECT_EQ(device->CreateTexture2D(&desc, texels ? &init : nullptr, t.Put()), S_OK);
    return t;
}

} // namespace

TEST_F(GpuResourceTest, DepthStencilTexelsKeepDirect3DLayout)
{
    // Direct3D's D24S8 texel: depth in the low 24 bits, stencil in the high 8.
    const uint32_t w = 4, h = 4;
    Ref<Texture2D> depth = MakeTexture(m_device, w, h, FORMAT_D24_UNORM_S8_UINT, USAGE_DEFAULT, BIND_DEPTH_STENCIL);
    Ref<DepthStencilView> dsv;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, nullptr, dsv.Put()), S_OK);
    // Packs the bytes read back into one 32-bit word per texel, through memcpy so that alignment
    // and aliasing rules are respected.
    auto words = [&](Texture2D* t) {
        std::vector<uint8_t> bytes = Read(t);
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    };

    // Read back: the GPU's clear comes out in Direct3D's layout.
    m_context->ClearDepthStencilView(dsv, CLEAR_DEPTH | CLEAR_STENCIL, 0.25f, 0x5A);
    std::vector<uint32_t> cleared = words(depth);
    ASSERT_EQ(cleared.size(), w * h);
    // Word 5 is texel (1, 1). The top byte must be exactly the stencil value; depth is allowed one
    // unit either way, because 0.25 * 0xFFFFFF = 4194303.75 is not a whole number.
    EXPECT_EQ(cleared[5] >> 24, 0x5Au);
    EXPECT_NEAR(double(cleared[5] & 0xFFFFFF), 0.25 * 0xFFFFFF, 1.0);

    // Written by UpdateSubresource: the GPU keeps the depth when it clears the stencil alone.
    std::vector<uint32_t> texels(w * h, 0x07400000u);
    m_context->UpdateSubresource(depth, 0, nullptr, texels.data(), w * 4, 0);
    // Only the stencil flag is given, so the depth argument of 0.0 is ignored. The uploaded
    // 0x07400000 keeps its depth 0x400000 and swaps stencil 0x07 for 0x11, giving 0x11400000. Had
    // the upload placed the two fields wrongly, this clear would have damaged the depth.
    m_context->ClearDepthStencilView(dsv, CLEAR_STENCIL, 0.0f, 0x11);
    for (uint32_t v : words(depth)) ASSERT_EQ(v, 0x11400000u);

    // Written through a mapped staging texture and a copy, then partly read back.
    Ref<Texture2D> staging = MakeTexture(m_device, w, h, FORMAT_D24_UNORM_S8_UINT, USAGE_STAGING, 0);
    MappedSubresource mapped;
    ASSERT_EQ(m_context->Map(staging, 0, MAP_WRITE, 0, &mapped), S_OK);
    // Rows are stepped by RowPitch, as a mapped row may be longer than w * 4 bytes. Each texel's
    // depth encodes its position, x from bit 20 and y from bit 16. Both stay below 4, so they do
    // not overlap and do not reach the stencil byte.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mapped.pData) + y * mapped.RowPitch)[x] =
                0x22000000u | (x << 20 | y << 16);
    m_context->Unmap(staging, 0);
    m_context->CopyResource(depth, staging);
    m_context->ClearDepthStencilView(dsv, CLEAR_STENCIL, 0.0f, 0x33);
    std::vector<uint32_t> copied = words(depth);
    EXPECT_EQ(copied[0], 0x33000000u);
    // Texel (3, 2) becomes 0x33320000: stencil 0x33 from the clear, then 3 for x and 2 for y.
    EXPECT_EQ(copied[2 * w + 3], 0x33000000u | (3u << 20 | 2u << 16));
    // A box of the depth into the staging texture: the rest stays as the CPU wrote it.
    Box box{1, 1, 0, 3, 2, 1};
    // The box covers texels (1, 1) and (2, 1), which land at (0, 0) and (1, 0). They bring stencil
    // 0x33 with them, while texel (2, 0), just past the copied pair, still shows the 0x22 the CPU
    // wrote.
    m_context->CopySubresourceRegion(staging, 0, 0, 0, 0, depth, 0, &box);
    ASSERT_EQ(m_context->Map(staging, 0, MAP_READ, 0, &mapped), S_OK);
    const auto* row0 = static_cast<const uint32_t*>(mapped.pData);
    EXPECT_EQ(row0[0], 0x33000000u | (1u << 20 | 1u << 16));
    EXPECT_EQ(row0[1], 0x33000000u | (2u << 20 | 1u << 16));
    EXPECT_EQ(row0[2], 0x22000000u | (2u << 20));
    m_context->Unmap(staging, 0);
}

TEST_F(GpuResourceTest, StagingCopiesTakeBoxes)
{
    // 8x8 RGBA8 texels numbered by position; staging textures cleared to zero.
    const uint32_t n = 8;
    std::vector<uint32_t> numbered(n * n);
    // The full alpha byte keeps even texel 0 different from the zeros in the staging textures, so
    // a copied texel cannot be mistaken for an untouched one.
    for (uint32_t i = 0; i < n * n; ++i) numbered[i] = 0xFF000000u | i;
    Ref<Texture2D> source = MakeTexture(m_device, n, n, FORMAT_R8G8B8A8_UNORM, USAGE_DEFAULT, BIND_SHADER_RESOURCE,
                                        numbered.data());
    std::vector<uint32_t> zero(n * n, 0);
    Ref<Texture2D> staging = MakeTexture(m_device, n, n, FORMAT_R8G8B8A8_UNORM, USAGE_STAGING, 0, zero.data());
    Ref<Texture2D> second = MakeTexture(m_device, n, n, FORMAT_R8G8B8A8_UNORM, USAGE_STAGING, 0, zero.data());
    auto texelsOf = [&](Texture2D* t, uint32_t sub = 0) {
        MappedSubresource mapped;
        EXPECT_EQ(m_context->Map(t, sub, MAP_READ, 0, &mapped), S_OK);
        // DepthPitch is the size of the whole mapped level, so the copy takes in every row.
        // Callers index the result by the level's width, which relies on rows having no padding.
        std::vector<uint32_t> out(mapped.DepthPitch / 4);
        if (mapped.pData) std::memcpy(out.data(), mapped.pData, mapped.DepthPitch);
        m_context->Unmap(t, sub);
        return out;
    };
    // What `image` should hold at (x, y) after a box of `from` landed at (dx, dy).
    auto expectRegion = [&](const std::vector<uint32_t>& image, uint32_t width, const std::vector<uint32_t>& from,
                            uint32_t fromWidth, const Box& b, uint32_t dx, uint32_t dy, uint32_t outside) {
        for (uint32_t y = 0; y < image.size() / width; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // The destination region is half-open: with a box 4 wide landing at dx = 2,
                // columns 2 to 5 are inside and column 6 is not.
                bool inside = x >= dx && x < dx + (b.right - b.left) && y >= dy && y < dy + (b.bottom - b.top);
                uint32_t expected =
                    inside ? from[(y - dy + b.top) * fromWidth + (x - dx + b.left)] : outside;
                // A fatal failure inside a lambda leaves only the lambda, so the calling test
                // carries on with its later steps.
                ASSERT_EQ(image[y * width + x], expected) << x << "," << y;
            }
    };

    // Texture to staging.
    Box box{1, 2, 0, 5, 4, 1};
    // The box is 4 x 2 texels from (1, 2) and lands at (2, 3). Staging texel (2, 3) therefore
    // holds number 2 * 8 + 1 = 17, or 0xFF000011.
    m_context->CopySubresourceRegion(staging, 0, 2, 3, 0, source, 0, &box);
    std::vector<uint32_t> first = texelsOf(staging);
    expectRegion(first, n, numbered, n, box, 2, 3, 0);

    // Staging to staging.
    Box inner{2, 3, 0, 6, 5, 1};
    // This box is exactly the region filled by the previous copy, moved on to the bottom left
    // corner of the second texture. It is checked against the captured image `first`, not against
    // the source.
    m_context->CopySubresourceRegion(second, 0, 0, 6, 0, staging, 0, &inner);
    expectRegion(texelsOf(second), n, first, n, inner, 0, 6, 0);

    // Staging to texture.
    Ref<Texture2D> target = MakeTexture(m_device, n, n, FORMAT_R8G8B8A8_UNORM, USAGE_DEFAULT, BIND_SHADER_RESOURCE,
                                        numbered.data());
    Box corner{0, 0, 0, 3, 2, 1};
    // The second texture holds data in its bottom two rows only, so this corner of it is all zero.
    // Copied over the numbered target it leaves a hole of zeros at the bottom right.
    m_context->CopySubresourceRegion(target, 0, 5, 6, 0, second, 0, &corner);
    std::vector<uint8_t> bytes = Read(target);
    std::vector<uint32_t> result(n * n);
    std::memcpy(result.data(), bytes.data(), bytes.size());
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            // The 3 x 2 region at (5, 6) ends at the texture's right and bottom edges, so the
            // lower bounds are enough.
            bool inside = x >= 5 && y >= 6;
            ASSERT_EQ(result[y * n + x], inside ? 0u : numbered[y * n + x]) << x << "," << y;
        }

    // A box of level 1, slice 1 of a mipmapped array into level 1, slice 1 of its staging twin.
    const uint32_t level1 = 4;
    std::vector<uint32_t> mip1(level1 * level1);
    for (uint32_t i = 0; i < mip1.size(); ++i) mip1[i] = 0xAB000000u | i;
    Ref<Texture2D> array = MakeTexture(m_device, n, n, FORMAT_R8G8B8A8_UNORM, USAGE_DEFAULT, BIND_SHADER_RESOURCE,
                                       nullptr, 2, 2);
    // With two levels per slice, level 1 of slice 1 is subresource 1 + 1 * 2 = 3, the index used
    // for both sides of the copy below.
    m_context->UpdateSubresource(array, 1 + 1 * 2, nullptr, mip1.data(), level1 * 4, 0);
    Ref<Texture2D> arrayStaging = MakeTexture(m_device, n, n, FORMAT_R8G8B8A8_UNORM, USAGE_STAGING, 0, nullptr, 2, 2);
    Box mipBox{1, 1, 0, 3, 4, 1};
    m_context->CopySubresourceRegion(arrayStaging, 3, 2, 0, 0, array, 3, &mipBox);
    std::vector<uint32_t> mipTexels = texelsOf(arrayStaging, 3);
    ASSERT_EQ(mipTexels.size(), mip1.size());
    // The box is 2 x 3 texels from (1, 1) and lands at (2, 0). The two checks take its opposite
    // corners: (1, 1) arrives at (2, 0), and (2, 3) arrives at (3, 2).
    EXPECT_EQ(mipTexels[0 * level1 + 2], mip1[1 * level1 + 1]);
    EXPECT_EQ(mipTexels[2 * level1 + 3], mip1[3 * level1 + 2]);

    // Block-compressed: whole 4x4 blocks move; a box off the blocks or a
    // region past the destination is refused and changes nothing.
    uint8_t blocks[4 * 8];
    for (uint32_t i = 0; i < sizeof(blocks); ++i) blocks[i] = uint8_t(i + 1);
    Texture2DDesc bcDesc;
    bcDesc.Width = bcDesc.Height = 8;
    bcDesc.Format = FORMAT_BC1_UNORM;
    bcDesc.BindFlags = BIND_SHADER_RESOURCE;
    // A row here is a row of blocks: two blocks of 8 bytes make a pitch of 16, and the 8 x 8
    // texture has two such rows.
    SubresourceData bcData{blocks, 16, 0};
    Ref<Texture2D> bc;
    ASSERT_EQ(m_device->CreateTexture2D(&bcDesc, &bcData, bc.Put()), S_OK);
    bcDesc.Usage = USAGE_STAGING;
    bcDesc.BindFlags = 0;
    bcDesc.CPUAccessFlags = CPU_ACCESS_READ;
    uint8_t none[sizeof(blocks)] = {};
    Ref<Texture2D> bcStaging;
    SubresourceData noneData{none, 16, 0};
    ASSERT_EQ(m_device->CreateTexture2D(&bcDesc, &noneData, bcStaging.Put()), S_OK);
    // The hook is a plain function pointer, so its lambda cannot capture anything and the messages
    // have to go to a static. Clearing it first drops what an earlier run of the test in the same
    // process left behind.
    static std::string s_messages;
    s_messages.clear();
    GpuLogHook previous = SetGpuLogHook([](int, const char* message) { s_messages += message; s_messages += "\n"; });
    // The left edge at 2 is not a multiple of 4 and would cut through a block.
    Box offBlocks{2, 0, 0, 6, 4, 1};
    m_context->CopySubresourceRegion(bcStaging, 0, 0, 0, 0, bc, 0, &offBlocks);
    Box whole{0, 0, 0, 8, 8, 1};
    // An 8 x 8 box placed at (4, 4) would reach 12 in a texture only 8 wide and high.
    m_context->CopySubresourceRegion(staging, 0, 4, 4, 0, source, 0, &whole);
    SetGpuLogHook(previous);
    EXPECT_NE(s_messages.find("off its 4x4 blocks"), std::string::npos) << s_messages;
    EXPECT_NE(s_messages.find("outside destination"), std::string::npos) << s_messages;
    // The staging texture still equals the image captured after the first copy, so the refused
    // copy wrote nothing, not even the part that would have fitted.
    EXPECT_EQ(texelsOf(staging), first);
    Box rightBlock{4, 0, 0, 8, 4, 1};
    m_context->CopySubresourceRegion(bcStaging, 0, 0, 4, 0, bc, 0, &rightBlock);
    MappedSubresource mapped;
    ASSERT_EQ(m_context->Map(bcStaging, 0, MAP_READ, 0, &mapped), S_OK);
    ASSERT_EQ(mapped.RowPitch, 16u);
    const auto* out = static_cast<const uint8_t*>(mapped.pData);
    EXPECT_EQ(0, std::memcmp(out + 16, blocks + 8, 8)); // block (1, 0) landed at block (0, 1)
    // These are the first bytes of the other three blocks. The source has no zero bytes, so zeros
    // here show both that the good copy moved one block only and that the refused one left no
    // trace.
    for (uint32_t i : {0u, 8u, 24u}) EXPECT_EQ(out[i], 0) << i;
    m_context->Unmap(bcStaging, 0);
}

TEST_F(GpuResourceTest, BlocksCopyAsTexelsIntoBlockCompressedTextures)
{
    // Two texels of R32G32_UINT are two BC1 blocks, bit for bit: copied into
    // an 8 x 4 BC1 texture on the GPU and into a BC1 staging texture.
    const uint32_t words[4] = {0x001FF800u, 0x55555555u, 0x07E007E0u, 0xFFFF0000u};
    Texture2DDesc desc;
    desc.Width = 2;
    desc.Height = 1;
    desc.Format = FORMAT_R32G32_UINT;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    // The pitch is the whole 16-byte array, as the texture is a single row of two 8-byte texels.
    SubresourceData data{words, sizeof(words), 0};
    Ref<Texture2D> texels;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &data, texels.Put()), S_OK);
    desc.Width = 8;
    desc.Height = 4;
    desc.Format = FORMAT_BC1_UNORM;
    Ref<Texture2D> blocks;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, blocks.Put()), S_OK);
    // The textures differ in texel size, 2 x 1 against 8 x 4, but agree in blocks: 8 x 4 of BC1 is
    // 2 x 1 blocks. Texel (0, 0) becomes block 0 and texel (1, 0) block 1, with no conversion.
    m_context->CopyResource(blocks, texels);
    std::vector<uint8_t> read = Read(blocks);
    ASSERT_EQ(read.size(), sizeof(words));
    EXPECT_EQ(std::memcmp(read.data(), words, sizeof(words)), 0);

    desc.Usage = USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = CPU_ACCESS_READ;
    Ref<Texture2D> staging;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, staging.Put()), S_OK);
    // The staging texture is filled from the integer texels again and not from the BC1 texture, so
    // this checks the reinterpreting copy on its own path into CPU-readable memory.
    m_context->CopyResource(staging, texels);
    MappedSubresource mapped;
    ASSERT_EQ(m_context->Map(staging, 0, MAP_READ, 0, &mapped), S_OK);
    EXPECT_EQ(std::memcmp(mapped.pData, words, sizeof(words)), 0);
    m_context->Unmap(staging, 0);
}

// The driver's own reports reach the layer's log (and through it the
// engine's): an error made straight through OpenGL is logged as an error,
// and one repeated every frame only a bounded number of times.
TEST_F(GpuResourceTest, DriverErrorsReachTheLogABoundedNumberOfTimes)
{
    struct Report {
        int level;
        std::string message;
    };
    // Static because the hook's lambda cannot capture, and cleared so that reports from an earlier
    // run are not counted.
    static std::vector<Report> s_reports;
    s_reports.clear();
    GpuLogHook previous = SetGpuLogHook([](int level, const char* message) { s_reports.push_back({level, message}); });
    Tessarine::Platform::Gpu::gl.BindBuffer(GL_TEXTURE_2D, 0); // not a buffer target
    // The report must have arrived by the time the bad call returns, as nothing here flushes or
    // waits for it.
    ASSERT_FALSE(s_reports.empty()) << "the driver's error was not logged";
    EXPECT_EQ(s_reports[0].level, 2);
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    EXPECT_EQ(s_reports[0].message.rfind("OpenGL: ", 0), 0u) << s_reports[0].message;
    for (int frame = 0; frame < 500; ++frame) Tessarine::Platform::Gpu::gl.BindBuffer(GL_TEXTURE_2D, 0);
    SetGpuLogHook(previous);
    // 501 bad calls may leave at most 65 reports, and the last one kept must be the notice that
    // later ones are dropped, so a reader of the log can tell that it was cut short.
    EXPECT_LE(s_reports.size(), 65u);
    EXPECT_NE(s_reports.back().message.find("further ones are left out"), std::string::npos) << s_reports.back().message;
    // OpenGL keeps its error flags until they are read, and each call returns and clears one.
    // Draining them keeps the deliberate errors from showing up in a later GetError on the same
    // context.
    while (Tessarine::Platform::Gpu::gl.GetError() != GL_NO_ERROR) {
    }
}
