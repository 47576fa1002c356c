/*
 * Blurs the layer's image by convolving it with a shaped kernel in the frequency domain.
 * ProcessColourBuffer works out the sizes, halves the image in steps, transforms it, multiplies it
 * with the kernel's transform, transforms back, then enlarges the result in steps and blends it
 * with the input. The kernel's two spectrum textures are kept between frames and rebuilt when the
 * shape or a size changes; the other working images are borrowed from the render-target cache for
 * the call. The effect, the transform object and a white texel are shared, with each node holding
 * one reference.
 */
#include "fwd/postfx/FFTBlurPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/postfx/GPUFFT.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

[[maybe_unused]] const bool g_fFTBlurPostProcessParametersListed =
        Scenegraph::ListParameterTable("FFTBlurPostProcess", kFFTBlurPostProcessParameters);

BaseShader* g_fftBlurEffect = nullptr;
GPUFFT* g_sharedFFT = nullptr;
D3D11::Texture* g_whiteTexel = nullptr;

constexpr Gpu::Format kSpectrumFormat = Gpu::FORMAT_R32G32B32A32_FLOAT;

// Returns null when creation fails, after releasing the unfinished texture. The texel stands in
// for the kernel's shape when no shape texture is set.
D3D11::Texture* MakeWhiteTexel()
{
    Gpu::Texture2DDesc desc;
    desc.Width = desc.Height = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    const uint32_t white = 0xFFFFFFFFu;
    auto* texture = new D3D11::Texture();
    if (!texture->CreateFromDesc(desc, &white, 4, Gpu::FORMAT_R8G8B8A8_UNORM)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

int32_t PowerOfTwoAtLeast(int32_t value)
{
    // 540 gives 1024, 512 stays 512, and anything up to 1 gives 1.
    int32_t p = 1;
    while (p < value) p <<= 1;
    return p;
}

void BindBlurTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void BindBlurTarget(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

D3D11::Texture* BorrowSpectrum(D3D11::RenderTargetCache& cache, const FFTBlurPostProcess::Sizes& sizes)
{
    D3D11::Texture* texture = cache.GetTexture(uint32_t(sizes.fftWidth), uint32_t(sizes.fftHeight), kSpectrumFormat,
                                               kSpectrumFormat, 1, true, kSpectrumFormat);
    // A cached texture may still hold earlier data. The clear also supplies the zero imaginary
    // part: the passes that load the image and the kernel bind just the real texture for writing
    // before the forward transform.
    if (texture) texture->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    return texture;
}

void GiveBackTexture(D3D11::RenderTargetCache& cache, D3D11::Texture*& texture)
{
    // The caller's pointer is cleared as well, so a second call on the same variable does nothing.
    if (texture) cache.UnlockCacheEntry(cache.GetTextureList(), texture);
    texture = nullptr;
}

D3D11::RenderTargetCache* BlurCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

bool FFTBlurPostProcess::ComputeSizes(int32_t width, int32_t height, int32_t downsampleCount, float blurSize,
                                      float shapeAspect, Sizes& out)
{
    out = Sizes();
    if (width < kMinInputSize || height < kMinInputSize) return false;
    // The blur size is a percentage: 50 gives a scale of 0.5, and anything above 100 counts as
    // 100.
    out.scale = std::clamp(blurSize * 0.01f, 0.0001f, 1.0f);
    // A negative count halves nothing; no count halves the image away.
    int32_t k = std::max(downsampleCount, 0);
    // The number of halvings that still leaves the shorter side one pixel: 10 for 1920 x 1080, as
    // 1080 >> 10 is 1.
    int32_t most = 0;
    while ((std::min(width, height) >> (most + 1)) >= 1) ++most;
    // Once capped, the requested count is a minimum: more halvings are added while a side exceeds
    // the transform limit, again stopping at the cap.
    k = std::min(k, most);
    while (k < most && ((width >> k) > kMaxTransformSize || (height >> k) > kMaxTransformSize)) ++k;
    out.halvings = k;
    out.reducedWidth = width >> k;
    out.reducedHeight = height >> k;
    const int32_t cw = std::clamp(out.reducedWidth, 1, kMaxTransformSize);
    const int32_t ch = std::clamp(out.reducedHeight, 1, kMaxTransformSize);
    const float imageAspect = float(width) / float(height);
    // The height is multiplied by the image's aspect so that a square shape stays square in
    // pixels. For 1920 x 1080 halved once, with blur size 50 and shape aspect 1, the reduced image
    // is 960 x 540: the width is 960 * 0.5 = 480 and the height 540 * 0.5 * 16 / 9 = 480, if the
    // transform limit allows it.
    out.kernelWidth = std::clamp(int32_t(float(cw) * out.scale * shapeAspect), 2, kMaxTransformSize);
    out.kernelHeight = std::clamp(int32_t(float(ch) * out.scale * imageAspect), 2, kMaxTransformSize);
    // The transform has no lines shorter than 32: smaller images are padded.
    out.fftWidth = std::max(PowerOfTwoAtLeast(cw), kMinTransformSize);
    // In the same example 960 and 540 both round up to 1024.
    out.fftHeight = std::max(PowerOfTwoAtLeast(ch), kMinTransformSize);
    return true;
}

FFTBlurPostProcess::FFTBlurPostProcess()
{
    Scenegraph::DeclareParameters(*this, kFFTBlurPostProcessParameters);
    AcquireOwnEffect();
    AcquireSharedResources();
}

bool FFTBlurPostProcess::AcquireSharedResources()
{
    // Runs in the constructor and again at each draw, so a node made without a device catches up
    // later; what is already held is not taken twice.
    if (!D3D11::RenderDevice::GetGpuDevice()) return false;
    if (!m_fft) m_fft = TakeShared(g_sharedFFT, [] { return new GPUFFT(); });
    if (!m_whiteTexture) m_whiteTexture = TakeShared(g_whiteTexel, [] { return MakeWhiteTexel(); });
    return m_fft && m_whiteTexture;
}

FFTBlurPostProcess::~FFTBlurPostProcess()
{
    GiveBackKernel();
    if (m_kernelSum) m_kernelSum->Release();
    // The reference behind m_ownEffect is dropped next, so an equal m_shader must not keep
    // pointing at it.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_fftBlurEffect);
    ReleaseShared(m_fft, g_sharedFFT);
    ReleaseShared(m_whiteTexture, g_whiteTexel);
}

BaseShader* FFTBlurPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
            TakeShared(g_fftBlurEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void FFTBlurPostProcess::ReleaseFrameResources()
{
    GiveBackKernel();
    BasePostProcessNode::ReleaseFrameResources();
}

void FFTBlurPostProcess::GiveBackKernel()
{
    if (D3D11::RenderTargetCache* cache = BlurCache()) {
        GiveBackTexture(*cache, m_kernelReal);
        GiveBackTexture(*cache, m_kernelImaginary);
    }
    // Covers the case without a cache, where the helper did not clear the pointers.
    m_kernelReal = m_kernelImaginary = nullptr;
}

void FFTBlurPostProcess::SetShapeTexture(D3D11::Texture* texture)
{
    // Compared by pointer, so setting the same texture again keeps the kernel.
    if (texture != m_shapeTexture) m_kernelDirty = true;
    m_shapeTexture = texture;
}

void FFTBlurPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

bool FFTBlurPostProcess::Draw(BaseShader* effect, const char* technique, D3D11::RenderTarget* target,
                              RenderContext* context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!selected || !target || !device || !GetFullScreenTriangle()) return false;
    const float size[2] = {float(target->GetWidth()), float(target->GetHeight())};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TARGETSIZE")) p->SetFloat2(size);
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    effect->SetTechnique(selected);
    GetFullScreenTriangle()->Render(context, effect);
    device->PopRenderTargets();
    return true;
}

void FFTBlurPostProcess::Dispatch(BaseShader* effect, const char* technique, const Sizes& sizes, RenderContext* context)
{
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!selected) return;
    effect->SetTechnique(selected);
    // Both sizes are powers of two of at least 32, so dividing by 8 leaves no remainder: 1024
    // gives 128 groups.
    effect->DispatchAllPasses(*context, uint32_t(sizes.fftWidth / 8), uint32_t(sizes.fftHeight / 8), 1);
    // What was written here is read by a following step, and Direct3D 11 does not let a resource
    // be bound for writing and reading at once. Both the effect's variables and the context's
    // first eight slots are therefore cleared.
    BindBlurTarget(effect, "RWIMAGEFFTBUFFER", nullptr);
    BindBlurTarget(effect, "RWIMAGEFFTIMAGBUFFER", nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWKERNELSUMBUFFER")) p->SetUnorderedAccessView(nullptr);
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

void FFTBlurPostProcess::BuildKernel(BaseShader* effect, RenderContext* context, const Sizes& sizes)
{
    D3D11::RenderTargetCache* cache = BlurCache();
    if (!cache || !m_fft) return;
    m_kernelReal = BorrowSpectrum(*cache, sizes);
    m_kernelImaginary = BorrowSpectrum(*cache, sizes);
    // Both textures or neither: ProcessColourBuffer tests m_kernelReal alone, so half a kernel
    // must not remain.
    if (!m_kernelReal || !m_kernelImaginary) {
        GiveBackKernel();
        return;
    }
    // m_kernelSum has to exist by now; ProcessColourBuffer creates it before calling. It starts
    // from 0 at each build so that nothing carries over from the previous kernel.
    m_kernelSum->ClearUnorderedAccessView(0);
    BindBlurTarget(effect, "RWIMAGEFFTBUFFER", m_kernelReal);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWKERNELSUMBUFFER"))
        p->SetUnorderedAccessView(m_kernelSum->GetUnorderedAccessView());
    BindBlurTexture(effect, "IMAGESOURCETEXTURE", m_shapeTexture ? m_shapeTexture : m_whiteTexture);
    Dispatch(effect, "GenerateFFTKernelData", sizes, context);
    BindBlurTexture(effect, "IMAGESOURCETEXTURE", nullptr);
    m_fft->Transform2D(context, false, m_kernelReal, m_kernelImaginary);
    // Cleared at the end, so a build that could not borrow its textures leaves the mark in place.
    m_kernelDirty = false;
    ++m_kernelBuilds;
}

void FFTBlurPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    D3D11::RenderTargetCache* cache = BlurCache();
    if (!colourBuffer || !context || !cache || !IsEffectActive() || !AcquireSharedResources()) return;
    BaseShader* effect = m_shader ? m_shader : AcquireOwnEffect();
    if (!effect) return;
    const int32_t W = int32_t(colourBuffer->GetWidth()), H = int32_t(colourBuffer->GetHeight());
    // A shape twice as wide as high gives 2, which doubles the kernel's width in ComputeSizes; a
    // missing shape counts as square.
    const float shapeAspect = m_shapeTexture && m_shapeTexture->GetHeight() > 0
                                  ? float(m_shapeTexture->GetWidth()) / float(m_shapeTexture->GetHeight())
                                  : 1.0f;
    Sizes sizes;
    if (!ComputeSizes(W, H, m_downsampleCount, m_blurSize.GetValue(), shapeAspect, sizes)) return;
    GpuMarker section("FFTBlur");
    const Gpu::Format format = colourBuffer->GetFormat();
    const int32_t k = sizes.halvings;

    BindBlendParameters(effect);
    effect->SetInt("FFTWIDTH", sizes.fftWidth);
    effect->SetInt("FFTHEIGHT", sizes.fftHeight);
    effect->SetInt("KERNELWIDTH", sizes.kernelWidth);
    effect->SetInt("KERNELHEIGHT", sizes.kernelHeight);

    // Made at the first draw and kept until the node is destroyed. When creation fails, the image
    // is left as it is and the next draw tries again.
    if (!m_kernelSum) {
        auto* buffer = new D3D11::StructuredBuffer();
        const uint32_t zero = 0;
        if (buffer->Create(1, 4, false, true, &zero)) m_kernelSum = buffer;
        else buffer->Release();
        if (!m_kernelSum) return;
    }
    if (sizes.kernelWidth != m_lastKernelWidth || sizes.kernelHeight != m_lastKernelHeight) m_kernelDirty = true;
    // A kernel of another transform size cannot be reused either.
    if (m_kernelReal && (int32_t(m_kernelReal->GetWidth()) != sizes.fftWidth ||
                         int32_t(m_kernelReal->GetHeight()) != sizes.fftHeight))
        m_kernelDirty = true;
    // Giving the kernel back nulls m_kernelReal, which is what triggers the build below. After
    // ReleaseFrameResources the same build happens without the dirty mark.
    if (m_kernelDirty) GiveBackKernel();
    m_lastKernelWidth = sizes.kernelWidth;
    m_lastKernelHeight = sizes.kernelHeight;
    if (!m_kernelReal) BuildKernel(effect, context, sizes);
    if (!m_kernelReal) return;
    effect->SetStructuredBuffer("KERNELSUMBUFFER", m_kernelSum);

    // Halving, the threshold on the first step only.
    D3D11::RenderTarget* source = colourBuffer;
    const float threshold = std::min(m_threshold.GetValue(), kMaxThreshold);
    for (int32_t i = 1; i <= k; ++i) {
        D3D11::RenderTarget* half = cache->GetRenderTarget(W >> i, H >> i, format, 1);
        if (!half) break;
        BindBlurTexture(effect, "IMAGESOURCETEXTURE", source->GetTexture());
        effect->SetFloat("BRIGHTNESSTHRESHOLD", i == 1 ? threshold : 0.0f);
        Draw(effect, "DownsampleImage", half, context);
        BindBlurTexture(effect, "IMAGESOURCETEXTURE", nullptr);
        // The layer's own image is still needed for the final blend, so just the intermediate
        // halves go back here.
        if (source != colourBuffer) cache->UnlockRenderTarget(source);
        source = half;
    }

    D3D11::RenderTarget* output = cache->GetRenderTarget(W, H, format, 1);
    D3D11::RenderTarget* reduced = cache->GetRenderTarget(sizes.reducedWidth, sizes.reducedHeight, format, 1);
    D3D11::Texture* imageReal = BorrowSpectrum(*cache, sizes);
    D3D11::Texture* imageImaginary = BorrowSpectrum(*cache, sizes);
    D3D11::Texture* productReal = BorrowSpectrum(*cache, sizes);
    D3D11::Texture* productImaginary = BorrowSpectrum(*cache, sizes);
    // All six or nothing: if one is missing, those obtained are returned and the layer's image
    // stays unchanged.
    const bool ready = output && reduced && imageReal && imageImaginary && productReal && productImaginary;
    if (ready) {
        GpuMarker transform("ProcessImageFFT");
        output->Clear(0, 0, 0, 0);
        reduced->Clear(0, 0, 0, 0);
        // The image's transform.
        BindBlurTarget(effect, "RWIMAGEFFTBUFFER", imageReal);
        BindBlurTexture(effect, "IMAGESOURCETEXTURE", source->GetTexture());
        Dispatch(effect, "GenerateFFTSourceData", sizes, context);
        BindBlurTexture(effect, "IMAGESOURCETEXTURE", nullptr);
        m_fft->Transform2D(context, false, imageReal, imageImaginary);
        // Its product with the kernel's, then back.
        BindBlurTarget(effect, "RWIMAGEFFTBUFFER", productReal);
        BindBlurTarget(effect, "RWIMAGEFFTIMAGBUFFER", productImaginary);
        // The product of two transforms is the transform of their circular convolution, so one
        // multiplication per element replaces a sum over the whole kernel, however large the blur
        // is.
        BindBlurTexture(effect, "IMAGEFFTBUFFER", m_kernelReal);
        BindBlurTexture(effect, "IMAGEFFTIMAGBUFFER", m_kernelImaginary);
        BindBlurTexture(effect, "IMAGEFFTBUFFER2", imageReal);
        BindBlurTexture(effect, "IMAGEFFTIMAGBUFFER2", imageImaginary);
        Dispatch(effect, "MultiplyConvolveBuffers", sizes, context);
        BindBlurTexture(effect, "IMAGEFFTBUFFER2", nullptr);
        BindBlurTexture(effect, "IMAGEFFTIMAGBUFFER2", nullptr);
        m_fft->Transform2D(context, true, productReal, productImaginary);
        // These two variables held the kernel during the multiplication; the transformed-back
        // product now takes its place as the source of the reduced image.
        BindBlurTexture(effect, "IMAGEFFTBUFFER", productReal);
        BindBlurTexture(effect, "IMAGEFFTIMAGBUFFER", productImaginary);
        Draw(effect, "GenerateImage", reduced, context);
        BindBlurTexture(effect, "IMAGEFFTBUFFER", nullptr);
        BindBlurTexture(effect, "IMAGEFFTIMAGBUFFER", nullptr);
    }
    GiveBackTexture(*cache, imageReal);
    GiveBackTexture(*cache, imageImaginary);
    GiveBackTexture(*cache, productReal);
    GiveBackTexture(*cache, productImaginary);
    // The last halved image has been read into the transform and is no longer needed; with no
    // halving, source is the layer's image and must stay.
    if (source != colourBuffer) cache->UnlockRenderTarget(source);
    if (!ready) {
        if (output) cache->UnlockRenderTarget(output);
        if (reduced) cache->UnlockRenderTarget(reduced);
        return;
    }

    // Enlarging; the last step (the only one without halving) blends with the input.
    D3D11::RenderTarget* current = reduced;
    // With k = 3 and a width of 1920, the reduced image is 240 wide: i = 0 draws 480, i = 1 draws
    // 960, and i = 2 takes the final branch into the output at 1920. With k = 0 the loop still
    // runs once and goes straight to that branch.
    for (int32_t i = 0; i < std::max(k, 1); ++i) {
        BindBlurTexture(effect, "IMAGESOURCETEXTURE", current->GetTexture());
        if (i >= k - 1) {
            BindBlurTexture(effect, "SOURCETEXTURE", colourBuffer->GetTexture());
            Draw(effect, "CopyToScreen", output, context);
            BindBlurTexture(effect, "SOURCETEXTURE", nullptr);
            BindBlurTexture(effect, "IMAGESOURCETEXTURE", nullptr);
            cache->UnlockRenderTarget(current);
            // Null tells the code after the loop that this target has already gone back.
            current = nullptr;
            break;
        }
        const int32_t shift = k - i - 1;
        D3D11::RenderTarget* larger = cache->GetRenderTarget(W >> shift, H >> shift, format, 1);
        if (larger) Draw(effect, "UpsampleImage", larger, context);
        BindBlurTexture(effect, "IMAGESOURCETEXTURE", nullptr);
        if (!larger) break;
        cache->UnlockRenderTarget(current);
        current = larger;
    }
    if (current) cache->UnlockRenderTarget(current);
    // The old layer image returns to the cache and the output takes its place through the
    // reference parameter, so the loan of the output passes to the caller.
    cache->UnlockRenderTarget(colourBuffer);
    colourBuffer = output;
}

} // namespace Tessarine::Fwd
