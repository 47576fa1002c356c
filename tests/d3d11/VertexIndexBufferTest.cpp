// Vertex and index buffers: descriptions, CPU writes, uploads, binding,
// raw views of GPU-written index buffers and the leak report.

#include "d3d11/BufferTestSupport.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/VertexBuffer.h"

#include <cstring>
#include <functional>

using namespace TessTest;
using Tessarine::D3D11::IndexBuffer;
using Tessarine::D3D11::VertexBuffer;

namespace {

// Returns the words as a new[] block of words.size() * 4 bytes. The tests pass it to SetData and
// never delete it, so ownership goes to the buffer object. A pointer into a vector would not do in
// its place.
uint8_t* CopyOf(const std::vector<uint32_t>& words)
{
    auto* block = new uint8_t[words.size() * 4];
    std::memcpy(block, words.data(), words.size() * 4);
    return block;
}

// Eight words are 32 bytes, the size given wherever a buffer is created from this data. Create
// gets only a pointer, so a larger size would read past the end.
const std::vector<uint32_t> kWords = {1, 2, 3, 4, 5, 6, 7, 8};

} // namespace

// The two empty fixtures give vertex and index tests a suite each on top of the same device setup
// and log.
class VertexBufferGpuTest : public D3D11GpuFixture {};
class IndexBufferGpuTest : public D3D11GpuFixture {};

TEST_F(VertexBufferGpuTest, DescriptionFollowsUsageAndData)
{
    // Data matters only for static buffers: with it the CPU write flag is absent, without it the
    // flag is set. Dynamic buffers get the same description either way.
    struct Case {
        bool dynamic;
        bool withData;
        Gpu::Usage usage;
        uint32_t cpuAccess;
    } cases[] = {
        {true, false, Gpu::USAGE_DYNAMIC, Gpu::CPU_ACCESS_WRITE},
        {true, true, Gpu::USAGE_DYNAMIC, Gpu::CPU_ACCESS_WRITE},
        {false, true, Gpu::USAGE_DEFAULT, 0},
        {false, false, Gpu::USAGE_DEFAULT, Gpu::CPU_ACCESS_WRITE},
    };
    for (const Case& c : cases) {
        Ref<VertexBuffer> vb(new VertexBuffer());
        ASSERT_TRUE(vb->Create(32, c.dynamic, c.withData ? kWords.data() : nullptr));
        // The row's flags are streamed into the message, since the line number alone would not
        // tell which case failed.
        EXPECT_EQ(vb->GetDesc().Usage, c.usage) << c.dynamic << c.withData;
        EXPECT_EQ(vb->GetDesc().CPUAccessFlags, c.cpuAccess) << c.dynamic << c.withData;
        EXPECT_EQ(vb->GetDesc().BindFlags, uint32_t(Gpu::BIND_VERTEX_BUFFER));
        EXPECT_EQ(vb->GetSize(), 32u);
        // The contents are read back only where data was given; without it the buffer's bytes are
        // not defined.
        if (c.withData) {
            EXPECT_EQ(ReadBuffer<uint32_t>(vb->GetVertexBuffer()), kWords);
        }
    }
    EXPECT_TRUE(m_log.Records().empty());
}

TEST_F(VertexBufferGpuTest, SecondCreateIsRefusedAndKeepsTheBuffer)
{
    Ref<VertexBuffer> vb(new VertexBuffer());
    ASSERT_TRUE(vb->Create(32, false, kWords.data()));
    Gpu::Buffer* first = vb->GetVertexBuffer();
    // Size and usage both differ from the first call, so a second Create that took over even part
    // of its arguments would show in the checks below.
    EXPECT_FALSE(vb->Create(64, true, nullptr));
    ExpectRecord(2, "VertexBuffer", "false", "VertexBuffer.Create: already created");
    EXPECT_EQ(vb->GetVertexBuffer(), first);
    EXPECT_EQ(vb->GetSize(), 32u);
}

// A dynamic buffer can be filled in two ways: by writing into the memory Lock returns, or by
// handing a CPU copy to SetData and letting UploadData transfer it.
TEST_F(VertexBufferGpuTest, DynamicBufferIsWrittenThroughLockAndUpload)
{
    Ref<VertexBuffer> vb(new VertexBuffer());
    ASSERT_TRUE(vb->Create(32, true, nullptr));
    void* p = vb->Lock();
    ASSERT_NE(p, nullptr);
    std::memcpy(p, kWords.data(), 32);
    // The mapping has to end before the read-back, because a mapped buffer cannot be the source of
    // a copy.
    vb->Unlock();
    EXPECT_EQ(ReadBuffer<uint32_t>(vb->GetVertexBuffer()), kWords);

    // No word equals the one written before at its place, so leftovers of the first write would be
    // noticed.
    std::vector<uint32_t> other = {9, 9, 9, 9, 8, 8, 8, 8};
    vb->SetData(CopyOf(other), true);
    EXPECT_TRUE(vb->UploadData());
    EXPECT_EQ(ReadBuffer<uint32_t>(vb->GetVertexBuffer()), other);
    EXPECT_TRUE(m_log.Records().empty());
}

TEST_F(VertexBufferGpuTest, StaticBufferUploadsWithoutMapping)
{
    Ref<VertexBuffer> vb(new VertexBuffer());
    ASSERT_TRUE(vb->Create(32, false, kWords.data()));
    std::vector<uint32_t> other = {10, 20, 30, 40, 50, 60, 70, 80};
    vb->SetData(CopyOf(other), true);
    // A buffer created static with data has no CPU access, so the upload must reach it by a way
    // other than Lock.
    EXPECT_TRUE(vb->UploadData());
    EXPECT_EQ(ReadBuffer<uint32_t>(vb->GetVertexBuffer()), other);
    EXPECT_TRUE(m_log.Records().empty()); // a map of a static buffer would have failed with a record

    // Locking a static buffer maps with WRITE, which the device refuses.
    EXPECT_EQ(vb->Lock(), nullptr);
    // The failed mapping is answered with a null pointer and a record, so callers must test the
    // pointer before writing.
    ExpectRecord(2, "VertexBuffer", "false", "VertexBuffer.Lock: unable to lock vertexBuffer");
}

TEST_F(VertexBufferGpuTest, OperationsWithoutBufferOrDataAreRefused)
{
    // The object exists but has no device buffer yet. Lock, Unlock and UploadData must each notice
    // this and leave a record of their own rather than touch a null pointer.
    Ref<VertexBuffer> vb(new VertexBuffer());
    EXPECT_EQ(vb->Lock(), nullptr);
    vb->Unlock();
    EXPECT_FALSE(vb->UploadData());
    ExpectRecord(2, "VertexBuffer", "m_vertexBuffer != 0", "VertexBuffer.Lock: invalid vertexBuffer");
    ExpectRecord(2, "VertexBuffer", "m_vertexBuffer != 0", "VertexBuffer.Unlock: invalid vertexBuffer");
    ExpectRecord(2, "VertexBuffer", "false", "VertexBuffer.UploadData: invalid vertexBuffer");

    ASSERT_TRUE(vb->Create(16, true, nullptr));
    // Now the buffer exists and only the CPU copy is missing, which is a different failure with a
    // different message.
    EXPECT_FALSE(vb->UploadData());
    ExpectRecord(2, "VertexBuffer", "false", "no data to set");
}

TEST_F(VertexBufferGpuTest, FollowsTheDeviceAndReportsALeakedBuffer)
{
    // A raw pointer is used instead of Ref because the test needs to trigger the destructor itself
    // and see the count that Release returns.
    auto* vb = new VertexBuffer();
    EXPECT_TRUE(IsListener(vb));
    ASSERT_TRUE(vb->Create(16, true, nullptr));
    Gpu::Buffer* buffer = vb->GetVertexBuffer();
    // The extra reference stands in for an owner that forgot to let go; it keeps the device buffer
    // alive past the destructor.
    buffer->AddRef();
    // The conversion to the listener base is done while the object is alive. After the release
    // only the address is compared with the registered listeners; the object behind it is gone.
    const Tessarine::Core::RenderDeviceListener* listener = static_cast<Tessarine::Core::RenderDeviceListener*>(vb);
    EXPECT_EQ(vb->Release(), 0);
    EXPECT_FALSE(IsListener(listener));
    ExpectRecord(2, "VertexBuffer", "numRefs == 0", "VertexBuffer.Destructor: MemLeak");
    // The test gives back its own reference. The count of zero shows that the wrapper had already
    // released its share, so nothing remains after the test.
    EXPECT_EQ(buffer->Release(), 0u);
}

// The last draw may leave a buffer bound on the context: its owner's
// release unbinds it, so that only a real leak is reported.
TEST_F(VertexBufferGpuTest, BuffersStillBoundWhenReleasedAreUnboundAndNotReportedAsLeaks)
{
    struct Case {
        const char* what;
        // Both makers return the common base RefCounter, which is all the loop needs to release
        // either kind.
        std::function<Tessarine::Core::RefCounter*(Gpu::Context&)> make;
    };
    const Case cases[] = {
        {"vertex buffer",
         [](Gpu::Context& context) -> Tessarine::Core::RefCounter* {
             auto* vb = new VertexBuffer();
             EXPECT_TRUE(vb->Create(32, false, kWords.data()));
             Gpu::Buffer* buffer = vb->GetVertexBuffer();
             const uint32_t stride = 16, offset = 0;
             // The buffer goes into slot 3, so unbinding slot 0 alone would not be enough. A bound
             // buffer is referenced by the context, and that reference would otherwise be counted
             // as a leak.
             context.IASetVertexBuffers(3, 1, &buffer, &stride, &offset);
             return vb;
         }},
        {"index buffer",
         [](Gpu::Context& context) -> Tessarine::Core::RefCounter* {
             auto* ib = new IndexBuffer();
             EXPECT_TRUE(ib->Create(32, false, kWords.data(), false));
             // The index buffer has a single binding point, but the context holds a reference
             // there in the same way.
             context.IASetIndexBuffer(ib->GetIndexBuffer(), Gpu::FORMAT_R32_UINT, 0);
             return ib;
         }},
    };
    for (const Case& c : cases) {
        // Each row starts with an empty log, so a leak message can only come from its own buffer.
        m_log.Clear();
        Tessarine::Core::RefCounter* owner = c.make(*GpuContext());
        ASSERT_NE(owner, nullptr) << c.what;
        EXPECT_EQ(owner->Release(), 0) << c.what;
        EXPECT_EQ(Find("VertexBuffer.Destructor: MemLeak"), nullptr) << c.what;
        EXPECT_EQ(Find("IndexBuffer.Destructor: MemLeak"), nullptr) << c.what;
    }
}

TEST_F(IndexBufferGpuTest, DescriptionFollowsUsageDataAndUnorderedAccess)
{
    // Unordered access overrides the dynamic flag: the last row asks for both and gets default
    // usage without CPU access. A static buffer with data is immutable here, whereas the vertex
    // buffer test expects default usage for the same request.
    struct Case {
        bool dynamic;
        bool withData;
        bool uav;
        Gpu::Usage usage;
        uint32_t bind;
        uint32_t cpuAccess;
        uint32_t misc;
    } cases[] = {
        {true, false, false, Gpu::USAGE_DYNAMIC, Gpu::BIND_INDEX_BUFFER, Gpu::CPU_ACCESS_WRITE, 0},
        {false, true, false, Gpu::USAGE_IMMUTABLE, Gpu::BIND_INDEX_BUFFER, 0, 0},
        {false, false, false, Gpu::USAGE_DEFAULT, Gpu::BIND_INDEX_BUFFER, Gpu::CPU_ACCESS_WRITE, 0},
        {true, false, true, Gpu::USAGE_DEFAULT,
         Gpu::BIND_INDEX_BUFFER | Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS, 0,
         Gpu::RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS},
    };
    for (const Case& c : cases) {
        Ref<IndexBuffer> ib(new IndexBuffer());
        ASSERT_TRUE(ib->Create(32, c.dynamic, c.withData ? kWords.data() : nullptr, c.uav));
        EXPECT_EQ(ib->GetDesc().Usage, c.usage) << c.dynamic << c.withData << c.uav;
        EXPECT_EQ(ib->GetDesc().BindFlags, c.bind);
        EXPECT_EQ(ib->GetDesc().CPUAccessFlags, c.cpuAccess);
        EXPECT_EQ(ib->GetDesc().MiscFlags, c.misc);
        EXPECT_EQ(ib->GetSize(), 32u);
        EXPECT_EQ(ib->GetIndexFormat(), Gpu::FORMAT_R32_UINT);
        // Both views exist exactly when unordered access was asked for; one without the other
        // fails the row.
        EXPECT_EQ(ib->GetUnorderedAccessView() != nullptr, c.uav);
        EXPECT_EQ(ib->GetShaderResourceView() != nullptr, c.uav);
        if (c.withData) {
            EXPECT_EQ(ReadBuffer<uint32_t>(ib->GetIndexBuffer()), kWords);
        }
    }
    EXPECT_TRUE(m_log.Records().empty());
}

TEST_F(IndexBufferGpuTest, UnorderedAccessViewsAreRawWordsOfAlignedBuffersOnly)
{
    Ref<IndexBuffer> ib(new IndexBuffer());
    ASSERT_TRUE(ib->Create(1024, false, nullptr, true));
    Gpu::UnorderedAccessViewDesc uav;
    ib->GetUnorderedAccessView()->GetDesc(&uav);
    // Raw views address a buffer as 32-bit words and need R32_TYPELESS together with the RAW flag.
    // The element count is therefore in words: 1024 / 4 = 256.
    EXPECT_EQ(uav.Format, Gpu::FORMAT_R32_TYPELESS);
    EXPECT_EQ(uav.ViewDimension, Gpu::UAV_DIMENSION_BUFFER);
    EXPECT_EQ(uav.NumElements, 256u);
    EXPECT_EQ(uav.Flags, uint32_t(Gpu::BUFFER_UAV_FLAG_RAW));
    Gpu::ShaderResourceViewDesc srv;
    ib->GetShaderResourceView()->GetDesc(&srv);
    // The raw flag for reading exists only on the BUFFEREX kind of shader view, so the plain
    // buffer dimension would not do.
    EXPECT_EQ(srv.ViewDimension, Gpu::SRV_DIMENSION_BUFFEREX);
    EXPECT_EQ(srv.NumElements, 256u);
    EXPECT_EQ(srv.BufferExFlags, uint32_t(Gpu::BUFFEREX_SRV_FLAG_RAW));

    // A compute write through the raw view lands in the indices.
    const uint32_t seven[4] = {7, 7, 7, 7};
    // All four components hold the same value, so it makes no difference which of them the clear
    // takes for a word.
    GpuContext()->ClearUnorderedAccessViewUint(ib->GetUnorderedAccessView(), seven);
    EXPECT_EQ(ReadBuffer<uint32_t>(ib->GetIndexBuffer()), std::vector<uint32_t>(256, 7));

    Ref<IndexBuffer> odd(new IndexBuffer());
    // 1022 leaves a remainder of 2 when divided by 4, so the last word of a raw view would be
    // incomplete.
    EXPECT_FALSE(odd->Create(1022, false, nullptr, true));
    ExpectRecord(2, "IndexBuffer", "0", "Error: can't create index buffers with UAVs that are not 4 byte aligned");
    EXPECT_EQ(odd->GetIndexBuffer(), nullptr);
    // Refused before the buffer existed: the object may be created again.
    EXPECT_TRUE(odd->Create(1024, false, nullptr, true));
}

TEST_F(IndexBufferGpuTest, UploadAndBind)
{
    Ref<IndexBuffer> ib(new IndexBuffer());
    ASSERT_TRUE(ib->Create(32, true, nullptr, false));
    // The CPU copy is stored first and transferred by UploadData; on a dynamic buffer that goes
    // through a mapping.
    ib->SetData(CopyOf(kWords));
    EXPECT_TRUE(ib->UploadData());
    EXPECT_EQ(ReadBuffer<uint32_t>(ib->GetIndexBuffer()), kWords);
    EXPECT_TRUE(ib->Bind());
    EXPECT_TRUE(m_log.Records().empty());
    // The refusal is the same as for vertex buffers, even when the arguments repeat those of the
    // first call.
    EXPECT_FALSE(ib->Create(32, true, nullptr, false));
    ExpectRecord(2, "IndexBuffer", "false", "IndexBuffer.Create: already created");

    // A static buffer cannot be mapped: the upload fails and copies nothing.
    Ref<IndexBuffer> fixed(new IndexBuffer());
    ASSERT_TRUE(fixed->Create(32, false, kWords.data(), false));
    // Zeros differ from every word in the buffer, so even a partly completed upload would show up
    // in the read-back.
    fixed->SetData(CopyOf({0, 0, 0, 0, 0, 0, 0, 0}));
    // The log still holds the record of the refused second Create; after clearing, what is found
    // belongs to the upload.
    m_log.Clear();
    EXPECT_FALSE(fixed->UploadData());
    ExpectRecord(2, "IndexBuffer", "false", "IndexBuffer.Lock: unable to lock index buffer");
    EXPECT_EQ(ReadBuffer<uint32_t>(fixed->GetIndexBuffer()), kWords);
}

TEST_F(IndexBufferGpuTest, OperationsWithoutBufferOrDataAreRefused)
{
    Ref<IndexBuffer> ib(new IndexBuffer());
    EXPECT_EQ(ib->Lock(), nullptr);
    ib->Unlock();
    EXPECT_FALSE(ib->UploadData());
    // Bind is refused as well when there is no buffer, so a caller learns from the result that no
    // indices were set.
    EXPECT_FALSE(ib->Bind());
    ExpectRecord(2, "IndexBuffer", "m_indexBuffer != 0", "IndexBuffer.Lock: invalid index buffer");
    ExpectRecord(2, "IndexBuffer", "m_indexBuffer != 0", "IndexBuffer.Unlock: invalid index buffer");
    ExpectRecord(2, "IndexBuffer", "false", "IndexBuffer.UploadData: invalid index buffer");
    ExpectRecord(2, "IndexBuffer", "false", "IndexBuffer.Bind: invalid index buffer");
    ASSERT_TRUE(ib->Create(16, true, nullptr, false));
    EXPECT_FALSE(ib->UploadData());
    ExpectRecord(2, "IndexBuffer", "false", "no data to set");
}

TEST_F(IndexBufferGpuTest, FollowsTheDeviceAndReportsALeakedBuffer)
{
    auto* ib = new IndexBuffer();
    EXPECT_TRUE(IsListener(ib));
    // The buffer is made with unordered access so that its two views are released along with it.
    // The extra reference below must still be noticed as a leak.
    ASSERT_TRUE(ib->Create(16, false, nullptr, true));
    Gpu::Buffer* buffer = ib->GetIndexBuffer();
    buffer->AddRef();
    const Tessarine::Core::RenderDeviceListener* listener = static_cast<Tessarine::Core::RenderDeviceListener*>(ib);
    EXPECT_EQ(ib->Release(), 0);
    EXPECT_FALSE(IsListener(listener));
    ExpectRecord(2, "IndexBuffer", "numRefs == 0", "IndexBuffer.Destructor: MemLeak");
    // Zero means that the test held the last reference: neither the wrapper nor its views kept
    // one.
    EXPECT_EQ(buffer->Release(), 0u);
}

// A buffer left to be made later from its CPU copy (a loaded mesh's streams
// and indices, which a layer that draws its own buffers never uploads)
// answers the copy's size and holds no GPU buffer until CreateDeferred
// makes it with the copy's bytes, once; without a copy or a size nothing is
// made.
TEST_F(VertexBufferGpuTest, ADeferredBufferIsMadeFromItsCopyOnlyWhenAsked)
{
    // The two buffer classes share only RefCounter here, so each row carries small functions that
    // reach the methods of its own class. The loop can then put both through the same steps.
    struct Case {
        const char* what;
        std::function<Tessarine::Core::RefCounter*()> make;
        std::function<uint32_t(Tessarine::Core::RefCounter*)> size;
        std::function<Gpu::Buffer*(Tessarine::Core::RefCounter*)> buffer;
        std::function<void(Tessarine::Core::RefCounter*, uint8_t*, uint32_t)> defer;
        std::function<bool(Tessarine::Core::RefCounter*)> create;
    };
    // These casts are unchecked. They hold because a row's functions are only ever given objects
    // made by the same row.
    auto vertex = [](Tessarine::Core::RefCounter* b) { return static_cast<VertexBuffer*>(b); };
    auto index = [](Tessarine::Core::RefCounter* b) { return static_cast<IndexBuffer*>(b); };
    const Case cases[] = {
        {"vertex buffer", [] { return static_cast<Tessarine::Core::RefCounter*>(new VertexBuffer()); },
         [&](auto* b) { return vertex(b)->GetSize(); }, [&](auto* b) { return vertex(b)->GetVertexBuffer(); },
         [&](auto* b, uint8_t* copy, uint32_t bytes) {
             // A null copy or a zero size skips its call. The same function thus also sets up the
             // incomplete cases at the end of the loop.
             if (copy) vertex(b)->SetData(copy, true);
             if (bytes) vertex(b)->DeferCreate(bytes);
         },
         [&](auto* b) { return vertex(b)->CreateDeferred(); }},
        {"index buffer", [] { return static_cast<Tessarine::Core::RefCounter*>(new IndexBuffer()); },
         [&](auto* b) { return index(b)->GetSize(); }, [&](auto* b) { return index(b)->GetIndexBuffer(); },
         [&](auto* b, uint8_t* copy, uint32_t bytes) {
             if (copy) index(b)->SetData(copy);
             if (bytes) index(b)->DeferCreate(bytes);
         },
         [&](auto* b) { return index(b)->CreateDeferred(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<Tessarine::Core::RefCounter> deferred(c.make());
        c.defer(deferred.Get(), CopyOf(kWords), 32);
        // The size is known before any device buffer exists, so code that only needs the byte
        // count does not force the upload.
        EXPECT_EQ(c.size(deferred.Get()), 32u);
        EXPECT_EQ(c.buffer(deferred.Get()), nullptr);
        ASSERT_TRUE(c.create(deferred.Get()));
        Gpu::Buffer* made = c.buffer(deferred.Get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(ReadBuffer<uint32_t>(made), kWords);
        EXPECT_EQ(c.size(deferred.Get()), 32u);
        // A repeated call succeeds and keeps the buffer, unlike a second Create, which is refused.
        // Callers may therefore ask each time before they draw.
        EXPECT_TRUE(c.create(deferred.Get()));
        EXPECT_EQ(c.buffer(deferred.Get()), made);

        Ref<Tessarine::Core::RefCounter> withoutCopy(c.make());
        // A size without bytes: there is nothing to fill the buffer with, so it is not made.
        c.defer(withoutCopy.Get(), nullptr, 32);
        EXPECT_FALSE(c.create(withoutCopy.Get()));
        EXPECT_EQ(c.buffer(withoutCopy.Get()), nullptr);
        Ref<Tessarine::Core::RefCounter> neverDeferred(c.make());
        // Bytes without a size: the object reports 0, since SetData alone does not tell it how
        // long the copy is.
        c.defer(neverDeferred.Get(), CopyOf(kWords), 0);
        EXPECT_EQ(c.size(neverDeferred.Get()), 0u);
        EXPECT_FALSE(c.create(neverDeferred.Get()));
        EXPECT_EQ(c.buffer(neverDeferred.Get()), nullptr);
    }
    // Even the refused attempts leave no record, so a caller may try CreateDeferred on a buffer
    // that was never deferred.
    EXPECT_TRUE(m_log.Records().empty());
}

// A plain TEST without the fixture, so no render device has been set up. Create answers false and,
// unlike the other refusals in these tests, leaves no record.
TEST(BufferWithoutDeviceTest, CreateFailsSilently)
{
    // Without the fixture there is no shared log, so the test captures its own, before the first
    // buffer is constructed.
    LogCapture log(true);
    Ref<VertexBuffer> vb(new VertexBuffer());
    Ref<IndexBuffer> ib(new IndexBuffer());
    EXPECT_FALSE(vb->Create(16, true, nullptr));
    EXPECT_FALSE(ib->Create(16, true, nullptr, false));
    EXPECT_TRUE(log.Records().empty());
}
