#include "d3d11/ovr/OVRRuntime.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace Tessarine::D3D11 {

const OVRInterfaceId kOVRTexture2DInterface = {{'T', 'e', 's', 's', 'G', 'p', 'u', 'T', 'e', 'x', 't', 'u', 'r', 'e',
                                                '2', 'D'}};

const char* const kOVRRuntimeEntryNames[kOVRRuntimeEntryCount] = {
    "ovr_Initialize", "ovr_Shutdown", "ovr_GetVersionString", "ovr_GetLastErrorInfo", "ovr_GetHmdDesc",
    "ovr_GetTrackerCount", "ovr_GetTrackerDesc", "ovr_Create", "ovr_Destroy", "ovr_GetSessionStatus",
    "ovr_SetTrackingOriginType", "ovr_GetTrackingOriginType", "ovr_RecenterTrackingOrigin",
    "ovr_SpecifyTrackingOrigin", "ovr_ClearShouldRecenterFlag", "ovr_GetTrackingState", "ovr_GetTrackerPose",
    "ovr_GetInputState", "ovr_GetConnectedControllerTypes", "ovr_GetFovTextureSize", "ovr_WaitToBeginFrame",
    "ovr_BeginFrame", "ovr_EndFrame", "ovr_SubmitFrame2", "ovr_GetRenderDesc2", "ovr_GetPredictedDisplayTime",
    "ovr_GetTimeInSeconds", "ovr_GetBool", "ovr_SetBool", "ovr_GetInt", "ovr_SetInt", "ovr_GetFloat",
    "ovr_SetFloat", "ovr_GetFloatArray", "ovr_SetFloatArray", "ovr_GetString", "ovr_SetString",
    "ovr_TraceMessage", "ovr_IdentifyClient", "ovr_CreateTextureSwapChainGL", "ovr_CreateMirrorTextureGL",
    "ovr_CreateMirrorTextureWithOptionsGL", "ovr_GetTextureSwapChainBufferGL", "ovr_GetMirrorTextureBufferGL",
    "ovr_GetInstanceExtensionsVk", "ovr_GetDeviceExtensionsVk", "ovr_GetSessionPhysicalDeviceVk",
    "ovr_SetSynchonizationQueueVk", "ovr_CreateTextureSwapChainVk", "ovr_GetTextureSwapChainBufferVk",
    "ovr_CreateMirrorTextureWithOptionsVk", "ovr_GetMirrorTextureBufferVk", "ovr_GetTextureSwapChainLength",
    "ovr_GetTextureSwapChainCurrentIndex", "ovr_GetTextureSwapChainDesc", "ovr_CommitTextureSwapChain",
    "ovr_DestroyTextureSwapChain", "ovr_DestroyMirrorTexture", "ovr_Lookup", "ovr_GetTouchHapticsDesc",
    "ovr_SetControllerVibration", "ovr_SubmitControllerVibration", "ovr_GetControllerVibrationState",
    "ovr_TestBoundary", "ovr_TestBoundaryPoint", "ovr_SetBoundaryLookAndFeel", "ovr_ResetBoundaryLookAndFeel",
    "ovr_GetBoundaryGeometry", "ovr_GetBoundaryDimensions", "ovr_GetBoundaryVisible", "ovr_RequestBoundaryVisible",
    "ovr_GetPerfStats", "ovr_ResetPerfStats", "ovr_GetExternalCameras", "ovr_SetExternalCameraProperties",
    "ovr_CreateTextureSwapChainDX", "ovr_CreateMirrorTextureDX", "ovr_CreateMirrorTextureWithOptionsDX",
    "ovr_GetTextureSwapChainBufferDX", "ovr_GetMirrorTextureBufferDX", "ovr_GetAudioDeviceOutWaveId",
    "ovr_GetAudioDeviceInWaveId", "ovr_GetAudioDeviceOutGuidStr", "ovr_GetAudioDeviceOutGuid",
    "ovr_GetAudioDeviceInGuidStr", "ovr_GetAudioDeviceInGuid", "ovr_GetTrackingStateWithSensorData",
    "ovr_GetDevicePoses",
};

namespace {

const size_t kMaxPath = 260;
const char* const kRuntimeBaseName = "LibOVRRT";
const char* const kRuntimeBits = "32";

void* g_module = nullptr;
bool g_inProcess = false;
void* g_entries[kOVRRuntimeEntryCount] = {};

// The identification block the program carries for the runtime: checked
// before anything is loaded.
struct IdentificationBlock {
    char product[16];
    uint32_t major, minor, patch;
    uint32_t check;
};
constexpr uint32_t BlockCheck(const char* text, uint32_t major, uint32_t minor, uint32_t patch)
{
    uint32_t sum = 0x811C9DC5u;
    for (int i = 0; i < 16 && text[i]; ++i) sum = (sum ^ uint8_t(text[i])) * 16777619u;
    return sum ^ (major << 16) ^ (minor << 8) ^ patch;
}
const IdentificationBlock kIdentification = {"Tessarine HMD", 1, kOVRMinorVersion, 0,
                                             BlockCheck("Tessarine HMD", 1, kOVRMinorVersion, 0)};

bool IdentificationIntact()
{
    const IdentificationBlock& b = kIdentification;
    return b.major == 1 && b.minor == kOVRMinorVersion &&
           b.check == BlockCheck(b.product, b.major, b.minor, b.patch);
}

void Unload()
{
    std::memset(g_entries, 0, sizeof(g_entries));
    if (g_module) dlclose(g_module);
    g_module = nullptr;
    g_inProcess = false;
}

template <class Fn>
Fn Entry(const char* name)
{
    const int32_t index = FindRuntimeEntry(name);
    return index < 0 ? nullptr : reinterpret_cast<Fn>(g_entries[index]);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The standard library folders, the program's own folder first. The
// working folder is not searched.
std::string SearchLibraryPath(const std::string& name)
{
    std::string folders;
    char self[kMaxPath * 4];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length > 0) {
        std::string exe(self, size_t(length));
        folders = exe.substr(0, exe.find_last_of('/') + 1);
    }
    if (const char* env = std::getenv("LD_LIBRARY_PATH")) folders += std::string(":") + env;
    folders += ":/usr/local/lib:/usr/lib/x86_64-linux-gnu:/usr/lib:/lib";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;
        if (folder.back() != '/') folder += '/';
        const std::string path = folder + name;
        if (FileExists(path)) return path.size() < kMaxPath ? path : std::string();
    }
    return {};
}

// The absolute form of a path; empty when it cannot be formed within 260
// characters.
std::string FullPath(const std::string& path)
{
    std::string full = path;
    if (path.empty() || path[0] != '/') {
        char cwd[kMaxPath * 4];
        if (!::getcwd(cwd, sizeof(cwd))) return {};
        full = std::string(cwd) + "/" + path;
    }
    return full.size() < kMaxPath ? full : std::string();
}

// Loads the file only once its signature has been accepted, from the very
// file that was verified.
void* LoadVerifiedLibrary(const std::string& name, OVRResult& result)
{
    const std::string full = FullPath(name);
    if (full.empty()) {
        result = kOVRErrorLibPath;
        return nullptr;
    }
    const int verified = VerifyRuntimeSignature(full.c_str());
    if (verified < 0) {
        result = kOVRErrorLibSignCheck;
        return nullptr;
    }
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(verified);
    void* module = dlopen(descriptorPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(verified);
    if (!module) result = kOVRErrorLibLoad;
    return module;
}

} // namespace

int32_t FindRuntimeEntry(const char* name)
{
    for (uint32_t i = 0; i < kOVRRuntimeEntryCount; ++i)
        if (std::strcmp(kOVRRuntimeEntryNames[i], name) == 0) return int32_t(i);
    return -1;
}

RuntimeCandidates FindRuntimeCandidates(int32_t majorVersion)
{
    RuntimeCandidates candidates;
    std::string folders[2];
    if (const char* env = std::getenv("LIBOVR_DLL_DIR")) {
        const size_t length = std::strlen(env);
        if (length >= 1 && length <= 258) {
            folders[0] = env;
            if (folders[0].back() != '/' && folders[0].back() != '\\') folders[0] += '/';
        }
    }
    char name[kMaxPath * 2];
    for (const std::string& folder : folders) {
        const int written = std::snprintf(name, sizeof(name), "%s%s%s_%d.dll", folder.c_str(), kRuntimeBaseName,
                                          kRuntimeBits, int(majorVersion));
        if (written < 0 || size_t(written) >= kMaxPath) continue;
        std::string path = name;
        if (folder.empty()) path = SearchLibraryPath(path);
        if (path.empty()) continue;
        bool seen = false;
        for (uint32_t i = 0; i < candidates.count; ++i) seen |= path == candidates.paths[i];
        if (seen) continue;
        std::snprintf(candidates.paths[candidates.count++], sizeof(candidates.paths[0]), "%s", path.c_str());
    }
    return candidates;
}

bool IsRuntimeLoaded() { return g_module || g_inProcess; }

OVRResult LoadRuntimeLibrary(int32_t majorVersion)
{
    if (IsRuntimeLoaded()) return kOVRSuccess;
    OVRResult result = kOVRErrorLibLoad;
    const RuntimeCandidates candidates = FindRuntimeCandidates(majorVersion);
    for (uint32_t i = 0; i < candidates.count && !g_module; ++i)
        g_module = LoadVerifiedLibrary(candidates.paths[i], result);
    if (!g_module) return result == kOVRSuccess ? kOVRErrorLibLoad : result;
    std::memset(g_entries, 0, sizeof(g_entries));
    for (uint32_t i = 0; i < kOVRRuntimeEntryCount; ++i) {
        g_entries[i] = dlsym(g_module, kOVRRuntimeEntryNames[i]);
        if (!g_entries[i]) {
            Unload();
            return kOVRErrorLibSymbols;
        }
    }
    return kOVRSuccess;
}

void AttachInProcessRuntime(void* const entries[kOVRRuntimeEntryCount])
{
    Unload();
    for (uint32_t i = 0; i < kOVRRuntimeEntryCount; ++i) g_entries[i] = entries ? entries[i] : nullptr;
    g_inProcess = true;
}

OVRResult ovr_Initialize(const OVRInitParams* params)
{
    if (!IdentificationIntact()) return kOVRErrorLibLoad;
    OVRInitParams used;
    used.flags = kOVRInitRequestVersion;
    used.requestedMinorVersion = kOVRMinorVersion;
    if (params) {
        used = *params;
        if (!(used.flags & kOVRInitRequestVersion)) {
            used.flags |= kOVRInitRequestVersion;
            used.requestedMinorVersion = kOVRMinorVersion;
        }
    }
    used.flags &= 0x00FFFFFFu;
    if (used.requestedMinorVersion <= 16) return kOVRErrorLibVersion;
    const OVRResult loaded = LoadRuntimeLibrary(1);
    if (loaded != kOVRSuccess) return loaded;
    auto initialize = Entry<OVRResult (*)(const OVRInitParams*)>("ovr_Initialize");
    const OVRResult result = initialize ? initialize(&used) : kOVRErrorNotInitialized;
    if (result != kOVRSuccess) Unload();
    if (g_module) {
        using ReportClientInfo = OVRResult (*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
        if (auto report = reinterpret_cast<ReportClientInfo>(dlsym(g_module, "ovr_ReportClientInfo")))
            report(180040629u, 1, 1, kOVRMinorVersion, 0, 0);
    }
    return result;
}

void ovr_Shutdown()
{
    if (!IsRuntimeLoaded()) return;
    if (auto shutdown = Entry<void (*)()>("ovr_Shutdown")) shutdown();
    Unload();
}

// ------------------------------------------------------------------ forwarding

#define TESS_OVR_FORWARD(Result, Name, Params, Args, Missing)                                                  \
    Result Name Params                                                                                          \
    {                                                                                                           \
        using Fn = Result(*) Params;                                                                            \
        if (Fn entry = Entry<Fn>(#Name)) return entry Args;                                                    \
        Missing;                                                                                                \
    }

TESS_OVR_FORWARD(OVRResult, ovr_Create, (OVRSession * session, OVRGraphicsLuid* luid), (session, luid),
                 return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(void, ovr_Destroy, (OVRSession session), (session), return)
TESS_OVR_FORWARD(OVRHmdDesc, ovr_GetHmdDesc, (OVRSession session), (session), return OVRHmdDesc{})
TESS_OVR_FORWARD(OVRResult, ovr_SetTrackingOriginType, (OVRSession session, int32_t origin), (session, origin),
                 return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(OVRResult, ovr_RecenterTrackingOrigin, (OVRSession session), (session),
                 return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(OVRTrackingState, ovr_GetTrackingState, (OVRSession session, double time, bool marker),
                 (session, time, marker), return OVRTrackingState{})
TESS_OVR_FORWARD(OVRSize, ovr_GetFovTextureSize, (OVRSession session, int32_t eye, OVRFov fov, float density),
                 (session, eye, fov, density), return OVRSize{})
TESS_OVR_FORWARD(OVRResult, ovr_SubmitFrame2,
                 (OVRSession session, int64_t frame, const void* scale, OVRLayerHeader const* const* layers,
                  uint32_t count),
                 (session, frame, scale, layers, count), return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(OVREyeRenderDesc, ovr_GetRenderDesc2, (OVRSession session, int32_t eye, OVRFov fov),
                 (session, eye, fov), return OVREyeRenderDesc{})
TESS_OVR_FORWARD(double, ovr_GetPredictedDisplayTime, (OVRSession session, int64_t frame), (session, frame),
                 return 0.0)
TESS_OVR_FORWARD(double, ovr_GetTimeInSeconds, (), (), return 0.0)
TESS_OVR_FORWARD(OVRResult, ovr_CreateTextureSwapChainDX,
                 (OVRSession session, void* device, const OVRSwapChainDesc* desc, OVRTextureSwapChain* chain),
                 (session, device, desc, chain), return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(OVRResult, ovr_GetTextureSwapChainLength,
                 (OVRSession session, OVRTextureSwapChain chain, int32_t* length), (session, chain, length),
                 return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(OVRResult, ovr_GetTextureSwapChainCurrentIndex,
                 (OVRSession session, OVRTextureSwapChain chain, int32_t* index), (session, chain, index),
                 return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(OVRResult, ovr_GetTextureSwapChainBufferDX,
                 (OVRSession session, OVRTextureSwapChain chain, int32_t index, const OVRInterfaceId& id,
                  void** buffer),
                 (session, chain, index, id, buffer), return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(OVRResult, ovr_CommitTextureSwapChain, (OVRSession session, OVRTextureSwapChain chain),
                 (session, chain), return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(void, ovr_DestroyTextureSwapChain, (OVRSession session, OVRTextureSwapChain chain),
                 (session, chain), return)
TESS_OVR_FORWARD(OVRResult, ovr_CreateMirrorTextureDX,
                 (OVRSession session, void* device, const OVRMirrorDesc* desc, OVRMirrorTexture* mirror),
                 (session, device, desc, mirror), return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(OVRResult, ovr_GetMirrorTextureBufferDX,
                 (OVRSession session, OVRMirrorTexture mirror, const OVRInterfaceId& id, void** buffer),
                 (session, mirror, id, buffer), return kOVRErrorNotInitialized)
TESS_OVR_FORWARD(void, ovr_DestroyMirrorTexture, (OVRSession session, OVRMirrorTexture mirror), (session, mirror),
                 return)
TESS_OVR_FORWARD(OVRResult, ovr_GetAudioDeviceOutWaveId, (uint32_t * deviceId), (deviceId),
                 return kOVRErrorNotInitialized)

#undef TESS_OVR_FORWARD

OVRResult ovr_GetInputState(OVRSession session, int32_t controllerType, OVRInputState* state)
{
    using Fn = OVRResult (*)(OVRSession, int32_t, OVRInputState*);
    if (Fn entry = Entry<Fn>("ovr_GetInputState")) return entry(session, controllerType, state);
    if (state) *state = OVRInputState{};
    return kOVRErrorNotInitialized;
}

OVRResult ovr_GetSessionStatus(OVRSession session, OVRSessionStatus* status)
{
    using Fn = OVRResult (*)(OVRSession, OVRSessionStatus*);
    if (Fn entry = Entry<Fn>("ovr_GetSessionStatus")) return entry(session, status);
    if (status) *status = OVRSessionStatus{};
    return kOVRErrorNotInitialized;
}

} // namespace Tessarine::D3D11
