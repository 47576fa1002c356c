// Device creation, clears and read-back.
#include "support/gpu/GpuFixture.h"
#include "support/gpu/TestEffects.h"

#include "platform/gpu/Factory.h"
#include "platform/gpu/FormatInfo.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

// Drives the fixture's device and context through enumeration, clears, depth tests, uploads and
// refusals, and judges them by return codes, object identity or pixels read back. The clear tests
// share one path: MakeTarget gives a texture, a view is made on it, the context clears or draws
// through that view, and Read fetches the bytes that Near compares at chosen pixels. Tests that
// loop over cases call ClearState in each round, so bindings of one case do not reach the next.
// The format test works on tables alone and needs no device.
class GpuDeviceTest : public GpuFixture {};

TEST_F(GpuDeviceTest, AdapterReportsTheRendererAndOneHeadlessOutput)
{
    Ref<Factory> factory;
    ASSERT_EQ(CreateFactory(factory.Put()), S_OK);
    Ref<Adapter> adapter;
    ASSERT_EQ(factory->EnumAdapters1(0, adapter.Put()), S_OK);
    AdapterDesc desc;
    adapter->GetDesc1(&desc);
    EXPECT_EQ(std::string(desc.Description), m_device->GetRendererName());
    EXPECT_FALSE(m_device->GetRendererName().empty());
    Ref<Adapter> none;
    // Index 1 is past the one adapter. A caller that counts upwards until DXGI_ERROR_NOT_FOUND
    // relies on this code to stop; the outputs below end the same way.
    EXPECT_EQ(factory->EnumAdapters1(1, none.Put()), DXGI_ERROR_NOT_FOUND);
    Ref<Output> output;
    ASSERT_EQ(adapter->EnumOutputs(0, output.Put()), S_OK);
    OutputDesc outputDesc;
    output->GetDesc(&outputDesc);
    EXPECT_GT(outputDesc.DesktopCoordinates.right, outputDesc.DesktopCoordinates.left);
    Ref<Output> second;
    EXPECT_EQ(adapter->EnumOutputs(1, second.Put()), DXGI_ERROR_NOT_FOUND);
    EXPECT_EQ(m_device->GetDeviceRemovedReason(), S_OK);
}

TEST_F(GpuDeviceTest, SoftwareRasterizerKeepsFreedHeapFromItsFirstDrawOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no glibc heap to keep";
#endif
    if (!m_device->IsSoftwareRasterizer()) GTEST_SKIP() << "a hardware driver does not bin frames in our heap";
    // A block as large as a big frame's binned triangles, freed. Before the
    // first draw (a model's load) it goes back to the kernel, so the load
    // peaks no higher than what it holds; from the first draw on it stays
    // at the top of the heap instead (else every frame faulted its pages in
    // again).
    constexpr size_t kBlock = 24u << 20;
    // Writing the whole block makes the kernel back its 24 MiB with real pages before they are
    // freed. A null from malloc comes back as false, which the callers turn into a failed
    // assertion.
    const auto freeBlock = [&] {
        void* block = std::malloc(kBlock);
        if (!block) return false;
        std::memset(block, 1, kBlock);
        std::free(block);
        return true;
    };
    // The flag belongs to the process, not to the device, and the state before the first draw
    // cannot be had again. When tests share a process, only the second half can be checked, and
    // the skip says so.
    if (Device::FreedHeapKept()) {
        // An earlier test of this process drew already.
        ASSERT_TRUE(freeBlock());
        // keepcost is glibc's figure for the free bytes at the top of the heap that could be
        // trimmed. A whole block or more there means that free kept the memory; pages handed back
        // to the kernel do not count.
        EXPECT_GE(mallinfo2().keepcost, kBlock);
        GTEST_SKIP() << "this process has drawn before: only the kept heap is checked";
    }
    ASSERT_TRUE(freeBlock());
    // Nothing has been drawn yet, so the freed block must not be found at the top of the heap.
    // This has to be measured before DrawFullScreen below, which changes the flag.
    EXPECT_LT(mallinfo2().keepcost, kBlock);
    Ref<Texture2D> target = MakeTarget(8, 8);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, rtv.Put()), S_OK);
    RenderTargetView* views[] = {rtv.Get()};
    m_context->OMSetRenderTargets(1, views, nullptr);
    const std::string pixel = ReadTestEffect("solid-red.hlsl");
    ASSERT_FALSE(pixel.empty());
    DrawFullScreen(pixel, 8, 8);
    EXPECT_TRUE(Device::FreedHeapKept());
    ASSERT_TRUE(freeBlock());
    EXPECT_GE(mallinfo2().keepcost, kBlock);
}

TEST_F(GpuDeviceTest, ReleaseReturnsTheRemainingCount)
{
    Ref<Texture2D> texture = MakeTarget(4, 4);
    // MakeTarget hands over a texture with a count of 1, so AddRef gives 2 and Release goes back
    // to 1. Each extra reference is paired with a Release, or the Ref's own release at the end
    // would not be the last.
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, nullptr, rtv.Put()), S_OK);
    // The view holds the texture.
    EXPECT_EQ(texture->AddRef(), 3u);
    // The three were the Ref, the view and the reference just added; without the last, two remain.
    EXPECT_EQ(texture->Release(), 2u);
}

TEST_F(GpuDeviceTest, ClearAndReadBack)
{
    Ref<Texture2D> texture = MakeTarget(64, 32);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, nullptr, rtv.Put()), S_OK);
    // In eight bits 0.5 becomes 127.5 and 0.25 becomes 63.75, hence the 128 and 64 expected below.
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    m_context->ClearRenderTargetView(rtv, color);
    std::vector<uint8_t> image = Read(texture);
    // 64 * 32 * 4 = 8192 bytes: the rows come back packed, with no padding between them, which the
    // pixel lookups by width depend on.
    ASSERT_EQ(image.size(), 64u * 32u * 4u);
    EXPECT_TRUE(Near(image, 64, 0, 0, {255, 128, 64, 255}));
    // The last pixel of the last row shows that the clear covered the whole target, not just its
    // first corner.
    EXPECT_TRUE(Near(image, 64, 63, 31, {255, 128, 64, 255}));
}

// A clear is made only when something uses its target, and a later clear
// of the same view that nothing came between takes its place: each use
// below meets the second clear (red), never the first (blue) or the
// texture's first contents.
TEST_F(GpuDeviceTest, AClearPutOffIsMadeBeforeWhatUsesItsTarget)
{
    constexpr uint32_t kSize = 16;
    const std::string loads = ReadTestEffect("texel-load.hlsl");
    const std::string leftGreen = ReadTestEffect("green-left-edge.hlsl");
    const std::string copies = ReadTestEffect("texel-copy.hlsl");
    ASSERT_FALSE(loads.empty() || leftGreen.empty() || copies.empty());
    const float blue[4] = {0, 0, 1, 1}, red[4] = {1, 0, 0, 1}, black[4] = {0, 0, 0, 1};
    enum class Use { ReadBack, SampledByADraw, ReadByADispatch, DrawnOverInPart, ViewReleased };
    for (Use use : {Use::ReadBack, Use::SampledByADraw, Use::ReadByADispatch, Use::DrawnOverInPart,
                    Use::ViewReleased}) {
        // A failure names the use by its number, from 0 for ReadBack to 4 for ViewReleased.
        SCOPED_TRACE(int(use));
        m_context->ClearState();
        Ref<Texture2D> target = MakeTarget(kSize, kSize);
        Ref<RenderTargetView> rtv;
        ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, rtv.Put()), S_OK);
        Ref<ShaderResourceView> srv;
        ASSERT_EQ(m_device->CreateShaderResourceView(target, nullptr, srv.Put()), S_OK);
        if (use == Use::ViewReleased) {
            // This view is let go at the end of the block, before anything has used the target.
            // The red clear made through it must still reach the texture.
            Ref<RenderTargetView> own;
            ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, own.Put()), S_OK);
            m_context->ClearRenderTargetView(own, blue);
            m_context->ClearRenderTargetView(own, red);
        } else {
            m_context->ClearRenderTargetView(rtv, blue);
            m_context->ClearRenderTargetView(rtv, red);
        }
        // The texture looked at in the end: the target itself, unless a draw or dispatch carries
        // its texels into another one.
        Ref<Texture2D> read = target;
        if (use == Use::SampledByADraw) {
            read = MakeTarget(kSize, kSize);
            Ref<RenderTargetView> out;
            ASSERT_EQ(m_device->CreateRenderTargetView(read, nullptr, out.Put()), S_OK);
            // With black underneath, red in the output can only have come through the sampled
            // target.
            m_context->ClearRenderTargetView(out, black);
            RenderTargetView* outs[] = {out.Get()};
            m_context->OMSetRenderTargets(1, outs, nullptr);
            ShaderResourceView* srvs[] = {srv.Get()};
            m_context->PSSetShaderResources(0, 1, srvs);
            DrawFullScreen(loads, kSize, kSize);
        } else if (use == Use::ReadByADispatch) {
            read = MakeTarget(kSize, kSize, FORMAT_R8G8B8A8_UNORM, BIND_UNORDERED_ACCESS);
            Ref<UnorderedAccessView> uav;
            ASSERT_EQ(m_device->CreateUnorderedAccessView(read, nullptr, uav.Put()), S_OK);
            ShaderResourceView* srvs[] = {srv.Get()};
            m_context->CSSetShaderResources(0, 1, srvs);
            // kSize / 8 makes 2 x 2 groups for the 16 x 16 texels.
            DispatchWith(copies, uav, kSize / 8, kSize / 8, 1);
        } else if (use == Use::DrawnOverInPart) {
            RenderTargetView* outs[] = {rtv.Get()};
            m_context->OMSetRenderTargets(1, outs, nullptr);
            DrawFullScreen(leftGreen, kSize, kSize);
        }
        m_context->ClearState();
        const std::vector<uint8_t> image = Read(read);
        ASSERT_EQ(image.size(), kSize * kSize * 4u);
        if (use == Use::DrawnOverInPart) EXPECT_TRUE(Near(image, kSize, 1, 1, {0, 255, 0, 255}));
        else EXPECT_TRUE(Near(image, kSize, 1, 1, {255, 0, 0, 255}));
        // Column 12 lies outside the green left edge, so even after the partial draw this pixel
        // must show the red clear. It fails if the draw ran before the clear, or if the clear was
        // dropped because something was drawn over the target.
        EXPECT_TRUE(Near(image, kSize, 12, 9, {255, 0, 0, 255}));
    }
}

// Depth clears put off: the later takes the earlier's place only when it
// clears all the earlier did; a draw's depth test meets what was cleared
// last (the full-screen triangle lies at depth 0, drawn where the depth is
// above it).
TEST_F(GpuDeviceTest, ADepthClearPutOffMeetsTheDrawAsMadeInOrder)
{
    constexpr uint32_t kSize = 8;
    struct Case {
        uint32_t firstFlags;
        float firstDepth;
        uint32_t secondFlags;
        float secondDepth;
        bool drawn;
    };
    // The triangle passes where 0 is less than the stored depth. Clearing to 0 and then 1 leaves
    // 1, so it is drawn; 1 and then 0 leaves 0, and 0 < 0 fails, so black stays. In the third case
    // the 0.0f goes with a stencil-only clear and must be ignored: the depth stays 1.
    const Case cases[] = {
        {CLEAR_DEPTH, 0.0f, CLEAR_DEPTH, 1.0f, true},
        {CLEAR_DEPTH, 1.0f, CLEAR_DEPTH, 0.0f, false},
        // The stencil's clear leaves the depth's to be made.
        {CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, CLEAR_STENCIL, 0.0f, true},
        {CLEAR_STENCIL, 0.0f, CLEAR_DEPTH | CLEAR_STENCIL, 1.0f, true},
    };
    const std::string green = ReadTestEffect("solid-green.hlsl");
    ASSERT_FALSE(green.empty());
    // No field is set, so the test leans on the defaults of the description: the depth test must
    // be on and must reject an equal depth, or the second case would draw.
    DepthStencilDesc less;
    Ref<DepthStencilState> state;
    ASSERT_EQ(m_device->CreateDepthStencilState(&less, state.Put()), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstFlags << " " << c.firstDepth << ", " << c.secondFlags);
        m_context->ClearState();
        Ref<Texture2D> target = MakeTarget(kSize, kSize);
        Ref<RenderTargetView> rtv;
        ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, rtv.Put()), S_OK);
        Ref<Texture2D> depth = MakeTarget(kSize, kSize, FORMAT_D24_UNORM_S8_UINT, BIND_DEPTH_STENCIL);
        Ref<DepthStencilView> dsv;
        ASSERT_EQ(m_device->CreateDepthStencilView(depth, nullptr, dsv.Put()), S_OK);
        const float black[4] = {0, 0, 0, 1};
        m_context->ClearRenderTargetView(rtv, black);
        m_context->ClearDepthStencilView(dsv, c.firstFlags, c.firstDepth, 3);
        // The stencil values 3 and 5 are never read back; the test judges the depth alone, through
        // the colour that gets past it.
        m_context->ClearDepthStencilView(dsv, c.secondFlags, c.secondDepth, 5);
        RenderTargetView* outs[] = {rtv.Get()};
        m_context->OMSetRenderTargets(1, outs, dsv);
        m_context->OMSetDepthStencilState(state, 0);
        DrawFullScreen(green, kSize, kSize);
        m_context->ClearState();
        const std::vector<uint8_t> image = Read(target);
        ASSERT_EQ(image.size(), kSize * kSize * 4u);
        if (c.drawn) EXPECT_TRUE(Near(image, kSize, 3, 3, {0, 255, 0, 255}));
        else EXPECT_TRUE(Near(image, kSize, 3, 3, {0, 0, 0, 255}));
    }
}

TEST_F(GpuDeviceTest, InitialDataKeepsRowZeroAtTheTop)
{
    // Row 0 red, row 1 green: read back unchanged, byte for byte.
    uint8_t texels[2 * 2 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    Texture2DDesc desc;
    desc.Width = 2;
    desc.Height = 2;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    // The row pitch is 2 texels * 4 bytes = 8. There is one slice, so its pitch stays 0.
    SubresourceData data{texels, 8, 0};
    Ref<Texture2D> texture;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &data, texture.Put()), S_OK);
    std::vector<uint8_t> image = Read(texture);
    // All 16 bytes are compared, so a vertical flip on upload or on read-back would show as green
    // in the first row.
    EXPECT_EQ(0, std::memcmp(image.data(), texels, sizeof(texels)));
}

TEST_F(GpuDeviceTest, BgraStoresBlueFirst)
{
    Ref<Texture2D> texture = MakeTarget(4, 4, FORMAT_B8G8R8A8_UNORM);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, nullptr, rtv.Put()), S_OK);
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_context->ClearRenderTargetView(rtv, color);
    std::vector<uint8_t> image = Read(texture);
    // The bytes lie in memory as blue, green, red, alpha, so full red is the third byte. Read
    // hands them over as stored and does not reorder them.
    EXPECT_TRUE(Near(image, 4, 1, 1, {0, 0, 255, 255}));
}

TEST_F(GpuDeviceTest, RefusesWhatItCannotMake)
{
    Texture2DDesc desc;
    desc.Width = 16;
    desc.Height = 16;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_RENDER_TARGET;
    desc.SampleDesc.Count = 8; // above llvmpipe's 4
    Ref<Texture2D> texture;
    // Failure codes are negative HRESULTs, so the check takes any of them. The Ref must stay empty
    // as well.
    EXPECT_LT(m_device->CreateTexture2D(&desc, nullptr, texture.Put()), 0);
    EXPECT_EQ(texture.Get(), nullptr);
    // Starts at 7 so that the 0 expected below shows the call wrote its answer, even for a count
    // it does not support.
    uint32_t quality = 7;
    m_device->CheckMultisampleQualityLevels(FORMAT_R8G8B8A8_UNORM, 8, &quality);
    EXPECT_EQ(quality, 0u);
    m_device->CheckMultisampleQualityLevels(FORMAT_R8G8B8A8_UNORM, 4, &quality);
    EXPECT_EQ(quality, 1u);
    desc.SampleDesc.Count = 1;
    desc.Format = Format(200);
    EXPECT_LT(m_device->CreateTexture2D(&desc, nullptr, texture.Put()), 0);
    // An unordered-access view needs a typed format, given or the texture's.
    desc.Format = FORMAT_R16G16_TYPELESS;
    desc.BindFlags = BIND_UNORDERED_ACCESS;
    // The typeless texture itself can be made; it is the view without a format that is refused.
    // Given R32_UINT, whose 32 bits match the two 16-bit channels, a view of the same texture
    // works.
    Ref<Texture2D> typeless;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, typeless.Put()), S_OK);
    Ref<UnorderedAccessView> uav;
    EXPECT_LT(m_device->CreateUnorderedAccessView(typeless, nullptr, uav.Put()), 0);
    EXPECT_EQ(uav.Get(), nullptr);
    UnorderedAccessViewDesc uavDesc;
    uavDesc.Format = FORMAT_R32_UINT;
    uavDesc.ViewDimension = UAV_DIMENSION_TEXTURE2D;
    EXPECT_EQ(m_device->CreateUnorderedAccessView(typeless, &uavDesc, uav.Put()), S_OK);
    BufferDesc cb;
    cb.ByteWidth = 20; // constant buffers come in 16-byte steps
    cb.BindFlags = BIND_CONSTANT_BUFFER;
    Ref<Buffer> buffer;
    EXPECT_LT(m_device->CreateBuffer(&cb, nullptr, buffer.Put()), 0);
    // Starts with DXBC, the tag of compiled Direct3D bytecode. The device takes blobs of its own
    // kind, so it must turn this one down.
    const uint8_t bytecode[] = {'D', 'X', 'B', 'C', 0, 0, 0, 0, 0, 0, 0, 0};
    Ref<VertexShader> shader;
    EXPECT_LT(m_device->CreateVertexShader(bytecode, sizeof(bytecode), shader.Put()), 0);
}

TEST_F(GpuDeviceTest, StateObjectsAreSharedPerDescription)
{
    BlendDesc a;
    a.RenderTarget[0].BlendEnable = true;
    a.RenderTarget[0].SrcBlend = BLEND_SRC_ALPHA;
    Ref<BlendState> first, second, other;
    ASSERT_EQ(m_device->CreateBlendState(&a, first.Put()), S_OK);
    ASSERT_EQ(m_device->CreateBlendState(&a, second.Put()), S_OK);
    EXPECT_EQ(first.Get(), second.Get());
    // One changed field is enough for another object. The address of the description is the same
    // in all three calls, so states must be matched by content.
    a.RenderTarget[0].SrcBlend = BLEND_ONE;
    ASSERT_EQ(m_device->CreateBlendState(&a, other.Put()), S_OK);
    EXPECT_NE(first.Get(), other.Get());
    SamplerDesc s;
    Ref<SamplerState> s1, s2;
    ASSERT_EQ(m_device->CreateSamplerState(&s, s1.Put()), S_OK);
    ASSERT_EQ(m_device->CreateSamplerState(&s, s2.Put()), S_OK);
    EXPECT_EQ(s1.Get(), s2.Get());
}

TEST(GpuFormatTest, SizesFollowDxgiNumbers)
{
    EXPECT_EQ(GetFormatInfo(FORMAT_R8G8B8A8_UNORM).bytesPerBlock, 4u);
    // The enum values must equal the DXGI numbers, since code may pass formats on as plain
    // numbers.
    EXPECT_EQ(unsigned(FORMAT_R8G8B8A8_UNORM), 28u);
    EXPECT_EQ(unsigned(FORMAT_D24_UNORM_S8_UINT), 45u);
    EXPECT_EQ(unsigned(FORMAT_B8G8R8X8_UNORM), 88u);
    EXPECT_EQ(unsigned(FORMAT_BC7_UNORM), 98u);
    // Block formats count in blocks of 4 x 4 texels: a width of 10 takes 3 blocks, and 3 * 8 bytes
    // make 24. A height of 10 likewise takes 3 rows of blocks.
    EXPECT_EQ(FormatRowPitch(FORMAT_BC1_UNORM, 10), 24u);
    EXPECT_EQ(FormatRowCount(FORMAT_BC3_UNORM, 10), 3u);
    EXPECT_TRUE(GetFormatInfo(FORMAT_R24G8_TYPELESS).typeless);
    // A number with no format behind it must still give an entry that says unsupported.
    EXPECT_FALSE(GetFormatInfo(Format(200)).supported);
}
