// Accesses past the end of a view behave as on Direct3D 11: loads read 0 and
// stores are dropped, so that guards written as `i < n && b[i]` (both sides
// evaluated) are safe and a view never writes into the memory beside it.
#include "EffectTestSupport.h"

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

// One dispatch runs eight threads, so indices 0 to 7 go through views of four elements and threads
// 4 to 7 are past the end everywhere. Each thread owns six consecutive rows of Result from i * 6,
// so thread 5 fills rows 30 to 35, and the test must use the same stride. The index i + 100000000
// lands about 1.6 billion bytes into Items, which still fits in 32 bits and cannot wrap back into
// the view.
const char* kOutOfRangeFx = R"(
StructuredBuffer<float4> Items;      // a 4-element view of an 8-element buffer
struct Pair { float A; uint B; };
StructuredBuffer<Pair> Pairs;        // a 4-element view of an 8-element buffer, read whole
ByteAddressBuffer Raw;               // a 4-word view of an 8-word buffer
Texture2D<float4> Picture;           // 2 x 2
RWStructuredBuffer<float4> Small;    // a 4-element view of an 8-element buffer
RWByteAddressBuffer SmallRaw;        // a 4-word view of an 8-word buffer
RWStructuredBuffer<float4> Result;
uint Count;

[numthreads(8, 1, 1)]
void CS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    bool guarded = i < Count && Items[i].x > 0;
    Result[i * 6 + 0] = Items[i];
    Result[i * 6 + 1] = float4(asfloat(Raw.Load(i * 4)), asfloat(Raw.Load2(i * 4)), 0);
    Result[i * 6 + 2] = float4(Items[i].y, Items[i].w, 0, 0);
    Result[i * 6 + 3] = Picture.Load(int3(i, i / 4, 0));
    Result[i * 6 + 4] = float4(guarded ? 1 : 0, i < Count ? Items[i].y : -1, 0, 0);
    Pair pair = Pairs[i];
    Result[i * 6 + 5] = float4(Items[i + 100000000].x, pair.A, pair.B, 0);
    Small[i] = float4(100 + i, 0, 0, 0);
    SmallRaw.Store(i * 4, 200 + i);
}

technique11 Run { pass P { SetComputeShader(CompileShader(cs_5_0, CS())); } }
)";

// Adds raw buffers to the base fixture; the structured buffers come from its Structured helper.
class OutOfRangeAccessGpuTest : public GpuEffectFixture {
protected:
    // A buffer of 32-bit words that raw views may read.
    Ref<Buffer> RawWords(const std::vector<uint32_t>& words, uint32_t bind)
    {
        BufferDesc desc;
        desc.ByteWidth = uint32_t(words.size() * 4);
        desc.BindFlags = bind;
        // Direct3D 11 refuses a raw view on a buffer that was created without this flag.
        desc.MiscFlags = RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
        SubresourceData init{words.data(), 0, 0};
        Ref<Buffer> b;
        // EXPECT rather than ASSERT, because a fatal assertion cannot leave a function that
        // returns a value; after a failure the caller goes on with whatever b holds.
        EXPECT_EQ(m_device->CreateBuffer(&desc, &init, b.Put()), S_OK);
        return b;
    }
};

TEST_F(OutOfRangeAccessGpuTest, LoadsPastTheEndReadZeroAndStoresPastTheEndAreDropped)
{
    ASSERT_NE(Make(kOutOfRangeFx), nullptr);
    std::vector<float> items(8 * 4);
    // Element i holds i + 1 plus a quarter per component, so element 3 is 4, 4.25, 4.5, 4.75. No
    // value is zero, so a read that strays into elements 4 to 7 shows up, and all are exact in
    // binary, which lets the rows be compared for equality.
    for (uint32_t i = 0; i < 8; ++i)
        for (uint32_t c = 0; c < 4; ++c) items[i * 4 + c] = float(i + 1) + 0.25f * float(c);
    Ref<Buffer> itemBuffer = Structured(8, 16, items.data(), BIND_SHADER_RESOURCE);
    ShaderResourceViewDesc itemsView;
    itemsView.ViewDimension = SRV_DIMENSION_BUFFER;
    // Half of the buffer: indices 4 to 7 lie outside the view but inside the allocation, so a
    // bounds check against the buffer's own size would let them through.
    itemsView.NumElements = 4;
    Ref<ShaderResourceView> itemsSrv;
    ASSERT_EQ(m_device->CreateShaderResourceView(itemBuffer, &itemsView, itemsSrv.Put()), S_OK);

    std::vector<uint32_t> pairs(8 * 2);
    for (uint32_t i = 0; i < 8; ++i) {
        const float a = float(i + 1);
        // The float's bits go into the word unchanged, to match struct Pair: element 2 becomes
        // {3.0f, 12}.
        std::memcpy(&pairs[i * 2], &a, 4);
        pairs[i * 2 + 1] = 10 + i;
    }
    Ref<Buffer> pairBuffer = Structured(8, 8, pairs.data(), BIND_SHADER_RESOURCE);
    Ref<ShaderResourceView> pairsSrv;
    // The description is reused because it counts elements, not bytes: four of them are 32 bytes
    // here and 64 bytes for Items.
    ASSERT_EQ(m_device->CreateShaderResourceView(pairBuffer, &itemsView, pairsSrv.Put()), S_OK);

    std::vector<uint32_t> words(8);
    for (uint32_t i = 0; i < 8; ++i) {
        float f = float(i + 1);
        // Float bits again, since the shader turns what it loads from Raw back with asfloat.
        std::memcpy(&words[i], &f, 4);
    }
    Ref<Buffer> rawBuffer = RawWords(words, BIND_SHADER_RESOURCE);
    ShaderResourceViewDesc rawView;
    rawView.Format = FORMAT_R32_TYPELESS;
    rawView.ViewDimension = SRV_DIMENSION_BUFFEREX;
    // Raw views count 32-bit words, so this covers 16 of the 32 bytes.
    rawView.NumElements = 4;
    rawView.BufferExFlags = BUFFEREX_SRV_FLAG_RAW;
    Ref<ShaderResourceView> rawSrv;
    ASSERT_EQ(m_device->CreateShaderResourceView(rawBuffer, &rawView, rawSrv.Put()), S_OK);

    Texture2DDesc pictureDesc;
    pictureDesc.Width = 2;
    pictureDesc.Height = 2;
    pictureDesc.MipLevels = 1;
    pictureDesc.ArraySize = 1;
    pictureDesc.Format = FORMAT_R32G32B32A32_FLOAT;
    pictureDesc.SampleDesc.Count = 1;
    pictureDesc.BindFlags = BIND_SHADER_RESOURCE;
    // A row is two texels of 16 bytes. The picture takes items 0 to 3, so texel (0,0) equals
    // element 0 and (1,0) equals element 1, which is why the texel check below can reuse the
    // expected element.
    SubresourceData pictureInit{items.data(), 32, 0};
    Ref<Texture2D> picture;
    ASSERT_EQ(m_device->CreateTexture2D(&pictureDesc, &pictureInit, picture.Put()), S_OK);
    Ref<ShaderResourceView> pictureSrv;
    ASSERT_EQ(m_device->CreateShaderResourceView(picture, nullptr, pictureSrv.Put()), S_OK);

    // The shader stores 100 + i, so a leftover -5 proves that a store was dropped.
    const std::vector<float> sentinel(8 * 4, -5.0f);
    Ref<Buffer> smallBuffer = Structured(8, 16, sentinel.data(), BIND_UNORDERED_ACCESS);
    UnorderedAccessViewDesc smallView;
    smallView.ViewDimension = UAV_DIMENSION_BUFFER;
    smallView.NumElements = 4;
    Ref<UnorderedAccessView> smallUav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(smallBuffer, &smallView, smallUav.Put()), S_OK);

    const std::vector<uint32_t> rawSentinel(8, 7u);
    Ref<Buffer> smallRawBuffer = RawWords(rawSentinel, BIND_UNORDERED_ACCESS);
    UnorderedAccessViewDesc smallRawView;
    smallRawView.Format = FORMAT_R32_TYPELESS;
    smallRawView.ViewDimension = UAV_DIMENSION_BUFFER;
    smallRawView.NumElements = 4;
    // An unordered access view is made raw by this flag on the plain buffer dimension, where the
    // shader resource view above needs the BUFFEREX dimension.
    smallRawView.Flags = BUFFER_UAV_FLAG_RAW;
    Ref<UnorderedAccessView> smallRawUav;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(smallRawBuffer, &smallRawView, smallRawUav.Put()), S_OK);

    Var("Items")->AsShaderResource()->SetResource(itemsSrv);
    Var("Pairs")->AsShaderResource()->SetResource(pairsSrv);
    Var("Raw")->AsShaderResource()->SetResource(rawSrv);
    Var("Picture")->AsShaderResource()->SetResource(pictureSrv);
    Var("Small")->AsUnorderedAccessView()->SetUnorderedAccessView(smallUav);
    Var("SmallRaw")->AsUnorderedAccessView()->SetUnorderedAccessView(smallRawUav);
    // Must equal the views' NumElements, or the guard would not change exactly where the loads do.
    Var("Count")->AsScalar()->SetInt(4);
    const std::vector<float> got = RunCompute("Run", 8 * 6);
    // Fatal, because row() below builds iterators into got without a check.
    ASSERT_EQ(got.size(), 8u * 6 * 4);

    // Row `what` of thread i as four floats: row(5, 2) covers floats 128 to 131.
    auto row = [&](uint32_t i, uint32_t what) {
        return std::vector<float>(got.begin() + (i * 6 + what) * 4, got.begin() + (i * 6 + what + 1) * 4);
    };
    using V = std::vector<float>;
    for (uint32_t i = 0; i < 8; ++i) {
        const bool in = i < 4;
        const float base = float(i + 1);
        SCOPED_TRACE(i);
        // Past the end all four components are zero, w included.
        const V element = in ? V{base, base + 0.25f, base + 0.5f, base + 0.75f} : V(4, 0.0f);
        EXPECT_EQ(row(i, 0), element) << "structured";
        // Raw words: one at i and two from i (the second of the fourth is past the end).
        const float next = i + 1 < 4 ? base + 1 : 0.0f;
        EXPECT_EQ(row(i, 1), in ? (V{base, base, next, 0}) : V(4, 0.0f)) << "raw";
        EXPECT_EQ(row(i, 2), in ? (V{base + 0.25f, base + 0.75f, 0, 0}) : V(4, 0.0f)) << "members of elements";
        // Texel (i, i / 4) of the 2 x 2 picture: only (0,0) and (1,0) exist.
        EXPECT_EQ(row(i, 3), i < 2 ? element : V(4, 0.0f)) << "texel";
        // The -1 comes from the shader's own selection, so it tells a failed guard from a load
        // that returned zero.
        EXPECT_EQ(row(i, 4), (V{in ? 1.0f : 0.0f, in ? base + 0.25f : -1.0f, 0, 0})) << "guard";
        // The first column is zero for all threads, those inside the view too, because its index
        // is always far out.
        EXPECT_EQ(row(i, 5), in ? (V{0, base, float(10 + i), 0}) : V(4, 0.0f))
            << "far past the end, and whole structures";
    }
    Var("Small")->AsUnorderedAccessView()->SetUnorderedAccessView(nullptr);
    Var("SmallRaw")->AsUnorderedAccessView()->SetUnorderedAccessView(nullptr);
    // Reads the whole buffers rather than the views, which is what makes elements 4 to 7 visible.
    const std::vector<float> small = ReadBuffer<float>(smallBuffer);
    const std::vector<uint32_t> smallRaw = ReadBuffer<uint32_t>(smallRawBuffer);
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(small[i * 4], i < 4 ? 100.0f + float(i) : -5.0f) << "the view's neighbour is left intact";
        EXPECT_EQ(smallRaw[i], i < 4 ? 200u + i : 7u);
    }
}

} // namespace
