/*
 * Runs the full-screen passes of one embedded effect that filter, output, reproject and refine
 * masks and velocity images. Each pass binds its inputs by semantic, draws through Draw and
 * unbinds the textures again. RefineMask and RefineVelocity build a pyramid from the finest level
 * to the coarsest, then FinishPyramid carries the sums back up and draws the result. Pyramid
 * targets come from the frame's render-target cache; the intermediate ones are unlocked at the
 * end, while the result goes to the caller still locked.
 */
#include "fwd/video/SegmentationShader.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/VideoFilterSupport.h"
#include "fwd/render/ProcessShared.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

namespace {

namespace Gpu = Platform::Gpu;

// One effect serves all instances, so parameter values left by one are seen by the next; each
// method sets the inputs it depends on before drawing.
BaseShader* g_segmentationShader = nullptr;

void RefineBindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    // A semantic the effect does not have is skipped silently, here and in RefineBindInt.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void RefineBindInt(BaseShader* effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetInt(value);
}

// Direct3D 11 does not allow a texture to be read while it is the render target, and these passes
// often read what the previous one drew. Only textures are cleared; integers and floats keep their
// values.
void RefineUnbindAll(BaseShader* effect)
{
    for (const char* semantic : {"INPUTBUFFER", "UPSAMPLEDINPUTBUFFER", "MASKBUFFER", "DISPARITYBUFFER", "VELOCITYBUFFER"})
        RefineBindTexture(effect, semantic, nullptr);
}

// Checked before a refinement starts, because the results of its draws are ignored: a missing
// technique gives null up front instead of a target that was never properly drawn.
const char* const kRefineMaskTechniques[] = {"CombineColourAndMask", "CopyFiltered", "BilateralBlurMaskCombined",
                                             "BilateralBlurUpsampleDisparities", "BilateralBlurFinaliseMask"};
const char* const kRefineVelocityTechniques[] = {"CopyFiltered", "BilateralBlurVelocity",
                                                 "BilateralBlurUpsampleDisparities", "BilateralBlurFinaliseVelocity"};

} // namespace

SegmentationShader::~SegmentationShader() { ReleaseShared(m_effect, g_segmentationShader); }

// Creates the effect on first use and returns null while there is no device; a later call tries
// again as long as none is held.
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
    // A failed push returns before the pop, which would otherwise remove a target set by someone
    // else. After a successful push the pop happens whether or not the technique was drawn.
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
    // Velocity is required because its size is read below; the two masks are bound as they come.
    if (!effect || !velocity) return;
    RefineBindTexture(effect, "INPUTBUFFER", currentMask);
    RefineBindTexture(effect, "UPSAMPLEDINPUTBUFFER", previousMask);
    RefineBindTexture(effect, "VELOCITYBUFFER", velocity);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVOPTICALFLOWSIZE")) {
        // The size of one velocity texel in texture coordinates: 320 x 180 gives 0.003125 and
        // about 0.00556. The maximum with 1 keeps the division defined.
        const float size[2] = {1.0f / float(std::max(velocity->GetWidth(), 1u)),
                               1.0f / float(std::max(velocity->GetHeight(), 1u))};
        p->SetFloat2(size);
    }
    Draw(target, "ReprojectWithVelocity");
    RefineUnbindAll(effect);
}

// The callers have already checked the effect and the cache, and pass equally long lists with at
// least one level; on an empty list sums.size() - 1 would wrap around.
D3D11::RenderTarget* SegmentationShader::FinishPyramid(const std::vector<D3D11::RenderTarget*>& colours,
                                                       const std::vector<D3D11::RenderTarget*>& sums,
                                                       const D3D11::Texture* like, const char* finalise)
{
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    // Each level's sums carried into the next finer level's, then divided.
    for (size_t e = sums.size() - 1; e >= 1; --e) {
        RefineBindTexture(effect, "INPUTBUFFER", VideoFilterSupport::TextureOf(colours[e]));
        RefineBindTexture(effect, "DISPARITYBUFFER", VideoFilterSupport::TextureOf(sums[e]));
        RefineBindTexture(effect, "UPSAMPLEDINPUTBUFFER", VideoFilterSupport::TextureOf(colours[e - 1]));
        Draw(sums[e - 1], "BilateralBlurUpsampleDisparities");
        RefineUnbindAll(effect);
    }
    // The result takes its size and format from the image being refined, not from the guide: a 320
    // x 180 mask refined by a 1280 x 720 colour image comes back at 320 x 180.
    D3D11::RenderTarget* result =
            cache->GetRenderTarget(int32_t(like->GetWidth()), int32_t(like->GetHeight()), like->GetFormat(), 1);
    RefineBindTexture(effect, "DISPARITYBUFFER", VideoFilterSupport::TextureOf(sums[0]));
    Draw(result, finalise);
    RefineUnbindAll(effect);
    return result;
}

// Returns null, with no target taken, when an input, the effect, the cache or a technique is
// missing. Otherwise the caller has to unlock the returned target.
D3D11::RenderTarget* SegmentationShader::RefineMask(float edgeSharpness, D3D11::Texture* colour, D3D11::Texture* mask,
                                                    int32_t levels)
{
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
    if (!effect || !cache || !colour || !mask) return nullptr;
    for (const char* technique : kRefineMaskTechniques)
        if (!effect->GetTechnique(technique)) return nullptr;
    // Zero or negative counts are raised to 1, which FinishPyramid relies on.
    levels = std::clamp(levels, 1, kMaxLevels);
    // Set once for all levels, since RefineUnbindAll leaves numeric parameters alone.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("EDGETHRESHOLD")) p->SetFloat(edgeSharpness);
    RefineBindInt(effect, "SRCMIPLEVEL", 0);

    std::vector<D3D11::RenderTarget*> colours, sums;
    for (int32_t e = 0; e < levels; ++e) {
        // Each level halves the one before, rounded down but never below 1: 1920 x 1080 is
        // followed by 960 x 540 and 480 x 270, and a side of 5 by 2, 1 and 1.
        const int32_t width = std::max(int32_t(colour->GetWidth()) >> e, 1);
        const int32_t height = std::max(int32_t(colour->GetHeight()) >> e, 1);
        D3D11::RenderTarget* k = cache->GetRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        D3D11::RenderTarget* s = cache->GetRenderTarget(width, height, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        // Added even when the cache gave none, so that index e stays the level number; Draw
        // refuses a null target and the unlocking loops skip it.
        colours.push_back(k);
        sums.push_back(s);
        // The first level draws colour and mask into one image, so the coarser levels need only a
        // filtered copy of the level above.
        if (e == 0) {
            RefineBindTexture(effect, "INPUTBUFFER", colour);
            RefineBindTexture(effect, "MASKBUFFER", mask);
            Draw(k, "CombineColourAndMask");
        } else {
            RefineBindTexture(effect, "INPUTBUFFER", VideoFilterSupport::TextureOf(colours[size_t(e - 1)]));
            Draw(k, "CopyFiltered");
        }
        // The target just drawn becomes the blur's input, so the mask and the earlier input are
        // cleared first.
        RefineUnbindAll(effect);
        RefineBindTexture(effect, "INPUTBUFFER", VideoFilterSupport::TextureOf(k));
        RefineBindInt(effect, "SOURCEIMAGEWIDTH", width);
        RefineBindInt(effect, "SOURCEIMAGEHEIGHT", height);
        Draw(s, "BilateralBlurMaskCombined");
        RefineUnbindAll(effect);
    }
    D3D11::RenderTarget* result = FinishPyramid(colours, sums, mask, "BilateralBlurFinaliseMask");
    // Unlocked only now because FinishPyramid reads every level; once unlocked, the cache may hand
    // these targets out again.
    for (D3D11::RenderTarget* target : colours)
        if (target) cache->UnlockRenderTarget(target);
    for (D3D11::RenderTarget* target : sums)
        if (target) cache->UnlockRenderTarget(target);
    return result;
}

// Follows the same steps as RefineMask, but guide and velocity keep separate pyramids because two
// 16-bit float components do not fit into the 8-bit guide image.
D3D11::RenderTarget* SegmentationShader::RefineVelocity(float edgeSharpness, D3D11::Texture* guide,
                                                        D3D11::Texture* velocity, int32_t levels)
{
    BaseShader* effect = GetEffect();
    D3D11::RenderTargetCache* cache = VideoFilterSupport::FrameCache();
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
        CopyFiltered(k, e == 0 ? guide : VideoFilterSupport::TextureOf(colours[size_t(e - 1)]));
        // The first level already resamples the velocity to the guide's size, so both inputs of
        // the blur match even when the originals differ.
        CopyFiltered(u, e == 0 ? velocity : VideoFilterSupport::TextureOf(velocities[size_t(e - 1)]));
        // Bound after both copies, because CopyFiltered ends by unbinding every input texture and
        // would undo earlier bindings.
        RefineBindTexture(effect, "INPUTBUFFER", VideoFilterSupport::TextureOf(k));
        RefineBindTexture(effect, "VELOCITYBUFFER", VideoFilterSupport::TextureOf(u));
        RefineBindInt(effect, "SOURCEIMAGEWIDTH", width);
        RefineBindInt(effect, "SOURCEIMAGEHEIGHT", height);
        Draw(s, "BilateralBlurVelocity");
        RefineUnbindAll(effect);
    }
    D3D11::RenderTarget* result = FinishPyramid(colours, sums, velocity, "BilateralBlurFinaliseVelocity");
    for (const std::vector<D3D11::RenderTarget*>* list : {&colours, &velocities, &sums})
        for (D3D11::RenderTarget* target : *list)
            if (target) cache->UnlockRenderTarget(target);
    return result;
}

} // namespace Tessarine::Fwd
