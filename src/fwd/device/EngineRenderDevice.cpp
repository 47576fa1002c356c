/*
 * Extends the base Direct3D 11-style device with a shared uber shader, a BC1 frame capture, a
 * headset interface, and factories for read-back handlers and benchmarks. The constructor takes
 * the shader reference, and the permutation calls go through to that shader. Compressed capture
 * needs CreateReadback first: it makes the staging texture that ReadbackCompressedFrame has filled
 * on the GPU and then copies into the base's read-back buffer. ReleaseResources and Close deal
 * with this class's own objects before they call the base, while ReleaseReadback calls the base
 * first.
 */
#include "fwd/device/EngineRenderDevice.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwd/device/Benchmark.h"
#include "fwd/render/RenderContext.h"
#include "fwd/device/RenderReadbackHandler.h"
#include "fwd/render/PermutationPack.h"
#include "fwd/render/Shader.h"
#include "fwd/device/VRUserInterface.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

RenderDevice::RenderDevice() : m_defaultUberShader(Shader::AcquireDefaultUberShader()) {}

RenderDevice::~RenderDevice()
{
    // Reset by hand because member destruction would come after this body, when the shader
    // reference has already been given back.
    m_vrUserInterface.reset();
    m_dxtCompression.reset();
    if (m_compressedCapture) m_compressedCapture->Release();
    m_compressedCapture = nullptr;
    if (m_defaultUberShader) Shader::ReleaseDefaultUberShader();
    m_defaultUberShader = nullptr;
}

void RenderDevice::Close()
{
    if (m_defaultUberShader) m_defaultUberShader->ClearPermutations();
    D3D11::RenderDevice::Close();
}

void RenderDevice::CreateReadback(uint32_t width, uint32_t height)
{
    // The base call comes first because it makes the capture texture whose size is read below. The
    // old BC1 texture is dropped even when no new one follows, so the member never keeps the size
    // of an earlier capture.
    D3D11::RenderDevice::CreateReadback(width, height);
    if (m_compressedCapture) m_compressedCapture->Release();
    m_compressedCapture = nullptr;
    D3D11::Texture* capture = GetReadbackTexture();
    if (!capture) return;
    auto* compressed = new D3D11::Texture();
    // Adding 3 and clearing the low two bits rounds up to whole 4 x 4 blocks: 1918 x 1078 becomes
    // 1920 x 1080, and 1920 stays 1920. On failure the member stays null, and
    // ReadbackCompressedFrame then returns false.
    if (compressed->CreateStaging((capture->GetWidth() + 3) & ~3u, (capture->GetHeight() + 3) & ~3u,
                                  Platform::Gpu::FORMAT_BC1_UNORM))
        m_compressedCapture = compressed;
    else
        compressed->Release();
}

bool RenderDevice::ReadbackCompressedFrame(bool option)
{
    if (!m_dxtCompression) m_dxtCompression = std::make_unique<DXTCompressionPostProcess>();
    D3D11::RenderTarget* frame = GetFrameRenderTarget();
    D3D11::Texture* capture = GetReadbackTexture();
    if (!m_compressedCapture || !frame || !frame->GetTexture() || !capture || !m_readbackBuffer) return false;
    RenderContext context;
    if (!m_dxtCompression->CompressDXT1(m_compressedCapture, frame->GetTexture(), &context, option)) return false;
    void* mapped = nullptr;
    uint32_t pitch = 0;
    if (!m_compressedCapture->LockRead(0, &mapped, &pitch, true)) return false;
    // Never beyond the read-back buffer the base made for the capture.
    const size_t capacity = size_t(capture->GetWidth()) * capture->GetHeight() * 4;
    // One mapped row holds one row of blocks, so a height of 1080 gives 270 copies. Whole pitches
    // are copied, padding included, which leaves the rows in the buffer pitch bytes apart.
    const uint32_t blockRows = m_compressedCapture->GetHeight() / 4;
    size_t at = 0;
    for (uint32_t row = 0; row < blockRows && at < capacity; ++row) {
        const size_t bytes = std::min<size_t>(pitch, capacity - at);
        std::memcpy(m_readbackBuffer + at, static_cast<const uint8_t*>(mapped) + size_t(row) * pitch, bytes);
        at += bytes;
    }
    m_compressedCapture->Unlock(0);
    return true;
}

void RenderDevice::ReleaseReadback()
{
    D3D11::RenderDevice::ReleaseReadback();
    if (m_compressedCapture) m_compressedCapture->Release();
    m_compressedCapture = nullptr;
}

Core::BaseRenderReadbackHandler* RenderDevice::CreateRenderReadbackHandler() { return new RenderReadbackHandler(); }

void RenderDevice::ReleaseResources()
{
    // Each of these comes back on demand: the compressor with the next ReadbackCompressedFrame,
    // the interface with CreateVRUserInterface, the BC1 texture with CreateReadback.
    m_dxtCompression.reset();
    m_vrUserInterface.reset();
    if (m_compressedCapture) m_compressedCapture->Release();
    m_compressedCapture = nullptr;
    D3D11::RenderDevice::ReleaseResources();
}

std::string RenderDevice::GetUsedShaderPermutations()
{
    return m_defaultUberShader ? m_defaultUberShader->ListUsedPermutations() : std::string("version_001 ");
}

void RenderDevice::PrecompileShaderPermutations(const std::string& permutations)
{
    if (m_defaultUberShader) m_defaultUberShader->PrecompilePermutations(permutations);
}

void RenderDevice::StartShaderPermutations(const std::string& permutations, const ObjectDrawGuess& guess)
{
    if (!m_defaultUberShader) return;
    std::vector<ShaderPermutationKey> keys;
    // Outside a clip box, with the loader's white texture, a mesh draws with
    // the point and spot lights' side or without it, with or without the
    // baked light (and so the texture coordinate) and a second eye's offset,
    // as its frame says. Only the one the document's nodes point to is
    // started: a started key never drawn is compiled again at every start,
    // since it is never stored.
    if (guess.m_objects) {
        uint32_t omitted = ShaderPermutationKey::kNoClipBox | ShaderPermutationKey::kWhiteColourTexture;
        if (guess.m_directionalLightsOnly) omitted |= ShaderPermutationKey::kDirectionalLightsOnly;
        ShaderPermutationKey key = Shader::DefaultMaterialMeshKey(omitted);
        // The vertex stage's omissions are worked out from the key with the bits chosen above, so
        // this step has to follow the key's creation; the result is added to those bits.
        key.m_omitted |= Shader::VertexStageOmissions(key, guess.m_panoramaCamera, guess.m_bakedLighting);
        keys.push_back(key);
    }
    // Listed entries set only features and mask; m_omitted keeps the key's default.
    for (const auto& [features, mask] : ParsePermutationList(permutations)) {
        ShaderPermutationKey key;
        key.m_features = features;
        key.m_customMask = mask;
        keys.push_back(key);
    }
    m_defaultUberShader->StartPermutations(keys);
}

void RenderDevice::ClearResourceCache()
{
    if (m_defaultUberShader) m_defaultUberShader->ClearPermutations();
}

void RenderDevice::CreateVRUserInterface()
{
    // A repeated call keeps the existing interface, so a pointer from GetVRUserInterface stays
    // good until ReleaseResources or the destructor.
    if (!m_vrUserInterface) m_vrUserInterface = std::make_unique<VRUserInterface>();
}

// Null until CreateVRUserInterface has run; the device keeps ownership.
Core::BaseVRUserInterface* RenderDevice::GetVRUserInterface() { return m_vrUserInterface.get(); }

Core::Benchmark* RenderDevice::CreateBenchmark() { return new Benchmark(); }

} // namespace Tessarine::Fwd
