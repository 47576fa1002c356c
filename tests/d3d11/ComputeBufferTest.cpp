// Structured, raw and constant buffers: creation forms and their views, the
// hidden counter and its copies, clears, CPU access and debug read-back.

#include "d3d11/BufferTestSupport.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"

#include <cstring>

using namespace TessTest;
using Tessarine::D3D11::ConstantBuffer;
using Tessarine::D3D11::RawBuffer;
using Tessarine::D3D11::StructuredBuffer;

class StructuredBufferGpuTest : public D3D11GpuFixture {
protected:
    // Sets the hidden counter of the buffer's view.
    void SetCounter(StructuredBuffer* buffer, uint32_t count)
    {
        // The hidden counter is not part of the buffer's contents, so it can't be written by a
        // lock. Binding the view with an initial count sets it.
        Gpu::UnorderedAccessView* view = buffer->GetUnorderedAccessView();
        GpuContext()->CSSetUnorderedAccessViews(0, 1, &view, &count);
        Gpu::UnorderedAccessView* none = nullptr;
        // Unbinds the view again, so that the buffer is not still bound for writing when a test
        // goes on to copy or read it.
        GpuContext()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
    }
    // Reads the hidden counter by having CopyCountTo write it into a four-byte raw buffer, which
    // can then be read back like any other buffer.
    uint32_t ReadCounter(StructuredBuffer* buffer)
    {
        Ref<RawBuffer> raw(new RawBuffer());
        EXPECT_TRUE(raw->Create(4, true, false));
        buffer->CopyCountTo(raw);
        // If the read-back comes back empty, at() throws instead of reading past the end.
        return ReadBuffer<uint32_t>(raw->GetBuffer()).at(0);
    }
};
class RawBufferGpuTest : public D3D11GpuFixture {};
class ConstantBufferGpuTest : public D3D11GpuFixture {};

TEST_F(StructuredBufferGpuTest, CreationFormsAndTheirViews)
{
    // Each row pairs a creation form with the views, kind and usage it must yield. The lambdas
    // capture nothing, so they convert to plain function pointers. Every row asks for 8 elements
    // of 16 bytes, which is why the checks below expect 128 bytes throughout.
    struct Case {
        const char* name;
        bool (*create)(StructuredBuffer*);
        bool uav, srv, append, counter;
        Gpu::Usage usage;
    } cases[] = {
        {"plain", [](StructuredBuffer* b) { return b->Create(8, 16, false, false, nullptr); }, false, true, false,
         false, Gpu::USAGE_DEFAULT},
        {"with uav", [](StructuredBuffer* b) { return b->Create(8, 16, false, true, nullptr); }, true, true, false,
         false, Gpu::USAGE_DEFAULT},
        {"dynamic", [](StructuredBuffer* b) { return b->Create(8, 16, true, false, nullptr); }, false, true, false,
         false, Gpu::USAGE_DYNAMIC},
        {"append", [](StructuredBuffer* b) { return b->CreateAppend(8, 16, false); }, true, true, true, false,
         Gpu::USAGE_DEFAULT},
        {"counter", [](StructuredBuffer* b) { return b->CreateAppend(8, 16, true); }, true, true, false, true,
         Gpu::USAGE_DEFAULT},
        {"staging", [](StructuredBuffer* b) { return b->CreateStaging(8, 16); }, false, false, false, false,
         Gpu::USAGE_STAGING},
    };
    for (const Case& c : cases) {
        Ref<StructuredBuffer> b(new StructuredBuffer());
        ASSERT_TRUE(c.create(b)) << c.name;
        EXPECT_EQ(b->GetUnorderedAccessView() != nullptr, c.uav) << c.name;
        EXPECT_EQ(b->GetShaderResourceView() != nullptr, c.srv) << c.name;
        EXPECT_EQ(b->IsAppend(), c.append) << c.name;
        EXPECT_EQ(b->IsCounter(), c.counter) << c.name;
        EXPECT_EQ(b->GetDesc().Usage, c.usage) << c.name;
        EXPECT_EQ(b->GetDesc().ByteWidth, 128u) << c.name;
        EXPECT_EQ(b->GetDesc().StructureByteStride, 16u) << c.name;
        // Append and counter behaviour belong to the unordered access view, not to the buffer, so
        // the buffer's flags are the same for all six forms.
        EXPECT_EQ(b->GetDesc().MiscFlags, uint32_t(Gpu::RESOURCE_MISC_BUFFER_STRUCTURED)) << c.name;
        EXPECT_EQ(b->GetElementCount(), 8u);
        EXPECT_EQ(b->GetElementSize(), 16u);
        // A successful creation also registers the buffer as a listener of the render device.
        EXPECT_TRUE(IsListener(b.Get()));
        // Every form refuses every further creation.
        EXPECT_FALSE(b->Create(8, 16, false, true, nullptr)) << c.name;
        EXPECT_FALSE(b->CreateAppend(8, 16, true)) << c.name;
        EXPECT_FALSE(b->CreateStaging(8, 16)) << c.name;
        ExpectRecord(2, "StructuredBuffer", "false", "StructuredBuffer.Create: already created");
        // ExpectRecord looks at the first matching record only; the count shows that three
        // refusals made three errors. The log is cleared afterwards so that the next form starts
        // from zero.
        EXPECT_EQ(m_log.Count(2), 3u) << c.name;
        m_log.Clear();
    }
}

TEST_F(StructuredBufferGpuTest, InitialDataAndRefusedSizes)
{
    const uint32_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Ref<StructuredBuffer> b(new StructuredBuffer());
    // Two elements of 16 bytes take up exactly the 32 bytes of the eight words.
    ASSERT_TRUE(b->Create(2, 16, true, false, words));
    EXPECT_EQ(b->GetDesc().CPUAccessFlags, 0u); // dynamic with data: no CPU access
    EXPECT_EQ(ReadBuffer<uint32_t>(b->GetBuffer()), std::vector<uint32_t>(words, words + 8));

    Ref<StructuredBuffer> empty(new StructuredBuffer());
    EXPECT_FALSE(empty->Create(0, 16, false, true, nullptr));
    ExpectRecord(2, "StructuredBuffer", "false", "StructuredBuffer.Create: 0-element buffer.");
    // A size whose 32-bit product wraps is refused, not made smaller.
    m_log.Clear();
    // 0x10000 x 0x10001 is 2^32 + 65536, which 32-bit arithmetic would turn into a
    // harmless-looking 65536 bytes. The object is the one refused above: a failed creation leaves
    // it empty, so this call is turned down for its size and not as already created.
    EXPECT_FALSE(empty->Create(0x10000, 0x10001, false, true, nullptr));
    ExpectRecord(2, "StructuredBuffer", "false", "StructuredBuffer.Create: unable to create StructuredBuffer");
    EXPECT_EQ(empty->GetBuffer(), nullptr);
}

// A creation that fails because the device was removed returns false but leaves no record, unlike
// the other refusals.
TEST_F(StructuredBufferGpuTest, RemovedDeviceRefusesSilently)
{
    GpuDevice()->m_removed = true;
    GpuDevice()->m_removedReason = Gpu::DXGI_ERROR_DEVICE_REMOVED;
    Ref<StructuredBuffer> b(new StructuredBuffer());
    EXPECT_FALSE(b->Create(4, 4, false, true, nullptr));
    // The device has to be working again before the second attempt, which also shows that the
    // failed one left the buffer usable.
    GpuDevice()->m_removed = false;
    GpuDevice()->m_removedReason = Gpu::S_OK;
    EXPECT_TRUE(m_log.Records().empty());
    EXPECT_TRUE(b->Create(4, 4, false, true, nullptr));
}

// The count goes into the first word of the destination and the seven words behind it must
// survive. On the way it passes through a raw buffer that the destination keeps, available from
// GetCountCopy.
TEST_F(StructuredBufferGpuTest, CopyCountIntoStructuredBufferWritesOnlyTheCount)
{
    Ref<StructuredBuffer> source(new StructuredBuffer());
    ASSERT_TRUE(source->CreateAppend(16, 4, false));
    const uint32_t words[8] = {11, 12, 13, 14, 15, 16, 17, 18};
    Ref<StructuredBuffer> destination(new StructuredBuffer());
    ASSERT_TRUE(destination->Create(4, 8, false, true, words));

    SetCounter(source, 5);
    source->CopyCountTo(destination.Get());
    RawBuffer* countCopy = destination->GetCountCopy();
    ASSERT_NE(countCopy, nullptr);
    // The intermediate copy is as large as the destination, 4 elements x 8 bytes, not just the
    // four bytes of the count.
    EXPECT_EQ(countCopy->GetSize(), 32u);
    EXPECT_EQ(ReadBuffer<uint32_t>(destination->GetBuffer()),
              (std::vector<uint32_t>{5, 12, 13, 14, 15, 16, 17, 18}));

    SetCounter(source, 9);
    source->CopyCountTo(destination.Get());
    // The second copy reuses the same intermediate buffer, and the new count 9 replaces the 5
    // written before.
    EXPECT_EQ(destination->GetCountCopy(), countCopy);
    EXPECT_EQ(ReadBuffer<uint32_t>(destination->GetBuffer()).at(0), 9u);
    EXPECT_TRUE(m_log.Records().empty());
}

// A source without an unordered access view has no hidden counter. The call must return before it
// makes an intermediate buffer or touches the destination, and without a record.
TEST_F(StructuredBufferGpuTest, CopyCountWithoutCounterViewOrDestinationDoesNothing)
{
    const uint32_t words[2] = {3, 4};
    Ref<StructuredBuffer> plain(new StructuredBuffer());
    ASSERT_TRUE(plain->Create(2, 4, false, false, nullptr));
    Ref<StructuredBuffer> destination(new StructuredBuffer());
    ASSERT_TRUE(destination->Create(2, 4, false, true, words));
    plain->CopyCountTo(destination.Get());
    EXPECT_EQ(destination->GetCountCopy(), nullptr);
    EXPECT_EQ(ReadBuffer<uint32_t>(destination->GetBuffer()), (std::vector<uint32_t>{3, 4}));

    Ref<StructuredBuffer> counter(new StructuredBuffer());
    ASSERT_TRUE(counter->CreateAppend(2, 4, true));
    // CopyCountTo is overloaded for both buffer types, so the casts pick the overload that a bare
    // nullptr would leave ambiguous.
    counter->CopyCountTo(static_cast<StructuredBuffer*>(nullptr));
    counter->CopyCountTo(static_cast<RawBuffer*>(nullptr));
    EXPECT_TRUE(m_log.Records().empty());
}

TEST_F(StructuredBufferGpuTest, ResetCounterSetsZero)
{
    Ref<StructuredBuffer> b(new StructuredBuffer());
    ASSERT_TRUE(b->CreateAppend(8, 4, true));
    SetCounter(b, 6);
    // Confirms that the counter really stands at 6; otherwise the zero below would prove nothing
    // about ResetCounter.
    EXPECT_EQ(ReadCounter(b), 6u);
    b->ResetCounter();
    EXPECT_EQ(ReadCounter(b), 0u);
}

TEST_F(StructuredBufferGpuTest, ClearAndDebugReadBack)
{
    Ref<StructuredBuffer> b(new StructuredBuffer());
    ASSERT_TRUE(b->Create(4, 8, false, true, nullptr));
    // The value fills every 32-bit word, not one per element: 4 elements x 8 bytes make the 8
    // words compared below.
    b->ClearUnorderedAccessView(0xA5A5A5A5u);
    auto* words = static_cast<const uint32_t*>(b->LockDebugBuffer());
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(words, words + 8), std::vector<uint32_t>(8, 0xA5A5A5A5u));
    // The mapped pointer belongs to the debug buffer, a separate readable twin, so Unlock goes to
    // the twin and not to b.
    StructuredBuffer* twin = b->GetDebugBuffer();
    twin->Unlock();
    // Locking the debug buffer leaves a level 1 record even when it succeeds.
    ExpectRecord(1, "StructuredBuffer", "", "StructuredBuffer: LockDebugBuffer");

    b->ClearUnorderedAccessView(3);
    // The twin is kept but its contents are not: each lock has to fetch the buffer's present
    // state, here the 3 and no longer the earlier pattern.
    words = static_cast<const uint32_t*>(b->LockDebugBuffer());
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[7], 3u);
    EXPECT_EQ(b->GetDebugBuffer(), twin); // made once
    twin->Unlock();
}

// A buffer filled a part at a time (as the layer fills streams wider than
// one view) holds every part where it belongs; parts outside it, and
// buffers the CPU maps instead, are refused with a record.
TEST_F(StructuredBufferGpuTest, ElementsWrittenAPartAtATime)
{
    Ref<StructuredBuffer> b(new StructuredBuffer());
    ASSERT_TRUE(b->Create(5, 8, false, false, nullptr));
    const uint32_t first[4] = {1, 2, 3, 4}, second[6] = {5, 6, 7, 8, 9, 10};
    // The arguments are the first element and the number of elements. Elements 3 and 4 are words 6
    // to 9, and the next call fills elements 0 to 2, words 0 to 5, so the parts may come in any
    // order.
    EXPECT_TRUE(b->UpdateElements(3, 2, first));
    EXPECT_TRUE(b->UpdateElements(0, 3, second));
    EXPECT_TRUE(b->UpdateElements(5, 0, first)); // nothing to write
    EXPECT_EQ(ReadBuffer<uint32_t>(b->GetBuffer()), (std::vector<uint32_t>{5, 6, 7, 8, 9, 10, 1, 2, 3, 4}));
    EXPECT_TRUE(m_log.Records().empty());
    // The first two ranges end at 6, one past the buffer's 5 elements. In the third the 32-bit sum
    // 0xFFFFFFFF + 2 would wrap to 1 and seem to fit; the expected message gives the 64-bit end,
    // 4294967297.
    for (const auto& [from, count] : {std::pair<uint32_t, uint32_t>{4, 2}, {5, 1}, {0xFFFFFFFFu, 2}}) {
        EXPECT_FALSE(b->UpdateElements(from, count, second)) << from << " " << count;
        ExpectRecord(2, "StructuredBuffer", "false",
                     "StructuredBuffer.UpdateElements: elements " + std::to_string(from) + " to " +
                         std::to_string(uint64_t(from) + count) + " lie outside a buffer of 5");
    }
    // Word 9 is the second half of element 4, which the refused range 4 to 6 partly covers.
    // Writing just the part that fits would have left a 6 here.
    EXPECT_EQ(ReadBuffer<uint32_t>(b->GetBuffer()).at(9), 4u) << "a refused part writes nothing";
    Ref<StructuredBuffer> dynamic(new StructuredBuffer()), none(new StructuredBuffer());
    ASSERT_TRUE(dynamic->Create(4, 4, true, false, nullptr));
    // A dynamic buffer and one that was never created are refused alike, with the same message.
    for (StructuredBuffer* refused : {dynamic.Get(), none.Get()}) {
        EXPECT_FALSE(refused->UpdateElements(0, 1, first));
        ExpectRecord(2, "StructuredBuffer", "false", "StructuredBuffer.UpdateElements: invalid StructuredBuffer");
    }
}

TEST_F(StructuredBufferGpuTest, LockingAndReading)
{
    Ref<StructuredBuffer> dynamic(new StructuredBuffer());
    ASSERT_TRUE(dynamic->Create(4, 4, true, false, nullptr));
    // A dynamic buffer is mapped for writing; the values are read back through a copy after
    // Unlock.
    auto* p = static_cast<uint32_t*>(dynamic->Lock());
    ASSERT_NE(p, nullptr);
    for (uint32_t i = 0; i < 4; ++i) p[i] = 40 + i;
    dynamic->Unlock();
    EXPECT_EQ(ReadBuffer<uint32_t>(dynamic->GetBuffer()), (std::vector<uint32_t>{40, 41, 42, 43}));

    // Reading needs a staging buffer: without waiting the refusal is silent.
    EXPECT_EQ(dynamic->LockRead(false), nullptr);
    EXPECT_TRUE(m_log.Records().empty());
    // Asking to wait turns the same refusal into an error record.
    EXPECT_EQ(dynamic->LockRead(true), nullptr);
    ExpectRecord(2, "StructuredBuffer", "false", "StructuredBuffer.Lock: unable to lock StructuredBuffer");

    Ref<StructuredBuffer> staging(new StructuredBuffer());
    ASSERT_TRUE(staging->CreateStaging(4, 4));
    // Copies the dynamic buffer into a staging buffer of the same 16 bytes, whose contents the CPU
    // may then read.
    GpuContext()->CopyResource(staging->GetBuffer(), dynamic->GetBuffer());
    auto* read = static_cast<const uint32_t*>(staging->LockRead(true));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[3], 43u);
    staging->Unlock();

    Ref<StructuredBuffer> none(new StructuredBuffer());
    // On a buffer that was never created, Lock and LockRead return null and Unlock returns
    // normally; the failed condition is logged for Lock and for Unlock.
    EXPECT_EQ(none->Lock(), nullptr);
    EXPECT_EQ(none->LockRead(false), nullptr);
    none->Unlock();
    ExpectRecord(2, "StructuredBuffer", "m_buffer != 0", "StructuredBuffer.Lock: invalid StructuredBuffer");
    ExpectRecord(2, "StructuredBuffer", "m_buffer != 0", "StructuredBuffer.Unlock: invalid StructuredBuffer");
}

TEST_F(RawBufferGpuTest, SizeIsRoundedToWholeWords)
{
    Ref<RawBuffer> b(new RawBuffer());
    // 10 bytes are rounded up to 12, with a level 1 record, and the creation still succeeds. The
    // views count 32-bit words, hence the 3 elements expected below.
    ASSERT_TRUE(b->Create(10, true, false));
    ExpectRecord(1, "RawBuffer", "", "RawBuffer.Create: Size not multiple of 4.");
    EXPECT_EQ(b->GetSize(), 12u);
    EXPECT_EQ(b->GetDesc().ByteWidth, 12u);
    EXPECT_EQ(b->GetDesc().MiscFlags, uint32_t(Gpu::RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS));
    Gpu::UnorderedAccessViewDesc uav;
    b->GetUnorderedAccessView()->GetDesc(&uav);
    EXPECT_EQ(uav.NumElements, 3u);
    EXPECT_EQ(uav.Flags, uint32_t(Gpu::BUFFER_UAV_FLAG_RAW));
    Gpu::ShaderResourceViewDesc srv;
    b->GetShaderResourceView()->GetDesc(&srv);
    EXPECT_EQ(srv.NumElements, 3u);
    // Raw shader resource views need the extended buffer dimension; the plain one has no place for
    // the raw flag.
    EXPECT_EQ(srv.ViewDimension, Gpu::SRV_DIMENSION_BUFFEREX);

    m_log.Clear();
    Ref<RawBuffer> aligned(new RawBuffer());
    // Without the second argument there is no unordered access view, but the shader resource view
    // is still made. 16 is already a multiple of 4, so nothing is logged.
    ASSERT_TRUE(aligned->Create(16, false, false));
    EXPECT_EQ(aligned->GetUnorderedAccessView(), nullptr);
    EXPECT_NE(aligned->GetShaderResourceView(), nullptr);
    EXPECT_TRUE(m_log.Records().empty());

    // Rounding 0xFFFFFFFD up to a multiple of 4 gives 2^32, which does not fit in 32 bits.
    // RoundSize returns 0 for it, and Create refuses such a size.
    EXPECT_EQ(RawBuffer::RoundSize(0xFFFFFFFDu), 0u);
    Ref<RawBuffer> huge(new RawBuffer());
    EXPECT_FALSE(huge->Create(0xFFFFFFFDu, true, false));
    ExpectRecord(2, "RawBuffer", "false", "RawBuffer.Create: unable to create RawBuffer");
}

TEST_F(RawBufferGpuTest, SecondCreateIsRefused)
{
    Ref<RawBuffer> b(new RawBuffer());
    ASSERT_TRUE(b->Create(8, true, false));
    // Even the same arguments are refused, and the first buffer keeps its size.
    EXPECT_FALSE(b->Create(8, true, false));
    ExpectRecord(2, "RawBuffer", "false", "RawBuffer.Create: already created");
    EXPECT_EQ(b->GetSize(), 8u);
}

TEST_F(RawBufferGpuTest, WriteClearAndReadBack)
{
    Ref<RawBuffer> b(new RawBuffer());
    // The third argument asks for a buffer the CPU can write, which the Lock below depends on.
    ASSERT_TRUE(b->Create(16, false, true));
    auto* p = static_cast<uint32_t*>(b->Lock());
    ASSERT_NE(p, nullptr);
    for (uint32_t i = 0; i < 4; ++i) p[i] = 100 + i;
    b->Unlock();
    auto* words = static_cast<const uint32_t*>(b->LockDebugBuffer());
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(words, words + 4), (std::vector<uint32_t>{100, 101, 102, 103}));
    b->GetDebugBuffer()->Unlock();
    // The debug twin of a raw buffer counts in words: 16 bytes are 4 elements.
    EXPECT_EQ(b->GetDebugBuffer()->GetElementCount(), 4u);
    ExpectRecord(1, "RawBuffer", "", "RawBuffer: LockDebugBuffer");

    Ref<RawBuffer> cleared(new RawBuffer());
    ASSERT_TRUE(cleared->Create(16, true, false));
    const uint32_t nines[4] = {9, 9, 9, 9};
    // Fills the buffer with nines directly through the context, so that the zeros found later can
    // come only from ClearUnorderedAccessView.
    GpuContext()->ClearUnorderedAccessViewUint(cleared->GetUnorderedAccessView(), nines);
    cleared->ClearUnorderedAccessView();
    EXPECT_EQ(ReadBuffer<uint32_t>(cleared->GetBuffer()), std::vector<uint32_t>(4, 0));

    Ref<RawBuffer> none(new RawBuffer());
    EXPECT_EQ(none->Lock(), nullptr);
    none->Unlock();
    ExpectRecord(2, "RawBuffer", "m_buffer != 0", "RawBuffer.Lock: invalid RawBuffer");
    ExpectRecord(2, "RawBuffer", "m_buffer != 0", "RawBuffer.Unlock: invalid RawBuffer");
}

TEST_F(ConstantBufferGpuTest, SizeIsRoundedToSixteenBytes)
{
    // The size asked for, the width that results and whether a warning is due. 100 lies between 6
    // x 16 = 96 and 7 x 16 = 112 and is rounded up to 112; 64 and 16 are whole multiples and stay
    // as they are.
    struct Case {
        uint32_t size, width;
        bool warns;
    } cases[] = {{64, 64, false}, {100, 112, true}, {1, 16, true}, {16, 16, false}};
    for (const Case& c : cases) {
        // Cleared for each case, or the warning of the 100-byte case would still be found when 16
        // is checked.
        m_log.Clear();
        Ref<ConstantBuffer> b(new ConstantBuffer());
        ASSERT_TRUE(b->Create(c.size)) << c.size;
        // GetSize reports the rounded width, not the size that was asked for.
        EXPECT_EQ(b->GetSize(), c.width);
        EXPECT_EQ(b->GetDesc().ByteWidth, c.width);
        EXPECT_EQ(b->GetDesc().Usage, Gpu::USAGE_DYNAMIC);
        EXPECT_EQ(b->GetDesc().BindFlags, uint32_t(Gpu::BIND_CONSTANT_BUFFER));
        EXPECT_EQ(Find("Warning : constant buffer size not 16 byte aligned") != nullptr, c.warns) << c.size;
    }
}

TEST_F(ConstantBufferGpuTest, LockWritesTheBlock)
{
    Ref<ConstantBuffer> b(new ConstantBuffer());
    ASSERT_TRUE(b->Create(16));
    auto* p = static_cast<float*>(b->Lock());
    ASSERT_NE(p, nullptr);
    // Four floats fill the 16-byte block exactly.
    for (int i = 0; i < 4; ++i) p[i] = 0.5f * float(i);
    b->Unlock();
    EXPECT_EQ(ReadBuffer<float>(b->GetBuffer()), (std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f}));

    EXPECT_FALSE(b->Create(16));
    ExpectRecord(2, "ConstantBuffer", "false", "ConstantBuffer.Create: already created");
    Ref<ConstantBuffer> none(new ConstantBuffer());
    // Without a buffer, Lock returns null and Unlock has nothing to unmap; both record the failed
    // condition.
    EXPECT_EQ(none->Lock(), nullptr);
    none->Unlock();
    ExpectRecord(2, "ConstantBuffer", "m_buffer != 0", "ConstantBuffer.Lock: invalid ConstantBuffer");
    ExpectRecord(2, "ConstantBuffer", "m_buffer != 0", "ConstantBuffer.Unlock: invalid ConstantBuffer");
}
