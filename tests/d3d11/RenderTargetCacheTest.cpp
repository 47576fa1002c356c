// The render-target cache: matching and lending per kind, relative sizes,
// unlocking, ageing, trimming to a budget, memory figures and device reset.

#include "d3d11/BufferTestSupport.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"

using namespace TessTest;
using namespace Tessarine::D3D11;
using CacheEntry = RenderTargetCache::CacheEntry;

namespace {

// A request with the top bit set is relative to the viewport, and its low byte works as a signed
// power of two. 0x00 gives the viewport size itself, 0xFF is -1 and gives half, 0x01 gives double.
// The casts are needed because these values do not fit a positive int32_t.
constexpr int32_t kViewport = int32_t(0x80000000u);
constexpr int32_t kHalfViewport = int32_t(0x800000FFu);
constexpr int32_t kDoubleViewport = int32_t(0x80000001u);
constexpr Gpu::Format kRgba8 = Gpu::FORMAT_R8G8B8A8_UNORM;

} // namespace

// Works through ResolveSize without a device. 0x800000FE carries -2, so 720.5 * 0.25 = 180.125,
// which is cut to 180. Exponents far out of range, 0x40 (+64) and 0x80 (-128), must yield 0 and
// not a wrapped or huge size. Plain requests such as 300 ignore the extent.
TEST(RenderTargetCacheTest, RelativeSizesScaleTheViewport)
{
    struct Case {
        int32_t request;
        float extent;
        uint32_t size;
    } cases[] = {
        {kViewport, 1280.0f, 1280},       {kViewport, 720.0f, 720},          {kHalfViewport, 1280.0f, 640},
        {kHalfViewport, 720.0f, 360},     {kDoubleViewport, 1280.0f, 2560}, {kDoubleViewport, 720.0f, 1440},
        {int32_t(0x800000FEu), 720.5f, 180}, {300, 720.0f, 300},             {0, 720.0f, 0},
        {int32_t(0x80000040u), 720.0f, 0}, {int32_t(0x80000080u), 720.0f, 0},
    };
    // The failing request is printed in hex, since a relative size is unreadable as a negative
    // decimal.
    for (const Case& c : cases)
        EXPECT_EQ(RenderTargetCache::ResolveSize(c.request, c.extent), c.size) << std::hex << c.request;
}

// A result of 0 means that the format is not in the table, not that its pixels take no space:
// R10G10B10A2 is a 32-bit format and still reports 0. Code that sums memory therefore leaves such
// targets out, which MemoryFigure counts on.
TEST(RenderTargetCacheTest, BytesPerPixelTable)
{
    struct Case {
        Gpu::Format format;
        uint32_t bytes;
    } cases[] = {
        {Gpu::FORMAT_R32G32B32A32_FLOAT, 16}, {Gpu::FORMAT_R16G16B16A16_FLOAT, 8}, {Gpu::FORMAT_R32G32_FLOAT, 8},
        {kRgba8, 4}, {Gpu::FORMAT_R16G16_FLOAT, 4}, {Gpu::FORMAT_R32_FLOAT, 4}, {Gpu::FORMAT_D24_UNORM_S8_UINT, 4},
        {Gpu::FORMAT_B8G8R8A8_UNORM, 4}, {Gpu::FORMAT_B8G8R8X8_UNORM, 4}, {Gpu::FORMAT_R16_FLOAT, 2},
        {Gpu::FORMAT_R8_UNORM, 1}, {Gpu::FORMAT_R10G10B10A2_UNORM, 0}, {Gpu::FORMAT_BC1_UNORM, 0},
        // The typeless formats that depth textures are stored in count too.
        {Gpu::FORMAT_R24G8_TYPELESS, 4}, {Gpu::FORMAT_R32_TYPELESS, 4}, {Gpu::FORMAT_D32_FLOAT, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(RenderTargetCache::FormatBytesPerPixel(c.format), c.bytes) << c.format;
}

// Gives each test a cache of its own over a known viewport, with an empty log. Tests borrow
// through the Get calls and hand back through the Unlock calls; entries still lent at the end are
// left for the cache's release.
class RenderTargetCacheGpuTest : public D3D11GpuFixture {
protected:
    void SetUp() override
    {
        D3D11GpuFixture::SetUp();
        // Width and height differ so that a mix-up of the two shows. Relative requests in the
        // tests rest on this size: full is 128 x 64, half is 64 x 32, double is 256 x 128.
        RenderDevice::GetInstance()->SetViewportRect(0, 0, 128, 64);
        m_cache = new RenderTargetCache();
        // Drops whatever the set-up logged, so that record checks see what the test itself caused.
        m_log.Clear();
    }
    void TearDown() override
    {
        // The pointer is still null if the set-up stopped early. The cache listens to the device,
        // so it is released before the base fixture takes down what it set up.
        if (m_cache) m_cache->Release();
        D3D11GpuFixture::TearDown();
    }
    // Counts how many resources were made since the log was last cleared. Tests use it to tell a
    // reused entry from a new one when comparing pointers is not enough.
    size_t CreationRecords() const
    {
        size_t n = 0;
        // rfind with position 0 tests for a prefix, and the comparison adds 0 or 1. Other
        // messages, such as the large-buffer one, are not counted.
        for (const auto& r : m_log.Records()) n += r.message.rfind("Creating new ", 0) == 0;
        return n;
    }
    // Each EndFrame adds one idle frame to entries that are free; entries on loan stay at 0, as
    // AgeingAndTrimming checks.
    void Age(int frames)
    {
        for (int i = 0; i < frames; ++i) m_cache->EndFrame();
    }

    RenderTargetCache* m_cache = nullptr;
};

TEST_F(RenderTargetCacheGpuTest, SameKeyLendsDistinctResourcesUntilUnlocked)
{
    RenderTarget* a = m_cache->GetRenderTarget(64, 32, kRgba8, 1);
    // The first target has not been given back, so an equal request must not get it again: two
    // borrowers would draw into the same texture.
    RenderTarget* b = m_cache->GetRenderTarget(64, 32, kRgba8, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The format is logged as its number; 28 is kRgba8.
    ExpectRecord(0, "RenderTargetCache", "", "Creating new render target in cache, width = 64, height = 32, format = 28");
    // Given back in reverse order on purpose. A cache that lent the most or least recently
    // returned entry by order of return could hand out b first; the checks below expect a.
    m_cache->UnlockRenderTarget(b);
    m_cache->UnlockRenderTarget(a);
    m_log.Clear();
    // Of two free matches the earlier-created one is lent first.
    EXPECT_EQ(m_cache->GetRenderTarget(64, 32, kRgba8, 1), a);
    EXPECT_EQ(m_cache->GetRenderTarget(64, 32, kRgba8, 1), b);
    // Any other key makes a new target.
    RenderTarget* c = m_cache->GetRenderTarget(64, 32, kRgba8, 1);
    // Differs from the first request in format alone, and the next one in the last argument alone,
    // the sample count.
    RenderTarget* d = m_cache->GetRenderTarget(64, 32, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    RenderTarget* e = m_cache->GetRenderTarget(64, 32, kRgba8, 4);
    // The log was cleared before the two reused targets were lent, so the three records belong to
    // c, d and e. Together with a and b the list holds five entries.
    EXPECT_EQ(CreationRecords(), 3u);
    for (RenderTarget* rt : {c, d, e}) EXPECT_TRUE(rt != a && rt != b && rt != nullptr);
    EXPECT_EQ(m_cache->GetRenderTargetList().GetCount(), 5);
    // The cache holds the only reference and takes its targets off the
    // device's listener list; it follows the device itself.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(IsListener(a));
    EXPECT_TRUE(IsListener(m_cache));
}

// Relative sizes are resolved when the request is made and matching uses the resulting pixels, so
// a change of viewport changes which entries fit.
TEST_F(RenderTargetCacheGpuTest, RelativeRequestsFollowTheViewport)
{
    RenderTarget* full = m_cache->GetRenderTarget(kViewport, kViewport, kRgba8, 1);
    RenderTarget* half = m_cache->GetRenderTarget(kHalfViewport, kHalfViewport, kRgba8, 1);
    RenderTarget* twice = m_cache->GetRenderTarget(kDoubleViewport, kDoubleViewport, kRgba8, 1);
    ASSERT_TRUE(full && half && twice);
    EXPECT_EQ(full->GetDesc().Width, 128u);
    EXPECT_EQ(full->GetDesc().Height, 64u);
    EXPECT_EQ(half->GetDesc().Width, 64u);
    EXPECT_EQ(half->GetDesc().Height, 32u);
    EXPECT_EQ(twice->GetDesc().Width, 256u);
    EXPECT_EQ(twice->GetDesc().Height, 128u);
    // An absolute request of the same size matches a relative one.
    m_cache->UnlockRenderTarget(half);
    EXPECT_EQ(m_cache->GetRenderTarget(64, 32, kRgba8, 1), half);
    m_cache->UnlockRenderTarget(half);

    m_cache->UnlockRenderTarget(full);
    // The free 128 x 64 target no longer fits, because the same request now resolves to 64 x 64.
    // The free half target is 64 x 32 and fails on height, so a new one has to be made.
    RenderDevice::GetInstance()->SetViewportRect(0, 0, 64, 64);
    RenderTarget* resized = m_cache->GetRenderTarget(kViewport, kViewport, kRgba8, 1);
    ASSERT_NE(resized, nullptr);
    EXPECT_NE(resized, full);
    EXPECT_EQ(resized->GetDesc().Width, 64u);
    EXPECT_EQ(resized->GetDesc().Height, 64u);

    // Width and height are resolved separately: half of 64 gives 32, and the full height stays 64.
    DepthStencil* depth = m_cache->GetDepthStencil(kHalfViewport, kViewport, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetDesc().Width, 32u);
    EXPECT_EQ(depth->GetDesc().Height, 64u);
    ExpectRecord(0, "RenderTargetCache", "", "Creating new DepthStencil in cache, width = 32, height = 64, format = 45");
}

// Shows which parts of a texture request take part in matching: storage format, view format and
// unordered access. Textures have no unlock call of their own here, so they are returned through
// UnlockCacheEntry with their list.
TEST_F(RenderTargetCacheGpuTest, TextureKeys)
{
    Texture* plain = m_cache->GetTexture(32, 32, kRgba8, Gpu::FORMAT_UNKNOWN, 1, false, Gpu::FORMAT_UNKNOWN);
    ASSERT_NE(plain, nullptr);
    ExpectRecord(0, "RenderTargetCache", "", "Creating new texture in cache, width = 32, height = 32, format = 28");
    EXPECT_EQ(plain->GetLevelRenderTargetCount(), 1u); // drawn into: one target per level
    m_cache->UnlockCacheEntry(m_cache->GetTextureList(), plain);
    // View format 0 matches any view format; another view format does not.
    EXPECT_EQ(m_cache->GetTexture(32, 32, kRgba8, Gpu::FORMAT_UNKNOWN, 1, false, Gpu::FORMAT_UNKNOWN), plain);
    m_cache->UnlockCacheEntry(m_cache->GetTextureList(), plain);
    // The storage is typeless so that the view can choose the sRGB reading of the same bits. The
    // plain texture is free at this point but has another storage format, so it is not lent.
    Texture* srgb = m_cache->GetTexture(32, 32, Gpu::FORMAT_R8G8B8A8_TYPELESS, Gpu::FORMAT_R8G8B8A8_UNORM_SRGB, 1,
                                        false, Gpu::FORMAT_UNKNOWN);
    ASSERT_NE(srgb, nullptr);
    EXPECT_EQ(srgb->GetViewFormat(), Gpu::FORMAT_R8G8B8A8_UNORM_SRGB);
    // A texture with unordered access matches only requests for one.
    Texture* written = m_cache->GetTexture(32, 32, kRgba8, Gpu::FORMAT_UNKNOWN, 1, true, Gpu::FORMAT_UNKNOWN);
    ASSERT_NE(written, nullptr);
    EXPECT_NE(written, plain);
    EXPECT_NE(written->GetUnorderedAccessView(), nullptr);
    m_cache->UnlockCacheEntry(m_cache->GetTextureList(), written);
    // Both plain and written are free here. The request without unordered access gets plain, and
    // the following one, which asks for it, must pass over plain to reach written.
    EXPECT_EQ(m_cache->GetTexture(32, 32, kRgba8, Gpu::FORMAT_UNKNOWN, 1, false, Gpu::FORMAT_UNKNOWN), plain);
    EXPECT_EQ(m_cache->GetTexture(32, 32, kRgba8, Gpu::FORMAT_UNKNOWN, 1, true, Gpu::FORMAT_UNKNOWN), written);
    // Three entries for all the requests above: plain, srgb and written.
    EXPECT_EQ(m_cache->GetTextureList().GetCount(), 3);
}

// Unlike GetTexture, a volume request that names another view format is still served by an
// existing entry. A borrower therefore cannot count on getting a view in the format it asked for.
TEST_F(RenderTargetCacheGpuTest, VolumeTexturesIgnoreTheViewFormat)
{
    VolumeTexture* drawn = m_cache->GetVolumeTexture(8, 8, 4, kRgba8, Gpu::FORMAT_UNKNOWN, 1, false);
    ASSERT_NE(drawn, nullptr);
    ExpectRecord(0, "RenderTargetCache", "",
                 "Creating new volume texture in cache, width = 8, height = 8, depth = 4, format = 28 has uav = no");
    m_cache->UnlockCacheEntry(m_cache->GetVolumeTextureList(), drawn);
    EXPECT_EQ(m_cache->GetVolumeTexture(8, 8, 4, kRgba8, Gpu::FORMAT_R8G8B8A8_UNORM_SRGB, 1, false), drawn);
    VolumeTexture* written = m_cache->GetVolumeTexture(8, 8, 4, kRgba8, Gpu::FORMAT_UNKNOWN, 1, true);
    ASSERT_NE(written, nullptr);
    EXPECT_NE(written, drawn);
    EXPECT_TRUE(m_log.Contains("has uav = yes"));
}

// Extra flags are matched as a minimum, while the cube setting must be equal. Ordinary and depth
// arrays live in separate lists, and UnlockTextureArray finds the right one by itself.
TEST_F(RenderTargetCacheGpuTest, TextureArraysMatchExtraFlags)
{
    // A cube has six faces, hence six slices. The misc and bind flags passed last are the extra
    // ones that later requests leave out.
    TextureArray* cube = m_cache->GetTextureArray(16, 16, 6, kRgba8, kRgba8, true, 1, false,
                                                  Gpu::RESOURCE_MISC_TEXTURECUBE, Gpu::BIND_RENDER_TARGET);
    ASSERT_NE(cube, nullptr);
    ExpectRecord(0, "RenderTargetCache", "",
                 "Creating new texture array in cache, width = 16, height = 16, depth = 6, format = 28");
    m_cache->UnlockTextureArray(cube);
    EXPECT_EQ(m_cache->GetTextureArrayList()[0]->m_lockCount, 0);
    // No flags asked: an array carrying more still matches.
    EXPECT_EQ(m_cache->GetTextureArray(16, 16, 6, kRgba8, kRgba8, true, 1, false, 0, 0), cube);
    m_cache->UnlockTextureArray(cube);
    // Not a cube asked: no match.
    TextureArray* flat = m_cache->GetTextureArray(16, 16, 6, kRgba8, kRgba8, false, 1, false, 0, 0);
    EXPECT_NE(flat, cube);

    // The three formats describe the same 32 bits: D32_FLOAT for depth, R32_FLOAT for reading, and
    // R32_TYPELESS, which allows both views. Half of the 128 x 64 viewport makes the array 64 x
    // 32.
    TextureArray* depth = m_cache->GetDepthTextureArray(kHalfViewport, kHalfViewport, 2, Gpu::FORMAT_D32_FLOAT,
                                                        Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_TYPELESS, false, 1);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetDesc().Width, 64u);
    EXPECT_EQ(m_cache->GetDepthTextureArrayList().GetCount(), 1);
    // Depth arrays go back to their own list.
    m_cache->UnlockTextureArray(depth);
    EXPECT_EQ(m_cache->GetDepthTextureArrayList()[0]->m_lockCount, 0);
    EXPECT_EQ(m_cache->GetDepthTextureArray(kHalfViewport, kHalfViewport, 2, Gpu::FORMAT_D32_FLOAT,
                                            Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_TYPELESS, false, 1),
              depth);
    m_log.Clear();
    // A null array is accepted silently here, whereas UnlockCacheEntry reports null as an error.
    m_cache->UnlockTextureArray(nullptr);
    EXPECT_TRUE(m_log.Records().empty());
}

// The append and counter settings are part of a structured buffer's key, so a free buffer of the
// right size but the wrong kind is not lent.
TEST_F(RenderTargetCacheGpuTest, BufferKeys)
{
    StructuredBuffer* plain = m_cache->GetStructuredBuffer(4, 4, false, false);
    StructuredBuffer* append = m_cache->GetStructuredBuffer(4, 4, true, false);
    StructuredBuffer* counter = m_cache->GetStructuredBuffer(4, 4, false, true);
    ASSERT_TRUE(plain && append && counter);
    EXPECT_NE(plain->GetUnorderedAccessView(), nullptr);
    EXPECT_TRUE(append->IsAppend());
    EXPECT_TRUE(counter->IsCounter());
    ExpectRecord(0, "RenderTargetCache", "", "Creating new structured buffer in cache, num elements = 4, element size = 4");
    ExpectRecord(0, "RenderTargetCache", "",
                 "Creating new append structured buffer in cache, num elements = 4, element size = 4");
    auto& list = m_cache->GetStructuredBufferList();
    m_cache->UnlockCacheEntry(list, plain);
    m_cache->UnlockCacheEntry(list, append);
    m_cache->UnlockCacheEntry(list, counter);
    // All three are free and plain was made first, yet the append request must skip it. Matching
    // on size alone would return plain here.
    EXPECT_EQ(m_cache->GetStructuredBuffer(4, 4, true, false), append);
    EXPECT_EQ(m_cache->GetStructuredBuffer(4, 4, false, false), plain);
    EXPECT_EQ(m_cache->GetStructuredBuffer(4, 4, false, true), counter);
    // Asked for as an append buffer with a counter (the deferred renderer's
    // tile lists), a counter buffer is made, and lent again once it is back.
    StructuredBuffer* lists = m_cache->GetStructuredBuffer(4, 4, true, true);
    ASSERT_NE(lists, nullptr);
    // The buffer made differs from the request: it is a counter buffer although append was asked
    // for as well. Matching has to allow for this. If it compared the append setting as requested,
    // the entry would not be found again and every frame would add another buffer.
    EXPECT_TRUE(lists->IsCounter());
    m_cache->UnlockCacheEntry(list, lists);
    // Taken before the repeated request, so that the comparison after it proves that no entry was
    // added.
    const int32_t entries = list.GetCount();
    EXPECT_EQ(m_cache->GetStructuredBuffer(4, 4, true, true), lists);
    EXPECT_EQ(list.GetCount(), entries);

    IndexBuffer* indices = m_cache->GetIndexBuffer(64);
    ASSERT_NE(indices, nullptr);
    EXPECT_NE(indices->GetUnorderedAccessView(), nullptr);
    ExpectRecord(0, "RenderTargetCache", "", "Creating new Index buffer in cache, size = 64");
    m_cache->UnlockCacheEntry(m_cache->GetIndexBufferList(), indices);
    EXPECT_EQ(m_cache->GetIndexBuffer(64), indices);
    // The first index buffer was lent again just above, so an equal request has to be given
    // another.
    EXPECT_NE(m_cache->GetIndexBuffer(64), indices);
}

// Many nodes borrowing buffers of many sizes each frame: every request is
// served by the earliest-made free buffer of its own description, through
// frames of giving back in any order, and after free entries were released
// the ones kept are still found and the released ones made again.
TEST_F(RenderTargetCacheGpuTest, ManyBorrowersOfManySizesGetTheEarliestFreeBufferOfTheirOwn)
{
    // 40 sizes with 3 copies each make 120 entries. Size index 5, copy 2 is at 5 * 3 + 2 = 17 and
    // has 6 elements; the element count is the index plus one because a buffer of zero elements
    // cannot be made.
    constexpr uint32_t kSizes = 40, kEach = 3;
    auto& list = m_cache->GetStructuredBufferList();
    std::vector<StructuredBuffer*> made; // size s, copy k at s * kEach + k
    for (uint32_t s = 0; s < kSizes; ++s)
        for (uint32_t k = 0; k < kEach; ++k) made.push_back(m_cache->GetStructuredBuffer(s + 1, 16, false, false));
    for (StructuredBuffer* b : made) ASSERT_NE(b, nullptr);
    // i / kEach recovers the size index. The first pass returns the even indices and the second
    // the odd ones, each from the back, so copy 2 of a size comes back before copy 0. The order of
    // return must not affect what is lent next.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // Given back last first, every other size first.
        for (uint32_t pass = 0; pass < 2; ++pass)
            for (size_t i = made.size(); i-- > 0;)
                if ((i / kEach) % 2 == pass) m_cache->UnlockCacheEntry(list, made[i]);
        m_log.Clear();
        // Sizes are now asked for from the largest down, another order than they were made in.
        // Within a size the copies must still come out as 0, 1, 2.
        for (uint32_t s = kSizes; s-- > 0;)
            for (uint32_t k = 0; k < kEach; ++k)
                ASSERT_EQ(m_cache->GetStructuredBuffer(s + 1, 16, false, false), made[s * kEach + k]) << s << " " << k;
        EXPECT_EQ(CreationRecords(), 0u);
    }
    // The even sizes stay lent; the odd ones go back and are released.
    for (size_t i = 0; i < made.size(); ++i)
        if ((i / kEach) % 2 == 1) m_cache->UnlockCacheEntry(list, made[i]);
    // Flush releases the 20 odd size indices, 60 buffers, and keeps the 60 on loan. The vector
    // still holds the pointers of the released ones, so from here on the loops use entries with an
    // even index only.
    m_cache->Flush();
    EXPECT_EQ(list.GetCount(), int32_t(made.size() / 2));
    for (size_t i = 0; i < made.size(); ++i)
        if ((i / kEach) % 2 == 0) m_cache->UnlockCacheEntry(list, made[i]);
    m_log.Clear();
    // Steps over the even indices and expects copy 0 of each. This fails if removing entries left
    // the lookup pointing at old positions in the list.
    for (uint32_t s = 0; s < kSizes; s += 2) EXPECT_EQ(m_cache->GetStructuredBuffer(s + 1, 16, false, false), made[s * kEach]);
    EXPECT_EQ(CreationRecords(), 0u);
    // Two elements means size index 1, whose three copies were all released, so exactly one buffer
    // has to be made.
    EXPECT_NE(m_cache->GetStructuredBuffer(2, 16, false, false), nullptr);
    EXPECT_EQ(CreationRecords(), 1u);
}

// Sizes are rounded up to a multiple of 4 before the search: 9, 10 and 12 all become 12 and share
// one buffer. If the search used the size as asked, 10 would not match the stored 12 and each
// request would add an entry.
TEST_F(RenderTargetCacheGpuTest, RawRequestsAreRoundedBeforeMatching)
{
    RawBuffer* raw = m_cache->GetRawBuffer(10);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetSize(), 12u);
    // The message gives the size as requested, not the rounded 12.
    ExpectRecord(0, "RenderTargetCache", "", "Creating new raw buffer in cache, size = 10");
    auto& list = m_cache->GetRawBufferList();
    m_cache->UnlockCacheEntry(list, raw);
    EXPECT_EQ(m_cache->GetRawBuffer(10), raw);
    m_cache->UnlockCacheEntry(list, raw);
    EXPECT_EQ(m_cache->GetRawBuffer(12), raw);
    m_cache->UnlockCacheEntry(list, raw);
    EXPECT_EQ(m_cache->GetRawBuffer(9), raw);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(CreationRecords(), 1u);
}

TEST_F(RenderTargetCacheGpuTest, LargeBuffersAreAnnouncedAboveOneHundredTwentyEightMebibytes)
{
    // The record comes before the creation; a removed device spares the
    // allocation (the request then fails).
    GpuDevice()->m_removed = true;
    GpuDevice()->m_removedReason = Gpu::DXGI_ERROR_DEVICE_REMOVED;
    // 0x2000000 * 4 = 134217728 bytes. The limit itself is not announced; one element more gives
    // 134217732 bytes, which is.
    EXPECT_EQ(m_cache->GetStructuredBuffer(0x2000000, 4, false, false), nullptr); // exactly 128 MiB
    EXPECT_FALSE(m_log.Contains("Large buffer! "));
    EXPECT_EQ(m_cache->GetStructuredBuffer(0x2000001, 4, false, false), nullptr);
    // The device is put back to normal before the test ends, as the fixture's teardown still runs
    // with it.
    GpuDevice()->m_removed = false;
    GpuDevice()->m_removedReason = Gpu::S_OK;
    ExpectRecord(0, "RenderTargetCache", "", "Large buffer! 134217732 bytes");
    EXPECT_EQ(m_cache->GetStructuredBufferList().GetCount(), 0);
}

// An unlock can go wrong in two ways. An entry that is already free is reported but still
// returned; a resource that is not in the given list is reported and yields null.
TEST_F(RenderTargetCacheGpuTest, UnlockingErrors)
{
    StructuredBuffer* b = m_cache->GetStructuredBuffer(4, 4, false, false);
    auto& list = m_cache->GetStructuredBufferList();
    m_log.Clear();
    CacheEntry* entry = m_cache->UnlockCacheEntry(list, b);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_resource, static_cast<Tessarine::Core::RefCounter*>(b));
    EXPECT_TRUE(m_log.Records().empty());
    // The second unlock must leave the count at 0. If it fell to -1, the next loan would bring it
    // to 0 and the buffer would look free while in use.
    EXPECT_EQ(m_cache->UnlockCacheEntry(list, b), entry);
    ExpectRecord(2, "RenderTargetCache", "cacheEntryList[i]->IsLocked()", "");
    EXPECT_EQ(entry->m_lockCount, 0);

    const std::string notManaged = "Error: trying to unlock a cache entry that is not managed by the cache";
    // No buffer needs to be created on the device, because the lookup goes by the object's
    // address.
    Ref<StructuredBuffer> foreign(new StructuredBuffer());
    for (const Tessarine::Core::RefCounter* resource :
         {static_cast<const Tessarine::Core::RefCounter*>(foreign.Get()), static_cast<const Tessarine::Core::RefCounter*>(nullptr)}) {
        m_log.Clear();
        EXPECT_EQ(m_cache->UnlockCacheEntry(list, resource), nullptr);
        ExpectRecord(2, "RenderTargetCache", "false", notManaged);
    }
    m_log.Clear();
    // Only the list passed in is searched. The buffer is managed by the cache, but as a structured
    // buffer, so looking in the raw list fails just as for a foreign one.
    EXPECT_EQ(m_cache->UnlockCacheEntry(m_cache->GetRawBufferList(), b), nullptr); // the wrong list
    ExpectRecord(2, "RenderTargetCache", "false", notManaged);
}

// A sample count of 0 and an element count of 0 are both refused. The caller gets null and the
// list stays empty, so there is nothing to unlock and no later request can be handed a broken
// entry.
TEST_F(RenderTargetCacheGpuTest, FailedCreationMakesNoEntry)
{
    EXPECT_EQ(m_cache->GetRenderTarget(16, 16, kRgba8, 0), nullptr);
    ExpectRecord(2, "RenderTargetCache", "false", "");
    EXPECT_EQ(m_cache->GetRenderTargetList().GetCount(), 0);
    EXPECT_EQ(m_cache->GetStructuredBuffer(0, 16, false, false), nullptr);
    EXPECT_EQ(m_cache->GetStructuredBufferList().GetCount(), 0);
}

// The figure is in KiB and includes entries on loan, as nothing is unlocked here. A target counts
// as width * height * bytes per pixel: 64 * 64 * 4 = 16384 bytes, 16 KiB. Arrays multiply by their
// slices: 16 * 16 * 4 * 16 = 16 KiB.
TEST_F(RenderTargetCacheGpuTest, MemoryFigure)
{
    m_cache->GetRenderTarget(64, 64, kRgba8, 4);                          // 16 KiB: samples not counted
    m_cache->GetRenderTarget(64, 64, Gpu::FORMAT_R10G10B10A2_UNORM, 1);   // not in the table: 0
    m_cache->GetDepthStencil(64, 64, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);   // typeless R24G8: 16 KiB
    m_cache->GetDepthStencil(32, 32, Gpu::FORMAT_D32_FLOAT, 1);           // typeless R32: 4 KiB
    m_cache->GetTextureArray(16, 16, 4, Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_UNKNOWN, false, 1, false, 0,
                             0);                                          // 16 KiB
    m_cache->GetStructuredBuffer(256, 16, false, false);                  // 4 KiB
    m_cache->GetIndexBuffer(2048);                                        // 2 KiB
    m_cache->GetRawBuffer(1023);                                          // 1 KiB after rounding
    // Adds up to 59. The R10G10B10A2 target contributes nothing and so has no term.
    EXPECT_EQ(m_cache->GetMemoryUsed(), 16u + 16u + 4u + 16u + 4u + 2u + 1u);
}

TEST_F(RenderTargetCacheGpuTest, AgeingAndTrimming)
{
    // Every entry lent: a trim releases nothing, whatever the budget.
    StructuredBuffer* old = m_cache->GetStructuredBuffer(256, 16, false, false); // 4 KiB
    StructuredBuffer* recent = m_cache->GetStructuredBuffer(128, 16, false, false); // 2 KiB
    StructuredBuffer* lent = m_cache->GetStructuredBuffer(64, 16, false, false); // 1 KiB
    // Longer than any idle limit used in this test, so the loan alone is what protects the
    // entries.
    Age(200);
    // The return value is the memory still held, in KiB: 4 + 2 + 1 = 7. A result above the budget
    // tells the caller that it was not met.
    EXPECT_EQ(m_cache->TrimToBudget(0), 7u);
    EXPECT_EQ(m_cache->GetStructuredBufferList()[0]->m_idleFrames, 0);

    auto& list = m_cache->GetStructuredBufferList();
    m_cache->UnlockCacheEntry(list, old);
    // The old buffer is free for 60 + 40 = 100 frames, the recent one for the last 40. The ages
    // lie on either side of 64, so a single pass can tell them apart.
    Age(60);
    m_cache->UnlockCacheEntry(list, recent);
    Age(40);
    EXPECT_EQ(list[0]->m_idleFrames, 100);
    EXPECT_EQ(list[1]->m_idleFrames, 40);
    EXPECT_EQ(list[2]->m_idleFrames, 0);

    // Nothing has been idle for 128 frames, so nothing is released and the full 7 KiB is returned.
    EXPECT_EQ(m_cache->ReleaseUnused(128), 7u);
    EXPECT_EQ(m_cache->TrimToBudget(7), 7u); // within the budget: nothing happens
    EXPECT_EQ(list.GetCount(), 3);
    // The 64-frame pass releases the oldest and meets the budget.
    EXPECT_EQ(m_cache->TrimToBudget(3), 3u);
    // Releasing the 4 KiB buffer leaves 3 KiB, so trimming stops and the 40-frame entry survives.
    // The remaining entries keep their order; the count is asserted first because they are then
    // read by index.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0]->m_resource, static_cast<Tessarine::Core::RefCounter*>(recent));
    EXPECT_EQ(list[1]->m_resource, static_cast<Tessarine::Core::RefCounter*>(lent));
    // Entries idle for fewer than 8 frames survive every pass.
    m_cache->UnlockCacheEntry(list, lent);
    Age(7);
    // The recent buffer has now been idle for 47 frames and goes, while the lent one has 7 and
    // stays. The budget of 0 is thus missed by 1 KiB: trimming is an effort, not a hard cap.
    EXPECT_EQ(m_cache->TrimToBudget(0), 1u);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0]->m_resource, static_cast<Tessarine::Core::RefCounter*>(lent));
}

// Flush asks neither for age nor for a budget: entries unlocked a moment ago are released at once.
// It works across the lists, here render targets and raw buffers, and leaves loans alone.
TEST_F(RenderTargetCacheGpuTest, FlushReleasesFreeEntriesOnly)
{
    RenderTarget* kept = m_cache->GetRenderTarget(16, 16, kRgba8, 1);
    RenderTarget* freed = m_cache->GetRenderTarget(16, 16, kRgba8, 1);
    RawBuffer* raw = m_cache->GetRawBuffer(16);
    m_cache->UnlockRenderTarget(freed);
    m_cache->UnlockCacheEntry(m_cache->GetRawBufferList(), raw);
    m_cache->Flush();
    ASSERT_EQ(m_cache->GetRenderTargetList().GetCount(), 1);
    EXPECT_EQ(m_cache->GetRenderTargetList()[0]->m_resource, static_cast<Tessarine::Core::RefCounter*>(kept));
    EXPECT_EQ(m_cache->GetRawBufferList().GetCount(), 0);
}

// On a reset the cache resolves relative requests again for its free entries. Entries on loan and
// entries asked for in plain pixels keep their size.
TEST_F(RenderTargetCacheGpuTest, ResetResizesFreeRelativeTargetsOnly)
{
    RenderTarget* relative = m_cache->GetRenderTarget(kViewport, kHalfViewport, kRgba8, 1);
    RenderTarget* lent = m_cache->GetRenderTarget(kViewport, kViewport, kRgba8, 1);
    // The same 128 x 64 pixels as the viewport, but requested as numbers. The cache must go by how
    // the size was asked for, not by its value.
    RenderTarget* absolute = m_cache->GetRenderTarget(128, 64, kRgba8, 1);
    DepthStencil* depth = m_cache->GetDepthStencil(kViewport, kViewport, Gpu::FORMAT_D32_FLOAT, 1);
    m_cache->UnlockRenderTarget(relative);
    m_cache->UnlockRenderTarget(absolute);
    m_cache->UnlockCacheEntry(m_cache->GetDepthStencilList(), depth);

    // The viewport has to change before the reset, since the new sizes are resolved during it: 32
    // wide, and half of 16 gives a height of 8.
    RenderDevice::GetInstance()->SetViewportRect(0, 0, 32, 16);
    EXPECT_TRUE(m_cache->OnResetDevice());
    ExpectRecord(0, "RenderTargetCache", "", "RenderTargetCache.OnResetDevice");
    auto& targets = m_cache->GetRenderTargetList();
    // Read from the entry again and not through the earlier pointer, so the check holds whether or
    // not the reset puts another object in its place.
    auto* resized = static_cast<RenderTarget*>(targets[0]->m_resource);
    EXPECT_EQ(resized->GetDesc().Width, 32u);
    EXPECT_EQ(resized->GetDesc().Height, 8u);
    EXPECT_EQ(resized->GetDesc().Format, kRgba8);
    // The resized target must still be off the device's listener list; the cache handles the reset
    // for it.
    EXPECT_FALSE(IsListener(resized));
    // The entry keeps the relative request itself and not the 32 pixels it came to, so that the
    // next reset can resolve it again.
    EXPECT_EQ(targets[0]->m_requestedWidth, 0x80000000u);
    // The borrower's target is left alone.
    EXPECT_EQ(targets[1]->m_resource, static_cast<Tessarine::Core::RefCounter*>(lent));
    // The lent target stays at the old viewport's width, so its borrower sees no change in the
    // middle of its work.
    EXPECT_EQ(lent->GetDesc().Width, 128u);
    EXPECT_EQ(targets[2]->m_resource, static_cast<Tessarine::Core::RefCounter*>(absolute));
    auto* resizedDepth = static_cast<DepthStencil*>(m_cache->GetDepthStencilList()[0]->m_resource);
    EXPECT_EQ(resizedDepth->GetDesc().Width, 32u);
    EXPECT_EQ(resizedDepth->GetViewDesc().Format, Gpu::FORMAT_D32_FLOAT);

    // New requests resolve against the new viewport and find the resized one.
    EXPECT_EQ(m_cache->GetRenderTarget(kViewport, kHalfViewport, kRgba8, 1), resized);
    EXPECT_TRUE(m_cache->OnLostDevice());
    ExpectRecord(0, "RenderTargetCache", "", "RenderTargetCache.OnLostDevice");
}
