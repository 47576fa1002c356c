/*
 * Keeps the list of light probes, moves it to and from a flat byte block, and fills in each
 * probe's light on the GPU. A probe's light is gained in two steps that share the effect's cube
 * map parameter: one full-screen draw turns a captured cube into a pre-integrated one, then a
 * compute dispatch turns a cube into nine colour coefficients that are read back to the CPU. Both
 * steps unbind what they bound before they return. Saving, loading and choosing a probe for an
 * iteration touch no GPU state.
 */
#include "fwd/lights/GameplayLightProbes.h"

#include "core/system/LogMessage.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <cstring>

namespace Tessarine::Fwd {

namespace {

const char* const kProbeSource = "GameplayLightProbes";

// There is no bounds check: the caller must have sized the buffer for every write. The offset
// moves on by the bytes written, so successive calls pack fields without gaps.
void ProbeWrite(std::vector<uint8_t>& out, size_t& at, const void* data, size_t bytes)
{
    std::memcpy(out.data() + at, data, bytes);
    at += bytes;
}

} // namespace

GameplayLightProbeList::GameplayLightProbeList() = default;
GameplayLightProbeList::~GameplayLightProbeList() = default;

std::vector<uint8_t> GameplayLightProbeList::SaveProbes() const
{
    std::vector<uint8_t> out(kHeaderBytes + kProbeBytes * m_probes.size(), 0);
    size_t at = 0;
    const int32_t magic = kFileMagic;
    const uint32_t count = uint32_t(m_probes.size());
    ProbeWrite(out, at, &magic, 4);
    ProbeWrite(out, at, &count, 4);
    // Records start at the fixed header size, so header bytes beyond the magic and the count stay
    // zero from the buffer's construction.
    at = kHeaderBytes;
    for (const GameplayLightProbe& probe : m_probes) {
        ProbeWrite(out, at, probe.m_position, sizeof(probe.m_position));
        ProbeWrite(out, at, probe.m_coefficients, sizeof(probe.m_coefficients));
    }
    return out;
}

// Dividing the space after the header by the record size avoids the overflow that multiplying an
// untested count could cause, and the earlier size test keeps the subtraction from wrapping. Room
// for two and a half records gives 2, so a count of 3 is refused while a count of 2 loads and the
// spare bytes are ignored.
bool GameplayLightProbeList::LoadProbes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kHeaderBytes) {
        TESS_LOG(1, kProbeSource, "short") << "Probe file too short: " << size << " bytes";
        return false;
    }
    int32_t magic = 0;
    uint32_t count = 0;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&count, bytes + 4, 4);
    if (magic != kFileMagic) {
        TESS_LOG(1, kProbeSource, "magic") << "Not a probe file (magic " << magic << ")";
        return false;
    }
    // The count is checked against the block before anything is read.
    if ((size - kHeaderBytes) / kProbeBytes < count) {
        TESS_LOG(1, kProbeSource, "count") << "Probe file of " << size << " bytes cannot hold its " << count
                                           << " probes";
        return false;
    }
    // Fields are copied one by one from packed records, so the struct may hold more than the file
    // does, but these two must fill a record exactly.
    static_assert(sizeof(GameplayLightProbe::m_position) + sizeof(GameplayLightProbe::m_coefficients) == kProbeBytes);
    std::vector<GameplayLightProbe> probes(count);
    const uint8_t* at = bytes + kHeaderBytes;
    for (GameplayLightProbe& probe : probes) {
        std::memcpy(probe.m_position, at, sizeof(probe.m_position));
        std::memcpy(probe.m_coefficients, at + sizeof(probe.m_position), sizeof(probe.m_coefficients));
        std::memcpy(probe.m_storedCoefficients, probe.m_coefficients, sizeof(probe.m_coefficients));
        at += kProbeBytes;
    }
    // The list is replaced only once everything has been read; a refused block leaves the old
    // probes in place.
    m_probes = std::move(probes);
    return true;
}

// Positions and the number of probes survive; both sets of coefficients are zeroed.
void GameplayLightProbeList::ClearCoefficients()
{
    for (GameplayLightProbe& probe : m_probes) {
        std::memset(probe.m_coefficients, 0, sizeof(probe.m_coefficients));
        std::memset(probe.m_storedCoefficients, 0, sizeof(probe.m_storedCoefficients));
    }
}

// Probes are taken in turn by remainder: past the threshold, iteration 10 with 4 probes gives
// probe 2. The empty test also guards the division, and -1 means no probe this time.
int32_t GameplayLightProbeList::ProbeForIteration(int32_t iteration) const
{
    if (m_probes.empty() || iteration <= kFirstCaptureIteration) return -1;
    return int32_t(iteration % int32_t(m_probes.size()));
}

bool GameplayLightProbeList::PreIntegrateProbe(BaseShader* effect, D3D11::TextureArray* capture,
                                               D3D11::TextureArray* target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTarget* slices = target ? target->GetRenderTarget() : nullptr;
    if (!device || !effect || !capture || !slices || !effect->GetTechnique("PreIntegrateProbe")) return false;
    target->GetRenderTarget()->Clear(0, 0, 0, 0);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PROBECUBEMAP")) p->SetTextureArray(capture);
    device->PushRenderTargets(&slices, 1, nullptr, false);
    Platform::Gpu::Viewport viewport{};
    viewport.Width = viewport.Height = float(kCubeSize);
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
    effect->DrawFullScreen("PreIntegrateProbe");
    device->PopRenderTargets();
    // Direct3D does not allow a texture to be shader input and render target at once, so the
    // capture is released before anything draws into it again.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PROBECUBEMAP")) p->SetTextureArray(nullptr);
    return true;
}

bool GameplayLightProbeList::ComputeProbeHarmonics(RenderContext& context, BaseShader* effect,
                                                   D3D11::TextureArray* cube, int32_t index)
{
    if (!effect || !cube || index < 0 || size_t(index) >= m_probes.size()) return false;
    if (!effect->SetTechnique(effect->GetTechnique("GenerateProbeSphericalHarmonics"))) return false;
    GameplayLightProbe& probe = m_probes[size_t(index)];
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    Core::Ref<D3D11::StructuredBuffer> coefficients(new D3D11::StructuredBuffer());
    Core::Ref<D3D11::StructuredBuffer> readable(new D3D11::StructuredBuffer());
    // 64 elements of 12 bytes are 192 floats; zeroing them gives the shader a known starting
    // state.
    const float zero[64 * 3] = {};
    if (!gpu || !coefficients->Create(64, 12, false, true, zero) || !readable->CreateStaging(64, 12)) return false;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PROBECUBEMAP")) p->SetTextureArray(cube);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PROBEPOSITION")) p->SetFloat3(probe.m_position);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWSPHERICALHARMONICCOEFFICIENTS"))
        p->SetUnorderedAccessView(coefficients->GetUnorderedAccessView());
    effect->DispatchAllPasses(context, 1, 1, 1);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWSPHERICALHARMONICCOEFFICIENTS"))
        p->SetUnorderedAccessView(nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PROBECUBEMAP")) p->SetTextureArray(nullptr);
    Platform::Gpu::UnorderedAccessView* none[8] = {};
    // Clears the eight compute slots on the context itself, so the buffer is no longer bound for
    // writing when it is copied.
    gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    gpu->CopyResource(readable->GetBuffer(), coefficients->GetBuffer());
    const auto* values = static_cast<const float*>(readable->LockRead(true));
    if (!values) {
        TESS_LOG(1, kProbeSource, "readback") << "Probe coefficients could not be read back";
        return false;
    }
    // The buffer is tightly packed, three floats per coefficient: green of coefficient 4 is at 4 *
    // 3 + 1 = 13. The probe is written only after the readback succeeds, so a failure keeps its
    // previous light.
    for (int k = 0; k < 9; ++k) {
        for (int c = 0; c < 3; ++c) probe.m_coefficients[k][c] = values[k * 3 + c];
        probe.m_coefficients[k][3] = 1.0f;
    }
    readable->Unlock();
    return true;
}

} // namespace Tessarine::Fwd
