// The render device made headless (windows without a surface): adapter
// listing, creation and its clamps, the singleton, listener broadcasts,
// the shutdown order and the handler operations without handler modules.
#include "core/renderer/NDIHandler.h"
#include "d3d11/RenderDevice.h"

#include "core/renderer/AdapterInfo.h"
#include "core/renderer/RenderDeviceListener.h"
#include "core/system/NotAvailableNotice.h"
#include "core/system/StringUtils.h"
#include "core/system/Window.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Core::RenderDeviceSettings;
using Tessarine::Core::Window;
using Tessarine::D3D11::RenderDevice;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// Records the order in which it is told, and answers as set.
class RecordingListener : public Tessarine::Core::RenderDeviceListener {
public:
    // The journal is held by reference and shared by several listeners, which is what makes their
    // relative order visible. It must outlive them all.
    RecordingListener(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(name) {}
    bool OnLostDevice() override
    {
        // The entry is written before the answer is given, so a listener that refuses still
        // appears in the journal.
        m_journal.push_back("lost " + m_name);
        return m_answer;
    }
    bool OnResetDevice() override
    {
        m_journal.push_back("reset " + m_name);
        return m_answer;
    }
    // One switch serves both loss and reset. False makes the device end the broadcast at this
    // listener.
    bool m_answer = true;

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

// Reduces the records to their texts, dropping level and condition, so a whole log sequence can be
// compared in one expectation.
std::vector<std::string> Messages(const LogCapture& log)
{
    std::vector<std::string> messages;
    for (const LogRecord& record : log.Records()) messages.push_back(record.message);
    return messages;
}

// Owns the device under test and one reference on each window. Tests either call Create or fill
// m_device themselves when they need a device that has not been created yet.
class RenderDeviceGpuTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The device goes first because it holds its own reference on every window it was created
        // with. A test that has already reset it loses nothing, as resetting an empty pointer does
        // nothing.
        m_device.reset();
        for (Window* window : m_windows) window->Release();
    }

    // A device made on headless windows.
    bool Create(const RenderDeviceSettings& settings, size_t windowCount = 1)
    {
        // The windows are constructed but never given their own Create call, so they have no
        // surface. The reference that comes with new belongs to the fixture and is dropped in
        // TearDown.
        for (size_t i = 0; i < windowCount; ++i) m_windows.push_back(new Window());
        m_device = std::make_unique<RenderDevice>();
        // The result is passed on unchecked, so a test must assert it before using the device.
        return m_device->Create(settings, m_windows);
    }

    std::vector<Window*> m_windows;
    std::unique_ptr<RenderDevice> m_device;
};

} // namespace

TEST_F(RenderDeviceGpuTest, EnumDevicesListsTheRendererWithItsOutput)
{
    // Enumeration needs no created device, only a constructed one.
    m_device = std::make_unique<RenderDevice>();
    LogCapture log;
    Tessarine::DynamicArray<Tessarine::Core::AdapterInfo> adapters;
    ASSERT_TRUE(m_device->EnumDevices(adapters, false));
    // The checked at() turns an empty log into a thrown exception, which fails the test instead of
    // reading past the end.
    EXPECT_EQ(log.Records().at(0).message, "RenderDevice.EnumDevices");
    // Exactly one adapter is expected, so the test relies on a machine whose graphics layer lists
    // a single renderer. The assertion also guards the indexing below.
    ASSERT_EQ(adapters.GetCount(), 1);
    EXPECT_EQ(adapters[0].m_index, 0);
    EXPECT_FALSE(adapters[0].m_name.empty());
    EXPECT_EQ(adapters[0].m_name, adapters[0].m_description);
    ASSERT_EQ(adapters[0].m_outputs.GetCount(), 1); // the headless stand-in output
    EXPECT_EQ(adapters[0].m_outputs[0].m_index, 0);
    EXPECT_EQ(adapters[0].m_outputs[0].m_name, "Headless");
    EXPECT_GT(adapters[0].m_outputs[0].m_right, adapters[0].m_outputs[0].m_left);
    // Enumerating leaves a factory behind even though Create was not called. A device adopted
    // through CreateFromDevice has none.
    EXPECT_NE(m_device->GetFactory(), nullptr);

    // Entries copy their output lists.
    Tessarine::Core::AdapterInfo copy = adapters[0];
    EXPECT_EQ(copy.m_outputs.GetCount(), 1);
    EXPECT_EQ(copy.m_outputs[0].m_name, "Headless");
}

TEST_F(RenderDeviceGpuTest, CreatesHeadlessWithTheAdapterAskedForInAnyCase)
{
    RenderDeviceSettings probeSettings;
    {
        // The probe lives in its own block so that it is destroyed before the real device is
        // constructed. Two devices alive at once would log an error and fight over the singleton.
        RenderDevice probe;
        Tessarine::DynamicArray<Tessarine::Core::AdapterInfo> adapters;
        ASSERT_TRUE(probe.EnumDevices(adapters, false));
        ASSERT_EQ(adapters.GetCount(), 1);
        // The name is read from the machine, not written into the test, and upper-cased so that it
        // differs in case from the lower-cased names in the log.
        probeSettings.m_adapterName = Tessarine::Core::ToUpper(adapters[0].m_name);
    }
    // Capture starts after the probe is gone, so the adapter messages checked below can only come
    // from the real creation.
    LogCapture log;
    probeSettings.m_width = 64;
    probeSettings.m_height = 32;
    ASSERT_TRUE(Create(probeSettings));
    EXPECT_EQ(RenderDevice::GetInstance(), m_device.get());
    ASSERT_NE(RenderDevice::GetGpuDevice(), nullptr);
    ASSERT_NE(RenderDevice::GetGpuContext(), nullptr);
    EXPECT_EQ(m_device->GetFeatureLevel(), 0xB000u);
    EXPECT_EQ(Tessarine::Core::CompareNoCase(m_device->GetAdapterName(), probeSettings.m_adapterName), 0);
    // The log prints adapter names in lower case, while the getter is only compared without regard
    // to case, so the name is lowered before searching.
    const std::string lower = Tessarine::Core::ToLower(m_device->GetAdapterName());
    EXPECT_TRUE(log.Contains("Found adapter: " + lower));
    EXPECT_TRUE(log.Contains("Using adapter: " + lower));
    EXPECT_EQ(log.Records().back().message, "Renderdevice creation completed successfully.");
    EXPECT_EQ(m_device->GetWindows().GetCount(), 1);
    // One reference is the fixture's, the other was taken by the device during creation.
    EXPECT_EQ(m_windows[0]->GetRefCount(), 2);
    EXPECT_EQ(m_device->GetSwapChains().GetCount(), 0); // nothing to present to
    EXPECT_EQ(m_device->GetDeviceType(), 2);

    Gpu::Viewport applied;
    // The count is read and written by the call: going in it is the room in the array, here one
    // viewport. Left at zero it would let nothing be copied.
    uint32_t count = 1;
    // Asking the context shows that creation really set the viewport on the pipeline and did not
    // merely store it in the device.
    m_device->GetContext()->RSGetViewports(&count, &applied);
    EXPECT_EQ(applied.Width, 64.0f);
    EXPECT_EQ(applied.Height, 32.0f);
}

TEST_F(RenderDeviceGpuTest, SizeAndSampleCountAreClamped)
{
    RenderDeviceSettings settings;
    // Each value lies outside its range on a different side: width 2 rises to 4, height 20000
    // falls to 16384, the largest 2D texture side in Direct3D 11, and sample count 0 becomes 1.
    settings.m_width = 2;
    settings.m_height = 20000;
    settings.m_sampleCount = 0;
    ASSERT_TRUE(Create(settings));
    const Gpu::SwapChainDesc& desc = m_device->GetSwapChainDesc();
    EXPECT_EQ(desc.BufferDesc.Width, 4u);
    EXPECT_EQ(desc.BufferDesc.Height, 16384u);
    EXPECT_EQ(desc.SampleDesc.Count, 1u);
    EXPECT_EQ(desc.BufferDesc.Format, Gpu::FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(desc.BufferCount, 4u);
    // The clamped value is written back to the settings, so later readers do not see the 0 that
    // was asked for.
    EXPECT_EQ(m_device->GetSettings().m_sampleCount, 1u);
    uint32_t x, y, width, height;
    m_device->GetViewportRect(x, y, width, height);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 16384u);
    EXPECT_EQ(m_device->GetViewport().MaxDepth, 1.0f);
}

TEST_F(RenderDeviceGpuTest, NoWindowIsRefused)
{
    m_device = std::make_unique<RenderDevice>();
    LogCapture log;
    // The empty braces make an empty window list, so the check on windows.size() fails before any
    // GPU device is made, as the null device below confirms.
    EXPECT_FALSE(m_device->Create(RenderDeviceSettings(), {}));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].condition, "windows.size()");
    EXPECT_EQ(log.Records()[0].message, "invalid window");
    EXPECT_EQ(m_device->GetDevice(), nullptr);
}

TEST_F(RenderDeviceGpuTest, CreateFromDeviceAdoptsTheCallersObjects)
{
    Gpu::Device* gpu = nullptr;
    Gpu::Context* context = nullptr;
    // The caller now owns one reference on the device and one on the context, and both must be
    // released by the test.
    ASSERT_EQ(Gpu::CreateDevice(nullptr, &gpu, nullptr, &context), Gpu::S_OK);
    m_device = std::make_unique<RenderDevice>();
    // This is the level reported before there is any GPU device. Adoption replaces it with the
    // level of the device handed in.
    EXPECT_EQ(m_device->GetFeatureLevel(), 0x9100u);
    ASSERT_TRUE(m_device->CreateFromDevice(gpu, context));
    EXPECT_EQ(m_device->GetFeatureLevel(), 0xB000u);
    // No settings are passed in, so adoption uses 1024 by 768. Create with default settings gives
    // a width of 640 instead.
    EXPECT_EQ(m_device->GetSettings().m_width, 1024u);
    EXPECT_EQ(m_device->GetSettings().m_height, 768u);
    EXPECT_EQ(m_device->GetViewport().Width, 1024.0f);
    EXPECT_EQ(m_device->GetDevice(), gpu);
    EXPECT_EQ(m_device->GetFactory(), nullptr);
    // The render device must be gone before the counts are checked, or its own references would
    // still be included.
    m_device.reset();
    // The device gave back the references it took.
    context->Release(); // the device itself keeps its immediate context
    // Release returns the references that remain, so zero proves that adoption and destruction
    // were balanced.
    EXPECT_EQ(gpu->Release(), 0u);
}

TEST_F(RenderDeviceGpuTest, SecondDeviceIsReportedAndReplacesTheFirst)
{
    m_device = std::make_unique<RenderDevice>();
    LogCapture log;
    {
        // Construction alone triggers the report, without Create. The newcomer still takes over
        // the singleton.
        RenderDevice second;
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].level, 2);
        EXPECT_EQ(log.Records()[0].condition, "g_renderDevice == 0");
        EXPECT_EQ(log.Records()[0].message, "renderdevice instance already created");
        EXPECT_EQ(RenderDevice::GetInstance(), &second);
    }
    // Destroying the second device clears the singleton and does not restore the first, although
    // that one lives on until TearDown.
    EXPECT_EQ(RenderDevice::GetInstance(), nullptr);
}

TEST_F(RenderDeviceGpuTest, BroadcastsLossBackwardsAndResetForwards)
{
    ASSERT_TRUE(Create(RenderDeviceSettings()));
    std::vector<std::string> journal;
    RecordingListener a(journal, "a"), b(journal, "b"), c(journal, "c");
    for (RecordingListener* listener : {&a, &b, &c}) m_device->AddListener(listener);

    // Loss runs from the last listener added to the first, and reset in the order of adding, so
    // what was set up last is taken down first.
    EXPECT_TRUE(m_device->OnLostDevice());
    EXPECT_TRUE(m_device->OnResetDevice());
    EXPECT_EQ(journal, (std::vector<std::string>{"lost c", "lost b", "lost a", "reset a", "reset b", "reset c"}));

    journal.clear();
    // With b refusing, loss tells c and b and never reaches a, while reset tells a and b and never
    // reaches c. The failed loss does not keep the reset from running.
    b.m_answer = false;
    EXPECT_FALSE(m_device->OnLostDevice());
    EXPECT_FALSE(m_device->OnResetDevice());
    EXPECT_EQ(journal, (std::vector<std::string>{"lost c", "lost b", "reset a", "reset b"}));

    // The listeners are locals and die before TearDown destroys the device, so they have to be
    // removed here. Otherwise the device would be left with dangling pointers.
    for (RecordingListener* listener : {&a, &b, &c}) m_device->RemoveListener(listener);
}

TEST_F(RenderDeviceGpuTest, DestructionReportsListenersLeftAndClosesInOrder)
{
    ASSERT_TRUE(Create(RenderDeviceSettings()));
    std::vector<std::string> journal;
    RecordingListener forgotten(journal, "forgotten");
    m_device->AddListener(&forgotten);
    LogCapture log;
    // Destroyed inside the test body, while the forgotten listener is still alive and the log is
    // still capturing.
    m_device.reset();
    // The context is cleared twice: once by the destructor before it checks the listeners, and
    // again as part of closing.
    const std::vector<std::string> expected = {
        "RenderDevice::Destructor",
        "Clearing Device Context",
        "Not all render device listeners were removed.",
        "not all listeners removed (possible memleak)",
        "RenderDevice.Close",
        "Clearing Device Context",
        "Releasing Device Context",
        "Releasing Swap Chains",
        "Releasing Factory",
        "Releasing D3D",
        "Deleting DirectShow Handler",
        "Destroying Render Windows",
        "RenderDevice.Close Completed.",
    };
    // Closing also sums up the shader cache's use; its folder and counts
    // depend on the run, so only its place is checked.
    std::vector<std::string> messages = Messages(log);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    const auto summary = std::find_if(messages.begin(), messages.end(),
                                      [](const std::string& m) { return m.rfind("Shader cache ", 0) == 0; });
    ASSERT_NE(summary, messages.end());
    EXPECT_EQ(*(summary - 1), "RenderDevice.Close");
    // With the variable line taken out, the remaining messages can be compared exactly, both in
    // order and in number.
    messages.erase(summary);
    EXPECT_EQ(messages, expected);
    // Index 3 is valid in the unedited records too, because the summary line comes only after the
    // close message at index 4.
    EXPECT_EQ(log.Records()[3].level, 2);
    EXPECT_EQ(log.Records()[3].condition, "m_listeners.size() == 0");
    EXPECT_EQ(m_windows[0]->GetRefCount(), 1); // the window went back
    EXPECT_EQ(RenderDevice::GetInstance(), nullptr);
}

TEST_F(RenderDeviceGpuTest, HandlerOperationsWithoutDeviceRuntimes)
{
    ASSERT_TRUE(Create(RenderDeviceSettings()));
    // Notices are given once and then remembered, so earlier tests in the same process could
    // otherwise have used them up.
    Tessarine::Core::ForgetNotAvailableNotices();
    LogCapture log;
    EXPECT_EQ(m_device->CreateHMD(5), 3);
    EXPECT_EQ(m_device->CreateHMD(0), 1); // no headset runtime: initialisation fails
    EXPECT_EQ(m_device->GetHMD(), nullptr);
    // Releasing succeeds even though no headset was ever made.
    EXPECT_TRUE(m_device->ReleaseHMD(0));
    // Creation reports success without a camera runtime. The lack shows only as a notice in the
    // log.
    EXPECT_TRUE(m_device->CreateKinectHandler());
    EXPECT_TRUE(m_device->ReleaseKinectHandler());
    EXPECT_TRUE(m_device->CreateRealsenseHandler());
    EXPECT_TRUE(m_device->CreateRealsenseHandler()); // made once
    EXPECT_NE(m_device->CreateDirectShowHandler(), nullptr);
    EXPECT_EQ(m_device->GetMediaFoundationHandler(), nullptr);
    // The NDI handler exists, but no runtime is bound: it offers nothing.
    ASSERT_NE(m_device->GetNDIHandler(), nullptr);
    EXPECT_FALSE(m_device->GetNDIHandler()->IsAvailable());
    EXPECT_FALSE(m_device->IsProfilingEnabled());
    EXPECT_FALSE(m_device->IsDeviceLost());
    // Without camera runtimes each camera handler says so once.
    ASSERT_EQ(log.Records().size(), 3u);
    EXPECT_EQ(log.Records()[0].message, "Failed to initialize libOVR.");
    EXPECT_EQ(log.Records()[1].message, Tessarine::Core::NotAvailableText(Tessarine::Core::NotAvailable::Kinect));
    EXPECT_EQ(log.Records()[2].message, Tessarine::Core::NotAvailableText(Tessarine::Core::NotAvailable::Realsense));
}

TEST_F(RenderDeviceGpuTest, TextureSharingRecord)
{
    m_device = std::make_unique<RenderDevice>();
    struct Step {
        // The first two are the second and third arguments of SetTextureSharing, and exists is
        // whether a record should be present after the call.
        bool keep, create, exists;
    };
    // From no record: made when either switch is set. With a record: kept
    // only while the first switch is set.
    const Step steps[] = {{false, false, false}, {false, true, true}, {false, true, false},
                          {true, false, true},   {true, false, true}, {false, false, false}};
    // The steps share one device, so each starts from what the last one left. The same arguments
    // (false, true) make a record in the second step and drop it in the third.
    for (const Step& step : steps) {
        m_device->SetTextureSharing(123, step.keep, step.create);
        EXPECT_EQ(m_device->IsTextureSharingEnabled(), step.exists);
        EXPECT_EQ(m_device->IsTextureSharingAvailable(), step.exists);
    }
    // The last step left no record, so this call makes a new one, whose list and name start empty.
    m_device->SetTextureSharing(0, true, true);
    ASSERT_NE(m_device->GetTextureSharing(), nullptr);
    EXPECT_TRUE(m_device->GetTextureSharing()->m_list.empty());
    EXPECT_TRUE(m_device->GetTextureSharing()->m_name.empty());
}

TEST_F(RenderDeviceGpuTest, ViewportRectTruncatesAndIsNotApplied)
{
    ASSERT_TRUE(Create(RenderDeviceSettings()));
    m_device->SetViewportRect(3, 5, 100, 50);
    uint32_t x, y, width, height;
    m_device->GetViewportRect(x, y, width, height);
    EXPECT_EQ(x, 3u);
    EXPECT_EQ(y, 5u);
    EXPECT_EQ(width, 100u);
    EXPECT_EQ(height, 50u);
    Gpu::Viewport applied;
    uint32_t count = 1;
    m_device->GetContext()->RSGetViewports(&count, &applied);
    // The context still has the width from creation with default settings, so the new rectangle is
    // only stored in the device.
    EXPECT_EQ(applied.Width, 640.0f);
}

TEST_F(RenderDeviceGpuTest, FrameTargetsAreBorrowedFromTheCacheAtTheClampedSize)
{
    RenderDeviceSettings settings;
    // Below the minimum of 4, so the borrowed targets show whether they follow the clamped size or
    // the requested one.
    settings.m_width = 2;
    settings.m_height = 48;
    ASSERT_TRUE(Create(settings));
    Tessarine::D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    ASSERT_NE(cache, nullptr);
    Tessarine::D3D11::RenderTarget* frame = RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 4u);
    EXPECT_EQ(frame->GetHeight(), 48u);
    EXPECT_EQ(frame->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(frame->GetSampleCount(), 1u);
    ASSERT_NE(m_device->GetFrameDepthStencil(), nullptr);
    EXPECT_EQ(m_device->GetFrameDepthStencil()->GetFormat(), Gpu::FORMAT_D24_UNORM_S8_UINT);
    EXPECT_EQ(m_device->GetFrameDepthStencil()->GetWidth(), 4u);
    // The frame target is one lent entry (the resolve target is borrowed
    // only for a multisampled frame); the depth stencil one.
    EXPECT_EQ(cache->GetRenderTargetList().GetCount(), 1);
    for (auto* entry : cache->GetRenderTargetList()) EXPECT_TRUE(entry->IsLocked());
    ASSERT_EQ(cache->GetDepthStencilList().GetCount(), 1);
    EXPECT_TRUE(cache->GetDepthStencilList()[0]->IsLocked());

    // This drops the cache along with the targets lent from it, so the pointers fetched above must
    // not be used afterwards.
    m_device->ReleaseResources();
    EXPECT_EQ(m_device->GetRenderTargetCache(), nullptr);
    EXPECT_EQ(RenderDevice::GetFrameRenderTarget(), nullptr);
    EXPECT_EQ(m_device->GetFrameDepthStencil(), nullptr);
}

// ChooseAdapter is static and works on names alone, so this case needs neither fixture nor GPU.
TEST(RenderDeviceTest, AdapterChoice)
{
    struct Case {
        std::vector<std::string> adapters;
        std::string requested;
        int32_t expected;
    };
    // An empty list gives -1. With no request the GeForce at index 1 is preferred, yet a Quadro at
    // index 1 is not. A request that matches nothing falls back to 0 in the single-adapter case.
    const Case cases[] = {
        {{}, "", -1},
        {{"intel(r) uhd graphics", "nvidia geforce rtx 3060"}, "", 1},
        {{"intel(r) uhd graphics", "nvidia geforce rtx 3060"}, "Intel(R) UHD Graphics", 0},
        {{"amd radeon pro", "nvidia quadro"}, "", 0},
        {{"llvmpipe (llvm 15.0.6, 256 bits)"}, "", 0},
        {{"llvmpipe (llvm 15.0.6, 256 bits)"}, "no such adapter", 0},
        {{"radeon a", "intel", "intel"}, "INTEL", 2}, // a later match replaces an earlier one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(RenderDevice::ChooseAdapter(c.adapters, c.requested), c.expected);
    }
}
