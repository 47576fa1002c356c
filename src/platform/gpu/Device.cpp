/*
 * Makes the GPU objects of a Direct3D 11 style interface out of OpenGL 4.5 calls on the device's
 * own context. CreateDevice wraps a GL context in a Device and Initialise loads the entry points,
 * reads the limits and sets the global GL state before a Context exists. The create methods check
 * the description, make the GL object and pass the caller one reference; shaders and fixed states
 * are first looked up in maps that hold plain pointers, so a dying object has to be taken out
 * again. Shader text may be rewritten before linking, and the linker threads must be offered
 * exactly that rewritten text.
 */
#include "platform/gpu/Device.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/InputLayout.h"
#include "platform/gpu/Query.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/StateObjects.h"
#include "platform/gpu/gl/TextureTransfer.h"
#include "platform/gpu/View.h"
#include "platform/gpu/gl/BoundState.h"
#include "platform/gpu/gl/GlContext.h"
#include "platform/gpu/gl/DriverWorkarounds.h"
#include "platform/gpu/gl/GlAccess.h"
#include "platform/gpu/gl/GlEnums.h"
#include "platform/gpu/gl/GlFormat.h"
#include "platform/gpu/gl/GlFunctions.h"
#include "platform/gpu/gl/ProgramWorker.h"
#include "platform/os/DebugCheck.h"
#include "platform/os/Ref.h"

#include <EGL/egl.h>

#include <cstdio>
#include <algorithm>
#include <cinttypes>
#include <atomic>
#include <map>
#include <regex>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sched.h>
#include <mutex>
#include <strings.h>
#include <utility>

namespace Tessarine::Platform::Gpu {

using Platform::Ref;

namespace {

// Largest width and height CreateTexture accepts; depth and slice count have their own bound of
// 2048 there.
constexpr uint32_t kMaxTextureSize = 16384;
// Each stage owns a block of this many texture units, starting at stage * 32. The pixel stage has
// index 4, so its textures sit in units 128 to 159 and cannot collide with the vertex stage's 0 to
// 31.
constexpr uint32_t kTextureUnitsPerStage = 32;

// Storage buffer binding points of each stage: base and count (80 in all).
constexpr uint32_t kStorageBase[STAGE_COUNT] = {0, 64, 72, 16, 32, 48};
// Parallel to kStorageBase and indexed by stage. The ranges must not overlap: vertex has 0 to 15,
// geometry 16 to 31, pixel 32 to 47, compute 48 to 63, hull 64 to 71 and domain 72 to 79.
constexpr uint32_t kStorageCount[STAGE_COUNT] = {16, 8, 8, 16, 16, 16};
// The order of this table fixes the stage index used by the other per-stage tables: vertex, hull,
// domain, geometry, pixel, compute.
constexpr uint32_t kStageGlShader[STAGE_COUNT] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER,
                                                  GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER,
                                                  GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};

// Ends a first dispatch's bindings: the program was made from the text of
// that hash with those image formats (Device::VariantText).
constexpr const char* kVariantToken = "q";

// Whether Mesa keeps its shader cache (on unless its settings turn it off),
// where a context finds the code another context made.
bool DriverShaderCacheOn()
{
    // Either variable turns the cache off, and only with one of the listed words, compared without
    // regard to case. An unset variable or another value such as "0" counts as cache on.
    for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
        const char* value = std::getenv(name);
        if (!value) continue;
        for (const char* off : {"1", "true", "y", "yes"})
            if (strcasecmp(value, off) == 0) return false;
    }
    return true;
}

// Hands a made object to the caller's slot; without a slot it is released.
template <class T>
HRESULT Hand(Ref<T> object, T** out)
{
    if (out) *out = object.Detach();
    return S_OK;
}

// The heap settings of a process whose frames a software rasterizer draws
// (DriverWorkarounds), each made once, by the first such device: blocks
// served from the heap as soon as the device is made, freed heap kept from
// its first draw on.
void ServeBlocksFromHeap()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, DriverWorkarounds::kSoftwareRasterizerMmapThreshold); });
}

// Shared by all devices of the process. Initialise reads it to decide whether a device still has
// to ask for the setting at its first draw, and KeepFreedHeap sets it.
std::atomic<bool> g_freedHeapKept{false};

uint32_t MipCount(uint32_t w, uint32_t h, uint32_t d)
{
    // Counts the halvings of the largest side down to 1, plus the full-size level. 640x480 goes
    // 640, 320, 160, 80, 40, 20, 10, 5, 2, 1 and gives 10 levels. A largest side of 0 or 1 gives
    // 1.
    uint32_t largest = std::max({w, h, d});
    uint32_t count = 1;
    while (largest > 1) {
        largest >>= 1;
        ++count;
    }
    return count;
}

// Appends the bytes of a value to a cache key.
template <class T>
void KeyAdd(std::string& key, const T& value)
{
    // Copies the raw bytes, so values are equal only when their bits are: 0.0f and -0.0f give
    // different keys. Pass single fields rather than whole structures, whose padding bytes could
    // differ between equal descriptions.
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::string BlendKey(const BlendDesc& d)
{
    // The leading letter keeps the kinds of state apart, since blend, depth, raster and sampler
    // states share one cache and a hit is cast to the type asked for. Each kind needs its own
    // letter.
    std::string key = "B";
    KeyAdd(key, d.AlphaToCoverageEnable);
    KeyAdd(key, d.IndependentBlendEnable);
    // Without independent blending only target 0 counts, so descriptions that differ in the unused
    // targets 1 to 7 share one state. The enable flag is already in the key, which keeps the short
    // form from meeting the long one.
    for (int i = 0; i < (d.IndependentBlendEnable ? 8 : 1); ++i) {
        const RenderTargetBlendDesc& r = d.RenderTarget[i];
        KeyAdd(key, r.BlendEnable);
        KeyAdd(key, r.SrcBlend);
        KeyAdd(key, r.DestBlend);
        KeyAdd(key, r.BlendOp);
        KeyAdd(key, r.SrcBlendAlpha);
        KeyAdd(key, r.DestBlendAlpha);
        KeyAdd(key, r.BlendOpAlpha);
        KeyAdd(key, r.RenderTargetWriteMask);
    }
    return key;
}

void KeyAddStencil(std::string& key, const DepthStencilOpDesc& s)
{
    // Appends the four fields of one face without a marker. DepthKey adds the front face first and
    // the back face second, and that fixed order alone tells them apart.
    KeyAdd(key, s.StencilFailOp);
    KeyAdd(key, s.StencilDepthFailOp);
    KeyAdd(key, s.StencilPassOp);
    KeyAdd(key, s.StencilFunc);
}

std::string DepthKey(const DepthStencilDesc& d)
{
    // A field added to the description must be added here as well, or two states that differ only
    // in that field would be given the same object. The same holds for the other key functions.
    std::string key = "D";
    KeyAdd(key, d.DepthEnable);
    KeyAdd(key, d.DepthWriteMask);
    KeyAdd(key, d.DepthFunc);
    KeyAdd(key, d.StencilEnable);
    KeyAdd(key, d.StencilReadMask);
    KeyAdd(key, d.StencilWriteMask);
    KeyAddStencil(key, d.FrontFace);
    KeyAddStencil(key, d.BackFace);
    return key;
}

std::string RasterKey(const RasterizerDesc& d)
{
    std::string key = "R";
    KeyAdd(key, d.FillMode);
    KeyAdd(key, d.CullMode);
    KeyAdd(key, d.FrontCounterClockwise);
    KeyAdd(key, d.DepthBias);
    KeyAdd(key, d.DepthBiasClamp);
    KeyAdd(key, d.SlopeScaledDepthBias);
    KeyAdd(key, d.DepthClipEnable);
    KeyAdd(key, d.ScissorEnable);
    KeyAdd(key, d.MultisampleEnable);
    KeyAdd(key, d.AntialiasedLineEnable);
    return key;
}

std::string SamplerKey(const SamplerDesc& d)
{
    std::string key = "S";
    KeyAdd(key, d.Filter);
    KeyAdd(key, d.AddressU);
    KeyAdd(key, d.AddressV);
    KeyAdd(key, d.AddressW);
    KeyAdd(key, d.MipLODBias);
    KeyAdd(key, d.MaxAnisotropy);
    KeyAdd(key, d.ComparisonFunc);
    for (float c : d.BorderColor) KeyAdd(key, c);
    KeyAdd(key, d.MinLOD);
    KeyAdd(key, d.MaxLOD);
    return key;
}

GLenum GlTextureTarget(const Texture& t)
{
    // The order of the tests matters. A multisampled texture is decided before the cube flag is
    // looked at, and a cube texture with 6 slices becomes a plain cube map while 12 slices become
    // a cube map array.
    bool array = t.m_arraySize > 1;
    switch (t.GetType()) {
    case RESOURCE_DIMENSION_TEXTURE1D: return array ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
    case RESOURCE_DIMENSION_TEXTURE3D: return GL_TEXTURE_3D;
    default: break;
    }
    if (t.m_sampleCount > 1) return array ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
    if (t.m_miscFlags & RESOURCE_MISC_TEXTURECUBE)
        return t.m_arraySize > 6 ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
    return array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

// What a texture reads without a sampler: Direct3D's default sampler
// (linear, clamped), or nearest texels for integer formats, which GL would
// otherwise treat as incomplete.
void SetDefaultSampling(GLuint texture, GLenum target, bool integer)
{
    // Buffer and multisample textures have no sampler state in GL; setting a filter or wrap mode
    // on them would raise an error.
    if (target == GL_TEXTURE_BUFFER || target == GL_TEXTURE_2D_MULTISAMPLE ||
        target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return;
    gl.TextureParameteri(texture, GL_TEXTURE_MIN_FILTER, integer ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    gl.TextureParameteri(texture, GL_TEXTURE_MAG_FILTER, integer ? GL_NEAREST : GL_LINEAR);
    gl.TextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TextureParameteri(texture, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

// The driver's debug output. A fault repeated every frame would fill the
// log, so only the first kMaxDriverReports are logged, then one record
// that the rest are left out.
//
// Mesa sends its GLSL compiler's remarks on our translated programs (such
// as "used uninitialized" for values carried round loops) at high severity,
// and only when a program is not in its shader cache, so a run would log
// them or not depending on the cache. They are notes on generated code, not
// faults of the run: they are logged as information and counted apart, so
// they neither raise the run's warnings nor use up the faults' allowance.
// A program that fails to compile is reported by the compile itself.
constexpr uint32_t kMaxDriverReports = 64;
std::atomic<uint32_t> g_driverReports{0};
std::atomic<uint32_t> g_compilerRemarks{0};

void APIENTRY ReportDriverMessage(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei,
                                  const GLchar* message, const void*)
{
    // Compiler messages of the error type stay in the faults' count; the remaining messages of the
    // shader compiler count as remarks. The message text is passed as an argument to a "%s"
    // format, so percent signs in it are not interpreted.
    const bool compilerRemark = source == GL_DEBUG_SOURCE_SHADER_COMPILER && type != GL_DEBUG_TYPE_ERROR;
    // fetch_add returns the count before this message. Messages 1 to 64 see 0 to 63 and are
    // logged, the 65th sees 64 and writes the closing record, and later ones return at once. Being
    // atomic, just one caller sees exactly 64.
    const uint32_t n = (compilerRemark ? g_compilerRemarks : g_driverReports).fetch_add(1);
    if (n > kMaxDriverReports) return;
    if (n == kMaxDriverReports) {
        GpuLog(compilerRemark ? 0 : 1, "OpenGL: %u driver %s logged; further ones are left out", kMaxDriverReports,
               compilerRemark ? "compiler remarks" : "reports");
        return;
    }
    const int level = compilerRemark                                                      ? 0
                    : type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH ? 2
                    : severity == GL_DEBUG_SEVERITY_MEDIUM                               ? 1
                                                                                         : 0;
    GpuLog(level, "OpenGL: %s", message ? message : "");
}

void DrainGlErrors()
{
    // GL keeps an error flag until it is read. Emptying the flags before a creation lets the
    // GetError after it speak for that creation and not for some earlier call.
    while (gl.GetError() != GL_NO_ERROR) {
    }
}

} // namespace

// ------------------------------------------------------------------ creation

std::string& RendererNameCache()
{
    // Filled by Initialise and empty until a device has got past the version check.
    // DeviceProbeSucceeded takes a non-empty name as proof that a usable device can be made.
    static std::string name;
    return name;
}

bool DeviceProbeSucceeded()
{
    // Making a context starts the driver's threads and, on a software
    // rasteriser, costs a good part of a start: a process probes once, and
    // the adapter list and feature-level checks after take its answer.
    // A device made before (probe or not) has named the renderer.
    if (!RendererNameCache().empty()) return true;
    // Making and destroying the probe changes the current context, so the caller's display,
    // context and both surfaces are noted first.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext current = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW), read = eglGetCurrentSurface(EGL_READ);
    if (GlContext* glContext = GlContext::CreateSurfaceless()) {
        // The reference ends with this block. The device's destructor makes the probe's context
        // current and then deletes it, which is why the caller's context is put back after the
        // block and not inside it.
        Ref<Device> probe(new Device(glContext));
        probe->Initialise();
    }
    // With no context current beforehand there is nothing to put back. The answer is read from the
    // name cache, so a probe that failed to initialise leaves it empty and a later call tries
    // again.
    if (current != EGL_NO_CONTEXT) eglMakeCurrent(display, draw, read, current);
    return !RendererNameCache().empty();
}

HRESULT CreateDevice(const DeviceCreateParams* params, Device** device, uint32_t* featureLevel, Context** context)
{
    TESS_CHECK_MAIN_THREAD();
    if (!device && !context) {
        // Only the feature level is asked for.
        if (!DeviceProbeSucceeded()) return E_FAIL;
        if (featureLevel) *featureLevel = FEATURE_LEVEL_11_0;
        return S_OK;
    }
    // A window gives a context that can present to it; without parameters or without a window the
    // device is made surfaceless.
    void* window = params ? params->Window : nullptr;
    GlContext* glContext = window ? GlContext::CreateForWindow(window) : GlContext::CreateSurfaceless();
    if (!glContext) return E_FAIL;
    // From here the Device owns the GL context and deletes it in its destructor, so the failure
    // return below needs no clean-up of its own.
    Ref<Device> created(new Device(glContext));
    if (!created->Initialise()) return E_FAIL;
    if (featureLevel) *featureLevel = FEATURE_LEVEL_11_0;
    // The caller gets a reference of its own on the context, taken while the local reference still
    // keeps the device alive. If no device slot was given, Hand then drops that local reference.
    if (context) created->GetImmediateContext(context);
    return Hand(std::move(created), device);
}

Device::Device(GlContext* context) : m_gl(context) {}

Device::~Device()
{
    // Its thread and context go before the context they share with.
    m_linker.reset();
    // The releases below may make GL calls, and another device's context may be current on this
    // thread. This comes after the linker is gone and before anything of this device is torn down.
    if (m_gl) m_gl->MakeCurrent();
    if (m_context) {
        m_context->ClearState();
        Context* context = m_context;
        context->Release();
        if (m_context) m_context = nullptr;
    }
    if (m_liveObjects > 0) GpuLog(1, "device released while %zu of its objects are alive", m_liveObjects);
    // Children released later must not reach this device: they forget it and
    // their GL names go with the context.
    for (DeviceChild* child = m_children; child;) {
        // The next link is read before the child's links are cleared, as the walk could not go on
        // otherwise. Each child ends with a null device, the sign that its GL names are no longer
        // to be deleted through it.
        DeviceChild* next = child->m_nextChild;
        child->m_device = nullptr;
        child->m_previousChild = child->m_nextChild = nullptr;
        child = next;
    }
    m_children = nullptr;
    m_liveObjects = 0;
    delete m_gl;
}

bool Device::MakeCurrent()
{
    return m_gl && m_gl->MakeCurrent();
}

// Sets up everything the create methods rely on and returns false when the entry points do not
// load or the version is too low. The GL context must be current. The Context is made last, when
// the limits and the global GL state are in place.
bool Device::Initialise()
{
    if (!gl.Load(*m_gl)) return false;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // Folds the version into one number: 4.5 gives 45 and passes, 4.4 gives 44 and is refused.
    // Direct state access, which nearly all creation here uses, is core from 4.5 on.
    if (major * 10 + minor < 45) {
        GpuLog(2, "OpenGL %d.%d found, 4.5 core is needed", major, minor);
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    m_renderer = renderer ? renderer : "unknown";
    RendererNameCache() = m_renderer;
    GpuLog(0, "OpenGL device: %s", m_renderer.c_str());
    if (IsSoftwareRasterizer()) {
        ServeBlocksFromHeap();
        m_keepFreedHeapAtDraw = !g_freedHeapKept.load(std::memory_order_relaxed);
    }

    GLint value = 0;
    gl.GetIntegerv(GL_MAX_SAMPLES, &value);
    m_maxSamples = uint32_t(std::max(1, value));
    // Limits are raised to at least 1, so a query that yields 0 cannot later cause a division by
    // zero or a limit that nothing fits.
    gl.GetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &value);
    m_storageBufferAlignment = uint32_t(std::max(1, value));
    GLint64 size = 0;
    gl.GetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &size);
    m_maxStorageBufferSize = uint64_t(std::max<GLint64>(size, 1));
    // A test may play the device of a smaller view (TESS_TEST_STORAGE_VIEW_BYTES):
    // wider views are then left unbound as such a device leaves them.
    if (const char* lowered = std::getenv("TESS_TEST_STORAGE_VIEW_BYTES"))
        if (const unsigned long long bytes = std::strtoull(lowered, nullptr, 10); bytes > 0)
            m_maxStorageBufferSize = std::min<uint64_t>(m_maxStorageBufferSize, bytes);
    // Mesa's vertex stage runs on the thread that draws and loads a storage
    // block's element one lane and one component at a time, while a buffer
    // texture's fetch gathers whole texels: a large mesh's vertex work, whose
    // streams are read by index, is a third shorter. Every view that binds
    // as a storage block must then fit a buffer texture too (four-byte
    // texels at least, the same alignment). TESSARINE_VERTEX_STORAGE_TEXELS=0
    // keeps the storage blocks (a test compares the two).
    {
        // A storage view is read with texels of at least 4 bytes, so the texel limit times 4 has
        // to cover the largest storage view. A storage limit of 134217728 bytes needs 33554432
        // texels. The alignment is tested for being positive before it is used as a divisor.
        GLint texels = 0, texelAlignment = 0;
        gl.GetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &texels);
        gl.GetIntegerv(GL_TEXTURE_BUFFER_OFFSET_ALIGNMENT, &texelAlignment);
        const char* setting = std::getenv("TESSARINE_VERTEX_STORAGE_TEXELS");
        m_vertexStorageAsTexels = IsSoftwareRasterizer() && !(setting && std::strcmp(setting, "0") == 0) &&
                                  uint64_t(std::max(texels, 0)) * 4 >= m_maxStorageBufferSize && texelAlignment > 0 &&
                                  m_storageBufferAlignment % uint32_t(texelAlignment) == 0;
    }

    // TESSARINE_SHARED_SHADERS=0 makes a shader of each blob asked for,
    // not one of each blob (CreateShader; a test compares the two).
    const char* sharing = std::getenv("TESSARINE_SHARED_SHADERS");
    m_shareShaders = !(sharing && std::strcmp(sharing, "0") == 0);

    // The driver's reports reach the log through GpuLog: its errors and
    // high-severity messages always, every message with TESS_GPU_DEBUG.
    // Synchronous, so that a report comes from the call that caused it on
    // the thread that made it.
    const bool everything = std::getenv("TESS_GPU_DEBUG") != nullptr;
    gl.Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    gl.Enable(GL_DEBUG_OUTPUT);
    if (!everything) {
        // Later calls override earlier ones: everything is switched off first, then errors and
        // high-severity messages are switched on again. In another order the first call would
        // silence them.
        gl.DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
        gl.DebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
        gl.DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_HIGH, 0, nullptr, GL_TRUE);
    }
    gl.DebugMessageCallback(&ReportDriverMessage, nullptr);
    // Direct3D's conventions: depth 0..1, row 0 of every image at the top.
    gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // State of the whole context, set once. Cube map filtering crosses face edges, sRGB targets
    // encode on write, and an index with all bits set (0xFFFF or 0xFFFFFFFF) restarts a strip, as
    // in Direct3D.
    gl.Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    gl.Enable(GL_FRAMEBUFFER_SRGB);
    gl.Enable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    // GL's default of 4 would expect padded rows: a row of three one-byte texels would be read as
    // 4 bytes. With 1, rows may be tightly packed.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_context = new Context(this);
    return true;
}

// Clears this device's request first, so it is not asked again, then sets the allocator's trim
// threshold. The exchange lets just the first caller in the process reach mallopt, even with
// several devices.
void Device::KeepFreedHeap()
{
    m_keepFreedHeapAtDraw = false;
    if (g_freedHeapKept.exchange(true)) return;
    mallopt(M_TRIM_THRESHOLD, DriverWorkarounds::kSoftwareRasterizerHeapKept);
}

bool Device::FreedHeapKept()
{
    return g_freedHeapKept.load(std::memory_order_relaxed);
}

bool Device::IsSoftwareRasterizer() const
{
    // rfind with position 0 tests only the start of the name, so a renderer reported as "llvmpipe
    // (...)" matches and one that merely mentions the word later does not. m_renderer must have
    // been set, so Initialise asks this after reading the name.
    return m_renderer.rfind("llvmpipe", 0) == 0 || m_renderer.rfind("softpipe", 0) == 0;
}

void Device::GetImmediateContext(Context** context)
{
    TESS_CHECK_MAIN_THREAD();
    if (!context) return;
    *context = m_context;
    if (m_context) m_context->AddRef();
}

// Asks the driver until a reset is seen and then keeps that first answer. GL may report no error
// again once a reset has finished, while the context stays lost, so the result must not go back to
// S_OK.
HRESULT Device::GetDeviceRemovedReason()
{
    if (!m_removed) {
        GLenum status = gl.GetGraphicsResetStatus();
        if (status == GL_NO_ERROR) return S_OK;
        m_removed = true;
        GpuLog(2, "the OpenGL context was lost (reset status 0x%x)", status);
        m_removedReason = status == GL_GUILTY_CONTEXT_RESET    ? DXGI_ERROR_DEVICE_HUNG
                          : status == GL_INNOCENT_CONTEXT_RESET ? DXGI_ERROR_DEVICE_RESET
                                                                : DXGI_ERROR_DEVICE_REMOVED;
    }
    return m_removedReason;
}

HRESULT Device::CheckMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* qualityLevels) const
{
    TESS_CHECK_MAIN_THREAD();
    if (!qualityLevels) return E_INVALIDARG;
    const FormatInfo& info = GetFormatInfo(format);
    // A count must be a power of two, tested by clearing its lowest bit: 4 & 3 is 0 and passes, 6
    // & 5 is 4 and fails. One sample is accepted. An unusable combination is reported as 0 quality
    // levels with S_OK, not as an error.
    bool ok = info.supported && info.blockSize == 1 && sampleCount >= 1 && sampleCount <= m_maxSamples &&
              (sampleCount & (sampleCount - 1)) == 0;
    *qualityLevels = ok ? 1 : 0;
    return S_OK;
}

// ------------------------------------------------------------------ buffers

HRESULT Device::CreateBuffer(const BufferDesc* desc, const SubresourceData* initialData, Buffer** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!desc || desc->ByteWidth == 0) {
        GpuLog(2, "CreateBuffer: a buffer needs a description and a size");
        return E_INVALIDARG;
    }
    const BufferDesc& d = *desc;
    // The buffer must hold whole elements: 96 bytes with a stride of 16 is six elements, 100 bytes
    // is refused. The zero stride is tested first because it would be the divisor.
    if ((d.MiscFlags & RESOURCE_MISC_BUFFER_STRUCTURED) &&
        (d.StructureByteStride == 0 || d.ByteWidth % d.StructureByteStride != 0)) {
        GpuLog(2, "CreateBuffer: structured buffer of %u bytes with stride %u", d.ByteWidth, d.StructureByteStride);
        return E_INVALIDARG;
    }
    if ((d.BindFlags & BIND_CONSTANT_BUFFER) && d.ByteWidth % 16 != 0) {
        GpuLog(2, "CreateBuffer: constant buffer size %u is not a multiple of 16", d.ByteWidth);
        return E_INVALIDARG;
    }
    if (d.Usage == USAGE_IMMUTABLE && !(initialData && initialData->pSysMem)) {
        GpuLog(2, "CreateBuffer: an immutable buffer needs initial data");
        return E_INVALIDARG;
    }
    // A warning and not a refusal, because views over a smaller part of the buffer can still fit
    // the limit.
    if ((d.BindFlags & (BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS)) && d.ByteWidth > m_maxStorageBufferSize &&
        (d.MiscFlags & (RESOURCE_MISC_BUFFER_STRUCTURED | RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS)))
        GpuLog(1, "CreateBuffer: %u bytes exceed the %llu bytes a shader can bind as one storage buffer here",
               d.ByteWidth, static_cast<unsigned long long>(m_maxStorageBufferSize));

    const void* data = initialData ? initialData->pSysMem : nullptr;
    Ref<Buffer> buffer(new Buffer(this));
    buffer->m_desc = d;
    DrainGlErrors();
    gl.CreateBuffers(1, &buffer->m_buffer);
    if (d.Usage == USAGE_STAGING) {
        gl.NamedBufferStorage(buffer->m_buffer, d.ByteWidth, data,
                              GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_DYNAMIC_STORAGE_BIT);
    } else if (d.Usage == USAGE_DYNAMIC) {
        // The one kind made with NamedBufferData, whose store may be specified anew later. The
        // stores made with NamedBufferStorage keep their size and flags for life, so each later
        // kind of access must be among the flags given here.
        gl.NamedBufferData(buffer->m_buffer, d.ByteWidth, data, GL_STREAM_DRAW);
    } else {
        // A default buffer made for CPU writing may be mapped to be written
        // in place (Map with MAP_WRITE), as Direct3D maps default buffers
        // on devices that allow it.
        const bool mappable = (d.CPUAccessFlags & CPU_ACCESS_WRITE) != 0 && d.Usage == USAGE_DEFAULT;
        gl.NamedBufferStorage(buffer->m_buffer, d.ByteWidth, data,
                              GL_DYNAMIC_STORAGE_BIT | (mappable ? GLbitfield(GL_MAP_WRITE_BIT) : 0u));
    }
    // Constant buffers keep a copy of their bytes in CPU memory, zeros or the initial data.
    // LinkProgram may meet a constant buffer declared as plain uniforms, which GL cannot fill from
    // a buffer object.
    if (d.BindFlags & BIND_CONSTANT_BUFFER) {
        buffer->m_shadow.assign(d.ByteWidth, 0);
        if (data) std::memcpy(buffer->m_shadow.data(), data, d.ByteWidth);
        buffer->m_blockVersion = buffer->m_version;
    }
    // One check covers every call since DrainGlErrors. On failure the local reference releases the
    // half-made buffer and the caller's slot is left untouched.
    if (gl.GetError() != GL_NO_ERROR) {
        GpuLog(2, "CreateBuffer: OpenGL could not make a buffer of %u bytes", d.ByteWidth);
        return E_OUTOFMEMORY;
    }
    return Hand(std::move(buffer), out);
}

// ------------------------------------------------------------------ textures

HRESULT Device::CreateTexture1D(const Texture1DDesc* desc, const SubresourceData* initialData, Texture1D** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!desc) return E_INVALIDARG;
    // The typed create methods only copy their description into the texture and leave checks and
    // GL work to CreateTexture. Height and depth are not set here; CreateTexture refuses zero
    // sizes, so a 1D texture depends on the class giving both a non-zero default.
    Ref<Texture1D> t(new Texture1D(this));
    t->m_width = desc->Width;
    t->m_mipLevels = desc->MipLevels;
    t->m_arraySize = desc->ArraySize;
    t->m_format = desc->Format;
    t->m_usage = desc->Usage;
    t->m_bindFlags = desc->BindFlags;
    t->m_cpuAccessFlags = desc->CPUAccessFlags;
    t->m_miscFlags = desc->MiscFlags;
    HRESULT hr = CreateTexture(t, initialData);
    if (FAILED(hr)) return hr;
    return Hand(std::move(t), out);
}

HRESULT Device::CreateTexture2D(const Texture2DDesc* desc, const SubresourceData* initialData, Texture2D** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!desc) return E_INVALIDARG;
    Ref<Texture2D> t(new Texture2D(this));
    t->m_width = desc->Width;
    t->m_height = desc->Height;
    t->m_mipLevels = desc->MipLevels;
    t->m_arraySize = desc->ArraySize;
    t->m_format = desc->Format;
    t->m_sampleCount = desc->SampleDesc.Count;
    t->m_usage = desc->Usage;
    t->m_bindFlags = desc->BindFlags;
    t->m_cpuAccessFlags = desc->CPUAccessFlags;
    t->m_miscFlags = desc->MiscFlags;
    HRESULT hr = CreateTexture(t, initialData);
    if (FAILED(hr)) return hr;
    return Hand(std::move(t), out);
}

HRESULT Device::CreateTexture3D(const Texture3DDesc* desc, const SubresourceData* initialData, Texture3D** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!desc) return E_INVALIDARG;
    Ref<Texture3D> t(new Texture3D(this));
    t->m_width = desc->Width;
    t->m_height = desc->Height;
    t->m_depth = desc->Depth;
    t->m_mipLevels = desc->MipLevels;
    t->m_format = desc->Format;
    t->m_usage = desc->Usage;
    t->m_bindFlags = desc->BindFlags;
    t->m_cpuAccessFlags = desc->CPUAccessFlags;
    t->m_miscFlags = desc->MiscFlags;
    HRESULT hr = CreateTexture(t, initialData);
    if (FAILED(hr)) return hr;
    return Hand(std::move(t), out);
}

// Shared by the three texture kinds. It corrects the sample count and level count in the texture
// itself, so later code may read them as final. Staging textures return early with a buffer and no
// GL texture; the rest get immutable storage.
HRESULT Device::CreateTexture(Texture* t, const SubresourceData* initialData)
{
    const FormatInfo& info = GetFormatInfo(t->m_format);
    bool is3D = t->GetType() == RESOURCE_DIMENSION_TEXTURE3D;
    if (!info.supported) {
        GpuLog(2, "CreateTexture: format %u is not supported", unsigned(t->m_format));
        return E_INVALIDARG;
    }
    if (t->m_width == 0 || t->m_height == 0 || t->m_depth == 0 || t->m_arraySize == 0 ||
        t->m_width > kMaxTextureSize || t->m_height > kMaxTextureSize || t->m_depth > 2048 ||
        t->m_arraySize > 2048) {
        GpuLog(2, "CreateTexture: size %ux%ux%u with %u slices is out of range", t->m_width, t->m_height,
               t->m_depth, t->m_arraySize);
        return E_INVALIDARG;
    }
    // A sample count of 0 is taken as 1, which also covers 1D and 3D textures, whose descriptions
    // carry no count. A multisampled texture asked for with 0 levels gets 1 here and not a full
    // chain.
    if (t->m_sampleCount == 0) t->m_sampleCount = 1;
    if (t->m_sampleCount > 1) {
        if (t->m_sampleCount > m_maxSamples) {
            GpuLog(2, "CreateTexture: %u samples asked, this platform renders at most %u", t->m_sampleCount,
                   m_maxSamples);
            return E_INVALIDARG;
        }
        if (t->m_mipLevels > 1 || info.blockSize != 1) {
            GpuLog(2, "CreateTexture: a multisampled texture has one level and no compression");
            return E_INVALIDARG;
        }
        t->m_mipLevels = 1;
    }
    if ((t->m_miscFlags & RESOURCE_MISC_TEXTURECUBE) && t->m_arraySize % 6 != 0) {
        GpuLog(2, "CreateTexture: a cube texture needs a multiple of 6 slices, not %u", t->m_arraySize);
        return E_INVALIDARG;
    }
    // Depth shrinks with the levels only in a 3D texture, so it counts only there. 0 levels asks
    // for the full chain and a larger number is cut to it: a 256x64 texture has at most 9.
    uint32_t fullChain = MipCount(t->m_width, t->m_height, is3D ? t->m_depth : 1);
    if (t->m_mipLevels == 0 || t->m_mipLevels > fullChain) t->m_mipLevels = fullChain;
    if (t->m_usage == USAGE_IMMUTABLE && !(initialData && initialData[0].pSysMem)) {
        GpuLog(2, "CreateTexture: an immutable texture needs initial data");
        return E_INVALIDARG;
    }

    if (t->m_usage == USAGE_STAGING) {
        // CPU-side copy: one buffer holding every subresource tightly packed.
        uint64_t total = 0;
        // Layers are the outer loop, which gives the order level + layer * levels. Each start is
        // rounded up to 16 bytes: after a subresource of 25 bytes the next one begins at 32.
        for (uint32_t layer = 0; layer < t->Layers(); ++layer)
            for (uint32_t level = 0; level < t->m_mipLevels; ++level) {
                t->m_subresourceOffsets.push_back(total);
                total += (t->SubresourceSize(level) + 15) & ~uint64_t(15);
            }
        // Offsets are kept in subresource order (level + layer * levels).
        DrainGlErrors();
        t->m_stagingSize = total;
        gl.CreateBuffers(1, &t->m_stagingBuffer);
        gl.NamedBufferStorage(t->m_stagingBuffer, GLsizeiptr(total), nullptr,
                              GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_DYNAMIC_STORAGE_BIT);
        if (gl.GetError() != GL_NO_ERROR) {
            GpuLog(2, "CreateTexture: no memory for a staging texture of %llu bytes",
                   static_cast<unsigned long long>(total));
            return E_OUTOFMEMORY;
        }
        if (initialData) {
            // The caller's array must have one entry for each subresource; entries without a
            // pointer are skipped and leave that part unwritten. With 5 levels, entry 7 is level 2
            // of layer 1.
            for (uint32_t sub = 0; sub < t->SubresourceCount(); ++sub) {
                if (!initialData[sub].pSysMem) continue;
                uint32_t level = sub % t->m_mipLevels;
                std::vector<uint8_t> packed;
                // The caller's rows may be spaced by a pitch while the buffer holds them without
                // gaps. The vector is declared inside the loop and has to live until the upload
                // below has read from the result.
                const void* tight = PackTight(*t, level, initialData[sub], packed);
                gl.NamedBufferSubData(t->m_stagingBuffer, GLintptr(t->m_subresourceOffsets[sub]),
                                      GLsizeiptr(t->SubresourceSize(level)), tight);
            }
        }
        return S_OK;
    }

    // The target and storage format are settled before any GL call, since the views made later
    // compare against them to decide whether they can use this texture directly.
    t->m_target = GlTextureTarget(*t);
    t->m_storageFormat = GlStorageFormat(t->m_format, t->m_bindFlags);
    DrainGlErrors();
    gl.CreateTextures(t->m_target, 1, &t->m_texture);
    // Immutable storage is needed because GL makes texture views only of such textures. A 1D array
    // passes its slices as the height, and a cube map given a width and a height gets all six
    // faces.
    switch (t->m_target) {
    case GL_TEXTURE_1D: gl.TextureStorage1D(t->m_texture, t->m_mipLevels, t->m_storageFormat, t->m_width); break;
    case GL_TEXTURE_1D_ARRAY:
        gl.TextureStorage2D(t->m_texture, t->m_mipLevels, t->m_storageFormat, t->m_width, t->m_arraySize);
        break;
    case GL_TEXTURE_2D:
    case GL_TEXTURE_CUBE_MAP:
        gl.TextureStorage2D(t->m_texture, t->m_mipLevels, t->m_storageFormat, t->m_width, t->m_height);
        break;
    case GL_TEXTURE_2D_ARRAY:
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        gl.TextureStorage3D(t->m_texture, t->m_mipLevels, t->m_storageFormat, t->m_width, t->m_height,
                            t->m_arraySize);
        break;
    case GL_TEXTURE_3D:
        gl.TextureStorage3D(t->m_texture, t->m_mipLevels, t->m_storageFormat, t->m_width, t->m_height, t->m_depth);
        break;
    case GL_TEXTURE_2D_MULTISAMPLE:
        // Multisample storage takes no level count, which matches the single level forced above.
        // GL_TRUE asks for the same sample positions in every texel.
        gl.TextureStorage2DMultisample(t->m_texture, t->m_sampleCount, t->m_storageFormat, t->m_width, t->m_height,
                                       GL_TRUE);
        break;
    case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
        gl.TextureStorage3DMultisample(t->m_texture, t->m_sampleCount, t->m_storageFormat, t->m_width, t->m_height,
                                       t->m_arraySize, GL_TRUE);
        break;
    }
    if (gl.GetError() != GL_NO_ERROR) {
        GpuLog(2, "CreateTexture: OpenGL refused %ux%ux%u, %u levels, %u slices, format %u", t->m_width,
               t->m_height, t->m_depth, t->m_mipLevels, t->m_arraySize, unsigned(t->m_format));
        return E_INVALIDARG;
    }
    // Depth textures count as integer ones here, so without a sampler they are read with nearest
    // texels.
    SetDefaultSampling(t->m_texture, t->m_target, info.integer || GlIsDepthInternal(t->m_storageFormat));
    if (initialData) {
        for (uint32_t sub = 0; sub < t->SubresourceCount(); ++sub) {
            if (!initialData[sub].pSysMem) continue;
            uint32_t level = sub % t->m_mipLevels, layer = sub / t->m_mipLevels;
            // The box covers the whole level, given as left, top, front, then right, bottom, back.
            // Only a 3D texture has a back beyond 1; array slices are reached through the layer
            // instead.
            Box box{0, 0, 0, t->LevelWidth(level), t->LevelHeight(level), is3D ? t->LevelDepth(level) : 1};
            UploadTextureRegion(*t, level, layer, box, initialData[sub].pSysMem, initialData[sub].SysMemPitch,
                                initialData[sub].SysMemSlicePitch);
        }
    }
    return S_OK;
}

// ------------------------------------------------------------------ views

namespace {

// Makes the GL texture a view binds: the resource's own texture when the view
// covers it whole in its storage format, else a texture view.
bool MakeTextureView(View& view, Texture& t, GLenum target, Format format, uint32_t firstLevel,
                     uint32_t levelCount, uint32_t firstLayer, uint32_t layerCount)
{
    const GlFormat& glf = GetGlFormat(format);
    bool depthStorage = GlIsDepthInternal(GlAccess::StorageFormat(t));
    // A depth texture is viewed in its own storage format whatever format was asked for, as GL has
    // no other format compatible with a depth one. A format that reads stencil is honoured further
    // down through the texture mode.
    GLenum internal = depthStorage ? GlAccess::StorageFormat(t) : glf.internalFormat;
    bool stencilRead = depthStorage && glf.format == GL_STENCIL_INDEX;
    bool whole = firstLevel == 0 && levelCount == t.m_mipLevels && firstLayer == 0 && layerCount == t.Layers();
    view.m_firstLevel = firstLevel;
    view.m_levelCount = levelCount;
    view.m_firstLayer = firstLayer;
    view.m_layerCount = layerCount;
    view.m_allLayers = firstLayer == 0 && layerCount == t.Layers();
    view.m_glTarget = target;
    // The shortcut needs all of these: the same range, target and format, no swizzle and no
    // stencil reading. Swizzle and stencil mode are parameters of the texture object, so setting
    // them on the shared texture would change its other views too.
    if (whole && target == GlAccess::Target(t) && internal == GlAccess::StorageFormat(t) && !glf.Swizzled() &&
        !stencilRead) {
        view.m_glTexture = GlAccess::TextureName(t);
        return true;
    }
    DrainGlErrors();
    // GenTextures and not CreateTextures: TextureView needs a name that has not yet been given a
    // target, and fails on one that has.
    gl.GenTextures(1, &view.m_ownTexture);
    gl.TextureView(view.m_ownTexture, target, GlAccess::TextureName(t), internal, firstLevel, levelCount, firstLayer,
                   layerCount);
    if (gl.GetError() != GL_NO_ERROR) {
        GpuLog(2, "a view in format %u of a texture stored in format %u is not possible here", unsigned(format),
               unsigned(t.m_format));
        // The name is deleted and zeroed at once, so the view does not carry a texture that was
        // never given storage.
        gl.DeleteTextures(1, &view.m_ownTexture);
        view.m_ownTexture = 0;
        return false;
    }
    if (glf.Swizzled()) {
        GLint swizzle[4] = {GLint(glf.swizzle[0]), GLint(glf.swizzle[1]), GLint(glf.swizzle[2]),
                            GLint(glf.swizzle[3])};
        gl.TextureParameteriv(view.m_ownTexture, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    if (stencilRead) gl.TextureParameteri(view.m_ownTexture, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_STENCIL_INDEX);
    SetDefaultSampling(view.m_ownTexture, target, GetFormatInfo(format).integer || depthStorage);
    view.m_glTexture = view.m_ownTexture;
    return true;
}

uint32_t Remaining(uint32_t requested, uint32_t first, uint32_t total)
{
    // Gives how many levels or slices from `first` on the view covers. With 10 in all and first 4,
    // a request of 3 gives 3, and both 9 and -1 (the rest) give 6. A first beyond the end gives 0,
    // which the callers refuse. Subtracting instead of adding keeps huge requests from wrapping.
    if (first >= total) return 0;
    return requested == uint32_t(-1) || requested > total - first ? total - first : requested;
}

// Buffer range of a structured, raw or typed buffer view.
bool BufferRange(const Buffer& b, Format format, uint32_t firstElement, uint32_t numElements, bool raw,
                 View& view)
{
    // The element size comes from the view or the buffer: 4 bytes for a raw view, the buffer's own
    // stride for a structured one, and the view format's texel size otherwise. An unknown format
    // has no size and is refused.
    uint32_t stride = raw ? 4 : (b.m_desc.MiscFlags & RESOURCE_MISC_BUFFER_STRUCTURED)
                                    ? b.m_desc.StructureByteStride
                                    : GetFormatInfo(format).bytesPerBlock;
    if (stride == 0) {
        GpuLog(2, "a view of a plain buffer needs a format");
        return false;
    }
    uint32_t total = b.m_desc.ByteWidth / stride;
    // Zero for both values means the whole buffer. In a 256-byte buffer with stride 16, elements 4
    // to 11 give offset 64 and size 128. Comparing against total - firstElement keeps large
    // numbers from wrapping round, and bounds the products below by the buffer's size.
    if (numElements == 0 && firstElement == 0) numElements = total;
    if (firstElement > total || numElements > total - firstElement || numElements == 0) {
        GpuLog(2, "buffer view of elements %u..%u is outside the %u elements of the buffer", firstElement,
               firstElement + numElements, total);
        return false;
    }
    view.m_offset = firstElement * stride;
    view.m_size = numElements * stride;
    view.m_stride = stride;
    return true;
}

bool MakeBufferTexture(View& view, const Buffer& b, Format format)
{
    const GlFormat& glf = GetGlFormat(format);
    // Used for typed views, which GL reads through a buffer texture. GL demands that the offset be
    // a multiple of its texture buffer alignment, so a range that BufferRange accepts may still be
    // refused here.
    DrainGlErrors();
    gl.CreateTextures(GL_TEXTURE_BUFFER, 1, &view.m_ownTexture);
    gl.TextureBufferRange(view.m_ownTexture, glf.internalFormat, GlAccess::BufferName(b), view.m_offset, view.m_size);
    if (gl.GetError() != GL_NO_ERROR) {
        GpuLog(2, "a typed buffer view in format %u is not possible here", unsigned(format));
        return false;
    }
    view.m_glTexture = view.m_ownTexture;
    view.m_glTarget = GL_TEXTURE_BUFFER;
    return true;
}

} // namespace

HRESULT Device::CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                         ShaderResourceView** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!resource) return E_INVALIDARG;
    // The view is filled in step by step and handed out only when `ok` became true. On refusal the
    // local reference releases it together with what it already made.
    Ref<ShaderResourceView> view(new ShaderResourceView(this, resource));
    bool ok = false;
    if (resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
        auto* b = static_cast<Buffer*>(resource);
        ShaderResourceViewDesc d = desc ? *desc : ShaderResourceViewDesc{};
        if (!desc) d.ViewDimension = SRV_DIMENSION_BUFFER;
        bool raw = d.ViewDimension == SRV_DIMENSION_BUFFEREX && (d.BufferExFlags & BUFFEREX_SRV_FLAG_RAW);
        // Raw and structured views need no GL texture: the byte range that BufferRange stored is
        // enough to bind them as storage blocks. Only typed views go on to MakeBufferTexture.
        bool structured = b->m_desc.MiscFlags & RESOURCE_MISC_BUFFER_STRUCTURED;
        view->m_desc = d;
        view->m_format = d.Format;
        if (!(b->m_desc.BindFlags & BIND_SHADER_RESOURCE)) GpuLog(2, "CreateShaderResourceView: buffer not bound as a shader resource");
        else if (BufferRange(*b, d.Format, d.FirstElement, d.NumElements, raw, *view))
            ok = raw || structured || MakeBufferTexture(*view, *b, d.Format);
    } else {
        auto* t = static_cast<Texture*>(resource);
        ShaderResourceViewDesc d = desc ? *desc : ShaderResourceViewDesc{};
        // Without a description the view takes the shape of the whole texture, read back from its
        // GL target. For a cube array the size is counted in cubes, so 12 slices become 2, and the
        // switch below multiplies by 6 again.
        if (!desc) {
            bool array = t->m_arraySize > 1;
            switch (t->m_target) {
            case GL_TEXTURE_1D: d.ViewDimension = SRV_DIMENSION_TEXTURE1D; break;
            case GL_TEXTURE_1D_ARRAY: d.ViewDimension = SRV_DIMENSION_TEXTURE1DARRAY; break;
            case GL_TEXTURE_3D: d.ViewDimension = SRV_DIMENSION_TEXTURE3D; break;
            case GL_TEXTURE_CUBE_MAP: d.ViewDimension = SRV_DIMENSION_TEXTURECUBE; break;
            case GL_TEXTURE_CUBE_MAP_ARRAY: d.ViewDimension = SRV_DIMENSION_TEXTURECUBEARRAY; d.ArraySize = t->m_arraySize / 6; break;
            case GL_TEXTURE_2D_MULTISAMPLE: d.ViewDimension = SRV_DIMENSION_TEXTURE2DMS; break;
            case GL_TEXTURE_2D_MULTISAMPLE_ARRAY: d.ViewDimension = SRV_DIMENSION_TEXTURE2DMSARRAY; break;
            default: d.ViewDimension = array ? SRV_DIMENSION_TEXTURE2DARRAY : SRV_DIMENSION_TEXTURE2D; break;
            }
        }
        if (d.Format == FORMAT_UNKNOWN) d.Format = t->m_format;
        view->m_desc = d;
        view->m_format = d.Format;
        // A first level beyond the texture gives 0 levels, which is refused below together with an
        // empty slice range.
        uint32_t levels = Remaining(d.MipLevels, d.MostDetailedMip, t->m_mipLevels);
        uint32_t first = d.FirstArraySlice, layers = 1;
        GLenum target = GL_TEXTURE_2D;
        switch (d.ViewDimension) {
        case SRV_DIMENSION_TEXTURE1D: target = GL_TEXTURE_1D; first = 0; break;
        case SRV_DIMENSION_TEXTURE1DARRAY: target = GL_TEXTURE_1D_ARRAY; layers = Remaining(d.ArraySize, first, t->Layers()); break;
        case SRV_DIMENSION_TEXTURE2D: target = GL_TEXTURE_2D; first = 0; break;
        case SRV_DIMENSION_TEXTURE2DARRAY: target = GL_TEXTURE_2D_ARRAY; layers = Remaining(d.ArraySize, first, t->Layers()); break;
        case SRV_DIMENSION_TEXTURE2DMS: target = GL_TEXTURE_2D_MULTISAMPLE; first = 0; levels = 1; break;
        case SRV_DIMENSION_TEXTURE2DMSARRAY: target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY; levels = 1; layers = Remaining(d.ArraySize, first, t->Layers()); break;
        case SRV_DIMENSION_TEXTURE3D: target = GL_TEXTURE_3D; first = 0; break;
        case SRV_DIMENSION_TEXTURECUBE: target = GL_TEXTURE_CUBE_MAP; first = 0; layers = 6; break;
        case SRV_DIMENSION_TEXTURECUBEARRAY:
            target = GL_TEXTURE_CUBE_MAP_ARRAY;
            // ArraySize counts cubes here while FirstArraySlice counts slices: 2 cubes make 12
            // layers. -1 takes the slices that remain after the first.
            layers = d.ArraySize == uint32_t(-1) ? t->Layers() - first : d.ArraySize * 6;
            break;
        // An unknown dimension has no target; zero levels sends it to the refusal below.
        default: levels = 0; break;
        }
        // Each line compares two yes-or-no answers, so it fails both when a 1D, 3D or multisampled
        // texture is viewed as something else and when another texture is viewed as one of these.
        bool dimensionFits = (t->GetType() == RESOURCE_DIMENSION_TEXTURE1D) == (target == GL_TEXTURE_1D || target == GL_TEXTURE_1D_ARRAY) &&
                             (t->GetType() == RESOURCE_DIMENSION_TEXTURE3D) == (target == GL_TEXTURE_3D) &&
                             (t->m_sampleCount > 1) == (target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY);
        if (!(t->m_bindFlags & BIND_SHADER_RESOURCE))
            GpuLog(2, "CreateShaderResourceView: texture not bound as a shader resource");
        else if (!dimensionFits || levels == 0 || layers == 0 || first + layers > t->Layers())
            GpuLog(2, "CreateShaderResourceView: view dimension %u does not fit the texture", unsigned(d.ViewDimension));
        else
            ok = MakeTextureView(*view, *t, target, d.Format, d.MostDetailedMip, levels, first, layers);
    }
    if (!ok) return E_INVALIDARG;
    return Hand(std::move(view), out);
}

HRESULT Device::CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!resource || resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
        GpuLog(2, "CreateRenderTargetView: render targets are textures");
        return E_INVALIDARG;
    }
    auto* t = static_cast<Texture*>(resource);
    if (!(t->m_bindFlags & BIND_RENDER_TARGET)) {
        GpuLog(2, "CreateRenderTargetView: texture not bound as a render target");
        return E_INVALIDARG;
    }
    RenderTargetViewDesc d = desc ? *desc : RenderTargetViewDesc{};
    if (d.Format == FORMAT_UNKNOWN) d.Format = t->m_format;
    // Without a description the view covers all slices of an array or all depth slices of a 3D
    // texture; -1 stands for the rest in Remaining.
    if (!desc) d.ArraySize = t->Layers() > 1 || t->GetType() == RESOURCE_DIMENSION_TEXTURE3D ? uint32_t(-1) : 1;
    Ref<RenderTargetView> view(new RenderTargetView(this, resource));
    view->m_desc = d;
    view->m_format = d.Format;
    // The slices of a 3D texture halve with each level: a depth of 16 leaves 4 slices at mip 2.
    // That smaller number is the limit the slice range is checked against.
    uint32_t layerTotal = t->GetType() == RESOURCE_DIMENSION_TEXTURE3D ? t->LevelDepth(d.MipSlice) : t->Layers();
    bool arrayView = d.ViewDimension == RTV_DIMENSION_TEXTURE1DARRAY || d.ViewDimension == RTV_DIMENSION_TEXTURE2DARRAY ||
                     d.ViewDimension == RTV_DIMENSION_TEXTURE2DMSARRAY || d.ViewDimension == RTV_DIMENSION_TEXTURE3D ||
                     (!desc && layerTotal > 1);
    uint32_t first = arrayView ? d.FirstArraySlice : 0;
    uint32_t layers = arrayView ? Remaining(d.ArraySize, first, layerTotal) : 1;
    bool ok = d.MipSlice < t->m_mipLevels && layers > 0;
    if (ok) {
        GLenum internal = GetGlFormat(d.Format).internalFormat;
        // In its own format the texture itself is attached, with level and slices chosen at
        // attachment, so no second GL object is needed. Depth storage also goes this way.
        if (internal == t->m_storageFormat || GlIsDepthInternal(t->m_storageFormat)) {
            view->m_glTexture = t->m_texture;
            view->m_glTarget = t->m_target;
            view->m_firstLevel = d.MipSlice;
            view->m_firstLayer = first;
            view->m_layerCount = layers;
            view->m_allLayers = arrayView && layers == layerTotal && layerTotal > 1;
        } else if (t->GetType() == RESOURCE_DIMENSION_TEXTURE3D) {
            // GL can view a 3D texture only as another 3D texture, so its slices cannot be reached
            // through the array view used below.
            GpuLog(2, "CreateRenderTargetView: a 3D texture renders in its own format only");
            ok = false;
        } else {
            // Another format of the family: a view of that level and those slices.
            GLenum target = t->m_sampleCount > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY
                            : t->GetType() == RESOURCE_DIMENSION_TEXTURE1D ? GL_TEXTURE_1D_ARRAY
                                                                           : GL_TEXTURE_2D_ARRAY;
            ok = MakeTextureView(*view, *t, target, d.Format, d.MipSlice, 1, first, layers);
            // The GL view made above starts at the chosen level and slice, and numbers its own
            // from 0. For mip 2 and slices 3 to 4 the attachment is level 0, layers 0 to 1;
            // keeping the resource's numbers would select outside the view.
            view->m_firstLevel = 0;
            view->m_firstLayer = 0;
            view->m_layerCount = layers;
            view->m_allLayers = layers > 1;
        }
    } else {
        GpuLog(2, "CreateRenderTargetView: mip %u or slices outside the texture", d.MipSlice);
    }
    if (!ok) return E_INVALIDARG;
    return Hand(std::move(view), out);
}

HRESULT Device::CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!resource || resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
        GpuLog(2, "CreateDepthStencilView: depth stencils are textures");
        return E_INVALIDARG;
    }
    auto* t = static_cast<Texture*>(resource);
    // Both the bind flag and the format GL actually stores are checked, since the attachment works
    // only with depth storage.
    if (!(t->m_bindFlags & BIND_DEPTH_STENCIL) || !GlIsDepthInternal(t->m_storageFormat)) {
        GpuLog(2, "CreateDepthStencilView: texture not bound as a depth stencil");
        return E_INVALIDARG;
    }
    DepthStencilViewDesc d = desc ? *desc : DepthStencilViewDesc{};
    if (d.Format == FORMAT_UNKNOWN) d.Format = t->m_format;
    Ref<DepthStencilView> view(new DepthStencilView(this, resource));
    view->m_desc = d;
    view->m_format = d.Format;
    view->m_dsvFlags = d.Flags;
    bool arrayView = d.ViewDimension == DSV_DIMENSION_TEXTURE1DARRAY || d.ViewDimension == DSV_DIMENSION_TEXTURE2DARRAY ||
                     d.ViewDimension == DSV_DIMENSION_TEXTURE2DMSARRAY || (!desc && t->Layers() > 1);
    uint32_t first = arrayView ? d.FirstArraySlice : 0;
    uint32_t layers = arrayView ? Remaining(d.ArraySize, first, t->Layers()) : 1;
    // Remaining gives 0 layers when the first slice lies outside the texture, so one test covers a
    // bad slice range as well as a bad level.
    if (d.MipSlice >= t->m_mipLevels || layers == 0) {
        GpuLog(2, "CreateDepthStencilView: mip %u or slices outside the texture", d.MipSlice);
        return E_INVALIDARG;
    }
    // The texture itself is attached in its storage format; no texture view is made, so the level
    // and slices stored here are the resource's own numbers.
    view->m_glTexture = t->m_texture;
    view->m_glTarget = t->m_target;
    view->m_firstLevel = d.MipSlice;
    view->m_firstLayer = first;
    view->m_layerCount = layers;
    view->m_allLayers = arrayView && layers == t->Layers() && layers > 1;
    return Hand(std::move(view), out);
}

HRESULT Device::CreateUnorderedAccessView(Resource* resource, const UnorderedAccessViewDesc* desc,
                                          UnorderedAccessView** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!resource) return E_INVALIDARG;
    Ref<UnorderedAccessView> view(new UnorderedAccessView(this, resource));
    bool ok = false;
    if (resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
        auto* b = static_cast<Buffer*>(resource);
        UnorderedAccessViewDesc d = desc ? *desc : UnorderedAccessViewDesc{};
        // A buffer has just one kind of unordered access view, so whatever dimension was given is
        // overwritten.
        d.ViewDimension = UAV_DIMENSION_BUFFER;
        bool raw = d.Flags & BUFFER_UAV_FLAG_RAW;
        bool structured = b->m_desc.MiscFlags & RESOURCE_MISC_BUFFER_STRUCTURED;
        view->m_desc = d;
        view->m_format = d.Format;
        view->m_uavFlags = d.Flags;
        if (!(b->m_desc.BindFlags & BIND_UNORDERED_ACCESS))
            GpuLog(2, "CreateUnorderedAccessView: buffer not bound for unordered access");
        else if ((d.Flags & (BUFFER_UAV_FLAG_APPEND | BUFFER_UAV_FLAG_COUNTER)) && !structured)
            GpuLog(2, "CreateUnorderedAccessView: append and counter views need a structured buffer");
        else if (BufferRange(*b, d.Format, d.FirstElement, d.NumElements, raw, *view)) {
            ok = raw || structured || MakeBufferTexture(*view, *b, d.Format);
            // Only typed views are bound as images and need an image format. Raw and structured
            // ones are storage blocks.
            if (!raw && !structured) view->m_imageFormat = GetGlFormat(d.Format).internalFormat;
            view->m_imageQualifier = GetGlFormat(d.Format).imageQualifier;
            if (ok && (d.Flags & (BUFFER_UAV_FLAG_APPEND | BUFFER_UAV_FLAG_COUNTER))) {
                // The hidden counter of an append or counter view is a buffer of its own, 4 bytes,
                // starting at 0. It belongs to the view, so two views of one buffer count
                // separately.
                const uint32_t zero = 0;
                gl.CreateBuffers(1, &view->m_counterBuffer);
                gl.NamedBufferStorage(view->m_counterBuffer, 4, &zero, GL_DYNAMIC_STORAGE_BIT);
            }
        }
    } else {
        auto* t = static_cast<Texture*>(resource);
        UnorderedAccessViewDesc d = desc ? *desc : UnorderedAccessViewDesc{};
        if (d.Format == FORMAT_UNKNOWN) d.Format = t->m_format;
        if (!desc) {
            d.ViewDimension = t->GetType() == RESOURCE_DIMENSION_TEXTURE3D ? UAV_DIMENSION_TEXTURE3D
                              : t->GetType() == RESOURCE_DIMENSION_TEXTURE1D
                                  ? (t->Layers() > 1 ? UAV_DIMENSION_TEXTURE1DARRAY : UAV_DIMENSION_TEXTURE1D)
                                  : (t->Layers() > 1 ? UAV_DIMENSION_TEXTURE2DARRAY : UAV_DIMENSION_TEXTURE2D);
        }
        view->m_desc = d;
        view->m_format = d.Format;
        const FormatInfo& viewInfo = GetFormatInfo(d.Format);
        const FormatInfo& texInfo = GetFormatInfo(t->m_format);
        bool arrayView = d.ViewDimension == UAV_DIMENSION_TEXTURE1DARRAY ||
                         d.ViewDimension == UAV_DIMENSION_TEXTURE2DARRAY || d.ViewDimension == UAV_DIMENSION_TEXTURE3D;
        // As for render targets, the depth slices of a 3D texture at the chosen mip stand in for
        // its layers.
        uint32_t layerTotal = t->GetType() == RESOURCE_DIMENSION_TEXTURE3D ? t->LevelDepth(d.MipSlice) : t->Layers();
        uint32_t first = arrayView ? d.FirstArraySlice : 0;
        uint32_t layers = arrayView ? Remaining(d.ArraySize, first, layerTotal) : 1;
        if (!(t->m_bindFlags & BIND_UNORDERED_ACCESS)) {
            GpuLog(2, "CreateUnorderedAccessView: texture not bound for unordered access");
        } else if (d.MipSlice >= t->m_mipLevels || layers == 0 || !viewInfo.supported || viewInfo.blockSize != 1 ||
                   viewInfo.typeless) {
            // Typeless views are refused as Direct3D refuses them: GL would
            // write through some format of the family, not the caller's bits.
            GpuLog(2, "CreateUnorderedAccessView: mip %u, slices or format %u do not fit the texture", d.MipSlice,
                   unsigned(d.Format));
        } else if (texInfo.blockSize == 4) {
            // Block-compressed texture written as one integer texel per block:
            // a twin integer texture, copied back after each write.
            if (viewInfo.bytesPerBlock != texInfo.bytesPerBlock || t->GetType() != RESOURCE_DIMENSION_TEXTURE2D) {
                GpuLog(2, "CreateUnorderedAccessView: format %u cannot write blocks of format %u",
                       unsigned(d.Format), unsigned(t->m_format));
            } else {
                Texture2DDesc twinDesc;
                // One texel for each 4x4 block, rounded up so a partly filled block at the edge
                // still has one: a width of 10 gives 3.
                twinDesc.Width = (t->LevelWidth(d.MipSlice) + 3) / 4;
                twinDesc.Height = (t->LevelHeight(d.MipSlice) + 3) / 4;
                twinDesc.ArraySize = t->Layers();
                twinDesc.Format = d.Format;
                twinDesc.BindFlags = BIND_UNORDERED_ACCESS;
                Texture2D* twin = nullptr;
                if (SUCCEEDED(CreateTexture2D(&twinDesc, nullptr, &twin))) {
                    // The twin starts with the blocks the texture already holds, so shader reads
                    // and partial writes see the old contents. The size is counted in texels of
                    // the compressed source, hence the factor of 4.
                    gl.CopyImageSubData(t->m_texture, t->m_target, GLint(d.MipSlice), 0, 0, 0, twin->m_texture,
                                        twin->m_target, 0, 0, 0, 0, GLsizei(twinDesc.Width * 4),
                                        GLsizei(twinDesc.Height * 4), GLsizei(t->Layers()));
                    // The view keeps the reference that CreateTexture2D gave. From here the view
                    // binds the twin, whose only content is the chosen mip, so the level is 0
                    // while the slice numbers stay those of the resource.
                    view->m_twin = twin;
                    view->m_glTexture = twin->m_texture;
                    view->m_glTarget = twin->m_target;
                    view->m_firstLevel = 0;
                    view->m_firstLayer = first;
                    view->m_layerCount = layers;
                    view->m_allLayers = arrayView;
                    view->m_imageFormat = GetGlFormat(d.Format).internalFormat;
            view->m_imageQualifier = GetGlFormat(d.Format).imageQualifier;
                    ok = true;
                }
            }
        } else if (GetFormatInfo(d.Format).bytesPerBlock != texInfo.bytesPerBlock) {
            GpuLog(2, "CreateUnorderedAccessView: format %u has another texel size than format %u",
                   unsigned(d.Format), unsigned(t->m_format));
        } else {
            // The texture is bound as an image directly. GL reinterprets texels of equal size at
            // the binding, so after the size check above another format of the same size needs no
            // texture view.
            view->m_glTexture = t->m_texture;
            view->m_glTarget = t->m_target;
            view->m_firstLevel = d.MipSlice;
            view->m_firstLayer = first;
            view->m_layerCount = layers;
            view->m_allLayers = arrayView;
            view->m_imageFormat = GetGlFormat(d.Format).internalFormat;
            view->m_imageQualifier = GetGlFormat(d.Format).imageQualifier;
            ok = true;
        }
    }
    if (!ok) return E_INVALIDARG;
    return Hand(std::move(view), out);
}

// ------------------------------------------------------------------ shaders

#define TESS_GPU_CREATE_SHADER(Name, Stage)                                                \
    HRESULT Device::Create##Name(const void* blob, size_t size, Name** out)                 \
    {                                                                                      \
        Shader* shader = nullptr;                                                          \
        HRESULT hr = CreateShader(Stage, blob, size, &shader);                             \
        if (FAILED(hr)) return hr;                                                         \
        return Hand(Ref<Name>(static_cast<Name*>(shader)), out);                           \
    }
// Each line defines one public create method. The cast fits because CreateShader refuses a blob of
// another stage and makes the class that belongs to the stage. The new Ref takes over the one
// reference CreateShader gave and Hand passes it on, so the count does not change.
TESS_GPU_CREATE_SHADER(VertexShader, STAGE_VERTEX)
TESS_GPU_CREATE_SHADER(HullShader, STAGE_HULL)
TESS_GPU_CREATE_SHADER(DomainShader, STAGE_DOMAIN)
TESS_GPU_CREATE_SHADER(GeometryShader, STAGE_GEOMETRY)
TESS_GPU_CREATE_SHADER(PixelShader, STAGE_PIXEL)
TESS_GPU_CREATE_SHADER(ComputeShader, STAGE_COMPUTE)
#undef TESS_GPU_CREATE_SHADER

HRESULT Device::CreateShader(ShaderStage stage, const void* data, size_t size, Shader** out)
{
    TESS_CHECK_MAIN_THREAD();
    ShaderBlob blob;
    if (!ShaderBlob::Parse(data, size, blob)) return E_INVALIDARG;
    // The stage comes from the blob itself, so a blob given to the wrong create method is refused
    // before it can be looked up or cast to the wrong class.
    if (blob.stage != stage) {
        GpuLog(2, "a %s shader blob cannot make a %s shader", kStageName[blob.stage], kStageName[stage]);
        return E_INVALIDARG;
    }
    // A blob made into a shader before gives that shader: the driver
    // compiles and links its program once, and makes the program's machine
    // code once for each state it is used in, not once per effect that
    // holds the same pass. Everything the shader tracks (the constant
    // buffers uploaded to its program, its image variants) is the program's.
    std::string key(static_cast<const char*>(data), size);
    // The whole blob is the key, so only identical bytes share a shader. The map holds plain
    // pointers without a reference; Share adds one for the caller. With sharing switched off
    // nothing is entered below, so nothing is found here.
    if (const auto made = m_shaders.find(key); made != m_shaders.end()) {
        ++m_sharedShaders;
        return Hand(Ref<Shader>::Share(made->second), out);
    }
    Ref<Shader> shader;
    switch (stage) {
    case STAGE_VERTEX: shader.Reset(new VertexShader(this)); break;
    case STAGE_HULL: shader.Reset(new HullShader(this)); break;
    case STAGE_DOMAIN: shader.Reset(new DomainShader(this)); break;
    case STAGE_GEOMETRY: shader.Reset(new GeometryShader(this)); break;
    case STAGE_PIXEL: shader.Reset(new PixelShader(this)); break;
    default: shader.Reset(new ComputeShader(this)); break;
    }
    shader->m_inputs = blob.inputs;
    shader->m_source = std::move(blob.source);
    shader->m_bindings = std::move(blob.bindings);
    shader->m_textHash = ProgramWorker::TextHash(shader->m_source);
    // A text a start on this driver linked and never bound is linked at
    // its shader's first bind, if any.
    shader->m_linkAtBind = m_linkAtBind.count(shader->m_textHash) != 0;
    // A shader left to its first bind has no program yet and its creation still succeeds. A text
    // linked now reports a failure here, and the local reference then releases the shader before
    // it was entered in the map.
    if (shader->m_linkAtBind)
        ++m_leftToBind;
    else if (!LinkShader(*shader))
        return E_INVALIDARG;
    // try_emplace leaves an existing entry alone, so a text that was already bound is not marked
    // unbound when another shader is made from it.
    m_textsBound.try_emplace(shader->m_textHash, false);
    for (const ShaderBinding& b : shader->m_bindings) shader->m_imageCount += b.kind == ShaderBindingKind::Image;
    // The shader keeps the address of the key stored in the map, not a copy of the blob. It stays
    // valid as long as the entry does, and ForgetShader uses it to remove that entry.
    if (m_shareShaders) shader->m_blobKey = &m_shaders.emplace(std::move(key), shader.Get()).first->first;
    return Hand(std::move(shader), out);
}

bool Device::LinkShader(Shader& shader)
{
    // The first program is entered under the empty variant key, which stands for the text as
    // written. SelectShaderVariant can thus come back to it and save its state. Compute shaders
    // also have their known image variants offered before they are asked for.
    if (!LinkProgram(shader, shader.m_source)) return false;
    if (shader.m_stage == STAGE_COMPUTE) OfferVariants(shader.m_bindings, shader.m_source);
    shader.m_variants.emplace(std::string(), Shader::Variant{shader.m_program, shader.m_entries});
    return true;
}

void Device::ShaderBound(Shader& shader)
{
    TESS_CHECK_MAIN_THREAD();
    // Only the first bind gets past this line, so later binds cost one test. The text is then
    // marked as used, and a link that was put off is done once: the flag is cleared before
    // linking, so a failure is not tried again.
    if (std::exchange(shader.m_bound, true)) return;
    m_textsBound[shader.m_textHash] = true;
    if (!std::exchange(shader.m_linkAtBind, false)) return;
    ++m_linkedAtBind;
    // Linked on this driver before: a failure now is reported as at the
    // shader's making, and what uses it is skipped (m_program stays 0).
    if (!LinkShader(shader)) GpuLog(2, "%s shader left to its first bind does not link", kStageName[shader.m_stage]);
}

std::vector<DispatchRecord> Device::GetUnboundTexts() const
{
    std::vector<DispatchRecord> unbound;
    // Lists the texts made into shaders in this run that no bind has touched. Given to
    // SetFirstDispatchOrder, these records make CreateShader put off linking the same texts until
    // they are bound.
    for (const auto& [hash, bound] : m_textsBound)
        if (!bound) unbound.push_back({hash, DispatchRecord::kUnbound});
    return unbound;
}

void Device::ForgetShader(const Shader& shader)
{
    // The plain pointer in the map must go before the shader does, or a later CreateShader with
    // the same blob would share a dead object. A shader made with sharing off has no key and
    // nothing to remove.
    if (shader.m_blobKey) m_shaders.erase(*shader.m_blobKey);
}

namespace {

// The colour outputs a pixel program declares, one bit per location, read
// from its GLSL (the translator gives every output its location). All bits
// when a declaration is of another form, so nothing is ever masked by
// mistake.
bool CutsSurfaces(ShaderStage stage, const std::string& glsl)
{
    // Looks for the word as a whole name: "discard;" counts, "discarded" and "my_discard" do not.
    // A hit inside a longer name is passed over and the search goes on behind it.
    auto names = [&glsl](const char* word) {
        const size_t length = std::strlen(word);
        for (size_t at = glsl.find(word); at != std::string::npos; at = glsl.find(word, at + length)) {
            const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
            if ((at == 0 || !part(glsl[at - 1])) && (at + length == glsl.size() || !part(glsl[at + length])))
                return true;
        }
        return false;
    };
    // A pixel program can drop samples or replace their depth or coverage; other stages can cut
    // geometry by clip and cull distances. Merely naming the word is enough, so a declaration or a
    // comment also counts.
    if (stage == STAGE_PIXEL) return names("discard") || names("gl_FragDepth") || names("gl_SampleMask");
    return names("gl_ClipDistance") || names("gl_CullDistance");
}

uint32_t PixelOutputMask(const std::string& glsl)
{
    // Works line by line and only on lines that begin with the declaration. Outputs at locations 0
    // and 2 give 1 | 4 = 5, and a text without outputs gives 0.
    uint32_t mask = 0;
    size_t start = 0;
    while (start < glsl.size()) {
        size_t end = glsl.find('\n', start);
        if (end == std::string::npos) end = glsl.size();
        const std::string line = glsl.substr(start, end - start);
        start = end + 1;
        const bool isOutput = line.rfind("out ", 0) == 0 || (line.rfind("layout(", 0) == 0 && line.find(") out ") != std::string::npos);
        if (!isOutput) continue;
        unsigned location = 0;
        // An output without a location, beyond bit 31 or declared as an array cannot be put into
        // one bit, so the whole mask is set and the search ends.
        if (std::sscanf(line.c_str(), "layout(location = %u)", &location) != 1 || location >= 32 ||
            line.find('[') != std::string::npos)
            return 0xFFFFFFFFu;
        mask |= 1u << location;
    }
    return mask;
}


// The texel type of a storage block's element type, for the block read as
// a buffer texture: its sampler type, GL format and the components kept of
// a fetched texel. False for any other element (structures, vec3s).
bool TexelTypeOf(const std::string& element, const char*& sampler, uint32_t& format, const char*& components)
{
    // A fetch returns four components, so shorter types keep a suffix that cuts the texel down: a
    // float is read as ".x". The strings are literals, so the pointers given out stay valid after
    // the call.
    static const struct {
        const char* element;
        const char* sampler;
        uint32_t format;
        const char* components;
    } kTypes[] = {{"vec4", "samplerBuffer", GL_RGBA32F, ""},     {"vec2", "samplerBuffer", GL_RG32F, ".xy"},
                  {"float", "samplerBuffer", GL_R32F, ".x"},     {"uvec4", "usamplerBuffer", GL_RGBA32UI, ""},
                  {"uvec2", "usamplerBuffer", GL_RG32UI, ".xy"}, {"uint", "usamplerBuffer", GL_R32UI, ".x"},
                  {"ivec4", "isamplerBuffer", GL_RGBA32I, ""},   {"ivec2", "isamplerBuffer", GL_RG32I, ".xy"},
                  {"int", "isamplerBuffer", GL_R32I, ".x"}};
    for (const auto& t : kTypes)
        if (element == t.element) {
            sampler = t.sampler;
            format = t.format;
            components = t.components;
            return true;
        }
    return false;
}

bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Rewrites the readonly storage blocks of the stage's bindings whose one
// member is a run-time array of plain elements, and which the source only
// indexes (with no brackets inside the index) or asks the length of, into
// buffer textures named after the block (behind "texels_"): an element read is
// the texel fetched, the length the texture's size. At most `units` blocks;
// the others (and any used otherwise) stay storage blocks. Returns the GL
// format of each block rewritten, by block name.
std::map<std::string, uint32_t> ReadStorageAsTexels(std::string& text, const std::vector<ShaderBinding>& bindings,
                                                    uint32_t units)
{
    std::map<std::string, uint32_t> rewritten;
    for (const ShaderBinding& b : bindings) {
        // Each rewritten block takes one texture unit, so the work stops once the stage's free
        // units are used up; later bindings then fall through as storage blocks.
        if (b.kind != ShaderBindingKind::StorageBuffer || rewritten.size() == units) continue;
        // Matches one exact form, for example "layout(binding = 3, std430) readonly buffer Verts {
        // vec4 _data[]; } v;". Group 1 is the element type, group 2 the instance name that the
        // uses are searched by. A block written in another way is not found and is left alone.
        const std::regex declaration("layout\\(binding = \\d+, std430\\) readonly buffer " + b.name +
                                     "\\s*\\{\\s*(\\w+) _data\\[\\];\\s*\\} (\\w+);");
        std::smatch found;
        if (!std::regex_search(text, found, declaration)) continue;
        const char* sampler = nullptr;
        const char* components = nullptr;
        uint32_t format = 0;
        if (!TexelTypeOf(found[1].str(), sampler, format, components)) continue;
        const std::string instance = found[2].str(), texels = "texels_" + b.name;
        const size_t declared = size_t(found.position(0)), declaredEnd = declared + size_t(found.length(0));
        // Every use outside the declaration, rewritten into a copy; any
        // other use leaves the block as it is.
        std::string out = text.substr(0, declared) + "uniform " + sampler + " " + texels + ";";
        bool usable = true;
        size_t at = declaredEnd;
        for (size_t next; usable && (next = text.find(instance, at)) != std::string::npos;) {
            out.append(text, at, next - at);
            const size_t after = next + instance.size();
            // The instance name may occur inside a longer one, as "v" does in "vec4". Such a hit
            // is copied unchanged and the search resumes behind it.
            if ((next > 0 && IsNamePart(text[next - 1])) || (after < text.size() && IsNamePart(text[after]))) {
                out.append(instance);
                at = after;
                continue;
            }
            // With the block above, "v._data.length()" becomes "textureSize(texels_Verts)" and
            // "v._data[i + 1]" becomes "texelFetch(texels_Verts, int(i + 1))". Neither pattern is
            // the start of the other, so the two tests cannot be confused.
            static const std::string kIndex = "._data[", kLength = "._data.length()";
            if (text.compare(after, kLength.size(), kLength) == 0) {
                out += "textureSize(" + texels + ")";
                at = after + kLength.size();
            } else if (text.compare(after, kIndex.size(), kIndex) == 0) {
                const size_t first = after + kIndex.size(), close = text.find(']', first);
                const size_t open = text.find('[', first);
                // An index that itself holds a bracket, such as v._data[w[0]], would be cut at the
                // wrong closing bracket. The block is given up instead.
                if (close == std::string::npos || (open != std::string::npos && open < close)) {
                    usable = false;
                    break;
                }
                out += "texelFetch(" + texels + ", int(" + text.substr(first, close - first) + "))" + components;
                at = close + 1;
            } else {
                usable = false;
            }
        }
        // The name turning up before the declaration, even as part of another word, also leaves
        // the block alone, because that part of the text was copied without being searched. The
        // text is replaced only here, after all uses passed, so a rejected block leaves no
        // half-made change.
        if (!usable || text.find(instance, 0) < declared) continue;
        out.append(text, at, std::string::npos);
        text = std::move(out);
        rewritten[b.name] = format;
    }
    return rewritten;
}

} // namespace

std::string Device::ProgramText(ShaderStage stage, const std::vector<ShaderBinding>& bindings,
                                const std::string& text, std::map<std::string, uint32_t>& texelBlocks) const
{
    // The one place that decides what text is really compiled. LinkProgram, PrelinkShader and
    // FirstDraw all go through it, and must: a worker's program is found by its text, so a
    // difference between them would make it useless.
    std::string sourceText = text;
    if (stage == STAGE_VERTEX && m_vertexStorageAsTexels) {
        uint32_t textures = 0;
        // Every texture binding is counted, even one the compiler may drop, so the textures and
        // the rewritten blocks together stay within the 32 units of the stage.
        for (const ShaderBinding& b : bindings) textures += b.kind == ShaderBindingKind::Texture;
        if (textures < kTextureUnitsPerStage)
            texelBlocks = ReadStorageAsTexels(sourceText, bindings, kTextureUnitsPerStage - textures);
    }
    return sourceText;
}

bool Device::CanPrelink()
{
    TESS_CHECK_MAIN_THREAD();
    // The state is 0 before the first call, then 1 with a worker or -1 without, so the worker is
    // tried once and a failure is remembered.
    if (m_linkerState == 0) {
        const char* setting = std::getenv("TESSARINE_WORKER_CONTEXT");
        // One thread a processor the process may run on beside the main
        // thread's, at least one (it runs while the main thread waits for
        // the driver's draws) and at most three.
        cpu_set_t processors;
        // Counts the processors this process may use, taking 2 if the system does not say. Two
        // processors give one thread, three give two, and four or more give three.
        const int count = sched_getaffinity(0, sizeof(processors), &processors) == 0 ? CPU_COUNT(&processors) : 2;
        const int threads = std::clamp(count - 1, 1, 3);
        const bool prepare = DriverShaderCacheOn();
        if (!(setting && std::strcmp(setting, "0") == 0) && m_gl)
            m_linker = ProgramWorker::Create(*m_gl, threads, prepare);
        // The order may have been set before the worker existed. SetFirstDispatchOrder passes a
        // later one on by itself.
        if (m_linker) m_linker->SetOrder(m_dispatchOrder);
        m_linkerState = m_linker ? 1 : -1;
        if (m_linker) GpuLog(0, "programs offered ahead are linked on other OpenGL contexts, on threads of their own");
        if (m_linker && prepare && !m_dispatchOrder.empty())
            GpuLog(0, "the code of the compute programs a start dispatched first is made on those contexts too, "
                      "for the driver's shader cache");
    }
    return m_linker != nullptr;
}

// Offers a blob's program to the worker ahead of its shader. CanPrelink is asked first, since it
// makes the worker used below. Texts left to their first bind are skipped too, as linking them now
// would undo that choice.
void Device::PrelinkShader(const void* data, size_t size)
{
    ShaderBlob blob;
    // A live shader's blob gives that shader: nothing to link.
    if (!CanPrelink() || m_shaders.count(std::string(static_cast<const char*>(data), size)) ||
        !ShaderBlob::Parse(data, size, blob) || m_linkAtBind.count(ProgramWorker::TextHash(blob.source)))
        return;
    std::map<std::string, uint32_t> texelBlocks;
    m_linker->Offer(kStageGlShader[blob.stage], ProgramText(blob.stage, blob.bindings, blob.source, texelBlocks));
    if (blob.stage == STAGE_COMPUTE) OfferVariants(blob.bindings, blob.source);
}

void Device::FinishPrelinks()
{
    TESS_CHECK_MAIN_THREAD();
    if (m_linker) m_linker->Settle();
}

uint32_t Device::GetPrelinkedCount() const { return m_linker ? m_linker->m_handedOver : 0; }

uint32_t Device::GetPreparedCount() const { return m_linker ? m_linker->m_prepared.load() : 0; }

uint32_t Device::GetPreparedDrawCount() const { return m_linker ? m_linker->m_preparedDraws.load() : 0; }

void Device::FirstDispatch(const Shader& shader, const std::string& bound)
{
    // Records the first use of a compute program for a later start. A text the worker can prepare
    // by itself is recorded by hash alone; any other needs its bindings, and without them there is
    // nothing worth recording.
    std::string text = shader.m_source, variant;
    const bool plain = ProgramWorker::Prepares(GL_COMPUTE_SHADER, text);
    if (!plain && bound.empty()) return;
    // A program of other image formats than its text's: its text, and the
    // formats that make it from the text it was made with.
    std::string made;
    // The record's hash is that of the text really dispatched, while the appended part holds what
    // is needed to make it again: a space, the token, 16 hex digits of the original text's hash, a
    // dot and the variant key, such as "rgba8,". SetFirstDispatchOrder takes this apart.
    if (!shader.m_variantKey.empty()) {
        if (!VariantText(shader.m_source, shader.m_bindings, shader.m_variantKey, variant)) return;
        char hash[24];
        std::snprintf(hash, sizeof hash, "%016" PRIx64 ".", ProgramWorker::TextHash(shader.m_source));
        made = std::string(" ") + kVariantToken + hash + shader.m_variantKey;
        text = std::move(variant);
    }
    m_firstDispatches.push_back({ProgramWorker::TextHash(text), plain ? std::string() : bound + made});
    if (m_linker) m_linker->Dispatching(GL_COMPUTE_SHADER, text);
}

void Device::FirstDraw(const Shader& vertex, const Shader& pixel, const std::vector<uint32_t>& state,
                       const std::string& vertexBound, const std::string& pixelBound)
{
    std::map<std::string, uint32_t> texelBlocks;
    // The vertex text is hashed as it is compiled, after its storage blocks may have become
    // textures. ProgramText changes no other stage, so the pixel source is hashed as it stands.
    const uint64_t vertexHash =
            ProgramWorker::TextHash(ProgramText(STAGE_VERTEX, vertex.m_bindings, vertex.m_source, texelBlocks));
    char hashes[40];
    std::snprintf(hashes, sizeof hashes, "%016" PRIx64 ".%016" PRIx64, vertexHash,
                  ProgramWorker::TextHash(pixel.m_source));
    std::string bound = std::string(ProgramWorker::kDrawToken) + hashes + ':';
    char field[12];
    // The state follows the colon as hexadecimal numbers with commas between them: 1 and 255 give
    // "1,ff". Then come the vertex bindings, a slash and the pixel bindings, each with a leading
    // space if present, so the slash is there even when both are empty.
    for (size_t i = 0; i < state.size(); ++i) {
        std::snprintf(field, sizeof field, i ? ",%x" : "%x", state[i]);
        bound += field;
    }
    bound += (vertexBound.empty() ? "" : " " + vertexBound) + " /" + (pixelBound.empty() ? "" : " " + pixelBound);
    // A draw has two programs, so its record is filed under the hash of the two hashes written as
    // text. The worker is told of the same number.
    const uint64_t pair = ProgramWorker::TextHash(hashes);
    m_firstDispatches.push_back({pair, bound});
    if (m_linker) m_linker->Drawing(pair);
}

void Device::SetFirstDispatchOrder(const std::vector<DispatchRecord>& dispatches)
{
    // Replaces what an earlier call set. Records marked unbound go to the set that CreateShader
    // consults; the others keep their order. Shaders made before this call have already been
    // linked or not, so it has to come before the shaders it is meant to affect.
    m_dispatchOrder.clear();
    m_linkAtBind.clear();
    for (const DispatchRecord& d : dispatches)
        if (d.bound == DispatchRecord::kUnbound)
            m_linkAtBind.insert(d.hash);
        else
            m_dispatchOrder.push_back(d);
    m_variantKeys.clear();
    for (DispatchRecord& d : m_dispatchOrder) {
        // The variant's token last: "<token><hash of the text>.<formats>".
        const size_t token = d.bound.rfind(std::string(" ") + kVariantToken);
        if (token == std::string::npos) continue;
        const std::string made = d.bound.substr(token + 2);
        d.bound.resize(token);
        char* end = nullptr;
        const uint64_t text = std::strtoull(made.c_str(), &end, 16);
        const size_t formats = size_t(end - made.c_str());
        // The text may come from outside the program, so it is checked: exactly 16 hex digits, a
        // dot, then only characters that occur in format names and their commas. Otherwise the
        // variant is dropped and the record itself is kept.
        if (formats != 16 || made[formats] != '.' ||
            made.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_,", formats + 1) != std::string::npos)
            continue;
        m_variantKeys[text].push_back(made.substr(formats + 1));
    }
    if (m_linker) m_linker->SetOrder(m_dispatchOrder);
}

void Device::OfferVariants(const std::vector<ShaderBinding>& bindings, const std::string& text)
{
    // Variants are filed under the hash of the original text, the one known when a shader is made.
    // A key that no longer fits the bindings makes VariantText fail and is passed over.
    const auto keys = m_variantKeys.find(ProgramWorker::TextHash(text));
    if (!m_linker || keys == m_variantKeys.end()) return;
    std::string variant;
    for (const std::string& key : keys->second)
        if (VariantText(text, bindings, key, variant)) m_linker->Offer(GL_COMPUTE_SHADER, variant);
}

std::string Device::GetDriverTag() const { return m_gl ? BoundState::DriverTag() : std::string(); }

// Makes the program, gives each binding its GL unit and notes what was given. The shader's
// program, entries and flags are written only at the end, so after a failure it still has its
// earlier program. SelectShaderVariant calls it again with changed text on a live shader.
bool Device::LinkProgram(Shader& shader, const std::string& givenText)
{
    ShaderStage stage = shader.m_stage;
    std::map<std::string, uint32_t> texelBlocks;
    const std::string sourceText = ProgramText(stage, shader.m_bindings, givenText, texelBlocks);
    if (!texelBlocks.empty() && !std::exchange(m_toldVertexTexels, true))
        GpuLog(0, "vertex shaders read their storage blocks of plain elements as buffer textures");
    // A program the worker linked from the same text, else linked here.
    GLuint program = m_linker ? m_linker->Take(kStageGlShader[stage], sourceText) : 0;
    // Take gives 0 when the worker has no program for this text; the program is then compiled and
    // linked on this thread.
    if (!program) {
        const char* source = sourceText.c_str();
        program = gl.CreateShaderProgramv(kStageGlShader[stage], 1, &source);
    }
    GLint linked = GL_FALSE;
    if (program) gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = "no program";
        if (program) gl.GetProgramInfoLog(program, sizeof(log), nullptr, log);
        GpuLog(2, "%s shader does not compile: %s", kStageName[stage], log);
        if (program) gl.DeleteProgram(program);
        return false;
    }
    std::vector<Shader::Entry> entries;
    uint32_t textures = 0, storage = 0;
    bool compute = stage == STAGE_COMPUTE;
    bool usesUnorderedAccess = false;
    bool ok = true;
    for (const ShaderBinding& b : shader.m_bindings) {
        Shader::Entry e{b.kind, b.slot, b.samplerSlot, 0, -1, 0};
        // The position in the binding list is kept because entries of unused bindings are left out
        // below, so the two lists do not run in step.
        e.binding = uint32_t(&b - shader.m_bindings.data());
        const char* name = b.name.c_str();
        switch (b.kind) {
        case ShaderBindingKind::ConstantBufferFlat: {
            if (b.slot >= kConstantBufferSlots) { ok = false; break; }
            e.location = gl.GetUniformLocation(program, name);
            // The compiler removed the name as unused. The continue acts on the loop, so the
            // binding gets no entry and takes no unit. The same is done for the other kinds.
            if (e.location < 0) continue;
            e.vec4Count = b.size;
            break;
        }
        case ShaderBindingKind::ConstantBufferBlock: {
            if (b.slot >= kConstantBufferSlots) { ok = false; break; }
            GLuint index = gl.GetUniformBlockIndex(program, name);
            if (index == GL_INVALID_INDEX) continue;
            // Blocks have fixed units by stage and slot, so a constant buffer bound to a slot
            // needs no look-up in the program.
            e.unit = stage * kConstantBufferSlots + b.slot;
            gl.UniformBlockBinding(program, index, e.unit);
            break;
        }
        case ShaderBindingKind::Texture: {
            if (b.slot >= kShaderResourceSlots || (b.samplerSlot != ShaderBlob::kNoSampler && b.samplerSlot >= kSamplerSlots)) { ok = false; break; }
            GLint location = gl.GetUniformLocation(program, name);
            if (location < 0) continue;
            if (textures == kTextureUnitsPerStage) {
                GpuLog(2, "%s shader samples more than %u textures; this platform allows %u per stage",
                       kStageName[stage], kTextureUnitsPerStage, kTextureUnitsPerStage);
                ok = false;
                break;
            }
            // Units are given in order of use and not by slot: a pixel shader that reads only
            // slots 3 and 90 gets units 128 and 129. That is how slots beyond 32 fit.
            // ProgramUniform sets the value without making the program current.
            e.unit = stage * kTextureUnitsPerStage + textures++;
            gl.ProgramUniform1i(program, location, GLint(e.unit));
            break;
        }
        case ShaderBindingKind::Image: {
            if (b.slot >= kUnorderedAccessSlots) { ok = false; break; }
            GLint location = gl.GetUniformLocation(program, name);
            if (location < 0) continue;
            // Images use the slot itself, with compute in a second range behind the graphics
            // stages, so a dispatch does not replace the images bound for drawing.
            e.unit = (compute ? kUnorderedAccessSlots : 0) + b.slot;
            gl.ProgramUniform1i(program, location, GLint(e.unit));
            usesUnorderedAccess = true;
            break;
        }
        case ShaderBindingKind::TexelBuffer: ok = false; break; // never in a blob
        case ShaderBindingKind::StorageBuffer:
            // ProgramText turned this block into a buffer texture, so it takes a texture unit and
            // needs no count check: the rewriting kept within the free units. The entry's kind is
            // changed, as it no longer matches the blob's binding.
            if (const auto texel = texelBlocks.find(b.name); texel != texelBlocks.end()) {
                if (b.slot >= kShaderResourceSlots) { ok = false; break; }
                GLint location = gl.GetUniformLocation(program, ("texels_" + b.name).c_str());
                if (location < 0) continue;
                e.kind = ShaderBindingKind::TexelBuffer;
                e.texelFormat = texel->second;
                e.unit = stage * kTextureUnitsPerStage + textures++;
                gl.ProgramUniform1i(program, location, GLint(e.unit));
                break;
            }
            [[fallthrough]];
        case ShaderBindingKind::RWStorageBuffer:
        case ShaderBindingKind::UavCounter: {
            uint32_t limit = b.kind == ShaderBindingKind::StorageBuffer ? kShaderResourceSlots : kUnorderedAccessSlots;
            if (b.slot >= limit) { ok = false; break; }
            GLuint index = gl.GetProgramResourceIndex(program, GL_SHADER_STORAGE_BLOCK, name);
            if (index == GL_INVALID_INDEX) continue;
            if (storage == kStorageCount[stage]) {
                GpuLog(2, "%s shader uses more than %u storage buffers; this platform allows %u per stage",
                       kStageName[stage], kStorageCount[stage], kStorageCount[stage]);
                ok = false;
                break;
            }
            // Storage units are also given in order: the third block used by a pixel shader gets
            // 32 + 2 = 34. Read-only blocks, writable blocks and counters draw on the same count.
            e.unit = kStorageBase[stage] + storage++;
            gl.ShaderStorageBlockBinding(program, index, e.unit);
            if (b.kind != ShaderBindingKind::StorageBuffer) usesUnorderedAccess = true;
            break;
        }
        }
        // A break inside the switch leaves only the switch, so the failure flag is tested here to
        // leave the loop.
        if (!ok) break;
        entries.push_back(e);
    }
    if (!ok) {
        GpuLog(2, "%s shader blob has bindings this device cannot make", kStageName[stage]);
        gl.DeleteProgram(program);
        return false;
    }
    // Direct3D's instance index never includes the start instance.
    GLint baseInstance = gl.GetUniformLocation(program, DriverWorkarounds::kBaseInstanceUniform);
    if (baseInstance >= 0) gl.ProgramUniform1i(program, baseInstance, 0);
    shader.m_program = program;
    shader.m_entries = std::move(entries);
    shader.m_usesUnorderedAccess = usesUnorderedAccess;
    if (stage == STAGE_PIXEL) shader.m_outputMask = PixelOutputMask(sourceText);
    // Both text scans use the compiled text, so they describe the program in use and not the
    // source before rewriting.
    shader.m_cutsSurfaces = CutsSurfaces(stage, sourceText);
    return true;
}

namespace {

// GLSL image format qualifiers, by the kind of value they read.
const char* const kFloatQualifiers[] = {"rgba32f", "rgba16f", "rg32f", "rg16f", "r11f_g11f_b10f", "r32f", "r16f",
                                        "rgba16", "rgb10_a2", "rgba8", "rg16", "rg8", "r16", "r8", "rgba16_snorm",
                                        "rgba8_snorm", "rg16_snorm", "rg8_snorm", "r16_snorm", "r8_snorm"};
const char* const kIntQualifiers[] = {"rgba32i", "rgba16i", "rgba8i", "rg32i", "rg16i", "rg8i", "r32i", "r16i", "r8i"};
const char* const kUintQualifiers[] = {"rgba32ui", "rgba16ui", "rgb10_a2ui", "rgba8ui", "rg32ui", "rg16ui",
                                       "rg8ui", "r32ui", "r16ui", "r8ui"};

int QualifierClass(const std::string& token)
{
    // Returns 1 for formats read as float, which includes the normalized ones such as rgba8, 2 for
    // signed and 3 for unsigned integers, and 0 for a word that is no format.
    for (const char* q : kFloatQualifiers) if (token == q) return 1;
    for (const char* q : kIntQualifiers) if (token == q) return 2;
    for (const char* q : kUintQualifiers) if (token == q) return 3;
    return 0;
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces the format qualifier in the layout of the image uniform `name`.
// False when the declaration or its qualifier is not found, or when the
// qualifier reads another kind of value.
bool ReplaceImageQualifier(std::string& source, const std::string& name, const char* qualifier)
{
    // Each place where the name stands alone is tried until one is a declaration. In
    // "layout(binding = 8, rgba32f) uniform image2D dst;" the word rgba32f is replaced; the use in
    // an imageStore call is passed over.
    for (size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
        if ((at > 0 && IsIdentifierChar(source[at - 1])) ||
            (at + name.size() < source.size() && IsIdentifierChar(source[at + name.size()])))
            continue;
        // The statement begins after the last semicolon or brace before the name. Only if that
        // stretch holds both "uniform" and "image" is it the declaration.
        size_t statement = source.find_last_of(";{}", at);
        statement = statement == std::string::npos ? 0 : statement + 1;
        std::string declaration = source.substr(statement, at - statement);
        if (declaration.find("uniform") == std::string::npos || declaration.find("image") == std::string::npos)
            continue;
        size_t open = source.find("layout", statement);
        if (open == std::string::npos || open > at) return false;
        open = source.find('(', open);
        size_t close = source.find(')', open);
        if (open == std::string::npos || close == std::string::npos || close > at) return false;
        // Walks the words inside the brackets. "binding" and the number are class 0 and are
        // skipped; the first format decides. It must be of the same class as the new one, because
        // an image type such as iimage2D accepts only formats of its own kind.
        for (size_t p = open + 1; p < close;) {
            while (p < close && !IsIdentifierChar(source[p])) ++p;
            size_t q = p;
            while (q < close && IsIdentifierChar(source[q])) ++q;
            std::string token = source.substr(p, q - p);
            int kind = QualifierClass(token);
            if (kind) {
                if (kind != QualifierClass(qualifier)) return false;
                source.replace(p, q - p, qualifier);
                return true;
            }
            p = q;
        }
        return false;
    }
    return false;
}

} // namespace

bool Device::VariantText(const std::string& text, const std::vector<ShaderBinding>& bindings,
                         const std::string& key, std::string& variant)
{
    // The key has one entry for each image binding, in binding order, each closed by a comma. With
    // three images "rgba8,,r32f," changes the first and third and leaves the second as written.
    // Too few entries fail inside the loop, too many at the final comparison.
    variant = text;
    size_t at = 0;
    for (const ShaderBinding& b : bindings) {
        if (b.kind != ShaderBindingKind::Image) continue;
        const size_t end = key.find(',', at);
        if (end == std::string::npos) return false;
        const std::string q = key.substr(at, end - at);
        at = end + 1;
        if (!q.empty() && !ReplaceImageQualifier(variant, b.name, q.c_str())) return false;
    }
    return at == key.size();
}

bool Device::SelectShaderVariant(Shader& shader, const std::string& key)
{
    // Switches the shader to the program made for these image formats, linking it on first use.
    // The common case of unchanged formats ends here.
    if (key == shader.m_variantKey) return true;
    auto found = shader.m_variants.find(key);
    if (found == shader.m_variants.end()) {
        // The views' formats decide how image loads convert: a program whose
        // qualifiers name them.
        std::string source;
        const bool ok = VariantText(shader.m_source, shader.m_bindings, key, source);
        // LinkProgram fills in the shader itself, so the current program and entries are set aside
        // and put back if it fails.
        std::vector<Shader::Entry> keep = shader.m_entries;
        uint32_t keepProgram = shader.m_program;
        if (!ok || !LinkProgram(shader, source)) {
            if (ok) GpuLog(2, "%s shader has no variant for the bound image formats", kStageName[shader.m_stage]);
            shader.m_program = keepProgram;
            shader.m_entries = std::move(keep);
            // Remembered as the current program, so the failure is not retried every call.
            found = shader.m_variants.emplace(key, Shader::Variant{keepProgram, shader.m_entries}).first;
        } else {
            found = shader.m_variants.emplace(key, Shader::Variant{shader.m_program, shader.m_entries}).first;
        }
    }
    // Park the current variant's upload state, then switch.
    auto current = shader.m_variants.find(shader.m_variantKey);
    // The entries carry what was last uploaded to their program. They are stored with the variant
    // being left and fetched again with it; otherwise the shader would take one program's uploads
    // for another's.
    if (current != shader.m_variants.end()) current->second.entries = shader.m_entries;
    shader.m_program = found->second.program;
    shader.m_entries = found->second.entries;
    shader.m_variantKey = key;
    return true;
}

// Builds a vertex array that joins the caller's elements to the inputs of the vertex shader in the
// blob. Locations come from that shader, so the layout belongs to shaders with the same inputs.
HRESULT Device::CreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* blobData,
                                  size_t blobSize, InputLayout** out)
{
    TESS_CHECK_MAIN_THREAD();
    ShaderBlob blob;
    if (!ShaderBlob::Parse(blobData, blobSize, blob)) return E_INVALIDARG;
    if (count > 32 || (count && !elements)) return E_INVALIDARG;
    Ref<InputLayout> layout(new InputLayout(this));
    gl.CreateVertexArrays(1, &layout->m_vao);
    // The running end of each slot, used by elements that ask to be appended. A 12-byte element
    // followed by two appended ones of 8 and 4 bytes gives offsets 0, 12 and 20.
    uint32_t slotOffset[kVertexBufferSlots] = {};
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const InputElementDesc& e = elements[i];
        const GlFormat& glf = GetGlFormat(e.Format);
        if (e.InputSlot >= kVertexBufferSlots || glf.vertexSize == 0 || !e.SemanticName) {
            GpuLog(2, "CreateInputLayout: element %u (%s) has slot %u or format %u that cannot be read", i,
                   e.SemanticName ? e.SemanticName : "?", e.InputSlot, unsigned(e.Format));
            ok = false;
            break;
        }
        uint32_t offset = e.AlignedByteOffset == APPEND_ALIGNED_ELEMENT ? slotOffset[e.InputSlot] : e.AlignedByteOffset;
        // Advanced before the test whether the shader reads the element, because an unread element
        // still takes up room in the vertex.
        slotOffset[e.InputSlot] = offset + GetFormatInfo(e.Format).bytesPerBlock;
        const ShaderInput* input = nullptr;
        for (const ShaderInput& in : blob.inputs)
            if (in.semanticIndex == e.SemanticIndex && strcasecmp(in.semantic.c_str(), e.SemanticName) == 0) input = &in;
        if (!input) continue; // the shader does not read it
        GLuint location = input->location;
        gl.EnableVertexArrayAttrib(layout->m_vao, location);
        if (glf.vertexInteger)
            gl.VertexArrayAttribIFormat(layout->m_vao, location, glf.vertexSize, glf.vertexType, offset);
        else
            gl.VertexArrayAttribFormat(layout->m_vao, location, glf.vertexSize, glf.vertexType,
                                       glf.vertexNormalized ? GL_TRUE : GL_FALSE, offset);
        gl.VertexArrayAttribBinding(layout->m_vao, location, e.InputSlot);
        // The divisor belongs to the slot, so all elements of a slot share it. A step rate of 0
        // means the same data for every instance in Direct3D, but 0 in GL means data for each
        // vertex; the huge divisor keeps the first instance's data instead.
        if (e.InputSlotClass == INPUT_PER_INSTANCE_DATA)
            gl.VertexArrayBindingDivisor(layout->m_vao, e.InputSlot,
                                         e.InstanceDataStepRate ? e.InstanceDataStepRate : 0x7FFFFFFF);
        layout->m_slotMask |= 1u << e.InputSlot;
    }
    // The reverse check: an extra element is ignored above, but an input without an element is
    // refused, as it would have no data to read. Names are compared without regard to case, as in
    // Direct3D.
    for (const ShaderInput& in : blob.inputs) {
        if (!ok) break;
        bool found = false;
        for (uint32_t i = 0; i < count; ++i)
            found |= in.semanticIndex == elements[i].SemanticIndex && elements[i].SemanticName &&
                     strcasecmp(in.semantic.c_str(), elements[i].SemanticName) == 0;
        if (!found) {
            GpuLog(2, "CreateInputLayout: the vertex shader reads %s%u, which the layout lacks", in.semantic.c_str(),
                   in.semanticIndex);
            ok = false;
        }
    }
    if (!ok) return E_INVALIDARG;
    return Hand(std::move(layout), out);
}

// ------------------------------------------------------------------ states

template <class T, class Desc>
HRESULT Device::CreateCachedState(const Desc& desc, const std::string& key, T** out)
{
    TESS_CHECK_MAIN_THREAD();
    // Equal descriptions give the same object, as in Direct3D. The cast relies on the first letter
    // of the key naming the kind. The map holds plain pointers, so ForgetState must remove a state
    // when it dies.
    auto found = m_stateCache.find(key);
    if (found != m_stateCache.end()) return Hand(Ref<T>::Share(static_cast<T*>(found->second)), out);
    Ref<T> state(new T(this, desc));
    if constexpr (std::is_same_v<T, SamplerState>) {
        GLuint s = 0;
        gl.CreateSamplers(1, &s);
        state->m_sampler = s;
        // Direct3D packs the filter into bits: 0x1 linear between levels, 0x4 linear
        // magnification, 0x10 linear minification, 0x40 anisotropic, 0x80 comparison. Thus 0x15
        // becomes GL_LINEAR_MIPMAP_LINEAR and 0x14, without the level bit,
        // GL_LINEAR_MIPMAP_NEAREST. Anisotropic filtering has all of 0x55 set.
        uint32_t f = desc.Filter;
        bool anisotropic = (f & 0x55) == 0x55;
        bool minLinear = f & 0x10, magLinear = f & 0x4, mipLinear = f & 0x1;
        GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                     : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        gl.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        gl.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        gl.SamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(GlAddress(desc.AddressU)));
        gl.SamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(GlAddress(desc.AddressV)));
        gl.SamplerParameteri(s, GL_TEXTURE_WRAP_R, GLint(GlAddress(desc.AddressW)));
        gl.SamplerParameterf(s, GL_TEXTURE_LOD_BIAS, desc.MipLODBias);
        gl.SamplerParameterf(s, GL_TEXTURE_MIN_LOD, desc.MinLOD);
        gl.SamplerParameterf(s, GL_TEXTURE_MAX_LOD, desc.MaxLOD);
        gl.SamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, desc.BorderColor);
        // The clamp turns 0 into 1, since GL refuses values below 1, and cuts anything above 16.
        if (anisotropic)
            gl.SamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, float(std::clamp(desc.MaxAnisotropy, 1u, 16u)));
        // With the comparison bit set the sampler returns the result of comparing against a
        // reference; without it the comparison function has no effect in GL, though it is still
        // part of the key.
        if (f & 0x80) {
            gl.SamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.SamplerParameteri(s, GL_TEXTURE_COMPARE_FUNC, GLint(GlCompare(desc.ComparisonFunc)));
        }
    }
    m_stateCache.emplace(key, state.Get());
    return Hand(std::move(state), out);
}

HRESULT Device::CreateBlendState(const BlendDesc* desc, BlendState** out)
{
    if (!desc) return E_INVALIDARG;
    BlendDesc d = *desc;
    // Target 0 is copied to the other seven, so code that reads the state may look at any target
    // without asking whether blending is independent.
    if (!d.IndependentBlendEnable)
        for (int i = 1; i < 8; ++i) d.RenderTarget[i] = d.RenderTarget[0];
    return CreateCachedState(d, BlendKey(d), out);
}

HRESULT Device::CreateDepthStencilState(const DepthStencilDesc* desc, DepthStencilState** out)
{
    if (!desc) return E_INVALIDARG;
    return CreateCachedState(*desc, DepthKey(*desc), out);
}

HRESULT Device::CreateRasterizerState(const RasterizerDesc* desc, RasterizerState** out)
{
    if (!desc) return E_INVALIDARG;
    return CreateCachedState(*desc, RasterKey(*desc), out);
}

HRESULT Device::CreateSamplerState(const SamplerDesc* desc, SamplerState** out)
{
    if (!desc) return E_INVALIDARG;
    return CreateCachedState(*desc, SamplerKey(*desc), out);
}

void Device::ForgetState(DeviceChild* state)
{
    // Searches by object because a state does not know its key. Each object is entered once, so
    // the search ends at the first match; a state not in the map is simply not found.
    for (auto it = m_stateCache.begin(); it != m_stateCache.end(); ++it)
        if (it->second == state) {
            m_stateCache.erase(it);
            return;
        }
}

HRESULT Device::CreateQuery(const QueryDesc* desc, Query** out)
{
    TESS_CHECK_MAIN_THREAD();
    if (!desc || desc->Query > QUERY_TIMESTAMP_DISJOINT) {
        GpuLog(2, "CreateQuery: query type %u is not supported", desc ? unsigned(desc->Query) : 0u);
        return E_INVALIDARG;
    }
    Ref<Query> query(new Query(this, *desc));
    // Only timestamp and occlusion queries get a GL object here. The other accepted types make no
    // GL query at creation.
    if (desc->Query == QUERY_TIMESTAMP) gl.CreateQueries(GL_TIMESTAMP, 1, &query->m_query);
    if (desc->Query == QUERY_OCCLUSION) gl.CreateQueries(GL_SAMPLES_PASSED, 1, &query->m_query);
    return Hand(std::move(query), out);
}

} // namespace Tessarine::Platform::Gpu
