/*
 * Runs a 2D FFT as two compute passes over a real and an imaginary texture, with borrowed cache
 * textures holding the row result in between. Transform2D calls Pass for the rows and then for the
 * columns; Pass picks the effect for the line length, fetches the butterfly table and dispatches.
 * Tables are computed on the CPU at first use and kept by the object, while the effects sit in
 * file-level slots shared between GPUFFT objects. A pass that cannot run returns false, and
 * Transform2D copies textures so that the other pass still counts.
 */
#include "fwd/postfx/GPUFFT.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// Slot i serves lines of 32 << i values, the order that the names below and LengthIndex also
// follow.
BaseShader* g_fftEffects[GPUFFT::kLengthCount] = {};
constexpr const char* kFFTEffectNames[GPUFFT::kLengthCount] = {
    "GPUFFT32Shader.fx", "GPUFFT64Shader.fx", "GPUFFT128Shader.fx", "GPUFFT256Shader.fx", "GPUFFT512Shader.fx"};

// Mirrors the lowest `bits` bits and drops higher ones. With 5 bits, 1 (00001) becomes 16 (10000)
// and 6 (00110) becomes 12 (01100).
uint32_t BitReverse(uint32_t value, uint32_t bits)
{
    uint32_t out = 0;
    for (uint32_t b = 0; b < bits; ++b) out |= ((value >> b) & 1u) << (bits - 1 - b);
    return out;
}

void BindFFTTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void BindFFTTarget(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

} // namespace

// Without a GPU device the effect pointers stay null, and Pass then returns false.
GPUFFT::GPUFFT()
{
    if (!D3D11::RenderDevice::GetGpuDevice()) return;
    for (int32_t i = 0; i < kLengthCount; ++i) {
        const char* name = kFFTEffectNames[i];
        m_effects[i] = TakeShared(g_fftEffects[i], [name] { return BaseShader::CreateFromEmbedded(name).Detach(); });
    }
}

GPUFFT::~GPUFFT()
{
    for (int32_t i = 0; i < kLengthCount; ++i) ReleaseShared(m_effects[i], g_fftEffects[i]);
    for (Butterfly& b : m_butterflies)
        if (b.m_texture) b.m_texture->Release();
    m_butterflies.SetCount(0);
}

int32_t GPUFFT::LengthIndex(uint32_t length)
{
    for (int32_t i = 0; i < kLengthCount; ++i)
        if (length == (kMinLength << i)) return i;
    return -1;
}

// The early return also keeps log(0), minus infinity, out of the unsigned conversion. 32 gives 5;
// 100, with a base-2 logarithm of about 6.6, gives 6.
uint32_t GPUFFT::StageCount(uint32_t length)
{
    if (length < 2) return 0;
    return uint32_t(std::log(float(length)) / std::log(2.0f));
}

// Entry (j, s) describes output j of stage s as in0 + w * in1, with w at angle 2 pi k / b, b the
// butterfly span and k the position in it. As k covers the whole span, its upper half gets the
// negated twiddle, so one formula serves sums and differences. For s = 1, j = 3: b = 4, k = 3,
// inputs 1 and 3, cos 0, -sin 1.
std::vector<float> GPUFFT::MakeButterflyData(uint32_t length)
{
    const uint32_t stages = StageCount(length);
    std::vector<float> data(size_t(length) * stages * 4);
    for (uint32_t s = 0; s < stages; ++s)
        for (uint32_t j = 0; j < length; ++j) {
            const uint32_t b = 1u << (s + 1);
            const uint32_t k = j % b;
            const double theta = 2.0 * M_PI * double(k) / double(b);
            uint32_t i0 = (j - k) + (j % (b / 2));
            uint32_t i1 = i0 + b / 2;
            // Decimation in time needs bit-reversed input; reordering the first stage's indices
            // saves a separate pass. For length 32, j = 1 reads inputs 0 and 16 instead of 0 and
            // 1.
            if (s == 0) {
                i0 = BitReverse(i0, stages);
                i1 = BitReverse(i1, stages);
            }
            float* texel = &data[(size_t(s) * length + j) * 4];
            texel[0] = float(i0);
            texel[1] = float(i1);
            texel[2] = float(std::cos(theta));
            texel[3] = float(-std::sin(theta));
        }
    return data;
}

// Returns a borrowed pointer: the reference stays with the list until the destructor. A failure
// stores nothing, so the next call tries again. The texels depend on the length alone; the
// direction only separates the entries.
D3D11::Texture* GPUFFT::GetButterflyTexture(int32_t direction, uint32_t length)
{
    for (const Butterfly& b : m_butterflies)
        if (b.m_length == length && b.m_width == length && b.m_direction == direction) return b.m_texture;
    const uint32_t stages = StageCount(length);
    if (stages == 0 || !D3D11::RenderDevice::GetGpuDevice()) return nullptr;
    const std::vector<float> data = MakeButterflyData(length);
    Gpu::Texture2DDesc desc;
    desc.Width = length;
    desc.Height = stages;
    desc.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    auto* texture = new D3D11::Texture();
    if (!texture->CreateFromDesc(desc, data.data(), length * 16, Gpu::FORMAT_R32G32B32A32_FLOAT)) {
        texture->Release();
        return nullptr;
    }
    Butterfly entry;
    entry.m_texture = texture;
    entry.m_width = length;
    entry.m_length = length;
    entry.m_direction = direction;
    m_butterflies.PushBack(entry);
    return texture;
}

// The checks come before the first binding, so a false return has dispatched nothing. Sources and
// targets must be different textures, because D3D11 does not allow one to be read as a shader
// resource while it is bound for unordered access.
bool GPUFFT::Pass(RenderContext* context, int32_t direction, bool inverse, uint32_t length, uint32_t lines,
                  D3D11::Texture* sourceReal, D3D11::Texture* sourceImaginary, D3D11::Texture* targetReal,
                  D3D11::Texture* targetImaginary)
{
    const int32_t index = LengthIndex(length);
    if (index < 0 || !context || lines == 0) return false;
    BaseShader* effect = m_effects[index];
    if (!effect) return false;
    D3D11::ShaderTechnique* technique = effect->GetTechnique(inverse ? "ButterflySLMInverse" : "ButterflySLMForward");
    D3D11::Texture* butterfly = technique ? GetButterflyTexture(direction, length) : nullptr;
    if (!butterfly) return false;
    BindFFTTexture(effect, "BUTTERFLYTEXTURE", butterfly);
    effect->SetInt("BUTTERFLYCOUNT", int32_t(butterfly->GetHeight()));
    effect->SetInt("ISROWPASS", direction == kRowPass ? 1 : 0);
    BindFFTTexture(effect, "TEXTURESOURCER", sourceReal);
    BindFFTTexture(effect, "TEXTURESOURCEI", sourceImaginary);
    BindFFTTarget(effect, "RWTEXTURETARGETR", targetReal);
    BindFFTTarget(effect, "RWTEXTURETARGETI", targetImaginary);
    effect->SetTechnique(technique);
    effect->DispatchAllPasses(*context, 1, lines, 1);
    // The targets become the next pass's sources: nothing stays bound.
    BindFFTTexture(effect, "TEXTURESOURCER", nullptr);
    BindFFTTexture(effect, "TEXTURESOURCEI", nullptr);
    BindFFTTarget(effect, "RWTEXTURETARGETR", nullptr);
    BindFFTTarget(effect, "RWTEXTURETARGETI", nullptr);
    // Clears the output slots on the context itself: D3D11 binds null in place of a source texture
    // that is still bound as an output, which would lose the row result in the column pass.
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Gpu::UnorderedAccessView* none[4] = {};
        gpu->CSSetUnorderedAccessViews(0, 4, none, nullptr);
    }
    return true;
}

// A 256 x 128 image takes 128 row lines of length 256, then 256 column lines of length 128. At 640
// x 128 the row length is unsupported and only the columns are transformed; if neither pass runs,
// the inputs keep their contents.
void GPUFFT::Transform2D(RenderContext* context, bool inverse, D3D11::Texture* real, D3D11::Texture* imaginary)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || !real || !imaginary) return;
    const uint32_t w = real->GetWidth(), h = real->GetHeight();
    const Gpu::Format format = real->GetFormat();
    D3D11::Texture* tempReal = cache->GetTexture(w, h, format, format, 1, true, format);
    D3D11::Texture* tempImaginary = cache->GetTexture(w, h, format, format, 1, true, format);
    if (tempReal && tempImaginary) {
        // Without a row transform the columns are transformed from the
        // input itself, never from whatever the borrowed textures held.
        // A row transform without a column transform is kept as the result.
        Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        const bool rows = Pass(context, kRowPass, inverse, w, h, real, imaginary, tempReal, tempImaginary);
        if (!rows && gpu) {
            gpu->CopyResource(tempReal->GetTexture(), real->GetTexture());
            gpu->CopyResource(tempImaginary->GetTexture(), imaginary->GetTexture());
        }
        const bool columns = Pass(context, kColumnPass, inverse, h, w, tempReal, tempImaginary, real, imaginary);
        if (rows && !columns && gpu) {
            gpu->CopyResource(real->GetTexture(), tempReal->GetTexture());
            gpu->CopyResource(imaginary->GetTexture(), tempImaginary->GetTexture());
        }
    }
    // Tested one by one, as only one of the two may have been obtained.
    if (tempReal) cache->UnlockCacheEntry(cache->GetTextureList(), tempReal);
    if (tempImaginary) cache->UnlockCacheEntry(cache->GetTextureList(), tempImaginary);
}

} // namespace Tessarine::Fwd
