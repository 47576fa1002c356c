/*
 * Simulates ocean waves as a sum of many frequencies and turns them into displacement textures.
 * BuildTables computes the parts that do not change with time on the CPU, and EnsureGpuResources
 * uploads them when first needed. Each Update then runs three GPU steps: the spectrum at the
 * current time, its inverse Fourier transform, and the conversion into a height and a choppy
 * texture. Buffers and textures are borrowed from the render-target cache, and the outputs of the
 * last successful update stay held until a new set is complete.
 */
#include "fwd/deformers/OceanSpectrum.h"

#include "core/math/MersenneTwister.h"
#include "core/system/LogMessage.h"
#include "d3d11/FFT.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

const char* const kOceanSource = "Fwd\\OceanSpectrum";
BaseShader* g_oceanWaterEffect = nullptr;

constexpr uint32_t kOceanGroupSize = 8;
constexpr float kOceanTwoPi = 6.2831855f;
constexpr float kOceanSqrtHalf = 0.70710677f;
constexpr float kOceanSmallestWavenumber = 1e-8f;

// Uploads a square table of kTableSize texels a side; texels must hold floatsPerTexel floats for
// each of them. The caller owns the returned reference. Null on failure, which makes
// EnsureGpuResources try again at the next update.
D3D11::Texture* OceanTableTexture(const std::vector<float>& texels, Gpu::Format format, uint32_t floatsPerTexel)
{
    auto* texture = new D3D11::Texture();
    const uint32_t n = OceanSpectrum::kTableSize;
    if (!texture->Create(n, n, 1, format, false, texels.data(), n * floatsPerTexel * uint32_t(sizeof(float)),
                         Gpu::Format(0), false, Gpu::Format(0))) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

void OceanSetRaw(BaseShader* effect, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) {
        // The semantic's prefix decides the kind of view: names starting with RW get the writable
        // view, others the readable one. A new writable semantic has to follow this naming.
        if (semantic[0] == 'R' && semantic[1] == 'W')
            p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
        else
            p->SetRawBuffer(buffer);
    }
}

void OceanDispatch(BaseShader* effect, RenderContext* context)
{
    // The division drops any remainder, so kGridSize must be a multiple of 8 or the last cells get
    // no thread group. A grid of 512 would take 64 x 64 groups.
    const uint32_t groups = OceanSpectrum::kGridSize / kOceanGroupSize;
    effect->DispatchAllPasses(*context, groups, groups, 1);
    // Direct3D 11 does not let a resource be read while it is still bound for writing, so the
    // slots are emptied before the next step reads this one's output.
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

void OceanGiveBackRaw(D3D11::RawBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = FluidPass::Cache())
            cache->UnlockCacheEntry(cache->GetRawBufferList(), buffer);
    buffer = nullptr;
}

} // namespace

OceanSpectrum::OceanSpectrum() { Initialise(); }

OceanSpectrum::~OceanSpectrum()
{
    ReleaseOutputs();
    ReleaseGpuResources();
    ReleaseShared(m_effect, g_oceanWaterEffect);
}

OceanSpectrum::Tables OceanSpectrum::BuildTables() const
{
    const int32_t N = int32_t(kGridSize), half = N / 2;
    const uint32_t cells = kTableSize * kTableSize;
    Tables t;
    t.m_h0.assign(size_t(cells) * 2, 0.0f);
    t.m_angularFrequency.assign(cells, 0.0f);
    t.m_inverseWavenumber.assign(cells, 0.0f);
    // L is the length scale of the largest waves this wind raises; l, a fraction of it, damps the
    // waves much shorter than itself.
    const float L = m_windSpeed * m_windSpeed / kGravity;
    const float l = L * m_smallWaveFactor;
    const float windX = std::cos(m_windAngle), windY = std::sin(m_windAngle);
    Core::MersenneTwister random(kSeed);
    auto wavenumber = [](int32_t i, int32_t j, float& kx, float& ky) {
        // One index step is one more whole wave across a patch of length 1, so j = 3 gives kx =
        // 18.85. The lower bound on the result keeps the divisions by k finite at i = j = 0.
        kx = kOceanTwoPi * float(j);
        ky = kOceanTwoPi * float(i);
        return std::max(std::sqrt(kx * kx + ky * ky), kOceanSmallestWavenumber);
    };
    // Both ends are included, so each side has kGridSize + 1 entries and every wave vector finds
    // its opposite in the table. kTableSize must be at least that large.
    for (int32_t i = -half; i <= half; ++i)
        for (int32_t j = -half; j <= half; ++j) {
            // Two numbers are drawn for every cell, in a fixed order from a fixed seed. Changing
            // the wind therefore reshapes the same sea, while skipping a draw or swapping the
            // loops would give a different one.
            const float xiRe = random.NextGaussian(0.0f, 1.0f);
            const float xiIm = random.NextGaussian(0.0f, 1.0f);
            float kx = 0.0f, ky = 0.0f;
            const float k = wavenumber(i, j, kx, ky);
            const float along = windX * kx / k + windY * ky / k;
            const float k2 = k * k;
            // The Phillips spectrum. along is the cosine between wave and wind and is negative for
            // waves running against it, so the exponent has to be an even whole number; otherwise
            // the power or the square root below can become NaN.
            const float phillips = m_amplitude * std::exp(-1.0f / (k2 * L * L) - k2 * l * l) *
                                   std::pow(along, m_directionExponent) / (k2 * k2);
            // The factor of the square root of a half splits the wave's energy evenly between the
            // real and imaginary parts.
            const float scale = std::sqrt(phillips) * kOceanSqrtHalf;
            const size_t at = size_t(i + half) * kTableSize + size_t(j + half);
            t.m_h0[at * 2] = scale * xiRe;
            t.m_h0[at * 2 + 1] = scale * xiIm;
        }
    // Only kGridSize entries a side are filled here; the last row and column of both tables keep
    // their zeros.
    for (int32_t i = -half; i < half; ++i)
        for (int32_t j = -half; j < half; ++j) {
            float kx = 0.0f, ky = 0.0f;
            const float k = wavenumber(i, j, kx, ky);
            const size_t at = size_t(i + half) * kTableSize + size_t(j + half);
            // The dispersion relation of deep water: longer waves have lower frequencies but
            // travel faster.
            t.m_angularFrequency[at] = std::sqrt(k * kGravity);
            t.m_inverseWavenumber[at] = 1.0f / std::max(k, kOceanSmallestWavenumber);
        }
    return t;
}

void OceanSpectrum::Initialise()
{
    // The textures are dropped so that the next Update uploads the new tables. Wind, amplitude and
    // the other spectrum settings are read only in BuildTables, so a change to them needs another
    // call; the choppy factor is read at each update.
    ReleaseGpuResources();
    m_tables = BuildTables();
}

void OceanSpectrum::ReleaseGpuResources()
{
    for (D3D11::Texture** held : {&m_h0Texture, &m_frequencyTexture, &m_wavenumberTexture})
        if (*held) {
            (*held)->Release();
            *held = nullptr;
        }
    m_fft.reset();
}

void OceanSpectrum::ReleaseOutputs()
{
    PostEffectPasses::GiveBack(m_displacement);
    PostEffectPasses::GiveBack(m_choppy);
    OceanGiveBackRaw(m_heightResult);
}

bool OceanSpectrum::EnsureGpuResources()
{
    if (!D3D11::RenderDevice::GetGpuDevice()) return false;
    if (!m_effect)
        m_effect = TakeShared(g_oceanWaterEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    if (!m_h0Texture) m_h0Texture = OceanTableTexture(m_tables.m_h0, Gpu::FORMAT_R32G32_FLOAT, 2);
    if (!m_frequencyTexture) m_frequencyTexture = OceanTableTexture(m_tables.m_angularFrequency, Gpu::FORMAT_R32_FLOAT, 1);
    if (!m_wavenumberTexture)
        m_wavenumberTexture = OceanTableTexture(m_tables.m_inverseWavenumber, Gpu::FORMAT_R32_FLOAT, 1);
    if (!m_fft) {
        m_fft = std::make_unique<D3D11::FFT>();
        m_fft->Create(kGridSize, kGridSize);
    }
    return m_effect && m_h0Texture && m_frequencyTexture && m_wavenumberTexture;
}

bool OceanSpectrum::Fail(const char* what)
{
    // Only the first failure is logged, as a lasting one would otherwise repeat at every update.
    // Returns false so that callers can return the call itself.
    if (m_failures++ == 0)
        TESS_LOG(Core::LogLevel::Warning, kOceanSource, "update")
            << "the ocean spectrum could not be updated (" << what << "): the previous waves are kept";
    return false;
}

bool OceanSpectrum::Update(RenderContext* context)
{
    if (!context || !EnsureGpuResources()) return Fail("no effect or tables");
    D3D11::RenderTargetCache* cache = FluidPass::Cache();
    if (!cache) return Fail("no render-target cache");
    BaseShader* effect = m_effect;
    // Each grid cell holds one complex number, two floats of 4 bytes.
    const uint32_t bytes = kGridSize * kGridSize * 8;

    effect->SetTexture("COLH0TEXTURE", m_h0Texture);
    effect->SetTexture("COLANGULARFREQTEXTURE", m_frequencyTexture);
    effect->SetTexture("COLKSCALETEXTURE", m_wavenumberTexture);
    FluidPass::SetInt(effect, "GRIDSIZE", int32_t(kGridSize));
    // The inputs are the tables and the absolute time, with nothing from the previous update, so
    // time may jump or run backwards.
    FluidPass::SetFloat(effect, "OCEANWATERTIME", context->m_time * kTimeScale);
    FluidPass::SetFloat(effect, "CHOPPYWAVEFACTOR", m_choppyFactor);

    // The spectrum at the time, zero frequency at element 0.
    D3D11::RawBuffer* spectrum = cache->GetRawBuffer(bytes);
    if (!spectrum || !FluidPass::Select(effect, "UpdateFFT")) {
        OceanGiveBackRaw(spectrum);
        return Fail("no spectrum buffer");
    }
    // A buffer from the cache may still hold the data of an earlier user.
    spectrum->ClearUnorderedAccessView();
    OceanSetRaw(effect, "RWCOLHBUFFER", spectrum);
    OceanDispatch(effect, context);
    OceanSetRaw(effect, "RWCOLHBUFFER", nullptr);

    D3D11::RawBuffer* heights = cache->GetRawBuffer(bytes);
    bool transformed = false;
    if (heights && m_fft) {
        GpuMarker section("InverseFFT");
        transformed = m_fft->InverseTransform(heights, spectrum);
    }
    // Given back on success and failure alike, as the transform was its last reader.
    OceanGiveBackRaw(spectrum);
    if (!transformed) {
        // The result buffer holds nothing of this update: the textures of
        // the last good one stay.
        OceanGiveBackRaw(heights);
        return Fail("the inverse transform failed");
    }

    // Borrowed while the previous outputs are still held, so the cache cannot hand those out again
    // and a failure below leaves them untouched.
    D3D11::Texture* displacement =
        cache->GetTexture(kGridSize, kGridSize, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true, Gpu::FORMAT_R32_FLOAT);
    D3D11::Texture* choppy = cache->GetTexture(kGridSize, kGridSize, Gpu::FORMAT_R32G32_FLOAT, Gpu::FORMAT_R32G32_FLOAT, 1,
                                               true, Gpu::FORMAT_R32G32_FLOAT);
    if (!displacement || !choppy || !FluidPass::Select(effect, "GenerateDisplacementMap")) {
        PostEffectPasses::GiveBack(displacement);
        PostEffectPasses::GiveBack(choppy);
        OceanGiveBackRaw(heights);
        return Fail("no output textures");
    }
    OceanSetRaw(effect, "FFTRESULTBUFFER", heights);
    PostEffectPasses::SetUAV(effect, "RWDISPLACEMENTTEXTURE", displacement);
    PostEffectPasses::SetUAV(effect, "RWCHOPPYTEXTURE", choppy);
    OceanDispatch(effect, context);
    PostEffectPasses::SetUAV(effect, "RWDISPLACEMENTTEXTURE", static_cast<D3D11::Texture*>(nullptr));
    PostEffectPasses::SetUAV(effect, "RWCHOPPYTEXTURE", static_cast<D3D11::Texture*>(nullptr));
    OceanSetRaw(effect, "FFTRESULTBUFFER", nullptr);

    // Nothing can fail from here on, so the old set is given back and the new one takes its place
    // as a whole.
    ReleaseOutputs();
    m_displacement = displacement;
    m_choppy = choppy;
    m_heightResult = heights;
    return true;
}

} // namespace Tessarine::Fwd
