#pragma once
// The Oculus headset output: sends the engine's stereo frames (both eyes
// side by side in one texture) to the headset runtime, reads the headset,
// eye, Touch-controller and remote poses and buttons every frame, and keeps
// a 1024 x 1024 overlay layer shown in front of the user.
//
// Lifecycle: Initialise (runtime loaded) -> Connect (session, swap chains,
// mirror) -> per frame Update and SubmitFrame -> Shutdown. A lost display
// releases the session; the next UpdateSessionStatus reconnects. Without a
// runtime (always so on Linux) Initialise logs "Failed to initialize
// libOVR." and answers false.
//
// The frame reaches the eye chain as a copy (the frame targets have the eye
// chain's size); the overlay drawing operations bind the overlay target and
// mark the overlay as drawn, their quads are drawn by the textured-quad
// drawer once the device has one. Main thread only.

#include "core/math/Matrix44.h"
#include "d3d11/BaseHMD.h"
#include "d3d11/ovr/OVRRuntime.h"

#include <cstdint>

namespace Tessarine::D3D11 {

struct OculusSwapChain;

class OculusRift : public BaseHMD {
public:
    static constexpr uint32_t kOverlaySize = 1024;

    OculusRift();
    ~OculusRift() override;

    bool Update() override;
    bool UpdateSessionStatus() override;
    Core::Matrix44 GetEyeMatrix(int32_t eye) override;
    Core::Matrix44 GetProjection(int32_t eye, float zNear, float zFar) override;
    void SetTrackingOrigin(int32_t mode) override;
    void ClearOverlay() override;
    void CommitOverlay() override;
    void DrawOverlayTexture(Core::BaseTexture* texture, const Core::Vector2& position, const Core::Vector2& size,
                            const Core::Colour& tint, float angle) override;
    void DrawOverlayQuad(const Core::Vector2& offset, const Core::Vector2& scale, const Core::Colour& colour) override;
    void DrawOverlayRect(const Core::Vector2& cornerA, const Core::Vector2& cornerB, const Core::Colour& colour) override;
    bool Initialise() override;
    bool Connect() override;
    void Shutdown() override;
    bool SubmitFrame(Texture* frame) override;

    // The engine's matrix of a runtime pose: the runtime's right-handed
    // frame mirrored into the engine's left-handed one.
    static Core::Matrix44 PoseToMatrix(const OVRPose& pose);

    // Destroys the mirror, both chains and the session.
    void ReleaseSession();

    OVRSession GetSession() const { return m_session; }
    const int32_t* GetEyeViewport(int eye) const { return m_eyeViewports[eye]; }
    int64_t GetFrameIndex() const { return m_frameIndex; }
    bool IsOverlayDrawn() const { return m_overlayDrawn; }

private:
    // Binds the overlay target alone with its viewport; false without one.
    bool BeginOverlay();
    void EndOverlay();

    bool m_initialised = false;
    OVRSession m_session = nullptr;
    OVRMirrorTexture m_mirror = nullptr;
    OculusSwapChain* m_eyeChain = nullptr;
    OculusSwapChain* m_overlayChain = nullptr;
    OVREyeRenderDesc* m_eyeRenderDescs = nullptr; // two, allocated on first need
    int32_t m_eyeViewports[2][4] = {};
    OVRPose m_eyePoses[2];
    int64_t m_frameIndex = 0;
    double m_sensorSampleTime = 0.0;
    bool m_overlayDrawn = false;
    OVRHmdDesc m_hmdDesc;
};

} // namespace Tessarine::D3D11
