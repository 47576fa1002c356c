/*
 * Drives an Oculus headset through LibOVR, from connecting to handing over each frame. Update
 * opens a session when there is none, then reads poses, controllers and the head position.
 * SubmitFrame sends the rendered image back with the same poses and frame index, so it belongs
 * after Update in a frame. Both eyes share one wide swap chain, and a second square chain carries
 * an optional overlay. Losing the display drops everything tied to the session, and a later update
 * connects again.
 */
#include "d3d11/OculusRift.h"

#include "core/math/Colour.h"
#include "core/math/MatrixFunctions.h"
#include "core/math/Vector2.h"
#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/OculusSwapChain.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

const char* const kOculusRiftSource = "OculusRift";
const uint32_t kAverageSamples = 50;

// Takes the pointer by reference so that the owner's copy becomes null; a null chain is accepted,
// which lets clean-up run on a half-built session.
void ReleaseChain(OculusSwapChain*& chain)
{
    if (!chain) return;
    chain->Release();
    delete chain;
    chain = nullptr;
}

// Puts the render device's own targets back after BindAlone has replaced them.
void ApplyRenderTargetStack()
{
    if (RenderDevice* device = RenderDevice::GetInstance()) device->GetRenderTargetStack().Apply();
}

// Binds a single target without a depth buffer and a viewport from its top left corner. This
// bypasses the render target stack, so callers must end with ApplyRenderTargetStack.
void BindAlone(Gpu::RenderTargetView* view, float width, float height)
{
    Gpu::Context* context = GetGpuContext();
    if (!context) return;
    context->OMSetRenderTargets(1, &view, nullptr);
    const Gpu::Viewport viewport{0.0f, 0.0f, width, height, 0.0f, 1.0f};
    context->RSSetViewports(1, &viewport);
}

} // namespace

OculusRift::OculusRift()
{
    m_deviceName = "Oculus Rift";
    // Starting sizes, used until Connect asks the headset: two eyes of 1332 side by side make the
    // width of 2664.
    m_eyeWidth = 1332;
    m_eyeHeight = 1586;
    m_renderTargetWidth = 2664;
    m_renderTargetHeight = 1586;
}

OculusRift::~OculusRift()
{
    // Session objects have to go while LibOVR is still initialised.
    ReleaseSession();
    ovr_Shutdown();
    m_initialised = false;
}

// Turns a LibOVR pose, where forward is -z, into an engine matrix with the z axis mirrored.
// Scaling by (-1, 1, -1) on both sides negates a quaternion's x and z, so (-x, y, z, w) acts as
// (x, y, -z, w). The inverse of that is (-x, -y, z, w), the original rotation seen in the mirrored
// axis.
Core::Matrix44 OculusRift::PoseToMatrix(const OVRPose& pose)
{
    Core::Matrix44 rotation;
    rotation.SetRotationQuaternion(Core::Quaternion(-pose.orientation.x, pose.orientation.y, pose.orientation.z,
                                                    pose.orientation.w));
    Core::Matrix44 scale;
    scale.SetScale(-1.0f, 1.0f, -1.0f);
    Core::Matrix44 m;
    m.SetInverse((scale * rotation) * scale, false, nullptr);
    // Written after the inverse, which would otherwise change it. A position of (1, 2, -3) gives
    // 1, 2, 3 in row 3.
    m.m[3][0] = pose.position.x;
    m.m[3][1] = pose.position.y;
    m.m[3][2] = -pose.position.z;
    return m;
}

bool OculusRift::Initialise()
{
    // The flag is set only on success, so a failed start is tried again at the next Connect.
    if (m_initialised) return true;
    OVRInitParams params;
    params.flags = kOVRInitRequestVersion;
    params.requestedMinorVersion = kOVRMinorVersion;
    if (ovr_Initialize(&params) != kOVRSuccess) {
        TESS_LOG(1, kOculusRiftSource, "") << "Failed to initialize libOVR.";
        return false;
    }
    m_initialised = true;
    return true;
}

// Gives up everything created from the session, then the session itself, in that order because the
// mirror and the chains need its handle. Each step copes with null, so Connect can call this at
// any stage of failure. LibOVR itself stays initialised.
void OculusRift::ReleaseSession()
{
    if (m_mirror) ovr_DestroyMirrorTexture(m_session, m_mirror);
    m_mirror = nullptr;
    ReleaseChain(m_eyeChain);
    ReleaseChain(m_overlayChain);
    delete[] m_eyeRenderDescs;
    m_eyeRenderDescs = nullptr;
    if (m_session) ovr_Destroy(m_session);
    m_session = nullptr;
}

bool OculusRift::Connect()
{
    m_frameIndex = 0;
    if (!Initialise()) return false;
    if (!m_session) {
        OVRGraphicsLuid luid;
        if (ovr_Create(&m_session, &luid) != kOVRSuccess || !m_session) {
            // Reset so that ReleaseSession does not destroy a handle that a failed ovr_Create may
            // have left behind.
            m_session = nullptr;
            ReleaseSession();
            TESS_LOG(1, kOculusRiftSource, "") << "Oculus Rift not detected.";
            return false;
        }
    }
    m_hmdDesc = ovr_GetHmdDesc(m_session);

    OVRMirrorDesc mirrorDesc;
    mirrorDesc.format = 4;
    mirrorDesc.width = 2664;
    mirrorDesc.height = 1586;
    void* mirrorBuffer = nullptr;
    // The mirror only shows the headset's image elsewhere, so a failure here is logged and the
    // connection goes on. An existing mirror is kept.
    if (!m_mirror && ovr_CreateMirrorTextureDX(m_session, GetGpuDevice(), &mirrorDesc, &m_mirror) == kOVRSuccess &&
        m_mirror && ovr_GetMirrorTextureBufferDX(m_session, m_mirror, kOVRTexture2DInterface, &mirrorBuffer) >= 0 &&
        mirrorBuffer) {
        auto* texture = new Texture();
        if (texture->CreateFromResource(static_cast<Gpu::Texture2D*>(mirrorBuffer)) &&
            texture->CreateShaderResourceView(Gpu::FORMAT_UNKNOWN)) {
            // The old texture is let go only once the new one is fully set up.
            if (m_mirrorTexture) m_mirrorTexture->Release();
            m_mirrorTexture = texture;
        } else {
            texture->Release();
        }
    } else if (!m_mirrorTexture) {
        TESS_LOG(1, kOculusRiftSource, "") << "Oculus : Failed to create mirror texture.";
    }

    uint32_t totalWidth = 0, height = 0;
    // The eyes lie side by side in one target: the widths add up and the larger height counts. Two
    // eyes of 1332 x 1586 give 2664 x 1586. Negative sizes become 0 before the unsigned cast,
    // where they would turn huge. The single eye size ends as that of eye 1, the last one through
    // the loop.
    for (int eye = 0; eye < 2; ++eye) {
        const OVRSize size = ovr_GetFovTextureSize(m_session, eye, m_hmdDesc.defaultEyeFov[eye], 1.0f);
        m_eyeViewports[eye][0] = 0;
        m_eyeViewports[eye][1] = 0;
        m_eyeViewports[eye][2] = size.width;
        m_eyeViewports[eye][3] = size.height;
        totalWidth += uint32_t(std::max(size.width, 0));
        height = std::max(height, uint32_t(std::max(size.height, 0)));
        m_eyeWidth = uint32_t(std::max(size.width, 0));
        m_eyeHeight = uint32_t(std::max(size.height, 0));
    }
    m_renderTargetWidth = totalWidth;
    m_renderTargetHeight = height;

    // Connect can run with a session already open, so chains from an earlier call are released
    // before new ones replace them.
    ReleaseChain(m_eyeChain);
    ReleaseChain(m_overlayChain);
    m_eyeChain = new OculusSwapChain();
    m_overlayChain = new OculusSwapChain();
    if (!m_eyeChain->Create(m_session, totalWidth, height) ||
        !m_overlayChain->Create(m_session, kOverlaySize, kOverlaySize)) {
        // Without both chains the whole session is dropped, and the next attempt starts afresh.
        ReleaseSession();
        return false;
    }
    if (ovr_SetTrackingOriginType(m_session, 0) != kOVRSuccess)
        TESS_LOG(1, kOculusRiftSource, "") << "Failed to configure tracking.";
    if (!m_eyeRenderDescs) m_eyeRenderDescs = new OVREyeRenderDesc[2];
    for (int eye = 0; eye < 2; ++eye)
        m_eyeRenderDescs[eye] = ovr_GetRenderDesc2(m_session, eye, m_hmdDesc.defaultEyeFov[eye]);
    // The headset's audio output is a wave-out device number, a numbering
    // this platform's audio devices do not share: the id is kept as it is.
    uint32_t waveId = 0;
    ovr_GetAudioDeviceOutWaveId(&waveId);
    return true;
}

void OculusRift::Shutdown()
{
    ReleaseSession();
    ovr_Shutdown();
    m_initialised = false;
}

bool OculusRift::UpdateSessionStatus()
{
    if (!m_session && !Connect()) {
        // Without a headset each call would try to connect at once; the pause keeps a polling loop
        // from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    }
    OVRSessionStatus status;
    ovr_GetSessionStatus(m_session, &status);
    if (status.displayLost) {
        // The next call finds no session and goes through Connect again.
        ReleaseSession();
        return false;
    }
    m_visible = status.isVisible;
    // Only ever set here, so a quit request stays until the flag is cleared elsewhere.
    if (status.shouldQuit) m_shouldQuit = true;
    if (status.shouldRecenter) {
        ovr_RecenterTrackingOrigin(m_session);
        // Recentring moves the origin, so head positions summed so far no longer fit; a count of
        // zero makes Update start over.
        m_headPositionCount = 0;
    }
    m_mounted = status.hmdMounted;
    return true;
}

bool OculusRift::Update()
{
    if (!UpdateSessionStatus()) return false;
    m_present = true;
    m_hmdDesc = ovr_GetHmdDesc(m_session);
    if (!m_eyeRenderDescs) m_eyeRenderDescs = new OVREyeRenderDesc[2];
    // Read again on each update, so that a changed eye offset reaches the poses computed below.
    for (int eye = 0; eye < 2; ++eye)
        m_eyeRenderDescs[eye] = ovr_GetRenderDesc2(m_session, eye, m_hmdDesc.defaultEyeFov[eye]);
    const OVRPose offsets[2] = {m_eyeRenderDescs[0].hmdToEyePose, m_eyeRenderDescs[1].hmdToEyePose};
    // The poses and the sample time are kept in members because SubmitFrame must give the runtime
    // the same values the frame was rendered with.
    GetEyePoses(m_session, m_frameIndex, true, offsets, m_eyePoses, &m_sensorSampleTime);
    const double displayTime = ovr_GetPredictedDisplayTime(m_session, m_frameIndex);
    const OVRTrackingState tracking = ovr_GetTrackingState(m_session, displayTime, true);

    OVRInputState input;
    // 3 asks for both touch controllers at once, left (1) and right (2).
    if (ovr_GetInputState(m_session, 3, &input) >= 0) {
        const uint32_t b = input.buttons;
        // Packs each hand's bits into the same low positions, so both records read alike. A value
        // of 0x201 gives 2 for the left hand and 1 for the right, while 0x1000000 sets 0x20 for
        // both.
        m_devices[0].m_buttons = (b & 0x100 ? 1u : 0u) | (b & 0x200 ? 2u : 0u) | (b & 0x400 ? 4u : 0u) |
                                 (b & 0x800 ? 8u : 0u) | (b & 0x1000000 ? 0x20u : 0u);
        m_devices[1].m_buttons = (b & 0x1 ? 1u : 0u) | (b & 0x2 ? 2u : 0u) | (b & 0x4 ? 4u : 0u) |
                                 (b & 0x8 ? 8u : 0u) | (b & 0x1000000 ? 0x20u : 0u);
        for (int hand = 0; hand < 2; ++hand) {
            Core::BaseHMDDeviceRecord& record = m_devices[hand];
            record.m_indexTrigger = input.indexTrigger[hand];
            record.m_handTrigger = input.handTrigger[hand];
            record.m_thumbstickX = input.thumbstick[hand].x;
            record.m_thumbstickY = input.thumbstick[hand].y;
            record.m_indexTriggerRaw = input.indexTriggerNoDeadzone[hand];
            record.m_handTriggerRaw = input.handTriggerNoDeadzone[hand];
            record.m_thumbstickXRaw = input.thumbstickNoDeadzone[hand].x;
            record.m_thumbstickYRaw = input.thumbstickNoDeadzone[hand].y;
            // Controller types: 1 left touch, 2 right touch.
            record.m_active = (input.controllerType & (hand == 0 ? 1u : 2u)) ? 1u : 0u;
            const Core::Matrix44 matrix = PoseToMatrix(tracking.handPoses[hand].pose);
            // Measured against the previous pose, so it must come before m_pose is overwritten.
            const float dx = matrix.m[3][0] - record.m_pose.m[3][0], dy = matrix.m[3][1] - record.m_pose.m[3][1],
                        dz = matrix.m[3][2] - record.m_pose.m[3][2];
            // Needs a shift of more than 0.001 and over ten counted updates, so the jump from the
            // initial pose to the first tracked one does not count as movement. Once set, the mark
            // is not cleared here.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > 0.001f && m_updateCounter > 10) record.m_moved = 1;
            record.m_pose = matrix;
        }
    }
    if (ovr_GetInputState(m_session, 4, &input) >= 0) {
        const uint32_t b = input.buttons;
        Core::BaseHMDDeviceRecord& remote = m_devices[10];
        remote.m_moved = 1;
        remote.m_active = (input.controllerType & 4u) ? 1u : 0u;
        remote.m_buttons = (b & 0x100000 ? 1u : 0u) | (b & 0x200000 ? 2u : 0u) | (b & 0x400000 ? 4u : 0u) |
                           (b & 0x800000 ? 8u : 0u) | (b & 0x1000000 ? 0x20u : 0u);
        // Two opposite button bits stand in for a stick axis: 1, -1 or 0, with the first bit
        // winning if both are set.
        remote.m_thumbstickX = remote.m_thumbstickXRaw = b & 0x40000 ? 1.0f : (b & 0x80000 ? -1.0f : 0.0f);
        remote.m_thumbstickY = remote.m_thumbstickYRaw = b & 0x10000 ? 1.0f : (b & 0x20000 ? -1.0f : 0.0f);
    }

    // Eye 0 stands for the head here. The first sample is taken even if the headset is not worn;
    // later ones count only while it is mounted, up to 50. These are sums, so an average needs
    // dividing by the count.
    const Core::Matrix44 head = GetEyeMatrix(0);
    const float px = head.m[3][0], py = head.m[3][1], pz = head.m[3][2];
    if (m_headPositionCount == 0) {
        m_headPositionSumX = px;
        m_headPositionSumY = py;
        m_headPositionSumZ = pz;
        m_headPositionCount = 1;
    } else if (m_headPositionCount < kAverageSamples && m_mounted) {
        m_headPositionSumX += px;
        m_headPositionSumY += py;
        m_headPositionSumZ += pz;
        ++m_headPositionCount;
    }
    ++m_updateCounter;
    return true;
}

// Any index other than 1 means eye 0, which keeps the array access in range.
Core::Matrix44 OculusRift::GetEyeMatrix(int32_t eye) { return PoseToMatrix(m_eyePoses[eye == 1 ? 1 : 0]); }

Core::Matrix44 OculusRift::GetProjection(int32_t eye, float zNear, float zFar)
{
    // Falls back to the headset's default field of view while no render descriptions exist, as
    // before the first connection.
    const OVRFov fov = m_eyeRenderDescs ? m_eyeRenderDescs[eye == 1 ? 1 : 0].fov : m_hmdDesc.defaultEyeFov[eye == 1];
    Core::Matrix44 projection;
    ProjectionFromFov(fov, zNear, zFar, 1, projection.m);
    Core::Matrix44 engine;
    // Engine matrices hold their translation in row 3, as PoseToMatrix shows, so the projection is
    // transposed to match.
    engine.SetTranspose(projection);
    return engine;
}

void OculusRift::SetTrackingOrigin(int32_t mode)
{
    // Mode 1 selects origin type 0, which is also what Connect sets; other modes select type 1.
    // Without a session the request is dropped, not remembered.
    if (m_session) ovr_SetTrackingOriginType(m_session, mode == 1 ? 0 : 1);
}

// On true the overlay is the bound target, and EndOverlay must follow to bring the normal targets
// back.
bool OculusRift::BeginOverlay()
{
    Gpu::RenderTargetView* target = m_session && m_overlayChain ? m_overlayChain->GetCurrentTarget() : nullptr;
    if (!target) return false;
    BindAlone(target, float(kOverlaySize), float(kOverlaySize));
    return true;
}

void OculusRift::EndOverlay()
{
    // Makes the next SubmitFrame include the overlay layer; that call clears the flag, so it has
    // to be set again for each frame.
    m_overlayDrawn = true;
    ApplyRenderTargetStack();
}

void OculusRift::ClearOverlay()
{
    if (!m_session || !m_overlayChain) return;
    Gpu::RenderTargetView* target = m_overlayChain->GetCurrentTarget();
    Gpu::Context* context = GetGpuContext();
    // Alpha is zero too, so cleared areas are fully transparent.
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (target && context) context->ClearRenderTargetView(target, clear);
}

void OculusRift::CommitOverlay()
{
    if (!m_session || !m_overlayChain) return;
    // Committing hands the current image to the runtime and moves the chain on, so drawing into it
    // must be finished by now.
    if (m_overlayChain->GetCurrentTarget()) ovr_CommitTextureSwapChain(m_session, m_overlayChain->m_chain);
    m_overlayDrawn = true;
}

void OculusRift::DrawOverlayTexture(Core::BaseTexture*, const Core::Vector2&, const Core::Vector2&,
                                    const Core::Colour&, float)
{
    BeginOverlay();
    EndOverlay();
}

void OculusRift::DrawOverlayQuad(const Core::Vector2&, const Core::Vector2&, const Core::Colour&)
{
    BeginOverlay();
    EndOverlay();
}

void OculusRift::DrawOverlayRect(const Core::Vector2&, const Core::Vector2&, const Core::Colour&)
{
    BeginOverlay();
    EndOverlay();
}

bool OculusRift::SubmitFrame(Texture* frame)
{
    if (!m_session) return false;
    Gpu::RenderTargetView* target = m_eyeChain ? m_eyeChain->GetCurrentTarget() : nullptr;
    if (target) {
        BindAlone(target, float(m_renderTargetWidth), float(m_eyeViewports[0][3]));
        Gpu::Context* context = GetGpuContext();
        Gpu::Resource* buffer = target->GetResourceNoRef();
        // The copy does no scaling, so it runs only if the frame has exactly the chain's size;
        // otherwise the image is left as it is and still committed.
        if (context && frame && frame->GetTexture() && buffer && frame->GetWidth() == m_eyeChain->m_width &&
            frame->GetHeight() == m_eyeChain->m_height)
            context->CopySubresourceRegion(buffer, 0, 0, 0, 0, frame->GetTexture(), 0, nullptr);
        ovr_CommitTextureSwapChain(m_session, m_eyeChain->m_chain);
    }
    OVRLayerEyeFov eyes;
    eyes.header.type = 1;
    eyes.header.flags = 0;
    // With the second texture null, LibOVR takes both eyes from the first one, and the viewports
    // tell them apart.
    eyes.colorTexture[0] = m_eyeChain ? m_eyeChain->m_chain : nullptr;
    eyes.colorTexture[1] = nullptr;
    eyes.viewport[0] = OVRRect{0, 0, m_eyeViewports[0][2], m_eyeViewports[0][3]};
    // The right eye starts where the left one ends: with a left width of 1332, its x is 1332.
    eyes.viewport[1] = OVRRect{m_eyeViewports[0][2], 0, m_eyeViewports[1][2], m_eyeViewports[1][3]};
    for (int eye = 0; eye < 2; ++eye) {
        eyes.fov[eye] = m_eyeRenderDescs ? m_eyeRenderDescs[eye].fov : m_hmdDesc.defaultEyeFov[eye];
        eyes.renderPose[eye] = m_eyePoses[eye];
    }
    eyes.sensorSampleTime = m_sensorSampleTime;

    OVRLayerQuad overlay;
    overlay.header.type = 3;
    overlay.header.flags = 1;
    overlay.colorTexture = m_overlayChain ? m_overlayChain->m_chain : nullptr;
    overlay.viewport = OVRRect{0, 0, int32_t(kOverlaySize), int32_t(kOverlaySize)};
    overlay.quadPoseCenter.orientation = OVRQuat{0.0f, 0.0f, 0.0f, 1.0f};
    // LibOVR measures in metres with -z ahead, so the quad of 1 x 1 hangs 1 m above the origin and
    // 2.5 m in front of it.
    overlay.quadPoseCenter.position = OVRVector3{0.0f, 1.0f, -2.5f};
    overlay.quadSize = OVRVector2{1.0f, 1.0f};

    const OVRLayerHeader* layers[2] = {&eyes.header, &overlay.header};
    // Layers are composed in array order, so the overlay lies over the eyes; a count of 1 leaves
    // it out when nothing was drawn.
    ovr_SubmitFrame2(m_session, m_frameIndex, nullptr, layers, m_overlayDrawn ? 2 : 1);
    ApplyRenderTargetStack();
    // Advances only after the submit, because Update used this same index to predict the frame's
    // poses.
    ++m_frameIndex;
    m_overlayDrawn = false;
    return true;
}

} // namespace Tessarine::D3D11
