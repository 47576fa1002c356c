// Compute: structured, raw, append and counter buffers, unordered-access
// textures sampled afterwards, and indirect calls whose arguments the GPU
// wrote. Shaders in HLSL; the limits test feeds a GLSL blob directly.
#include "support/TestPaths.h"
#include "support/gpu/GpuFixture.h"

#include "platform/gpu/GpuLog.h"

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

// Runs small compute shaders over buffers and textures and compares what ReadBuffer or Read brings
// back with values worked out by hand. Compute and Structured make the shader and the buffers;
// each test then makes the views, binds them by slot, dispatches and reads back. The context keeps
// its bindings between calls, so order matters: a writable view is taken off before its resource
// feeds an indirect call or a sampler. Tests that check log messages install a hook that appends
// to a static string and put the previous hook back before they look at the text.
class GpuComputeTest : public GpuFixture {
protected:
    // Uses EXPECT, as gtest's ASSERT cannot leave a function that returns a value. A failed
    // creation is thus recorded, and the caller gets whatever the Ref then holds.
    Ref<ComputeShader> Compute(const char* hlsl)
    {
        auto blob = HlslBlob(STAGE_COMPUTE, hlsl);
        Ref<ComputeShader> shader;
        EXPECT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), shader.Put()), S_OK);
        return shader;
    }

    // Null data makes a buffer without initial contents, as the outputs here do. The size is count
    // * stride, so 128 words of 4 bytes take 512 bytes.
    Ref<Buffer> Structured(uint32_t count, uint32_t stride, const void* data, uint32_t bind)
    {
        BufferDesc desc;
        desc.ByteWidth = count * stride;
        desc.StructureByteStride = stride;
        desc.BindFlags = bind;
        desc.MiscFlags = RESOURCE_MISC_BUFFER_STRUCTURED;
        SubresourceData init{data, 0, 0};
        Ref<Buffer> b;
        EXPECT_EQ(m_device->CreateBuffer(&desc, data ? &init : nullptr, b.Put()), S_OK);
        return b;
    }
};

// One group covers 64 elements, so a buffer of 128 needs two. Add arrives as a float and is cut to
// a whole number: with 7.0, element 3 becomes 3 * 2 + 7 = 13.
const char* kDoubleCs = R"(
StructuredBuffer<uint> Input : register(t0);
RWStructuredBuffer<uint> Output : register(u0);
cbuffer CB0 : register(b0) { float Add; };
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) { Output[id.x] = Input[id.x] * 2u + uint(Add); }
)";

// Two inputs and two outputs of one element type: each must reach its own
// buffer, though the shader's blocks share one structure.
const char* kSameTypeCs = R"(
StructuredBuffer<uint> A : register(t0);
StructuredBuffer<uint> B : register(t1);
RWStructuredBuffer<uint> Sum : register(u0);
RWStructuredBuffer<uint> Difference : register(u1);
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    Sum[id.x] = A[id.x] + B[id.x];
    Difference[id.x] = B[id.x] - A[id.x];
}
)";

// Odd thread indices return early, so a group of 64 appends 32 values. Threads run side by side,
// so the order of the values in the buffer is not fixed.
const char* kAppendCs = R"(
AppendStructuredBuffer<uint> Items : register(u0);
[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    if ((id.x & 1u) != 0u) return;
    Items.Append(id.x);
}
)";

// Writes draw arguments (vertex count, instances, start vertex, start
// instance) and dispatch arguments into one raw buffer.
const char* kArgumentsCs = R"(
RWByteAddressBuffer Args : register(u0);
[numthreads(1, 1, 1)]
void main()
{
    Args.Store4(0, uint4(3, 1, 0, 0));
    Args.Store3(16, uint3(2, 1, 1));
}
)";

// Each thread adds 1 to the same word, so the total is the number of threads that ran. The add
// must be atomic, or threads running together would lose counts.
const char* kCountCs = R"(
RWStructuredBuffer<uint> Hits : register(u0);
[numthreads(4, 1, 1)]
void main() { InterlockedAdd(Hits[0], 1u); }
)";


// Dividing by 15 spreads 16 texels over 0 to 1, which is 17 steps of an eight-bit channel per
// texel: x = 9 gives 153.
const char* kImageCs = R"(
RWTexture2D<float4> Output : register(u0);
[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) { Output[id.xy] = float4(id.x / 15.0, id.y / 15.0, 0.0, 1.0); }
)";

// A full-screen triangle and the sampled source, compiled together.
const char* kSampleShaders = R"(
Texture2D Source : register(t3);
SamplerState Point : register(s1);
struct V { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
V VS(uint id : SV_VertexID)
{
    V o;
    float2 p = float2((id << 1) & 2, id & 2);
    o.uv = p;
    o.pos = float4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.5, 1.0);
    return o;
}
float4 PS(V v) : SV_Target { return Source.Sample(Point, v.uv); }
float4 Green(V v) : SV_Target { return float4(0, 1, 0, 1); }
)";

} // namespace

TEST_F(GpuComputeTest, StructuredBuffersAndConstantsInCompute)
{
    std::vector<uint32_t> input(128);
    for (uint32_t i = 0; i < input.size(); ++i) input[i] = i;
    Ref<Buffer> in = Structured(128, 4, input.data(), BIND_SHADER_RESOURCE);
    Ref<Buffer> out = Structured(128, 4, nullptr, BIND_UNORDERED_ACCESS);
    Ref<ShaderResourceView> srv;
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateShaderResourceView(in, nullptr, srv.Put()), S_OK);
    ASSERT_EQ(m_device->CreateUnorderedAccessView(out, nullptr, uav.Put()), S_OK);
    BufferDesc cbDesc;
    // A single float is used, but constant buffers come in steps of 16 bytes, so three more floats
    // fill it up.
    cbDesc.ByteWidth = 16;
    cbDesc.BindFlags = BIND_CONSTANT_BUFFER;
    const float constants[4] = {7.0f, 0, 0, 0};
    SubresourceData init{constants, 0, 0};
    Ref<Buffer> cb;
    ASSERT_EQ(m_device->CreateBuffer(&cbDesc, &init, cb.Put()), S_OK);

    Ref<ComputeShader> cs = Compute(kDoubleCs);
    m_context->CSSetShader(cs);
    // These arrays carry bare pointers taken from the Refs above, which stay in scope until the
    // test ends.
    ShaderResourceView* srvs[] = {srv};
    UnorderedAccessView* uavs[] = {uav};
    Buffer* cbs[] = {cb};
    m_context->CSSetShaderResources(0, 1, srvs);
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    m_context->CSSetConstantBuffers(0, 1, cbs);
    // Two groups of 64 threads make one thread for each of the 128 elements.
    m_context->Dispatch(2, 1, 1);
    std::vector<uint32_t> result = ReadBuffer<uint32_t>(out);
    for (uint32_t i = 0; i < 128; ++i) ASSERT_EQ(result[i], i * 2 + 7) << i;

    // Cleared through the view: every word takes the value.
    const uint32_t clear[4] = {0xABCDu, 0, 0, 0};
    m_context->ClearUnorderedAccessViewUint(uav, clear);
    result = ReadBuffer<uint32_t>(out);
    EXPECT_EQ(result[0], 0xABCDu);
    EXPECT_EQ(result[127], 0xABCDu);
}

TEST_F(GpuComputeTest, BuffersOfOneElementTypeEachReachTheirOwnSlot)
{
    std::vector<uint32_t> a(64), b(64);
    for (uint32_t i = 0; i < 64; ++i) {
        a[i] = i;
        // Chosen so that a mix-up shows: for i = 1 the inputs are 1 and 1003, the sum 1004 and the
        // difference 1002. Swapped inputs would wrap the difference below zero, and swapped
        // outputs would trade the two results. At i = 0 both are 1000 and tell nothing.
        b[i] = 1000 + 3 * i;
    }
    Ref<Buffer> inA = Structured(64, 4, a.data(), BIND_SHADER_RESOURCE);
    Ref<Buffer> inB = Structured(64, 4, b.data(), BIND_SHADER_RESOURCE);
    Ref<Buffer> sum = Structured(64, 4, nullptr, BIND_UNORDERED_ACCESS);
    Ref<Buffer> difference = Structured(64, 4, nullptr, BIND_UNORDERED_ACCESS);
    Ref<ShaderResourceView> srvA, srvB;
    Ref<UnorderedAccessView> uavSum, uavDifference;
    ASSERT_EQ(m_device->CreateShaderResourceView(inA, nullptr, srvA.Put()), S_OK);
    ASSERT_EQ(m_device->CreateShaderResourceView(inB, nullptr, srvB.Put()), S_OK);
    ASSERT_EQ(m_device->CreateUnorderedAccessView(sum, nullptr, uavSum.Put()), S_OK);
    ASSERT_EQ(m_device->CreateUnorderedAccessView(difference, nullptr, uavDifference.Put()), S_OK);

    Ref<ComputeShader> cs = Compute(kSameTypeCs);
    m_context->CSSetShader(cs);
    // The place in the array is the slot: A and B go to t0 and t1, Sum and Difference to u0 and
    // u1.
    ShaderResourceView* srvs[] = {srvA, srvB};
    UnorderedAccessView* uavs[] = {uavSum, uavDifference};
    m_context->CSSetShaderResources(0, 2, srvs);
    m_context->CSSetUnorderedAccessViews(0, 2, uavs, nullptr);
    m_context->Dispatch(1, 1, 1);
    std::vector<uint32_t> sums = ReadBuffer<uint32_t>(sum);
    std::vector<uint32_t> differences = ReadBuffer<uint32_t>(difference);
    for (uint32_t i = 0; i < 64; ++i) {
        ASSERT_EQ(sums[i], 1000 + 4 * i) << i;
        ASSERT_EQ(differences[i], 1000 + 2 * i) << i;
    }
}

// A default buffer made for CPU writing maps with MAP_WRITE: its own
// storage, written in place from several threads, is what a shader then
// reads; a second map keeps the bytes it does not write. One made without
// CPU access, or a discard of a default buffer, is refused.
TEST_F(GpuComputeTest, DefaultBufferMadeForWritingIsWrittenInPlace)
{
    BufferDesc desc;
    desc.ByteWidth = 128 * 4;
    desc.StructureByteStride = 4;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    desc.MiscFlags = RESOURCE_MISC_BUFFER_STRUCTURED;
    // Usage is left at its default; this flag alone is what lets the buffer be mapped for writing.
    // The buffer made by Structured further down lacks it and is refused.
    desc.CPUAccessFlags = CPU_ACCESS_WRITE;
    Ref<Buffer> in;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, in.Put()), S_OK);
    MappedSubresource mapped;
    ASSERT_EQ(m_context->Map(in, 0, MAP_WRITE, 0, &mapped), S_OK);
    ASSERT_NE(mapped.pData, nullptr);
    // A buffer is one row, so the pitch is its whole size, 512 bytes.
    EXPECT_EQ(mapped.RowPitch, desc.ByteWidth);
    auto* words = static_cast<uint32_t*>(mapped.pData);
    // The thread fills words 64 to 127 while this one fills 0 to 63. No word is shared, so no lock
    // is needed.
    std::thread half([words] {
        for (uint32_t i = 64; i < 128; ++i) words[i] = i;
    });
    for (uint32_t i = 0; i < 64; ++i) words[i] = i;
    // The thread must be done before Unmap, as the pointer it writes through holds only while the
    // buffer is mapped.
    half.join();
    m_context->Unmap(in, 0);
    // Written again in part: the rest keeps its values.
    ASSERT_EQ(m_context->Map(in, 0, MAP_WRITE, 0, &mapped), S_OK);
    static_cast<uint32_t*>(mapped.pData)[5] = 1000;
    m_context->Unmap(in, 0);

    Ref<Buffer> out = Structured(128, 4, nullptr, BIND_UNORDERED_ACCESS);
    Ref<ShaderResourceView> srv;
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateShaderResourceView(in, nullptr, srv.Put()), S_OK);
    ASSERT_EQ(m_device->CreateUnorderedAccessView(out, nullptr, uav.Put()), S_OK);
    BufferDesc cbDesc;
    cbDesc.ByteWidth = 16;
    cbDesc.BindFlags = BIND_CONSTANT_BUFFER;
    const float constants[4] = {1.0f, 0, 0, 0};
    SubresourceData init{constants, 0, 0};
    Ref<Buffer> cb;
    ASSERT_EQ(m_device->CreateBuffer(&cbDesc, &init, cb.Put()), S_OK);
    Ref<ComputeShader> cs = Compute(kDoubleCs);
    m_context->CSSetShader(cs);
    ShaderResourceView* srvs[] = {srv};
    UnorderedAccessView* uavs[] = {uav};
    Buffer* cbs[] = {cb};
    m_context->CSSetShaderResources(0, 1, srvs);
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    m_context->CSSetConstantBuffers(0, 1, cbs);
    m_context->Dispatch(2, 1, 1);
    std::vector<uint32_t> result = ReadBuffer<uint32_t>(out);
    ASSERT_EQ(result.size(), 128u);
    // With Add at 1, word i gives 2 * i + 1, while word 5, overwritten in the second map, gives
    // 2001. If that map had dropped the old contents, the other words would be wrong.
    for (uint32_t i = 0; i < 128; ++i) ASSERT_EQ(result[i], (i == 5 ? 1000 : i) * 2 + 1) << i;

    EXPECT_EQ(m_context->Map(in, 0, MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
    Ref<Buffer> fixed = Structured(128, 4, nullptr, BIND_SHADER_RESOURCE);
    EXPECT_EQ(m_context->Map(fixed, 0, MAP_WRITE, 0, &mapped), E_INVALIDARG);
    // The same struct held a live pointer from the earlier maps. A refused Map must leave null
    // there, so that a caller cannot write through the old one.
    EXPECT_EQ(mapped.pData, nullptr);
}

TEST_F(GpuComputeTest, AppendBufferCountsAndCopiesItsCounter)
{
    // Room for 256 values; the fullest the test gets is 96, so no append runs past the end.
    Ref<Buffer> items = Structured(256, 4, nullptr, BIND_UNORDERED_ACCESS | BIND_SHADER_RESOURCE);
    UnorderedAccessViewDesc desc;
    desc.ViewDimension = UAV_DIMENSION_BUFFER;
    desc.NumElements = 256;
    // The flag gives the view a hidden counter, which Append raises and CopyStructureCount reads.
    desc.Flags = BUFFER_UAV_FLAG_APPEND;
    Ref<UnorderedAccessView> append;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(items, &desc, append.Put()), S_OK);
    Ref<ComputeShader> cs = Compute(kAppendCs);
    BufferDesc countDesc;
    // Four words, so that readings can land at different offsets. The counter cannot be mapped
    // itself, so it is copied into this staging buffer.
    countDesc.ByteWidth = 16;
    countDesc.Usage = USAGE_STAGING;
    countDesc.CPUAccessFlags = CPU_ACCESS_READ;
    Ref<Buffer> count;
    ASSERT_EQ(m_device->CreateBuffer(&countDesc, nullptr, count.Put()), S_OK);
    // Copies the counter to the given byte offset and reads the same word back. The offset must be
    // a multiple of 4 and at most 12. The calls use 0, 4 and 8, so a copy that ignored the offset
    // would be noticed.
    auto readCount = [&](uint32_t offset) {
        m_context->CopyStructureCount(count, offset, append);
        MappedSubresource mapped;
        EXPECT_EQ(m_context->Map(count, 0, MAP_READ, 0, &mapped), S_OK);
        uint32_t value = static_cast<uint32_t*>(mapped.pData)[offset / 4];
        m_context->Unmap(count, 0);
        return value;
    };

    m_context->CSSetShader(cs);
    UnorderedAccessView* uavs[] = {append};
    // Binding an append view also sets its counter. As in Direct3D 11, 0xFFFFFFFF leaves the
    // counter as it is, and other values replace it.
    const uint32_t zero = 0, keep = 0xFFFFFFFFu, ten = 10;
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, &zero);
    m_context->Dispatch(2, 1, 1); // 128 threads, every second one appends
    EXPECT_EQ(readCount(0), 64u);
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, &keep);
    m_context->Dispatch(1, 1, 1);
    // The counter was kept at 64 and one group appends 32 more.
    EXPECT_EQ(readCount(4), 96u);
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, &ten);
    m_context->Dispatch(1, 1, 1);
    // Bound again with a start of 10, so 10 + 32 = 42 and nothing is left of the 96.
    EXPECT_EQ(readCount(8), 42u);

    // The appended values are the even thread indices of the first dispatch.
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, &zero);
    // With the counter back at zero, the 64 values of this dispatch overwrite the front of the
    // buffer, where the earlier rounds had written.
    m_context->Dispatch(2, 1, 1);
    std::vector<uint32_t> values = ReadBuffer<uint32_t>(items);
    std::vector<uint32_t> first(values.begin(), values.begin() + 64);
    // Appends land in no fixed order, so the values are sorted before they are compared one by
    // one.
    std::sort(first.begin(), first.end());
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(first[i], i * 2);
}

TEST_F(GpuComputeTest, IndirectDrawAndDispatchWithArgumentsFromCompute)
{
    BufferDesc desc;
    // The draw arguments take bytes 0 to 15 and the dispatch arguments bytes 16 to 27. That is 28
    // bytes, rounded up to 32, or the 8 words named in the raw view below.
    desc.ByteWidth = 32;
    desc.BindFlags = BIND_UNORDERED_ACCESS;
    desc.MiscFlags = RESOURCE_MISC_DRAWINDIRECT_ARGS | RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    Ref<Buffer> args;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, args.Put()), S_OK);
    UnorderedAccessViewDesc raw;
    // Raw views are declared as typeless 32-bit words; the shader addresses them by byte offset.
    raw.Format = FORMAT_R32_TYPELESS;
    raw.ViewDimension = UAV_DIMENSION_BUFFER;
    raw.NumElements = 8;
    raw.Flags = BUFFER_UAV_FLAG_RAW;
    Ref<UnorderedAccessView> argsView;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(args, &raw, argsView.Put()), S_OK);
    Ref<ComputeShader> writer = Compute(kArgumentsCs);
    m_context->CSSetShader(writer);
    UnorderedAccessView* uavs[] = {argsView};
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    m_context->Dispatch(1, 1, 1);
    UnorderedAccessView* none[] = {nullptr};
    // The buffer is about to be read as call arguments, so its writable view comes off first.
    m_context->CSSetUnorderedAccessViews(0, 1, none, nullptr);

    // Draw: one full-screen triangle.
    Ref<Texture2D> target = MakeTarget(32, 32);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, rtv.Put()), S_OK);
    const float black[4] = {0, 0, 0, 1};
    m_context->ClearRenderTargetView(rtv, black);
    // Both entry points come from one source, so the struct passed between the stages is the same.
    // The blobs return in the order of the list: vertex, then pixel.
    auto blobs = HlslBlobs(kSampleShaders, {{STAGE_VERTEX, "VS"}, {STAGE_PIXEL, "Green"}});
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
    RasterizerDesc noCull;
    // Without culling, the result does not depend on which way round the triangle is wound.
    noCull.CullMode = CULL_NONE;
    Ref<RasterizerState> raster;
    ASSERT_EQ(m_device->CreateRasterizerState(&noCull, raster.Put()), S_OK);
    m_context->RSSetState(raster);
    // Reads 3 vertices, 1 instance and two zero starts from byte 0. No vertex buffer is bound; the
    // shader builds the corners from SV_VertexID.
    m_context->DrawInstancedIndirect(args, 0);
    std::vector<uint8_t> image = Read(target);
    EXPECT_TRUE(Near(image, 32, 0, 0, {0, 255, 0, 255}));
    // The triangle reaches from -1 to 3 in clip space, so it covers even the far corner of the
    // target.
    EXPECT_TRUE(Near(image, 32, 31, 31, {0, 255, 0, 255}));

    // Dispatch: 2 x 1 x 1 groups of 4 threads.
    BufferDesc hitDesc;
    hitDesc.ByteWidth = 4;
    hitDesc.StructureByteStride = 4;
    hitDesc.BindFlags = BIND_UNORDERED_ACCESS;
    hitDesc.MiscFlags = RESOURCE_MISC_BUFFER_STRUCTURED;
    Ref<Buffer> hits;
    ASSERT_EQ(m_device->CreateBuffer(&hitDesc, nullptr, hits.Put()), S_OK);
    Ref<UnorderedAccessView> hitView;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(hits, nullptr, hitView.Put()), S_OK);
    const uint32_t zero[4] = {};
    // The buffer was made without data and the shader adds to what it finds, so it has to start
    // from zero.
    m_context->ClearUnorderedAccessViewUint(hitView, zero);
    Ref<ComputeShader> counter = Compute(kCountCs);
    m_context->CSSetShader(counter);
    UnorderedAccessView* hitUavs[] = {hitView};
    m_context->CSSetUnorderedAccessViews(0, 1, hitUavs, nullptr);
    // The offset is in bytes: 16 is where Store3 put the group counts 2, 1, 1. Two groups of 4
    // threads give the 8 hits expected next.
    m_context->DispatchIndirect(args, 16);
    EXPECT_EQ(ReadBuffer<uint32_t>(hits)[0], 8u);
}

TEST_F(GpuComputeTest, TextureWrittenByComputeIsSampled)
{
    // Needs both bind flags: it is written through an unordered-access view and then sampled
    // through a shader-resource view.
    Ref<Texture2D> image = MakeTarget(16, 16, FORMAT_R8G8B8A8_UNORM, BIND_UNORDERED_ACCESS | BIND_SHADER_RESOURCE);
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(image, nullptr, uav.Put()), S_OK);
    Ref<ComputeShader> cs = Compute(kImageCs);
    m_context->CSSetShader(cs);
    UnorderedAccessView* uavs[] = {uav};
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    // 2 x 2 groups of 8 x 8 threads cover the 16 x 16 texels exactly.
    m_context->Dispatch(2, 2, 1);
    UnorderedAccessView* none[] = {nullptr};
    // Takes the writable view off before the texture is bound for sampling. As in Direct3D 11, a
    // resource cannot be bound for writing and reading at once.
    m_context->CSSetUnorderedAccessViews(0, 1, none, nullptr);

    Ref<Texture2D> target = MakeTarget(16, 16);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, rtv.Put()), S_OK);
    Ref<ShaderResourceView> srv;
    ASSERT_EQ(m_device->CreateShaderResourceView(image, nullptr, srv.Put()), S_OK);
    SamplerDesc pointDesc;
    // Source and target are both 16 x 16, so each pixel's centre falls on a texel's centre, and
    // point sampling returns that texel unblended.
    pointDesc.Filter = FILTER_MIN_MAG_MIP_POINT;
    Ref<SamplerState> point;
    ASSERT_EQ(m_device->CreateSamplerState(&pointDesc, point.Put()), S_OK);
    auto blobs = HlslBlobs(kSampleShaders, {{STAGE_VERTEX, "VS"}, {STAGE_PIXEL, "PS"}});
    ASSERT_EQ(blobs.size(), 2u);
    const std::vector<uint8_t>& vs = blobs[0];
    const std::vector<uint8_t>& ps = blobs[1];
    Ref<VertexShader> vertex;
    Ref<PixelShader> pixel;
    ASSERT_EQ(m_device->CreateVertexShader(vs.data(), vs.size(), vertex.Put()), S_OK);
    ASSERT_EQ(m_device->CreatePixelShader(ps.data(), ps.size(), pixel.Put()), S_OK);
    RenderTargetView* rtvs[] = {rtv};
    m_context->OMSetRenderTargets(1, rtvs, nullptr);
    Viewport vp{0, 0, 16, 16, 0, 1};
    m_context->RSSetViewports(1, &vp);
    m_context->VSSetShader(vertex);
    m_context->PSSetShader(pixel);
    ShaderResourceView* srvs[] = {srv};
    SamplerState* samplers[] = {point};
    // Slots 3 and 1 match t3 and s1 in the shader. They are not zero and not equal, so a mix-up of
    // slot numbers would leave the draw without its texture or sampler.
    m_context->PSSetShaderResources(3, 1, srvs);
    m_context->PSSetSamplers(1, 1, samplers);
    m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    RasterizerDesc noCull;
    noCull.CullMode = CULL_NONE;
    Ref<RasterizerState> raster;
    ASSERT_EQ(m_device->CreateRasterizerState(&noCull, raster.Put()), S_OK);
    m_context->RSSetState(raster);
    m_context->Draw(3, 0);
    std::vector<uint8_t> pixels = Read(target);
    // Rows and columns expect different channels, so a flip or a swap of the axes shows: (0, 15)
    // must be green and (15, 0) red.
    for (uint32_t y : {0u, 5u, 15u})
        for (uint32_t x : {0u, 9u, 15u})
            EXPECT_TRUE(Near(pixels, 16, x, y, {int(x * 17), int(y * 17), 0, 255})) << x << "," << y;
}

TEST_F(GpuComputeTest, ImageFormatFollowsTheBoundView)
{
    // The shader's image comes out declared rgba32f (RWTexture2D<float4>);
    // the view is RGBA8: loads must still read the texel's value.
    uint8_t texels[4 * 4 * 4];
    // All 16 texels hold the same colour, so checking one of them afterwards is enough to see the
    // arithmetic.
    for (int i = 0; i < 16; ++i) {
        texels[i * 4 + 0] = 40;
        texels[i * 4 + 1] = 100;
        texels[i * 4 + 2] = 0;
        texels[i * 4 + 3] = 255;
    }
    Texture2DDesc desc;
    desc.Width = desc.Height = 4;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_UNORDERED_ACCESS;
    SubresourceData init{texels, 16, 0};
    Ref<Texture2D> texture;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &init, texture.Put()), S_OK);
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(texture, nullptr, uav.Put()), S_OK);
    // Loads and stores through the one view, so both directions depend on the format declared for
    // the image.
    Ref<ComputeShader> cs = Compute(R"(
RWTexture2D<float4> Output : register(u0);
[numthreads(4, 4, 1)]
void main(uint3 id : SV_DispatchThreadID) { Output[id.xy] = Output[id.xy] * 2.0; }
)");
    m_context->CSSetShader(cs);
    UnorderedAccessView* uavs[] = {uav};
    m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
    m_context->Dispatch(1, 1, 1);
    // Works on what the first dispatch stored: red goes 40, 80, 160; green goes 100, 200 and then
    // stops at 255, as the format holds no more than 1.0. The second load has to see the first
    // store, or red would end at 80.
    m_context->Dispatch(1, 1, 1);
    std::vector<uint8_t> image = Read(texture);
    EXPECT_TRUE(Near(image, 4, 3, 3, {160, 255, 0, 255}));
    // llvmpipe reads through a mismatched qualifier anyway; other drivers do
    // not, so the program in use must be the one declaring rgba8.
    EXPECT_EQ(cs->m_variantKey, "rgba8,");
}

// The raw shader-blob path: GLSL with its bindings listed by hand.
// One buffer bound read-only and read-write in one dispatch, in either
// order: as in Direct3D 11, the write binding wins and the read slot is
// empty, so the read sees zeros (never stale or half-written data), and the
// first dispatch that reads the emptied slot says so in the log. Once the
// write binding is gone the read view binds again.
TEST_F(GpuComputeTest, ABufferBoundForReadingAndWritingIsReadThroughNeither)
{
    // The hook is a lambda without captures, so it can reach only a static string. That string
    // outlives the test, hence the clear for a repeated run.
    static std::string s_messages;
    s_messages.clear();
    GpuLogHook previous = SetGpuLogHook([](int, const char* message) { s_messages += message + std::string("\n"); });
    std::vector<uint32_t> start(64);
    // Counts from 1, so no element is zero and data read by mistake cannot pass for the zeros of
    // an empty slot.
    for (uint32_t i = 0; i < 64; ++i) start[i] = i + 1;
    // Reads one buffer through a read-only view, writes it through a writable one.
    std::ifstream file(TessTest::TestDataDir() + "/platform_gpu/read-and-write.hlsl", std::ios::binary);
    const std::string readAndWrite((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(readAndWrite.empty());
    Ref<ComputeShader> cs = Compute(readAndWrite.c_str());
    m_context->CSSetShader(cs);
    // The shader is made once, outside the loop, and serves both orders. The single report counted
    // at the end depends on this.
    for (bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst ? "read view bound first" : "writable view bound first");
        Ref<Buffer> both = Structured(64, 4, start.data(), BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS);
        Ref<ShaderResourceView> srv;
        Ref<UnorderedAccessView> uav;
        ASSERT_EQ(m_device->CreateShaderResourceView(both, nullptr, srv.Put()), S_OK);
        ASSERT_EQ(m_device->CreateUnorderedAccessView(both, nullptr, uav.Put()), S_OK);
        ShaderResourceView* srvs[] = {srv};
        UnorderedAccessView* uavs[] = {uav};
        if (readFirst) m_context->CSSetShaderResources(0, 1, srvs);
        m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
        if (!readFirst) m_context->CSSetShaderResources(0, 1, srvs);
        Ref<ShaderResourceView> bound;
        // Asks the context what slot 0 holds after both bindings. Null in either order shows that
        // the read view was pushed out or never let in.
        m_context->CSGetShaderResources(0, 1, bound.Put());
        EXPECT_EQ(bound.Get(), nullptr);
        m_context->Dispatch(1, 1, 1);
        // The same 100 in every element means none of the start values 1 to 64 got through.
        EXPECT_EQ(ReadBuffer<uint32_t>(both), std::vector<uint32_t>(64, 100u));

        // The writable view leaves; the read view binds and reads the data.
        Ref<Buffer> out = Structured(64, 4, nullptr, BIND_UNORDERED_ACCESS);
        Ref<UnorderedAccessView> outView;
        ASSERT_EQ(m_device->CreateUnorderedAccessView(out, nullptr, outView.Put()), S_OK);
        UnorderedAccessView* outs[] = {outView};
        // Order matters here: the new writable view takes slot 0 first, which frees the first
        // buffer from writing. Only then can the read view of that buffer stay bound.
        m_context->CSSetUnorderedAccessViews(0, 1, outs, nullptr);
        m_context->CSSetShaderResources(0, 1, srvs);
        m_context->Dispatch(1, 1, 1);
        // Now the read view works: the 100s stored by the first dispatch come out as 200, where an
        // empty slot would have given 100 again.
        EXPECT_EQ(ReadBuffer<uint32_t>(out), std::vector<uint32_t>(64, 200u));
        // Null arrays empty both slots, so the next round starts with nothing bound from buffers
        // that are about to go out of scope.
        m_context->CSSetShaderResources(0, 1, nullptr);
        m_context->CSSetUnorderedAccessViews(0, 1, nullptr, nullptr);
    }
    SetGpuLogHook(previous);
    // Reported once for the shader, not at every dispatch.
    size_t reports = 0;
    // Each search begins one past the last hit, so every report is counted once. Two rounds with
    // one shader must still give a single report.
    for (size_t at = s_messages.find("reads nothing"); at != std::string::npos; at = s_messages.find("reads nothing", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << s_messages;
    EXPECT_NE(s_messages.find("compute shader resource slot 0"), std::string::npos) << s_messages;
}

TEST_F(GpuComputeTest, BindingsBeyondThePlatformLimitsAreRefusedWithARecord)
{
    static std::string s_messages;
    s_messages.clear();
    // The hook is swapped for this test alone; the previous one is kept and goes back as soon as
    // the creation has been tried.
    GpuLogHook previous = SetGpuLogHook([](int, const char* message) { s_messages += message; });
    std::string source = "#version 450\nlayout(local_size_x = 1) in;\n";
    std::vector<ShaderBinding> bindings;
    std::string body;
    // Builds 17 storage buffers at slots 0 to 16, more than the device accepts in one shader. Each
    // has its own block name, which its binding entry repeats, and main touches them all.
    for (int i = 0; i < 17; ++i) {
        std::string name = "B" + std::to_string(i);
        source += "layout(std430) buffer " + name + " { uint v; } b" + std::to_string(i) + ";\n";
        body += "b" + std::to_string(i) + ".v += 1u; ";
        bindings.push_back(Binding(ShaderBindingKind::StorageBuffer, uint32_t(i), name.c_str()));
    }
    source += "void main() { " + body + "}\n";
    // The source is GLSL already, so it goes into a blob with its hand-made binding list and skips
    // the HLSL step.
    auto blob = MakeBlob(STAGE_COMPUTE, source, bindings);
    Ref<ComputeShader> cs;
    // The refusal must come when the shader is made, as a failure code, and not later at a
    // dispatch.
    EXPECT_LT(m_device->CreateComputeShader(blob.data(), blob.size(), cs.Put()), 0);
    SetGpuLogHook(previous);
    EXPECT_NE(s_messages.find("16"), std::string::npos) << s_messages;
}

TEST_F(GpuComputeTest, ShadersMadeFromOneBlobAreOneShaderThatReadsEachCallersConstants)
{
    // Effects that hold the same pass make it from the same blob: they are
    // given one shader, so its program is linked and its code made once.
    // Each caller's constants still reach it, whichever dispatched last.
    const std::vector<uint8_t> blob = HlslBlob(STAGE_COMPUTE, kDoubleCs);
    ASSERT_FALSE(blob.empty());
    // Other shaders may already be counted on this device, so only the difference matters: the two
    // creations below must raise it by one.
    const uint32_t sharedBefore = m_device->GetSharedShaderCount();
    Ref<ComputeShader> first, second;
    ASSERT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), first.Put()), S_OK);
    ASSERT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), second.Put()), S_OK);
    // Sharing is checked by address: both Refs hold the one object, each with a reference of its
    // own.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(m_device->GetSharedShaderCount(), sharedBefore + 1);
    // The same text read through another slot is another shader.
    ShaderBlob moved;
    ASSERT_TRUE(ShaderBlob::Parse(blob.data(), blob.size(), moved));
    // Moves the input from slot 0 to slot 1 and leaves the text as it was. The blob is parsed,
    // changed and written out again, so the binding list is the only difference a lookup can go
    // by.
    for (ShaderBinding& b : moved.bindings)
        if (b.kind == ShaderBindingKind::StorageBuffer) b.slot = 1;
    const std::vector<uint8_t> movedBlob = moved.Serialize();
    Ref<ComputeShader> other;
    ASSERT_EQ(m_device->CreateComputeShader(movedBlob.data(), movedBlob.size(), other.Put()), S_OK);
    EXPECT_NE(other.Get(), first.Get());

    std::vector<uint32_t> input(64);
    for (uint32_t i = 0; i < input.size(); ++i) input[i] = i;
    Ref<Buffer> in = Structured(64, 4, input.data(), BIND_SHADER_RESOURCE);
    Ref<Buffer> out = Structured(64, 4, nullptr, BIND_UNORDERED_ACCESS);
    // Slot 0 reads zeros where the shader that reads slot 1 is bound: a
    // shader given for a blob of another binding would read them.
    const std::vector<uint32_t> zeros(64, 0u);
    Ref<Buffer> none = Structured(64, 4, zeros.data(), BIND_SHADER_RESOURCE);
    Ref<ShaderResourceView> srv, noneView;
    Ref<UnorderedAccessView> uav;
    ASSERT_EQ(m_device->CreateShaderResourceView(in, nullptr, srv.Put()), S_OK);
    ASSERT_EQ(m_device->CreateShaderResourceView(none, nullptr, noneView.Put()), S_OK);
    ASSERT_EQ(m_device->CreateUnorderedAccessView(out, nullptr, uav.Put()), S_OK);
    // Makes a 16-byte constant buffer whose first float is the amount to add. Each caller gets its
    // own, as the test is about which of them the shared shader reads.
    auto constants = [this](float add) {
        BufferDesc desc;
        desc.ByteWidth = 16;
        desc.BindFlags = BIND_CONSTANT_BUFFER;
        const float words[4] = {add, 0, 0, 0};
        SubresourceData init{words, 0, 0};
        Ref<Buffer> cb;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &init, cb.Put()), S_OK);
        return cb;
    };
    Ref<Buffer> seven = constants(7.0f), hundred = constants(100.0f);
    auto run = [&](ComputeShader* cs, ShaderResourceView* read, Buffer* cb) {
        // Slot 1 holds the input for every shader, while slot 0 holds zeros for the moved one. Had
        // it been given the first shader, element 5 would come out as 100 instead of 110.
        ShaderResourceView* srvs[] = {cs == other.Get() ? noneView.Get() : read, read};
        UnorderedAccessView* uavs[] = {uav};
        Buffer* cbs[] = {cb};
        m_context->CSSetShader(cs);
        m_context->CSSetShaderResources(0, 2, srvs);
        m_context->CSSetUnorderedAccessViews(0, 1, uavs, nullptr);
        m_context->CSSetConstantBuffers(0, 1, cbs);
        // Everything is bound afresh in each run, so the result depends on the arguments of this
        // call and not on the caller before.
        m_context->Dispatch(1, 1, 1);
        return ReadBuffer<uint32_t>(out);
    };
    // The holders in turn, each with its own constants; then the one left
    // after the other let go, then a shader made again once both had.
    struct Case {
        const char* what;
        ComputeShader* shader;
        Buffer* cb;
        uint32_t add;
    };
    // The first two are the same object under two constant buffers. Going back to the first shows
    // that the amounts come from the buffer bound now and are not kept in the shader: element 5
    // gives 17, 110 and 17 again.
    const Case cases[] = {{"first", first, seven, 7},
                          {"second", second, hundred, 100},
                          {"first again", first, seven, 7},
                          {"the other slot", other, hundred, 100}};
    for (const Case& c : cases) {
        const std::vector<uint32_t> result = run(c.shader, srv, c.cb);
        ASSERT_EQ(result.size(), 64u);
        EXPECT_EQ(result[5], 5 * 2 + c.add) << c.what;
        EXPECT_EQ(result[63], 63 * 2 + c.add) << c.what;
    }
    // A bare pointer that holds no count. It stays good because second still owns a reference when
    // first lets go below.
    ComputeShader* kept = second.Get();
    first.Reset();
    EXPECT_EQ(run(kept, srv, hundred).at(9), 9 * 2 + 100u) << "the shader outlives one holder";
    // Unbinds the shader, so that the context is not still using it when the last Ref lets go in
    // the next step.
    m_context->CSSetShader(nullptr);
    second.Reset();
    Ref<ComputeShader> again;
    // The same blob after its holders are gone: the device must not hand out the object that was
    // released, but a shader that works.
    ASSERT_EQ(m_device->CreateComputeShader(blob.data(), blob.size(), again.Put()), S_OK);
    // Element 9 gives 9 * 2 + 7 = 25. at() throws on a short result instead of reading past its
    // end.
    EXPECT_EQ(run(again, srv, seven).at(9), 9 * 2 + 7u) << "made again once no holder was left";
}
