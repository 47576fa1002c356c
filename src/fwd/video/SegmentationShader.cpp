#include "fwd/video/SegmentationShader.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

namespace {

namespace Gpu = Platform::Gpu;

BaseShader* g_segmentationShader = nullptr;

D3D11::RenderTargetCache* RefineCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void RefineBindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void RefineBindInt(BaseShader* effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetInt(value);
}

void RefineUnbindAll(BaseShader* effect)
{
    for (const char* semantic : {"INPUTBUFFER", "UPSAMPLEDINPUTBUFFER", "MASKBUFFER", "DISPARITYBUFFER", "VELOCITYBUFFER"})
        RefineBindTexture(effect, semantic, nullptr);
}

D3D11::Texture* RefineTextureOf(D3D11::RenderTarget* target) { return target ? target->GetTexture() : nullptr; }

const char* const kRefineMaskTechniques[] = {"CombineColourAndMask", "CopyFiltered", "BilateralBlurMaskCombined",
                                             "BilateralBlurUpsampleDisparities", "BilateralBlurFinaliseMask"};
const char* const kRefineVelocityTechniques[] = {"CopyFiltered", "BilateralBlurVelocity",
                                                 "BilateralBlurUpsampleDisparities", "BilateralBlurFinaliseVelocity"};

} // namespace

SegmentationShader::~SegmentationShader() { ReleaseShared(m_effect, g_segmentationShader); }

BaseShader* SegmentationShader::GetEffect()
{
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_segmentationShader,
                              [] { return BaseShader::CreateFromEmbedded("SegmentationShader.fx").Detach(); });
    return m_effect;
}

bool SegmentationShader::Draw(D3D11::RenderTarget* target, const char* technique)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    BaseShader* effect = GetEffect();
    if (!device || !effect || !target || !device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    const bool drawn = effect->DrawFullScreen(technique);
    device->PopRenderTargets();
    return drawn;
}

void SegmentationShader::CopyFiltered(D3D11::RenderTarget* target, D3D11::Texture* input)
{
    if (BaseShader* effect = GetEffect()) {
        RefineBindTexture(effect, "INPUTBUFFER", input);
        Draw(target, "CopyFiltered");
        RefineUnbindAll(effect);
    }
}

void SegmentationShader::OutputVelocity(D3D11::RenderTarget* target, D3D11::Texture* velocity)
{
    if (BaseShader* effect = GetEffect()) {
        RefineBindTexture(effect, "VELOCITYBUFFER", velocity);
        Draw(target, "OutputVelocity");
        RefineUnbindAll(effect);
    }
}

void SegmentationShader::OutputMask(D3D11::RenderTarget* target, D3D11::Texture* mask, D3D11::Texture* colour)
{
    if (BaseShader* effect = GetEffect()) {
        RefineBindTexture(effect, "MASKBUFFER", mask);
        RefineBindTexture(effect, "INPUTBUFFER", colour);
        RefineBindInt(effect, "COMPINTOALPHA", 1);
        Draw(target, "OutputMask");
        RefineUnbindAll(effect);
    }
}

void SegmentationShader::ReprojectWithVelocity(D3D11::RenderTarget* target, D3D11::Texture* currentMask,
                                               D3D11::Texture* previousMask, D3D11::Texture* velocity)
{
    BaseShader* effect = GetEffect();
    if (!effect || !velocity) return;
    RefineBindTexture(effect, "INPUTBUFFER", currentMask);
    RefineBindTexture(effect, "UPSAMPLEDINPUTBUFFER", previousMask);
    RefineBindTexture(effect, "VELOCITYBUFFER", velocity);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVOPTICALFLOWSIZE")) {
        const float size[2] = {1.0f / float(std::max(velocity->GetWidth(), 1u)),
                               1.0f / float(std::max(velocity->GetHeight(), 1u))};
        p->SetFloat2(size);
    }
    Draw(target, "ReprojectWithVelocity");
    RefineUnbindAll(effect);
}

D3D11::RenderTarget* SegmentationShader::RefineMask(float edgeSharpness, D3D11::Texture* colour, D3D11::Texture* mask,
                                                    int32_t levels)
{
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = RefineCache();
    if (!effect || !cache || !colour || !mask) return nullptr;
    for (const char* technique : kRefineMaskTechniques)
        if (!effect->GetTechnique(technique)) return nullptr;
    levels = std::clamp(levels, 1, kMaxLevels);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("EDGETHRESHOLD")) p->SetFloat(edgeSharpness);
    RefineBindInt(effect, "SRCMIPLEVEL", 0);

    std::vector<D3D11::RenderTarget*> colours, sums;
    for (int32_t e = 0; e < levels; ++e) {
        const int32_t width = std::max(int32_t(colour->GetWidth()) >> e, 1);
        const int32_t height = std::max(int32_t(colour->GetHeight()) >> e, 1);
        D3D11::RenderTarget* k = cache->GetRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        D3D11::RenderTarget* s = cache->GetRenderTarget(width, height, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        colours.push_back(k);
        sums.push_back(s);
        if (e == 0) {
            RefineBindTexture(effect, "INPUTBUFFER", colour);
            RefineBindTexture(effect, "MASKBUFFER", mask);
            Draw(k, "CombineColourAndMask");
        } else {
            RefineBindTexture(effect, "INPUTBUFFER", RefineTextureOf(colours[size_t(e - 1)]));
            Draw(k, "CopyFiltered");
        }
        RefineUnbindAll(effect);
        RefineBindTexture(effect, "INPUTBUFFER", RefineTextureOf(k));
        RefineBindInt(effect, "SOURCEIMAGEWIDTH", width);
        RefineBindInt(effect, "SOURCEIMAGEHEIGHT", height);
        Draw(s, "BilateralBlurMaskCombined");
        RefineUnbindAll(effect);
    }
    for (int32_t e = levels - 1; e >= 1; --e) {
        RefineBindTexture(effect, "INPUTBUFFER", RefineTextureOf(colours[size_t(e)]));
        RefineBindTexture(effect, "DISPARITYBUFFER", RefineTextureOf(sums[size_t(e)]));
        RefineBindTexture(effect, "UPSAMPLEDINPUTBUFFER", RefineTextureOf(colours[size_t(e - 1)]));
        Draw(sums[size_t(e - 1)], "BilateralBlurUpsampleDisparities");
        RefineUnbindAll(effect);
    }
    D3D11::RenderTarget* result =
            cache->GetRenderTarget(int32_t(mask->GetWidth()), int32_t(mask->GetHeight()), mask->GetFormat(), 1);
    RefineBindTexture(effect, "DISPARITYBUFFER", RefineTextureOf(sums[0]));
    Draw(result, "BilateralBlurFinaliseMask");
    RefineUnbindAll(effect);
    for (D3D11::RenderTarget* target : colours)
        if (target) cache->UnlockRenderTarget(target);
    for (D3D11::RenderTarget* target : sums)
        if (target) cache->UnlockRenderTarget(target);
    return result;
}

D3D11::RenderTarget* SegmentationShader::RefineVelocity(float edgeSharpness, D3D11::Texture* guide,
                                                        D3D11::Texture* velocity, int32_t levels)
{
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = RefineCache();
    if (!effect || !cache || !guide || !velocity) return nullptr;
    for (const char* technique : kRefineVelocityTechniques)
        if (!effect->GetTechnique(technique)) return nullptr;
    levels = std::clamp(levels, 1, kMaxLevels);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("EDGETHRESHOLD")) p->SetFloat(edgeSharpness);
    RefineBindInt(effect, "SRCMIPLEVEL", 0);

    std::vector<D3D11::RenderTarget*> colours, velocities, sums;
    for (int32_t e = 0; e < levels; ++e) {
        const int32_t width = std::max(int32_t(guide->GetWidth()) >> e, 1);
        const int32_t height = std::max(int32_t(guide->GetHeight()) >> e, 1);
        D3D11::RenderTarget* k = cache->GetRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        D3D11::RenderTarget* u = cache->GetRenderTarget(width, height, Gpu::FORMAT_R16G16_FLOAT, 1);
        D3D11::RenderTarget* s = cache->GetRenderTarget(width, height, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        colours.push_back(k);
        velocities.push_back(u);
        sums.push_back(s);
        CopyFiltered(k, e == 0 ? guide : RefineTextureOf(colours[size_t(e - 1)]));
        CopyFiltered(u, e == 0 ? velocity : RefineTextureOf(velocities[size_t(e - 1)]));
        RefineBindTexture(effect, "INPUTBUFFER", RefineTextureOf(k));
        RefineBindTexture(effect, "VELOCITYBUFFER", RefineTextureOf(u));
        RefineBindInt(effect, "SOURCEIMAGEWIDTH", width);
        RefineBindInt(effect, "SOURCEIMAGEHEIGHT", height);
        Draw(s, "BilateralBlurVelocity");
        RefineUnbindAll(effect);
    }
    for (int32_t e = levels - 1; e >= 1; --e) {
        RefineBindTexture(effect, "INPUTBUFFER", RefineTextureOf(colours[size_t(e)]));
        RefineBindTexture(effect, "DISPARITYBUFFER", RefineTextureOf(sums[size_t(e)]));
        RefineBindTexture(effect, "UPSAMPLEDINPUTBUFFER", RefineTextureOf(colours[size_t(e - 1)]));
        Draw(sums[size_t(e - 1)], "BilateralBlurUpsampleDisparities");
        RefineUnbindAll(effect);
    }
    D3D11::RenderTarget* result = cache->GetRenderTarget(int32_t(velocity->GetWidth()), int32_t(velocity->GetHeight()),
                                                         velocity->GetFormat(), 1);
    RefineBindTexture(effect, "DISPARITYBUFFER", RefineTextureOf(sums[0]));
    Draw(result, "BilateralBlurFinaliseVelocity");
    RefineUnbindAll(effect);
    for (const std::vector<D3D11::RenderTarget*>* list : {&colours, &velocities, &sums})
        for (D3D11::RenderTarget* target : *list)
            if (target) cache->UnlockRenderTarget(target);
    return result;
}

} // namespace Tessarine::Fwd
