// The Oculus output on a headless device: without a runtime (the render
// device's CreateHMD reports the failures), and its frame protocol against
// an in-process runtime that records what it is given.
#include "TextureTestSupport.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "d3d11/OculusRift.h"
#include "d3d11/Texture.h"
#include "d3d11/ovr/OVRRuntime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace TessTest;
using namespace Tessarine::D3D11;

namespace {

// The in-process runtime: one session, swap chains of three buffers.
struct FakeRuntime {
    // True between FakeCreate and FakeDestroy, so a test can tell whether a session is still open.
    bool created = false;
    // The fakes hand out the status, input and tracking values as they stand. A test scripts the
    // headset by changing them between two updates.
    OVRSessionStatus status;
    OVRInputState touch, remote;
    OVRTrackingState tracking;
    std::vector<int32_t> origins;
    int recentres = 0;
    // A pointer to a Chain doubles as the swap chain handle. The current index moves on with each
    // commit, as it would when a runtime takes a finished buffer.
    struct Chain {
        std::vector<Gpu::Texture2D*> buffers;
        int32_t current = 0;
        int commits = 0;
    };
    // Holds chains in creation order, destroyed ones included; the fixture deletes them.
    std::vector<Chain*> chains;
    uint32_t lastLayerCount = 0;
    OVRLayerEyeFov lastEyes;
    // Starts at -1 because the first submitted frame has index 0.
    int64_t lastFrame = -1;
    // When not negative, this replaces the current index of each chain, which lets a test report
    // an index no chain has.
    int32_t forcedIndex = -1;
};
// The runtime's entries are plain functions with no user pointer, so they reach the test's state
// through this global. It is valid only between the fixture's SetUp and TearDown.
FakeRuntime* g_fake = nullptr;
// A non-null handle that the fakes never dereference.
OVRSessionData* const kSession = reinterpret_cast<OVRSessionData*>(0x5E55);

OVRResult FakeInitialize(const OVRInitParams*) { return kOVRSuccess; }
void FakeShutdown() {}
OVRResult FakeCreate(OVRSession* session, OVRGraphicsLuid*)
{
    *session = kSession;
    g_fake->created = true;
    return kOVRSuccess;
}
void FakeDestroy(OVRSession) { g_fake->created = false; }
OVRHmdDesc FakeHmdDesc(OVRSession)
{
    // The fields run up, down, left, right. The eyes mirror each other, each seeing further to its
    // outer side, so a mix-up of eyes or sides shows in the projection.
    OVRHmdDesc desc;
    desc.defaultEyeFov[0] = OVRFov{1.0f, 1.0f, 1.2f, 0.8f};
    desc.defaultEyeFov[1] = OVRFov{1.0f, 1.0f, 0.8f, 1.2f};
    return desc;
}
OVRResult FakeStatus(OVRSession, OVRSessionStatus* status)
{
    *status = g_fake->status;
    return kOVRSuccess;
}
OVRResult FakeSetOrigin(OVRSession, int32_t origin)
{
    g_fake->origins.push_back(origin);
    return kOVRSuccess;
}
OVRResult FakeRecentre(OVRSession)
{
    ++g_fake->recentres;
    return kOVRSuccess;
}
OVRTrackingState FakeTracking(OVRSession, double, bool) { return g_fake->tracking; }
// Type 3 gets the touch state and each other type the remote's.
OVRResult FakeInput(OVRSession, int32_t type, OVRInputState* state)
{
    *state = type == 3 ? g_fake->touch : g_fake->remote;
    return kOVRSuccess;
}
// The sizes differ in both directions on purpose: the widths must add up to 64 and the larger
// height, 32, must win, which equal eyes could not show.
OVRSize FakeFovSize(OVRSession, int32_t eye, OVRFov, float) { return eye == 0 ? OVRSize{40, 30} : OVRSize{24, 32}; }
OVRResult FakeSubmit(OVRSession, int64_t frame, const void*, OVRLayerHeader const* const* layers, uint32_t count)
{
    g_fake->lastFrame = frame;
    g_fake->lastLayerCount = count;
    // Takes the first layer to be the eye layer and copies it, so the test can look at it after
    // the caller's own layer has gone.
    g_fake->lastEyes = *reinterpret_cast<const OVRLayerEyeFov*>(layers[0]);
    return kOVRSuccess;
}
OVREyeRenderDesc FakeRenderDesc(OVRSession, int32_t eye, OVRFov fov)
{
    OVREyeRenderDesc desc;
    desc.eye = eye;
    desc.fov = fov;
    // The eyes sit 0.064 apart, the distance the submitted poses must show.
    desc.hmdToEyePose.position.x = eye == 0 ? -0.032f : 0.032f;
    return desc;
}
double FakeDisplayTime(OVRSession, int64_t frame) { return double(frame) / 90.0; }
// A constant time, exact in binary, so the submitted sample time can be compared without a
// tolerance.
double FakeTime() { return 12.5; }
// The buffers are real textures on the caller's device, so a test can read back what was copied
// into them. The chain holds one reference to each until FakeDestroyChain.
OVRResult FakeCreateChain(OVRSession, void* device, const OVRSwapChainDesc* desc, OVRTextureSwapChain* out)
{
    auto* chain = new FakeRuntime::Chain();
    for (int i = 0; i < 3; ++i) {
        Gpu::Texture2DDesc texture;
        texture.Width = uint32_t(desc->width);
        texture.Height = uint32_t(desc->height);
        texture.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        texture.BindFlags = Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE;
        Gpu::Texture2D* buffer = nullptr;
        static_cast<Gpu::Device*>(device)->CreateTexture2D(&texture, nullptr, &buffer);
        chain->buffers.push_back(buffer);
    }
    g_fake->chains.push_back(chain);
    *out = reinterpret_cast<OVRTextureSwapChain>(chain);
    return kOVRSuccess;
}
FakeRuntime::Chain* ChainOf(OVRTextureSwapChain chain) { return reinterpret_cast<FakeRuntime::Chain*>(chain); }
OVRResult FakeLength(OVRSession, OVRTextureSwapChain chain, int32_t* length)
{
    *length = int32_t(ChainOf(chain)->buffers.size());
    return kOVRSuccess;
}
OVRResult FakeIndex(OVRSession, OVRTextureSwapChain chain, int32_t* index)
{
    *index = g_fake->forcedIndex >= 0 ? g_fake->forcedIndex : ChainOf(chain)->current;
    return kOVRSuccess;
}
OVRResult FakeBuffer(OVRSession, OVRTextureSwapChain chain, int32_t index, const OVRInterfaceId&, void** out)
{
    Gpu::Texture2D* buffer = ChainOf(chain)->buffers[size_t(index)];
    // The caller receives a reference of its own and has to release it; the chain's stays.
    buffer->AddRef();
    *out = buffer;
    return kOVRSuccess;
}
OVRResult FakeCommit(OVRSession, OVRTextureSwapChain chain)
{
    FakeRuntime::Chain* c = ChainOf(chain);
    ++c->commits;
    // With three buffers the index runs 0, 1, 2 and back to 0.
    c->current = (c->current + 1) % int32_t(c->buffers.size());
    return kOVRSuccess;
}
void FakeDestroyChain(OVRSession, OVRTextureSwapChain chain)
{
    FakeRuntime::Chain* c = ChainOf(chain);
    for (Gpu::Texture2D* buffer : c->buffers) buffer->Release();
    // Only the textures go here. The Chain stays in the list so its address remains valid until
    // the fixture deletes it.
    c->buffers.clear();
}
// A negative result is a failure. Connecting has to survive it, since the mirror is the one thing
// this runtime refuses.
OVRResult FakeCreateMirror(OVRSession, void*, const OVRMirrorDesc*, OVRMirrorTexture*) { return -1; }

void AttachFake()
{
    // Slots that are not set below stay null.
    void* entries[kOVRRuntimeEntryCount] = {};
    // Finds each slot by its name, so the table doesn't depend on the order of the runtime's
    // entries.
    auto set = [&](const char* name, auto function) { entries[FindRuntimeEntry(name)] = reinterpret_cast<void*>(function); };
    set("ovr_Initialize", &FakeInitialize);
    set("ovr_Shutdown", &FakeShutdown);
    set("ovr_Create", &FakeCreate);
    set("ovr_Destroy", &FakeDestroy);
    set("ovr_GetHmdDesc", &FakeHmdDesc);
    set("ovr_GetSessionStatus", &FakeStatus);
    set("ovr_SetTrackingOriginType", &FakeSetOrigin);
    set("ovr_RecenterTrackingOrigin", &FakeRecentre);
    set("ovr_GetTrackingState", &FakeTracking);
    set("ovr_GetInputState", &FakeInput);
    set("ovr_GetFovTextureSize", &FakeFovSize);
    set("ovr_SubmitFrame2", &FakeSubmit);
    set("ovr_GetRenderDesc2", &FakeRenderDesc);
    set("ovr_GetPredictedDisplayTime", &FakeDisplayTime);
    set("ovr_GetTimeInSeconds", &FakeTime);
    set("ovr_CreateTextureSwapChainDX", &FakeCreateChain);
    set("ovr_GetTextureSwapChainLength", &FakeLength);
    set("ovr_GetTextureSwapChainCurrentIndex", &FakeIndex);
    set("ovr_GetTextureSwapChainBufferDX", &FakeBuffer);
    set("ovr_CommitTextureSwapChain", &FakeCommit);
    set("ovr_DestroyTextureSwapChain", &FakeDestroyChain);
    set("ovr_CreateMirrorTextureDX", &FakeCreateMirror);
    AttachInProcessRuntime(entries);
}

class OculusRiftGpuTest : public TextureGpuFixture {
protected:
    void SetUp() override
    {
        TextureGpuFixture::SetUp();
        g_fake = &m_fake;
    }
    void TearDown() override
    {
        // The runtime is shut down while g_fake is still set. The chains can go only after that,
        // because their addresses served as handles.
        ovr_Shutdown();
        for (auto* chain : m_fake.chains) delete chain;
        g_fake = nullptr;
        TextureGpuFixture::TearDown();
    }
    FakeRuntime m_fake;
};

TEST_F(OculusRiftGpuTest, WithoutARuntimeNoOutputIsAttached)
{
    LogCapture log;
    EXPECT_EQ(m_device->CreateHMD(0), 1);
    EXPECT_TRUE(HasRecord(log, "OculusRift", 1, "", "Failed to initialize libOVR."));
    EXPECT_EQ(m_device->GetHMD(), nullptr);
    EXPECT_EQ(m_device->CreateHMD(1), 1); // OpenVR: a placeholder
    EXPECT_EQ(m_device->GetHMD(), nullptr);
    EXPECT_EQ(m_device->CreateHMD(5), 3);
    // Releasing when nothing is attached still counts as success.
    EXPECT_TRUE(m_device->ReleaseHMD(0));

    // A runtime without a headset: not detected, and each status update
    // keeps trying after a pause.
    void* entries[kOVRRuntimeEntryCount] = {};
    // Only initialisation is offered, so the library starts but no session can be made.
    entries[FindRuntimeEntry("ovr_Initialize")] = reinterpret_cast<void*>(&FakeInitialize);
    AttachInProcessRuntime(entries);
    log.Clear();
    auto* rift = new OculusRift();
    EXPECT_FALSE(rift->Connect());
    EXPECT_TRUE(HasRecord(log, "OculusRift", 1, "", "Oculus Rift not detected."));
    EXPECT_EQ(rift->GetSession(), nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rift->UpdateSessionStatus());
    // The steady clock never runs backwards, so the measured pause can't come out short because
    // the system time was changed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    EXPECT_FALSE(rift->SubmitFrame(nullptr));
    rift->Release();
}

TEST_F(OculusRiftGpuTest, ConnectSizesTheFrameAndSubmitsLayers)
{
    AttachFake();
    LogCapture log;
    // Returns 0 for success, although the mirror texture fails and is logged.
    ASSERT_EQ(m_device->CreateHMD(0), 0);
    auto* rift = static_cast<OculusRift*>(m_device->GetHMD());
    ASSERT_NE(rift, nullptr);
    EXPECT_TRUE(HasRecord(log, "OculusRift", 1, "", "Oculus : Failed to create mirror texture."));
    EXPECT_EQ(rift->GetRenderTargetWidth(), 64u); // 40 + 24
    EXPECT_EQ(rift->GetRenderTargetHeight(), 32u);
    // This is the width of eye 1, not half of the 64 pixels.
    EXPECT_EQ(rift->GetEyeWidth(), 24u);
    EXPECT_EQ(rift->GetEyeViewport(1)[0], 0); // stored viewports both start at 0
    ASSERT_EQ(m_fake.chains.size(), 2u);
    // Connecting sets the tracking origin once, to 0.
    EXPECT_EQ(m_fake.origins, std::vector<int32_t>{0});

    ASSERT_TRUE(rift->Update());
    // A frame without overlay work: one layer, eye 1 to the right of eye 0.
    Ref<Texture> frame(new Texture());
    // As large as the combined target of 64 x 32, in one colour, so any pixel lost in the copy
    // shows.
    std::vector<uint32_t> pixels(64 * 32, 0xFF336699u);
    ASSERT_TRUE(frame->Create(64, 32, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, pixels.data(), 64 * 4,
                              Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
    ASSERT_TRUE(rift->SubmitFrame(frame.Get()));
    EXPECT_EQ(m_fake.lastLayerCount, 1u);
    EXPECT_EQ(m_fake.lastFrame, 0);
    // The submitted viewport is shifted by the 40 pixels of eye 0, while the stored one keeps
    // starting at 0.
    EXPECT_EQ(m_fake.lastEyes.viewport[1].x, 40);
    EXPECT_EQ(m_fake.lastEyes.viewport[1].width, 24);
    EXPECT_EQ(m_fake.lastEyes.sensorSampleTime, 12.5);
    EXPECT_NEAR(m_fake.lastEyes.renderPose[1].position.x - m_fake.lastEyes.renderPose[0].position.x, 0.064f, 1e-6f);
    // The frame reached the eye chain's buffer that was current.
    EXPECT_EQ(m_fake.chains[0]->commits, 1);
    // Buffer 0 was current during the frame; the commit has since moved the chain on to buffer 1.
    EXPECT_TRUE(AllWords(Read(m_fake.chains[0]->buffers[0]), 0xFF336699u));

    // Any overlay operation adds the overlay layer for one frame.
    Tessarine::Core::Colour white;
    white.r = white.g = white.b = white.a = 1.0f;
    rift->DrawOverlayQuad(Tessarine::Core::Vector2(0, 0), Tessarine::Core::Vector2(1, 1), white);
    EXPECT_TRUE(rift->IsOverlayDrawn());
    ASSERT_TRUE(rift->SubmitFrame(frame.Get()));
    EXPECT_EQ(m_fake.lastLayerCount, 2u);
    // Submitting clears the flag, so the overlay layer has to be asked for again in each frame
    // that shows it.
    EXPECT_FALSE(rift->IsOverlayDrawn());
    ASSERT_TRUE(rift->SubmitFrame(frame.Get()));
    EXPECT_EQ(m_fake.lastLayerCount, 1u);
    // Three frames were submitted, with indices 0, 1 and 2.
    EXPECT_EQ(rift->GetFrameIndex(), 3);

    rift->SetTrackingOrigin(1);
    rift->SetTrackingOrigin(0);
    // The first 0 comes from connecting. After it, an argument of 1 reached the runtime as 0 and
    // an argument of 0 as 1, so the two numberings are opposite.
    EXPECT_EQ(m_fake.origins, (std::vector<int32_t>{0, 0, 1}));

    // A buffer index beyond the views is reported, and nothing is bound.
    m_fake.forcedIndex = 7;
    log.Clear();
    // Each chain has three buffers, so index 7 lies past the last view, 2.
    rift->ClearOverlay();
    EXPECT_TRUE(HasRecord(log, "OculusRift", 2, "index < (int)TexRtv.size()", ""));
    m_fake.forcedIndex = -1;

    EXPECT_TRUE(m_device->ReleaseHMD(0));
    EXPECT_EQ(m_device->GetHMD(), nullptr);
    // Releasing the output also destroyed the runtime's session.
    EXPECT_FALSE(m_fake.created);
}

TEST_F(OculusRiftGpuTest, ControllersAndTheAveragedHeadPosition)
{
    AttachFake();
    auto* rift = new OculusRift();
    ASSERT_TRUE(rift->Connect());
    m_fake.status.hmdMounted = true;
    m_fake.touch.buttons = 0x100 | 0x800 | 0x2 | 0x1000000;
    m_fake.touch.indexTrigger[1] = 0.75f;
    m_fake.touch.thumbstickNoDeadzone[0].y = -0.5f;
    m_fake.touch.controllerType = 2; // only the right touch controller is connected
    m_fake.remote.buttons = 0x200000 | 0x40000 | 0x20000;
    m_fake.remote.controllerType = 4;
    // Presence comes from the status read by Update, so a mounted headset isn't seen before the
    // first one.
    EXPECT_FALSE(rift->IsPresent());
    m_fake.tracking.headPose.pose.position = OVRVector3{0.0f, 1.5f, 0.0f};

    for (int i = 0; i < 60; ++i) {
        if (i == 20) m_fake.tracking.handPoses[1].pose.position = OVRVector3{0.0f, 0.0f, 1.0f};
        ASSERT_TRUE(rift->Update());
        // Changed after the first update, so exactly one sample is taken at 1.5.
        if (i == 0) m_fake.tracking.headPose.pose.position.y = 1.7f; // later samples higher
    }
    const auto& left = rift->GetDeviceRecord(0);
    const auto& right = rift->GetDeviceRecord(1);
    const auto& remote = rift->GetDeviceRecord(10);
    // Bits 0x100 and 0x800 arrive as 1 and 8 on the left hand, 0x2 stays 2 on the right, and
    // 0x1000000 appears as 0x20 on both.
    EXPECT_EQ(left.m_buttons, 1u | 8u | 0x20u);
    EXPECT_EQ(right.m_buttons, 2u | 0x20u);
    EXPECT_EQ(right.m_indexTrigger, 0.75f);
    EXPECT_EQ(left.m_thumbstickYRaw, -0.5f);
    EXPECT_EQ(left.m_moved, 0u);
    EXPECT_EQ(right.m_moved, 1u); // moved after the tenth update
    // The runtime's z of 1 arrives as -1: the axis is flipped, and the translation sits in the
    // last row.
    EXPECT_FLOAT_EQ(right.m_pose.m[3][2], -1.0f);
    EXPECT_EQ(remote.m_buttons, 2u);
    // The remote's direction bits are turned into full stick deflections.
    EXPECT_EQ(remote.m_thumbstickX, 1.0f);
    EXPECT_EQ(remote.m_thumbstickY, -1.0f);
    EXPECT_EQ(remote.m_moved, 1u);
    EXPECT_EQ(left.m_active, 0u);
    EXPECT_EQ(right.m_active, 1u);
    EXPECT_EQ(remote.m_active, 1u);
    EXPECT_TRUE(rift->IsPresent());

    // 50 samples: the first at 1.5, then 49 at 1.7 (plus the eye offsets).
    EXPECT_EQ(rift->GetHeadPositionCount(), 50u);
    float x, y, z;
    rift->GetAverageHeadPosition(x, y, z);
    EXPECT_NEAR(y, (1.5f + 49 * 1.7f) / 50.0f, 1e-5f);

    // A recentre request restarts the average.
    m_fake.status.shouldRecenter = true;
    ASSERT_TRUE(rift->Update());
    EXPECT_EQ(m_fake.recentres, 1);
    // The old samples are dropped first, and the same update then adds its own as number one.
    EXPECT_EQ(rift->GetHeadPositionCount(), 1u);

    // A lost display releases the session; the next update reconnects.
    m_fake.status = OVRSessionStatus{};
    // The whole status was reset first, so the recentre request and the mounted flag are gone too.
    m_fake.status.displayLost = true;
    EXPECT_FALSE(rift->Update());
    EXPECT_EQ(rift->GetSession(), nullptr);
    // Left set, the loss would be reported again to the new session.
    m_fake.status.displayLost = false;
    EXPECT_TRUE(rift->Update());
    EXPECT_NE(rift->GetSession(), nullptr);
    rift->Release();
}

TEST_F(OculusRiftGpuTest, ProjectionIsTheTransposedRuntimeProjection)
{
    AttachFake();
    auto* rift = new OculusRift();
    ASSERT_TRUE(rift->Connect());
    ASSERT_TRUE(rift->Update());
    const Tessarine::Core::Matrix44 p = rift->GetProjection(0, 0.1f, 100.0f);
    // Eye 0: left 1.2, right 0.8, up = down = 1.
    EXPECT_FLOAT_EQ(p.m[0][0], 1.0f);
    // With 1.2 and 0.8 this is 0.4 / 2.0 = 0.2.
    EXPECT_FLOAT_EQ(p.m[2][0], 0.2f); // (left - right) / (left + right), transposed
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[2][2], 100.0f / 99.9f);
    // Together with m[2][2] this maps depth to 0..1: at z = 0.1 the sum is (10 - 10) / 99.9 = 0,
    // and at z = 100 it is 9990 / 99.9 = 100, which the division by w = z turns into 1.
    EXPECT_FLOAT_EQ(p.m[3][2], -10.0f / 99.9f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    rift->Release();
}

} // namespace
