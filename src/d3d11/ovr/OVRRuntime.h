#pragma once
// The head-mounted display runtime, reached at run time: the runtime library
// is found (LIBOVR_DLL_DIR, then the standard search path), refused unless
// its code signature names the runtime vendor, loaded, and its functions are
// resolved by name into a table. Every call goes through a forwarding
// function of the runtime's name that answers a fixed error while no runtime
// is loaded. The records below carry what this engine reads and passes.
//
// On Linux there is no runtime library and no code-signing trust service:
// a candidate file is never verified, so it is never loaded, and
// ovr_Initialize answers kOVRErrorLibSignCheck (a candidate was tried: the
// LIBOVR_DLL_DIR folder, or a file on the library path) or kOVRErrorLibLoad
// (no candidate). The headset outputs then take their "not
// detected" paths. An in-process runtime (no library at all) can be
// attached for a null runtime or for tests.
//
// Main thread only.

#include <cstdint>

namespace Tessarine::D3D11 {

using OVRResult = int32_t;

constexpr OVRResult kOVRSuccess = 0;
constexpr OVRResult kOVRErrorNotInitialized = -1004;
constexpr OVRResult kOVRErrorLibLoad = -3001;
constexpr OVRResult kOVRErrorLibVersion = -3002;
constexpr OVRResult kOVRErrorLibSignCheck = -3021;
constexpr OVRResult kOVRErrorLibPath = -3022;
constexpr OVRResult kOVRErrorLibSymbols = -3023;

constexpr uint32_t kOVRInitRequestVersion = 4;
constexpr uint32_t kOVRMinorVersion = 18;
constexpr uint32_t kOVRRuntimeEntryCount = 88;

struct OVRSessionData;
using OVRSession = OVRSessionData*;
struct OVRSwapChainData;
using OVRTextureSwapChain = OVRSwapChainData*;
struct OVRMirrorData;
using OVRMirrorTexture = OVRMirrorData*;

struct OVRQuat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};
struct OVRVector2 {
    float x = 0.0f, y = 0.0f;
};
struct OVRVector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct OVRPose {
    OVRQuat orientation;
    OVRVector3 position;
};
// A field of view as tangents of the half angles.
struct OVRFov {
    float up = 0.0f, down = 0.0f, left = 0.0f, right = 0.0f;
};
struct OVRSize {
    int32_t width = 0, height = 0;
};
struct OVRRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
struct OVRGraphicsLuid {
    uint8_t bytes[8] = {};
};
// Identifies the interface a runtime buffer is handed out as.
struct OVRInterfaceId {
    uint8_t bytes[16] = {};
};
// The device 2D texture of the GPU layer (Platform::Gpu::Texture2D), one
// reference handed to the caller.
extern const OVRInterfaceId kOVRTexture2DInterface;

struct OVRInitParams {
    uint32_t flags = 0;
    uint32_t requestedMinorVersion = 0;
    void (*logCallback)(uintptr_t userData, int level, const char* message) = nullptr;
    uintptr_t userData = 0;
    uint32_t connectionTimeoutMs = 0;
};

struct OVRHmdDesc {
    int32_t type = 0;
    char productName[64] = {};
    OVRFov defaultEyeFov[2];
    OVRFov maxEyeFov[2];
    OVRSize resolution;
    float displayRefreshRate = 0.0f;
};

struct OVREyeRenderDesc { // 72 bytes
    int32_t eye = 0;
    OVRFov fov;
    OVRRect distortedViewport;
    OVRVector2 pixelsPerTanAngleAtCenter;
    OVRPose hmdToEyePose;
};

struct OVRSessionStatus {
    bool isVisible = false;
    bool hmdPresent = false;
    bool hmdMounted = false;
    bool displayLost = false;
    bool shouldQuit = false;
    bool shouldRecenter = false;
};

struct OVRPoseState {
    OVRPose pose;
    OVRVector3 angularVelocity, linearVelocity, angularAcceleration, linearAcceleration;
    double timeInSeconds = 0.0;
};

struct OVRTrackingState {
    OVRPoseState headPose;
    uint32_t statusFlags = 0;
    OVRPoseState handPoses[2];
    uint32_t handStatusFlags[2] = {};
    OVRPose calibratedOrigin;
};

struct OVRInputState {
    double timeInSeconds = 0.0;
    uint32_t buttons = 0;
    uint32_t touches = 0;
    float indexTrigger[2] = {};
    float handTrigger[2] = {};
    OVRVector2 thumbstick[2];
    uint32_t controllerType = 0;
    float indexTriggerNoDeadzone[2] = {};
    float handTriggerNoDeadzone[2] = {};
    OVRVector2 thumbstickNoDeadzone[2];
};

struct OVRSwapChainDesc {
    int32_t type = 0;
    int32_t format = 0;
    int32_t arraySize = 0;
    int32_t width = 0, height = 0;
    int32_t mipLevels = 0;
    int32_t sampleCount = 0;
    bool staticImage = false;
    uint32_t miscFlags = 0;
    uint32_t bindFlags = 0;
};

struct OVRMirrorDesc {
    int32_t format = 0;
    int32_t width = 0, height = 0;
    uint32_t miscFlags = 0;
};

struct OVRLayerHeader {
    int32_t type = 0;
    uint32_t flags = 0;
};
// Type 1: both eyes with their fields of view and render poses.
struct OVRLayerEyeFov {
    OVRLayerHeader header;
    OVRTextureSwapChain colorTexture[2] = {};
    OVRRect viewport[2];
    OVRFov fov[2];
    OVRPose renderPose[2];
    double sensorSampleTime = 0.0;
};
// Type 3: a quad placed in the world.
struct OVRLayerQuad {
    OVRLayerHeader header;
    OVRTextureSwapChain colorTexture = nullptr;
    OVRRect viewport;
    OVRPose quadPoseCenter;
    OVRVector2 quadSize;
};

// ---- the runtime's lifetime
// Loads and initialises the runtime; null parameters ask for the minor
// version 18. A minor version of 16 or less answers kOVRErrorLibVersion.
OVRResult ovr_Initialize(const OVRInitParams* params);
// Shuts the runtime down and unloads it; nothing without a runtime.
void ovr_Shutdown();

// ---- forwarding functions (kOVRErrorNotInitialized without a runtime)
OVRResult ovr_Create(OVRSession* session, OVRGraphicsLuid* luid);
void ovr_Destroy(OVRSession session);
OVRHmdDesc ovr_GetHmdDesc(OVRSession session);
OVRResult ovr_GetSessionStatus(OVRSession session, OVRSessionStatus* status);
OVRResult ovr_SetTrackingOriginType(OVRSession session, int32_t origin);
OVRResult ovr_RecenterTrackingOrigin(OVRSession session);
OVRTrackingState ovr_GetTrackingState(OVRSession session, double absoluteTime, bool latencyMarker);
OVRResult ovr_GetInputState(OVRSession session, int32_t controllerType, OVRInputState* state);
OVRSize ovr_GetFovTextureSize(OVRSession session, int32_t eye, OVRFov fov, float pixelsPerDisplayPixel);
OVRResult ovr_SubmitFrame2(OVRSession session, int64_t frameIndex, const void* viewScaleDesc,
                           OVRLayerHeader const* const* layers, uint32_t layerCount);
OVREyeRenderDesc ovr_GetRenderDesc2(OVRSession session, int32_t eye, OVRFov fov);
double ovr_GetPredictedDisplayTime(OVRSession session, int64_t frameIndex);
double ovr_GetTimeInSeconds();
OVRResult ovr_CreateTextureSwapChainDX(OVRSession session, void* device, const OVRSwapChainDesc* desc,
                                       OVRTextureSwapChain* chain);
OVRResult ovr_GetTextureSwapChainLength(OVRSession session, OVRTextureSwapChain chain, int32_t* length);
OVRResult ovr_GetTextureSwapChainCurrentIndex(OVRSession session, OVRTextureSwapChain chain, int32_t* index);
OVRResult ovr_GetTextureSwapChainBufferDX(OVRSession session, OVRTextureSwapChain chain, int32_t index,
                                          const OVRInterfaceId& interfaceId, void** buffer);
OVRResult ovr_CommitTextureSwapChain(OVRSession session, OVRTextureSwapChain chain);
void ovr_DestroyTextureSwapChain(OVRSession session, OVRTextureSwapChain chain);
OVRResult ovr_CreateMirrorTextureDX(OVRSession session, void* device, const OVRMirrorDesc* desc,
                                    OVRMirrorTexture* mirror);
OVRResult ovr_GetMirrorTextureBufferDX(OVRSession session, OVRMirrorTexture mirror, const OVRInterfaceId& interfaceId,
                                       void** buffer);
void ovr_DestroyMirrorTexture(OVRSession session, OVRMirrorTexture mirror);
OVRResult ovr_GetAudioDeviceOutWaveId(uint32_t* deviceId);

// ---- the loader's steps
// The entry names, in the order the table is filled.
extern const char* const kOVRRuntimeEntryNames[kOVRRuntimeEntryCount];
// The table index of a name, or -1.
int32_t FindRuntimeEntry(const char* name);
// The candidate files of the search for a major version, in order: the
// LIBOVR_DLL_DIR folder (when set to 1 to 258 characters), then the name
// resolved through the standard library folders (when found there).
// Names that do not fit in 260 characters are left out.
struct RuntimeCandidates {
    char paths[2][520] = {};
    uint32_t count = 0;
};
RuntimeCandidates FindRuntimeCandidates(int32_t majorVersion);
// Loads the runtime (0) or answers the search's last result code.
OVRResult LoadRuntimeLibrary(int32_t majorVersion);
bool IsRuntimeLoaded();

// One certificate of a signer's chain as the trust service reports it.
struct OVRCertificate {
    const char16_t* subject = nullptr; // common name
    const char16_t* issuer = nullptr;
    bool selfSigned = false;
    bool trustedRoot = false;
    bool testCertificate = false;
};
struct OVRSigner {
    const OVRCertificate* chain = nullptr;
    uint32_t chainLength = 0;
};
// 0 when the signer's chain is the expected one (three certificates, leaf
// first, names compared exactly); -1 no or a wrong-length chain, -2 an
// untrusted self-signed or a test certificate, -3 a name that differs.
int32_t CheckSignerChain(uint32_t expectedChain, const OVRSigner* signer);
// An open descriptor of the file when its signature is accepted, else -1.
// This platform has no trust service: always -1.
int VerifyRuntimeSignature(const char* fullPath);

// An in-process runtime: the table filled by the caller (entries by their
// index in kOVRRuntimeEntryNames, null for those it lacks). No library is
// loaded. ovr_Shutdown detaches it.
void AttachInProcessRuntime(void* const entries[kOVRRuntimeEntryCount]);

// ---- utilities the runtime library does not export
// Row-major projection of a field of view; flags: 1 left-handed, 2 reversed
// depth, 4 far plane at infinity, 8 OpenGL clip range.
void ProjectionFromFov(const OVRFov& fov, float zNear, float zFar, uint32_t flags, float out[4][4]);
// Each eye's pose: the head pose followed by the eye's offset.
void ComputeEyePoses(const OVRPose& head, const OVRPose offsets[2], OVRPose eyes[2]);
// The eye poses predicted for the frame's display time; the runtime clock
// in sampleTime when given. 0.
OVRResult GetEyePoses(OVRSession session, int64_t frameIndex, bool latencyMarker, const OVRPose offsets[2],
                      OVRPose eyes[2], double* sampleTime);

} // namespace Tessarine::D3D11
