/*
 * Draws full-screen image operations for video with one effect that the instances share. An
 * operation takes the effect through Acquire, sets its textures with Bind, sets the constants its
 * technique needs and calls Draw with the technique's name. Bind and Draw use the effect pointer
 * unchecked, so Acquire has to succeed first. Operations that return a target borrow it from the
 * render-target cache and leave it to the caller to give back.
 */
#include "fwd/video/VisionProcessingUtils.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_effect = nullptr;

void SetTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

} // namespace

VisionProcessingUtils::VisionProcessingUtils() = default;

VisionProcessingUtils::~VisionProcessingUtils()
{
    ReleaseShared(m_effect, g_effect);
}

void VisionProcessingUtils::Bind(D3D11::Texture* input, D3D11::Texture* mask) const
{
    SetTexture(m_effect, "INPUTTEXTURE", input);
    SetTexture(m_effect, "EDGETEXTURE", mask);
}

bool VisionProcessingUtils::Acquire()
{
    // Once m_effect is set the instance does not take the effect again, so the single release in
    // the destructor matches. Without a device nothing is taken and a later call tries again.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded("VisionProcessingShader.fx").Detach(); });
    return m_effect != nullptr;
}

bool VisionProcessingUtils::Draw(D3D11::RenderTarget* target, const char* technique)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return false;
    // A null target skips both the push and the pop, so the draw lands in whatever target is
    // bound. A failed push returns before the draw, which keeps pushes and pops paired.
    if (target && !device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    const bool drawn = m_effect->DrawFullScreen(technique);
    if (target) device->PopRenderTargets();
    Bind(nullptr, nullptr);
    return drawn;
}

void VisionProcessingUtils::CopyToAlpha(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask,
                                        RenderContext*)
{
    // The null test matters here: Draw would take a null target to mean the bound one and write
    // over it.
    if (!target || !Acquire()) return;
    Bind(input, mask);
    Draw(target, "CopyToAlpha");
}

void VisionProcessingUtils::CopyToScreen(D3D11::Texture* input, RenderContext*)
{
    if (!Acquire()) return;
    Bind(input, nullptr);
    Draw(nullptr, "CopyToScreen");
}

void VisionProcessingUtils::CopyAlphaToScreen(D3D11::Texture* input, RenderContext*)
{
    if (!Acquire()) return;
    Bind(input, nullptr);
    Draw(nullptr, "CopyAlphaToScreen");
}

void VisionProcessingUtils::BlendTargetWithMask(D3D11::RenderTarget* target, D3D11::Texture* input,
                                                D3D11::Texture* mask, RenderContext*, const float colour[4])
{
    if (!target || !Acquire()) return;
    Bind(input, mask);
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("COLOUR0")) p->SetFloat4(colour);
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("USEALPHACHANNEL")) p->SetInt(1);
    Draw(target, "BlendTargetWithMask");
}

bool VisionProcessingUtils::CopyFromHAPQ(D3D11::RenderTarget* target, D3D11::Texture* input, RenderContext*,
                                         bool flipX, bool flipY)
{
    static const char* const kTechniques[4] = {"CopyFromHAPQ", "CopyFromHAPQFlippedX", "CopyFromHAPQFlippedY",
                                               "CopyFromHAPQFlippedXY"};
    if (!input || !Acquire()) return false;
    Bind(input, nullptr);
    // The last column and row, from which a mirrored position can be counted: 1920 x 1080 gives
    // 1919 and 1079. Despite its name, KERNELWIDTH carries the height here.
    m_effect->SetInt("KERNELWIDTHX", int32_t(input->GetWidth()) - 1);
    m_effect->SetInt("KERNELWIDTH", int32_t(input->GetHeight()) - 1);
    // The table's order is the index: flipX adds 1 and flipY adds 2, so both together pick entry
    // 3, the XY technique.
    return Draw(target, kTechniques[(flipX ? 1 : 0) + (flipY ? 2 : 0)]);
}

D3D11::RenderTarget* VisionProcessingUtils::CompressUVAnimation(D3D11::Texture* input, RenderContext*, float step,
                                                                int32_t mode, bool flip)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!input || !cache || !Acquire()) return nullptr;
    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(input->GetWidth()), int32_t(input->GetHeight()),
                                                         Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!target) return nullptr;
    Bind(input, nullptr);
    // The arguments travel under semantics named for other uses: step as THRESHOLD, the block size
    // of 8 as KERNELWIDTH and flip as NUMRAYS.
    m_effect->SetFloat("THRESHOLD", step);
    m_effect->SetInt("KERNELWIDTH", 8);
    m_effect->SetInt("MODE", mode);
    m_effect->SetInt("NUMRAYS", flip ? 1 : 0);
    Draw(target, "CompressUVAnimation");
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::SpreadGutter(D3D11::Texture* texture, int32_t passes, RenderContext*)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // The technique is looked up before the loop, so an effect without it gives null with nothing
    // borrowed.
    if (!texture || passes <= 0 || !cache || !Acquire() || !m_effect->GetTechnique("SpreadGutterPixels")) return nullptr;
    const int32_t count = passes < kMaxGutterPasses ? passes : kMaxGutterPasses;
    D3D11::RenderTarget* result = nullptr;
    D3D11::Texture* input = texture;
    for (int32_t i = 0; i < count; ++i) {
        D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(texture->GetWidth()), int32_t(texture->GetHeight()),
                                                             texture->GetFormat(), 1);
        // When the cache runs out, the passes already drawn still count: the last result is
        // returned, or null if this was the first pass.
        if (!target) break;
        Bind(input, nullptr);
        const bool drawn = Draw(target, "SpreadGutterPixels");
        // The earlier target is this pass's input, so it is unlocked only after the draw. On the
        // first pass result is null and the caller's texture is left alone. At most two targets
        // are held at a time.
        if (result) cache->UnlockRenderTarget(result);
        result = target;
        input = target->GetTexture();
        if (!drawn) break;
    }
    return result;
}

} // namespace Tessarine::Fwd
