// The NDI handler with the platform's inert binding (nothing is ever created,
// sent or uploaded) and with a test binding that accepts every sender and
// receiver: the texture-set pool's reuse and hand-over, the staging ring's
// counters, the bytes that reach the GPU texture, and the sender's read-back
// with red and blue swapped one frame late.
#include "d3d11/NDIHandler.h"
#include "d3d11/NDITexture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"

#include "d3d11/TextureTestSupport.h"

#include <vector>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
namespace Core = Tessarine::Core;

namespace {

// A binding that accepts everything and lists the sources it is given.
class AcceptingNDIHandler : public D3D11::NDIHandler {
public:
    AcceptingNDIHandler()
    {
        m_available = true;
        m_runtimeInstance = 1;
    }
    void AddSource(const std::string& name, const std::string& address) { m_sources.PushBack({name, address}); }
    std::vector<uint8_t> m_buffers[3];

protected:
    bool BindSender(Core::NDISenderRecord& sender, uint32_t width, uint32_t height) override
    {
        for (int i = 0; i < 3; ++i) {
            m_buffers[i].assign(size_t(width) * height * 4, 0xEE);
            sender.m_frameBuffers[i] = m_buffers[i].data();
        }
        return true;
    }
    bool BindReceiver(Core::NDIReceiverRecord&, const Core::NDISourceEntry&) override { return true; }
};

std::vector<uint8_t> Pattern(size_t count, uint8_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i * 3 + seed);
    return bytes;
}

using NDIHandlerGpuTest = TextureGpuFixture;

TEST_F(NDIHandlerGpuTest, InertBindingCreatesAndSendsNothing)
{
    D3D11::NDIHandler handler;
    EXPECT_TRUE(handler.Initialise());
    EXPECT_FALSE(handler.IsAvailable());
    EXPECT_EQ(handler.GetSenderName(), "Orvane NDI Sender");
    EXPECT_EQ(handler.FindOrCreateSender("Orvane NDI Sender", 16, 16), nullptr);
    EXPECT_EQ(handler.FindOrCreateReceiver("CAMERA (Studio)", "10.0.0.2:5961"), nullptr);
    EXPECT_EQ(handler.GetSourceCount(), 0);

    Ref<D3D11::RenderTarget> target(new D3D11::RenderTarget());
    ASSERT_TRUE(target->Create(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    handler.SendFrame(target.Get());
    handler.UpdateReceivers();
    // The lookup fails before any texture is made: no GPU work at all.
    EXPECT_EQ(handler.GetPoolSize(), 0);
    EXPECT_EQ(handler.GetReceiverCount(), 0);
}

TEST_F(NDIHandlerGpuTest, RenderDeviceKeepsAnUnavailableHandlerThroughItsFrames)
{
    Core::NDIHandler* handler = m_device->GetNDIHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler->IsAvailable());
    EXPECT_FALSE(handler->IsSenderEnabled());
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(m_device->BeginFrame());
        EXPECT_TRUE(m_device->EndFrame());
    }
    EXPECT_EQ(handler->GetReceiverCount(), 0);
    EXPECT_EQ(static_cast<D3D11::NDIHandler*>(handler)->GetPoolSize(), 0);
}

TEST_F(NDIHandlerGpuTest, LookupsFollowTheDiscoveredSources)
{
    AcceptingNDIHandler handler;
    handler.AddSource("CAMERA (Studio)", "10.0.0.2:5961");
    EXPECT_EQ(handler.FindOrCreateReceiver("", ""), nullptr);
    EXPECT_EQ(handler.FindOrCreateReceiver("CAMERA (Studio)", "10.0.0.3:5961"), nullptr);
    EXPECT_EQ(handler.FindOrCreateReceiver("camera (studio)", "10.0.0.2:5961"), nullptr);
    Core::NDIReceiverRecord* receiver = handler.FindOrCreateReceiver("CAMERA (Studio)", "10.0.0.2:5961");
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(handler.FindOrCreateReceiver("CAMERA (Studio)", "10.0.0.2:5961"), receiver);
    EXPECT_EQ(handler.GetReceiverCount(), 1);

    EXPECT_EQ(handler.FindOrCreateSender("", 8, 8), nullptr);
    Core::NDISenderRecord* sender = handler.FindOrCreateSender("Main", 8, 8);
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(handler.FindOrCreateSender("Main", 8, 8), sender);
    EXPECT_NE(handler.FindOrCreateSender("main", 8, 8), sender);
}

TEST_F(NDIHandlerGpuTest, ReceivedFramesUploadThroughPooledSets)
{
    AcceptingNDIHandler handler;
    handler.AddSource("A", "1");
    handler.AddSource("B", "2");
    Core::NDIReceiverRecord* a = handler.FindOrCreateReceiver("A", "1");
    Core::NDIReceiverRecord* b = handler.FindOrCreateReceiver("B", "2");
    ASSERT_TRUE(a && b);
    const uint32_t w = 8, h = 4;
    const std::vector<uint8_t> framesA = Pattern(w * h * 4, 1), framesB = Pattern(w * h * 4, 101);
    a->m_slots[0] = {w, h, {}, framesA.data(), nullptr, false};
    b->m_slots[0] = {w, h, {}, framesB.data(), nullptr, false};

    handler.UpdateReceivers();
    // Equal size and format, both in use: two sets.
    D3D11::NDITexture* setA = static_cast<D3D11::NDITexture*>(a->m_slots[0].m_textureSet);
    D3D11::NDITexture* setB = static_cast<D3D11::NDITexture*>(b->m_slots[0].m_textureSet);
    ASSERT_TRUE(setA && setB);
    EXPECT_NE(setA, setB);
    EXPECT_EQ(handler.GetPoolSize(), 2);
    EXPECT_TRUE(setA->m_inUse && setB->m_inUse);
    EXPECT_EQ(setA->GetFormat(), Gpu::FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(Read(setA->GetTexture()->GetTexture()), framesA);
    EXPECT_EQ(Read(setB->GetTexture()->GetTexture()), framesB);
    struct Counters {
        uint32_t written, copied, uploads, ring;
        bool pending;
    };
    auto counters = [](const D3D11::NDITexture* set) {
        return Counters{set->GetFramesWritten(), set->GetFramesCopied(), set->GetUploadCalls(), set->GetRingIndex(),
                        set->IsPending()};
    };
    auto expectCounters = [&](const D3D11::NDITexture* set, Counters want, const char* when) {
        const Counters got = counters(set);
        EXPECT_EQ(got.written, want.written) << when;
        EXPECT_EQ(got.copied, want.copied) << when;
        EXPECT_EQ(got.uploads, want.uploads) << when;
        EXPECT_EQ(got.ring, want.ring) << when;
        EXPECT_EQ(got.pending, want.pending) << when;
    };
    expectCounters(setA, {1, 1, 1, 1, false}, "first frame");

    // An uploaded slot is skipped.
    handler.UpdateReceivers();
    expectCounters(setA, {1, 1, 1, 1, false}, "same slot again");

    // A new frame in the same slot hands its set back and takes the first
    // free one of that size: the same set, through the next staging texture.
    const std::vector<uint8_t> nextA = Pattern(w * h * 4, 51);
    a->m_slots[0] = {w, h, {}, nextA.data(), setA, false};
    handler.UpdateReceivers();
    EXPECT_EQ(a->m_slots[0].m_textureSet, setA);
    EXPECT_EQ(handler.GetPoolSize(), 2);
    expectCounters(setA, {2, 2, 2, 0, false}, "second frame");
    EXPECT_EQ(Read(setA->GetTexture()->GetTexture()), nextA);

    // An empty slot gets no set and stays not uploaded; another size makes
    // a set of its own.
    b->m_currentSlot = 1;
    b->m_slots[1] = {0, h, {}, framesB.data(), nullptr, false};
    handler.UpdateReceivers();
    EXPECT_EQ(b->m_slots[1].m_textureSet, nullptr);
    EXPECT_FALSE(b->m_slots[1].m_uploaded);
    const std::vector<uint8_t> small = Pattern(4 * 2 * 4, 9);
    b->m_slots[1] = {4, 2, {}, small.data(), nullptr, false};
    handler.UpdateReceivers();
    EXPECT_EQ(handler.GetPoolSize(), 3);
    EXPECT_TRUE(b->m_slots[1].m_uploaded);
}

TEST_F(NDIHandlerGpuTest, UpdateTextureCopiesSourceRowsOnly)
{
    // A set whose rows are wider than the 32-bit frame rows (8 bytes a pixel):
    // each staging row takes one source row and nothing of the next, and a
    // short frame stops inside its last row.
    const uint32_t w = 4, h = 3;
    struct Case {
        const char* what;
        uint32_t byteCount;
        uint32_t fullRows, partialBytes;
    };
    const Case cases[] = {{"whole frame", w * h * 4, h, 0}, {"frame and a half row", w * 4 + 8, 1, 8}};
    for (const Case& c : cases) {
        D3D11::NDITexture set; // staging textures start out zero
        ASSERT_TRUE(set.CreateTextures(w, h, Gpu::FORMAT_R16G16B16A16_UNORM));
        const std::vector<uint8_t> source = Pattern(c.byteCount, 7);
        ASSERT_TRUE(set.UpdateTexture(source.data(), c.byteCount));
        set.Upload();
        const std::vector<uint8_t> got = Read(set.GetTexture()->GetTexture());
        ASSERT_EQ(got.size(), size_t(w) * h * 8) << c.what;
        for (uint32_t y = 0; y < h; ++y) {
            const uint32_t copied = y < c.fullRows ? w * 4 : (y == c.fullRows ? c.partialBytes : 0);
            for (uint32_t x = 0; x < w * 8; ++x) {
                const uint8_t want = x < copied ? source[y * w * 4 + x] : 0;
                ASSERT_EQ(got[y * w * 8 + x], want) << c.what << " row " << y << " byte " << x;
            }
        }
        // Nothing to write: ignored and not counted.
        const uint8_t byte = 1;
        EXPECT_TRUE(set.UpdateTexture(nullptr, 16));
        EXPECT_TRUE(set.UpdateTexture(&byte, 0));
        EXPECT_EQ(set.GetFramesWritten(), 1u);
        EXPECT_FALSE(set.IsPending());
    }
}

TEST_F(NDIHandlerGpuTest, SenderReadsBackTheFrameBeforeWithRedAndBlueSwapped)
{
    AcceptingNDIHandler handler;
    Ref<D3D11::RenderTarget> target(new D3D11::RenderTarget());
    ASSERT_TRUE(target->Create(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    const uint32_t colours[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}; // ARGB: blue, green, red
    for (uint32_t colour : colours) {
        target->Clear(colour);
        handler.SendFrame(target.Get());
    }
    EXPECT_EQ(handler.GetPoolSize(), 1);
    // Frame k went into buffer k and holds the target as it was at frame k - 1,
    // as blue, green, red, alpha bytes.
    const uint8_t bgraBlue[4] = {0xFF, 0x00, 0x00, 0xFF}, bgraGreen[4] = {0x00, 0xFF, 0x00, 0xFF};
    for (size_t i = 0; i < 16 * 4; ++i) {
        ASSERT_EQ(handler.m_buffers[1][i], bgraBlue[i % 4]) << i;
        ASSERT_EQ(handler.m_buffers[2][i], bgraGreen[i % 4]) << i;
    }
}

} // namespace
