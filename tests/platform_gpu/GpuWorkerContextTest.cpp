// The worker context: compute work recorded between BeginWorkerPasses and
// EndWorkerPasses runs on a second GL context on its own thread, and the
// main context sees exactly its results once it uses what the passes wrote
// (it waits for the worker's fence first). Long passes make a reader that
// does not wait see the buffers unwritten. Tear-down with passes in flight
// lets them finish; with the worker turned off nothing is recorded and the
// passes run on the main thread, and the log says which is in use.
// Programs offered ahead are linked on a context of their own: a shader made
// from the same blob takes its program, draws the same pixels as one linked
// on the main thread, and a text that does not compile fails as it does
// there. With the driver's shader cache on, the contexts also make the code
// of each compute program that binds no texture or image (for the cache):
// the main context's dispatch of it writes the CPU's words. A text a start
// linked and never bound is, in a later start, linked at its shader's first
// bind, and draws what it drew linked at its making.
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "support/gpu/GpuFixture.h"
#include "support/gpu/GpuLogCapture.h"
#include "support/gpu/TestEffects.h"

#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/gl/ProgramWorker.h"

#include <algorithm>
#include <string>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

constexpr uint32_t kWorkerCount = 1u << 18; // elements a pass writes
constexpr uint32_t kWorkerSteps = 96;       // steps a FillCS element takes

struct WorkerSettings {
    uint32_t seed, steps, count, unused;
};

uint32_t WorkerFill(uint32_t index, uint32_t seed, uint32_t steps)
{
    uint32_t h = index ^ seed;
    for (uint32_t i = 0; i < steps; ++i) h = h * 747796405u + 2891336453u;
    return h;
}

class GpuWorkerContextTest : public GpuFixture {
protected:
    Ref<ComputeShader> Entry(const char* entry)
    {
        const std::string hlsl = ReadTestEffect("worker-passes.fx");
        EXPECT_FALSE(hlsl.empty());
        auto blobs = HlslBlobs(hlsl, {{STAGE_COMPUTE, entry}});
        Ref<ComputeShader> shader;
        if (!blobs.empty()) {
            EXPECT_EQ(m_device->CreateComputeShader(blobs[0].data(), blobs[0].size(), shader.Put()), S_OK);
        }
        return shader;
    }

    Ref<Buffer> Elements(uint32_t count, uint32_t value, uint32_t misc = RESOURCE_MISC_BUFFER_STRUCTURED)
    {
        std::vector<uint32_t> words(count, value);
        BufferDesc desc;
        desc.ByteWidth = count * 4;
        desc.StructureByteStride = 4;
        desc.BindFlags = BIND_UNORDERED_ACCESS | BIND_SHADER_RESOURCE;
        desc.MiscFlags = misc;
        SubresourceData init{words.data(), 0, 0};
        Ref<Buffer> b;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &init, b.Put()), S_OK);
        return b;
    }

    Ref<UnorderedAccessView> Writer(Buffer* b, uint32_t count, uint32_t flags = 0)
    {
        UnorderedAccessViewDesc desc;
        desc.Format = FORMAT_UNKNOWN;
        desc.ViewDimension = UAV_DIMENSION_BUFFER;
        desc.FirstElement = 0;
        desc.NumElements = count;
        desc.Flags = flags;
        Ref<UnorderedAccessView> v;
        EXPECT_EQ(m_device->CreateUnorderedAccessView(b, &desc, v.Put()), S_OK);
        return v;
    }

    Ref<ShaderResourceView> Reader(Buffer* b, uint32_t count)
    {
        ShaderResourceViewDesc desc;
        desc.Format = FORMAT_UNKNOWN;
        desc.ViewDimension = SRV_DIMENSION_BUFFER;
        desc.FirstElement = 0;
        desc.NumElements = count;
        Ref<ShaderResourceView> v;
        EXPECT_EQ(m_device->CreateShaderResourceView(b, &desc, v.Put()), S_OK);
        return v;
    }

    Ref<Buffer> Settings()
    {
        BufferDesc desc;
        desc.ByteWidth = sizeof(WorkerSettings);
        desc.BindFlags = BIND_CONSTANT_BUFFER;
        desc.Usage = USAGE_DYNAMIC;
        desc.CPUAccessFlags = CPU_ACCESS_WRITE;
        Ref<Buffer> b;
        EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, b.Put()), S_OK);
        return b;
    }

    void Set(Buffer* settings, const WorkerSettings& values)
    {
        MappedSubresource mapped;
        ASSERT_EQ(m_context->Map(settings, 0, MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        std::memcpy(mapped.pData, &values, sizeof values);
        m_context->Unmap(settings, 0);
    }
};

// Two fills with different seeds (the constants each pass reads are its
// own), a pass that reads the first fill and appends its odd elements
// (a counter set, then copied out as a count), a clear, and a read-back
// in the middle of the recording (which cannot be recorded: it waits for
// what came before). Every word read on the main context is the CPU's.
TEST_F(GpuWorkerContextTest, PassesOnTheWorkerAreReadOnTheMainContextAfterItsFence)
{
    if (!m_context->HasWorkerContext()) GTEST_SKIP() << "no second GL context on this platform";
    const uint32_t n = kWorkerCount;
    Ref<ComputeShader> fill = Entry("FillCS"), sum = Entry("SumCS");
    ASSERT_TRUE(fill && sum);
    Ref<Buffer> first = Elements(n, 7), second = Elements(n, 7), summed = Elements(n, 7), cleared = Elements(n, 7);
    Ref<Buffer> odd = Elements(n, 0, RESOURCE_MISC_BUFFER_STRUCTURED);
    BufferDesc countDesc;
    countDesc.ByteWidth = 16;
    countDesc.BindFlags = BIND_UNORDERED_ACCESS;
    countDesc.MiscFlags = RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
    Ref<Buffer> count;
    ASSERT_EQ(m_device->CreateBuffer(&countDesc, nullptr, count.Put()), S_OK);
    Ref<UnorderedAccessView> firstOut = Writer(first, n), secondOut = Writer(second, n), summedOut = Writer(summed, n);
    Ref<UnorderedAccessView> clearedOut = Writer(cleared, n), oddOut = Writer(odd, n, BUFFER_UAV_FLAG_APPEND);
    Ref<ShaderResourceView> firstIn = Reader(first, n);
    Ref<Buffer> settings = Settings();
    Buffer* constants[] = {settings};

    ASSERT_TRUE(m_context->BeginWorkerPasses());
    m_context->CSSetConstantBuffers(0, 1, constants);
    m_context->CSSetShader(fill);
    Set(settings, {0x1234u, kWorkerSteps, n, 0});
    UnorderedAccessView* views[] = {firstOut, nullptr};
    m_context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    m_context->Dispatch(n / 64, 1, 1);
    Set(settings, {0x5678u, kWorkerSteps, n, 0});
    views[0] = secondOut;
    m_context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    m_context->Dispatch(n / 64, 1, 1);
    // Read back while recording: the recorded fills run first.
    const std::vector<uint32_t> midway = ReadBuffer<uint32_t>(first);
    EXPECT_TRUE(m_context->RecordingWorkerPasses());
    views[0] = nullptr;
    m_context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    m_context->CSSetShader(sum);
    Set(settings, {3u, 0, n, 0});
    ShaderResourceView* inputs[] = {firstIn};
    m_context->CSSetShaderResources(0, 1, inputs);
    views[0] = summedOut;
    views[1] = oddOut;
    const uint32_t counts[] = {~0u, 0u};
    m_context->CSSetUnorderedAccessViews(0, 2, views, counts);
    m_context->Dispatch(n / 64, 1, 1);
    m_context->CopyStructureCount(count, 4, oddOut);
    const uint32_t zero[4] = {};
    m_context->ClearUnorderedAccessViewUint(clearedOut, zero);
    UnorderedAccessView* none[2] = {};
    m_context->CSSetUnorderedAccessViews(0, 2, none, nullptr);
    m_context->EndWorkerPasses();
    EXPECT_FALSE(m_context->RecordingWorkerPasses());

    // Read at once: each read waits for the worker's fence, not for time.
    const std::vector<uint32_t> a = ReadBuffer<uint32_t>(first), b = ReadBuffer<uint32_t>(second);
    const std::vector<uint32_t> s = ReadBuffer<uint32_t>(summed), c = ReadBuffer<uint32_t>(cleared);
    const std::vector<uint32_t> words = ReadBuffer<uint32_t>(count);
    ASSERT_EQ(a.size(), n);
    ASSERT_EQ(midway.size(), n);
    ASSERT_EQ(words.size(), 4u);
    uint32_t odds = 0, wrong[5] = {};
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t expectedFirst = WorkerFill(i, 0x1234u, kWorkerSteps);
        odds += expectedFirst & 1u;
        wrong[0] += midway[i] != expectedFirst;
        wrong[1] += a[i] != expectedFirst;
        wrong[2] += b[i] != WorkerFill(i, 0x5678u, kWorkerSteps);
        wrong[3] += s[i] != expectedFirst + 3u;
        wrong[4] += c[i] != 0u;
    }
    const char* const names[] = {"read while recording", "first fill", "second fill", "sum", "clear"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(wrong[k], 0u) << names[k] << ": elements that are not the CPU's";
    EXPECT_EQ(words[1], odds) << "the append count copied on the worker";
    EXPECT_EQ(words[0], 0u);
}

// The device goes while long passes are in flight, their shader and buffers
// already released by the caller: the passes finish on their own context,
// nothing is reported, and a new device works.
TEST_F(GpuWorkerContextTest, TearDownWithPassesInFlightLetsThemFinish)
{
    if (!m_context->HasWorkerContext()) GTEST_SKIP() << "no second GL context on this platform";
    GpuLogCapture log;
    {
        Ref<ComputeShader> fill = Entry("FillCS");
        Ref<Buffer> out = Elements(kWorkerCount, 0);
        Ref<UnorderedAccessView> view = Writer(out, kWorkerCount);
        Ref<Buffer> settings = Settings();
        Buffer* constants[] = {settings};
        ASSERT_TRUE(m_context->BeginWorkerPasses());
        m_context->CSSetConstantBuffers(0, 1, constants);
        m_context->CSSetShader(fill);
        Set(settings, {1u, kWorkerSteps * 4, kWorkerCount, 0});
        UnorderedAccessView* views[] = {view};
        m_context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
        for (int i = 0; i < 4; ++i) m_context->Dispatch(kWorkerCount / 64, 1, 1);
        m_context->CSSetShader(nullptr);
        views[0] = nullptr;
        m_context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
        Buffer* noConstants[] = {nullptr};
        m_context->CSSetConstantBuffers(0, 1, noConstants);
        m_context->EndWorkerPasses();
    }
    m_context->ClearState();
    m_context.Reset();
    m_device.Reset();
    EXPECT_FALSE(log.Contains("alive")) << log.Text();
    EXPECT_FALSE(log.Contains("failed")) << log.Text();

    uint32_t level = 0;
    ASSERT_EQ(CreateDevice(nullptr, m_device.Put(), &level, m_context.Put()), S_OK);
    Ref<Buffer> out = Elements(64, 0);
    Ref<UnorderedAccessView> view = Writer(out, 64);
    Ref<Buffer> settings = Settings();
    Buffer* constants[] = {settings};
    Ref<ComputeShader> fill = Entry("FillCS");
    ASSERT_TRUE(m_context->BeginWorkerPasses());
    m_context->CSSetConstantBuffers(0, 1, constants);
    m_context->CSSetShader(fill);
    Set(settings, {9u, 2, 64, 0});
    UnorderedAccessView* views[] = {view};
    m_context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    m_context->Dispatch(1, 1, 1);
    m_context->EndWorkerPasses();
    const std::vector<uint32_t> words = ReadBuffer<uint32_t>(out);
    ASSERT_EQ(words.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(words[i], WorkerFill(i, 9u, 2)) << i;
}

// TESSARINE_WORKER_CONTEXT=0 keeps every pass on the main thread: nothing
// is recorded, and the log says so once; otherwise the log names the
// worker.
TEST(GpuWorkerContextSettingTest, TheLogSaysOnceWhichContextRunsThePasses)
{
    struct Case {
        const char* setting;
        bool worker;
        const char* line;
    } cases[] = {
            {"0", false, "worker context: off (TESSARINE_WORKER_CONTEXT=0)"},
            {nullptr, true, "worker context: compute passes handed over run on a second OpenGL context"},
    };
    for (const Case& c : cases) {
        ScopedEnv env("TESSARINE_WORKER_CONTEXT", c.setting);
        GpuLogCapture log;
        Ref<Device> device;
        Ref<Context> context;
        uint32_t level = 0;
        ASSERT_EQ(CreateDevice(nullptr, device.Put(), &level, context.Put()), S_OK);
        const bool began = context->BeginWorkerPasses();
        if (began) context->EndWorkerPasses();
        if (c.worker && !began) {
            EXPECT_TRUE(log.Contains("worker context: none could be made")) << log.Text();
            continue;
        }
        EXPECT_EQ(began, c.worker) << (c.setting ? c.setting : "unset");
        EXPECT_TRUE(context->BeginWorkerPasses() == c.worker);
        context->EndWorkerPasses();
        size_t lines = 0;
        for (const std::string& line : GpuLogCapture::Lines()) lines += line.find("worker context:") != std::string::npos;
        EXPECT_EQ(lines, 1u) << log.Text();
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_FALSE(context->RecordingWorkerPasses());
    }
}

// The pixels of a full-screen draw whose pixel shader reads a constant
// buffer (tinted-quad.hlsl).
constexpr uint32_t kLinkSize = 16;

std::vector<uint8_t> DrawTinted(Device* device, Context* context, const std::vector<std::vector<uint8_t>>& blobs,
                                bool ahead)
{
    if (ahead) {
        for (const auto& blob : blobs) device->PrelinkShader(blob.data(), blob.size());
        device->FinishPrelinks();
    }
    Ref<VertexShader> vs;
    Ref<PixelShader> ps;
    EXPECT_EQ(device->CreateVertexShader(blobs[0].data(), blobs[0].size(), vs.Put()), S_OK);
    EXPECT_EQ(device->CreatePixelShader(blobs[1].data(), blobs[1].size(), ps.Put()), S_OK);
    Texture2DDesc desc;
    desc.Width = desc.Height = kLinkSize;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE;
    Ref<Texture2D> target;
    Ref<RenderTargetView> view;
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, target.Put()), S_OK);
    EXPECT_EQ(device->CreateRenderTargetView(target, nullptr, view.Put()), S_OK);
    BufferDesc cbDesc;
    cbDesc.ByteWidth = 16;
    cbDesc.BindFlags = BIND_CONSTANT_BUFFER;
    const float tint[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    SubresourceData init{tint, 0, 0};
    Ref<Buffer> cb;
    EXPECT_EQ(device->CreateBuffer(&cbDesc, &init, cb.Put()), S_OK);
    if (!vs || !ps || !view || !cb) return {};
    RenderTargetView* views[] = {view};
    context->OMSetRenderTargets(1, views, nullptr);
    Viewport viewport{0, 0, float(kLinkSize), float(kLinkSize), 0, 1};
    context->RSSetViewports(1, &viewport);
    context->IASetInputLayout(nullptr);
    context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vs);
    context->PSSetShader(ps);
    Buffer* cbs[] = {cb};
    context->PSSetConstantBuffers(0, 1, cbs);
    context->Draw(3, 0);
    return ReadTexture(device, context, target, 0);
}

TEST(GpuProgramWorkerTest, ProgramsLinkedAheadDrawAsLinkedHereAndFailAlike)
{
    const auto blobs =
            HlslBlobs(ReadTestEffect("tinted-quad.hlsl"), {{STAGE_VERTEX, "FullVS"}, {STAGE_PIXEL, "TintPS"}});
    ASSERT_EQ(blobs.size(), 2u);
    const auto broken = MakeBlob(STAGE_PIXEL, "#version 450\nlayout(location = 0) out vec4 o;\n"
                                              "void main() { o = undeclared; }\n");
    struct Case {
        const char* setting; // TESSARINE_WORKER_CONTEXT
        bool worker;
    } cases[] = {{nullptr, true}, {"0", false}};
    std::vector<uint8_t> linkedHere;
    std::string failureHere;
    for (const Case& c : cases) {
        ScopedEnv env("TESSARINE_WORKER_CONTEXT", c.setting);
        Ref<Device> device;
        Ref<Context> context;
        uint32_t level = 0;
        ASSERT_EQ(CreateDevice(nullptr, device.Put(), &level, context.Put()), S_OK);
        const std::string road = c.setting ? c.setting : "unset";
        if (linkedHere.empty()) linkedHere = DrawTinted(device, context, blobs, false);
        // The context lets go of those shaders: while one lives, its blob
        // gives it again and nothing is linked.
        context->ClearState();
        ASSERT_EQ(linkedHere.size(), size_t(kLinkSize * kLinkSize * 4));
        EXPECT_TRUE(Near(linkedHere, kLinkSize, 12, 4, {199, 36, 64, 255})) << std::hex << Texel(linkedHere, kLinkSize, 12, 4);
        const bool worker = device->CanPrelink();
        if (c.worker && !worker) {
            GTEST_SKIP() << "this platform gives no shared OpenGL context";
        }
        EXPECT_EQ(worker, c.worker) << road;
        // The same blobs again, offered ahead and linked before they are
        // made: the programs made are the worker's, and draw the same bytes.
        EXPECT_EQ(DrawTinted(device, context, blobs, true), linkedHere) << road;
        EXPECT_EQ(device->GetPrelinkedCount(), c.worker ? 2u : 0u) << road;

        // A text that does not compile: the shader is refused with the
        // driver's report, word for word as when it is linked here.
        GpuLogCapture log;
        device->PrelinkShader(broken.data(), broken.size());
        device->FinishPrelinks();
        Ref<PixelShader> ps;
        EXPECT_EQ(device->CreatePixelShader(broken.data(), broken.size(), ps.Put()), E_INVALIDARG) << road;
        EXPECT_FALSE(ps);
        EXPECT_EQ(device->GetPrelinkedCount(), c.worker ? 2u : 0u) << road;
        std::string failure;
        for (const std::string& line : GpuLogCapture::Lines())
            if (line.find("pixel shader does not compile: ") != std::string::npos) failure = line;
        EXPECT_NE(failure.find("undeclared"), std::string::npos) << log.Text();
        if (failureHere.empty()) failureHere = failure;
        EXPECT_EQ(failure, failureHere) << road;
        if (context) context->ClearState();
    }
}

// Dispatches FillCS over n elements and gives back the words it wrote.
std::vector<uint32_t> DispatchFill(Device* device, Context* context, ComputeShader* cs, uint32_t n)
{
    BufferDesc desc;
    desc.ByteWidth = n * 4;
    desc.StructureByteStride = 4;
    desc.BindFlags = BIND_UNORDERED_ACCESS;
    desc.MiscFlags = RESOURCE_MISC_BUFFER_STRUCTURED;
    Ref<Buffer> output;
    EXPECT_EQ(device->CreateBuffer(&desc, nullptr, output.Put()), S_OK);
    UnorderedAccessViewDesc viewDesc;
    viewDesc.Format = FORMAT_UNKNOWN;
    viewDesc.ViewDimension = UAV_DIMENSION_BUFFER;
    viewDesc.NumElements = n;
    Ref<UnorderedAccessView> view;
    EXPECT_EQ(device->CreateUnorderedAccessView(output, &viewDesc, view.Put()), S_OK);
    const WorkerSettings settings{0x9abcu, kWorkerSteps, n, 0};
    BufferDesc cbDesc;
    cbDesc.ByteWidth = sizeof settings;
    cbDesc.BindFlags = BIND_CONSTANT_BUFFER;
    SubresourceData init{&settings, 0, 0};
    Ref<Buffer> cb;
    EXPECT_EQ(device->CreateBuffer(&cbDesc, &init, cb.Put()), S_OK);
    if (!output || !view || !cb) return {};
    Buffer* cbs[] = {cb};
    UnorderedAccessView* views[] = {view};
    context->CSSetConstantBuffers(0, 1, cbs);
    context->CSSetUnorderedAccessViews(0, 1, views, nullptr);
    context->CSSetShader(cs);
    context->Dispatch(n / 64, 1, 1);
    return ReadBuffer<uint32_t>(device, context, output);
}

TEST(GpuProgramWorkerTest, ComputeCodeMadeAheadForTheDriverCacheWritesTheCpuWords)
{
    const auto fill = HlslBlobs(ReadTestEffect("worker-passes.fx"), {{STAGE_COMPUTE, "FillCS"}});
    const auto tinted =
            HlslBlobs(ReadTestEffect("tinted-quad.hlsl"), {{STAGE_VERTEX, "FullVS"}, {STAGE_PIXEL, "TintPS"}});
    ASSERT_EQ(fill.size(), 1u);
    ASSERT_EQ(tinted.size(), 2u);
    TempFolder driverCache;
    ScopedEnv cacheFolder("MESA_SHADER_CACHE_DIR", driverCache.Disk().c_str());
    constexpr uint32_t n = 4096;
    std::vector<DispatchRecord> order; // the first start's first dispatches
    struct Case {
        const char* worker;   // TESSARINE_WORKER_CONTEXT
        const char* cacheOff; // MESA_SHADER_CACHE_DISABLE
        bool ordered;         // the order of the first case's start given
        uint32_t prepared;    // the compute program only, never the draw's
    } cases[] = {{nullptr, nullptr, false, 0}, {nullptr, nullptr, true, 1}, {nullptr, "true", true, 0},
                 {nullptr, "YES", true, 0},    {"0", nullptr, true, 0}};
    for (const Case& c : cases) {
        ScopedEnv worker("TESSARINE_WORKER_CONTEXT", c.worker);
        ScopedEnv cacheOff("MESA_SHADER_CACHE_DISABLE", c.cacheOff);
        const std::string road = std::string(c.worker ? c.worker : "unset") + ", cache off " +
                                 (c.cacheOff ? c.cacheOff : "unset") + (c.ordered ? ", ordered" : "");
        Ref<Device> device;
        Ref<Context> context;
        uint32_t level = 0;
        ASSERT_EQ(CreateDevice(nullptr, device.Put(), &level, context.Put()), S_OK);
        if (c.ordered) device->SetFirstDispatchOrder(order);
        if (!c.worker && !device->CanPrelink()) GTEST_SKIP() << "this platform gives no shared OpenGL context";
        for (const auto& blob : tinted) device->PrelinkShader(blob.data(), blob.size());
        device->PrelinkShader(fill[0].data(), fill[0].size());
        Ref<VertexShader> vs;
        Ref<PixelShader> ps;
        Ref<ComputeShader> cs;
        ASSERT_EQ(device->CreateVertexShader(tinted[0].data(), tinted[0].size(), vs.Put()), S_OK);
        ASSERT_EQ(device->CreatePixelShader(tinted[1].data(), tinted[1].size(), ps.Put()), S_OK);
        ASSERT_EQ(device->CreateComputeShader(fill[0].data(), fill[0].size(), cs.Put()), S_OK);
        device->FinishPrelinks();
        EXPECT_EQ(device->GetPreparedCount(), c.prepared) << road;

        const std::vector<uint32_t> words = DispatchFill(device, context, cs, n);
        ASSERT_EQ(words.size(), n) << road;
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < n; ++i) wrong += words[i] != WorkerFill(i, 0x9abcu, kWorkerSteps);
        EXPECT_EQ(wrong, 0u) << road << ": elements that are not the CPU's";
        // The start's first dispatches: the compute program, once however
        // often it is dispatched; the draw's programs are keyed by state.
        DispatchFill(device, context, cs, n);
        ASSERT_EQ(device->GetFirstDispatches().size(), 1u) << road;
        if (order.empty()) order = device->GetFirstDispatches();
        EXPECT_EQ(device->GetFirstDispatches(), order) << road;
        context->ClearState();
    }
}

TEST(GpuProgramWorkerTest, TextsAStartNeverBoundLinkAtTheirFirstBindAndDrawAsLinkedAtTheirMaking)
{
    const auto blobs =
            HlslBlobs(ReadTestEffect("tinted-quad.hlsl"), {{STAGE_VERTEX, "FullVS"}, {STAGE_PIXEL, "TintPS"}});
    ASSERT_EQ(blobs.size(), 2u);
    const auto broken = MakeBlob(STAGE_PIXEL, "#version 450\nlayout(location = 0) out vec4 o;\n"
                                              "void main() { o = undeclared; }\n");
    auto textHash = [](const std::vector<uint8_t>& blob) {
        ShaderBlob parsed;
        EXPECT_TRUE(ShaderBlob::Parse(blob.data(), blob.size(), parsed));
        return ProgramWorker::TextHash(parsed.source);
    };
    std::vector<DispatchRecord> unbound;
    std::vector<uint8_t> drawn;
    {
        // The first start: shaders made and never bound are its unbound
        // texts, by their hashes in turn; once bound they are not.
        Ref<Device> device;
        Ref<Context> context;
        uint32_t level = 0;
        ASSERT_EQ(CreateDevice(nullptr, device.Put(), &level, context.Put()), S_OK);
        Ref<VertexShader> vs;
        Ref<PixelShader> ps;
        ASSERT_EQ(device->CreateVertexShader(blobs[0].data(), blobs[0].size(), vs.Put()), S_OK);
        ASSERT_EQ(device->CreatePixelShader(blobs[1].data(), blobs[1].size(), ps.Put()), S_OK);
        Ref<PixelShader> refused;
        EXPECT_EQ(device->CreatePixelShader(broken.data(), broken.size(), refused.Put()), E_INVALIDARG);
        unbound = device->GetUnboundTexts();
        std::vector<DispatchRecord> expected{{textHash(blobs[0]), DispatchRecord::kUnbound},
                                             {textHash(blobs[1]), DispatchRecord::kUnbound}};
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.hash < b.hash; });
        EXPECT_EQ(unbound, expected) << "a text that did not link is not among them";
        drawn = DrawTinted(device, context, blobs, false);
        EXPECT_TRUE(device->GetUnboundTexts().empty());
        EXPECT_EQ(device->GetLeftToBindCount(), 0u);
        context->ClearState();
    }
    ASSERT_EQ(drawn.size(), size_t(kLinkSize * kLinkSize * 4));

    // A later start given them (and the broken text as if it had linked):
    // the shaders are made unlinked and not offered ahead, each links as it
    // is bound, and the pair draws the same bytes.
    unbound.push_back({textHash(broken), DispatchRecord::kUnbound});
    Ref<Device> device;
    Ref<Context> context;
    uint32_t level = 0;
    ASSERT_EQ(CreateDevice(nullptr, device.Put(), &level, context.Put()), S_OK);
    device->SetFirstDispatchOrder(unbound);
    Ref<VertexShader> vs;
    ASSERT_EQ(device->CreateVertexShader(blobs[0].data(), blobs[0].size(), vs.Put()), S_OK);
    EXPECT_EQ(vs->m_program, 0u) << "not linked at its making";
    EXPECT_EQ(DrawTinted(device, context, blobs, true), drawn);
    EXPECT_NE(vs->m_program, 0u);
    EXPECT_EQ(device->GetPrelinkedCount(), 0u) << "nothing offered ahead";
    EXPECT_EQ(device->GetLeftToBindCount(), 2u);
    EXPECT_EQ(device->GetLinkedAtBindCount(), 2u);
    EXPECT_TRUE(device->GetUnboundTexts().empty());

    // A text left to its bind that does not link there: made, then at its
    // bind the driver's report and the draw skipped, the target as it was.
    GpuLogCapture log;
    Ref<PixelShader> ps;
    ASSERT_EQ(device->CreatePixelShader(broken.data(), broken.size(), ps.Put()), S_OK);
    const std::vector<uint8_t> skipped = DrawTinted(device, context, {blobs[0], broken}, false);
    EXPECT_EQ(ps->m_program, 0u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("pixel shader does not compile: "), std::string::npos) << text;
    EXPECT_NE(text.find("pixel shader left to its first bind does not link"), std::string::npos) << text;
    EXPECT_NE(text.find("draw with a pixel shader that did not link skipped"), std::string::npos) << text;
    ASSERT_EQ(skipped.size(), drawn.size());
    EXPECT_NE(skipped, drawn);
    EXPECT_EQ(device->GetLinkedAtBindCount(), 3u);
    context->ClearState();
}

} // namespace
