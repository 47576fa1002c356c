/*
 * Blurs the layer's image by distance from the focus plane, treating the far and near fields apart
 * and compositing them at the end. ApplyPostProcess drives the work: RenderFocusDistances sets up
 * the parameters and the sample kernel and splits the image into far, near and circle-of-confusion
 * (CoC) range targets. The ranges are reduced, widened and sorted into tile lists, whose counters
 * become indirect dispatch arguments for the blurs. The composite then replaces the layer's colour
 * target. Working buffers go back to the cache in the same call, while the kernel and the dispatch
 * arguments stay with the node.
 */
#include "fwd/postfx/DepthOfField.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/postfxbase/CubeFaceResolve.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_depthOfFieldParametersListed =
        Scenegraph::ListParameterTable("DepthOfField", kDepthOfFieldParameters);

namespace Gpu = Platform::Gpu;
using namespace PostEffectPasses;

BaseShader* g_depthOfFieldEffect = nullptr;

constexpr uint32_t kKernelPointBytes = 16;
constexpr uint32_t kTileBytes = 8;
constexpr uint32_t kMaxTileDispatch = 4194304;
constexpr float kPi = 3.14159265358979f;

// Null without a device; callers test for it before drawing.
D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Answers false, with nothing dispatched, when the effect lacks the technique or cannot select it.
bool Dispatch(BaseShader* e, const char* technique, RenderContext* context, uint32_t x, uint32_t y)
{
    D3D11::ShaderTechnique* selected = e->GetTechnique(technique);
    if (!selected || !e->SetTechnique(selected)) return false;
    e->DispatchAllPasses(*context, x, y, 1);
    return true;
}

bool DispatchIndirect(BaseShader* e, const char* technique, RenderContext* context,
                      D3D11::DrawIndirectArgumentBuffer* arguments)
{
    D3D11::ShaderTechnique* selected = e->GetTechnique(technique);
    if (!selected || !arguments || !e->SetTechnique(selected)) return false;
    e->DispatchAllPassesIndirect(*context, arguments);
    return true;
}

} // namespace

// Turns the user's settings into pixel sizes. For 1920 x 1080 with a maximum blur of 0.5, quality
// 1 and amount 1, the blur size is 0.05, the pixel radius 960 * 0.05 = 48, the kernel radius 24
// and the expansion 48 / 8 + 1 = 7 tiles.
DepthOfField::BlurSettings DepthOfField::ComputeBlurSettings(uint32_t width, uint32_t height, float maxBlurSize,
                                                             float quality, float blurAmount)
{
    BlurSettings s;
    s.m_blurSize = maxBlurSize * 0.1f * blurAmount;
    // Half the longer side, but at least 800: a 1280 x 720 image is treated like one 1600 wide, so
    // a blur size of 0.05 gives a radius of 40 and not 32.
    const float longest = std::max(0.5f * float(std::max(width, height)), 800.0f);
    // The cap of 64 also bounds the kernel: at the highest quality, 2, the kernel radius is 64 at
    // most.
    s.m_pixelRadius = std::clamp(longest * s.m_blurSize, 1.0f, 64.0f);
    const float q = std::clamp(quality, 0.1f, 2.0f);
    // Truncation can give 0 for small blurs at low quality; GenerateSampleKernel raises that to 2.
    s.m_kernelRadius = uint32_t(q * s.m_pixelRadius * 0.5f);
    // Converts pixels to tiles of the 1/8 range image. The extra tile makes up for the division
    // rounding down, so the result lies between 1 and 9.
    s.m_expandKernelSize = uint32_t(s.m_pixelRadius) / 8 + 1;
    return s;
}

float DepthOfField::SafeFocusRange(float focusRange)
{
    // A range of 0 (or less, or not a number) would divide by zero.
    return focusRange > kMinFocusRange ? focusRange : kMinFocusRange;
}

// The result runs from -1 to 1: negative in front of the focus plane, positive behind it, 0 within
// inFocusRange. With the plane at 10, a range of 5 above the minimum and an in-focus range of 1,
// depth 12 gives (2 - 1) / 5 = 0.2, depth 8 gives -0.2, depth 10.5 gives 0 and depth 20 is clamped
// to 1.
float DepthOfField::SignedCoc(float viewDepth, float focusPlane, float focusRange, float inFocusRange)
{
    const float s = std::clamp(
            std::max(std::fabs(viewDepth - focusPlane) - inFocusRange, 0.0f) / SafeFocusRange(focusRange), 0.0f, 1.0f);
    return viewDepth < focusPlane ? -s : s;
}

DepthOfField::DepthOfField()
{
    Scenegraph::NameParameters(*this, kDepthOfFieldParameters);
    m_ownEffect = TakeClassEffect(g_depthOfFieldEffect, kEffectName);
    // Made only with a GPU device. Without it the tile lists are never ready, and ApplyPostProcess
    // leaves the colour target as it is.
    if (D3D11::RenderDevice::GetGpuDevice()) m_generateDrawCall = new D3D11::GenerateDrawCall();
}

DepthOfField::~DepthOfField()
{
    ReleaseKernel();
    for (D3D11::DrawIndirectArgumentBuffer*& arguments : m_tileArguments)
        if (arguments) {
            arguments->Release();
            arguments = nullptr;
        }
    if (m_generateDrawCall) m_generateDrawCall->Release();
    // Compared while m_ownEffect still holds its pointer; a document's effect in the slot is left
    // alone.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_depthOfFieldEffect);
}

// Hands both kernel buffers back to the cache. GenerateSampleKernel calls this first, so a new
// kernel never adds to the buffers of the last.
void DepthOfField::ReleaseKernel()
{
    GiveBack(m_kernelPoints);
    GiveBack(m_kernelCount);
}

// The slot wins when set. It is not filled with the class's effect here, so an empty slot stays
// empty.
BaseShader* DepthOfField::CurrentEffect() { return m_shader ? m_shader : m_ownEffect; }

int32_t DepthOfField::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sampleShapeImage);
    // The 1 stands for the image input pushed above.
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void DepthOfField::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* manager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!context || !manager) return;
    // Published on the context before the base runs, whatever "Active" holds.
    context->m_dofBlurLimit = m_maxBlurSize.GetValue();
    // Panorama and fish-eye views have no flat depth buffer for the solid
    // geometry pass: they take the resolved image.
    const bool wideCamera = CubeFaces::Renders360(context);
    // Remembered because the base reads the member while rendering; the user's setting returns
    // below.
    const bool solid = m_solidGeometryOnly;
    if (wideCamera) m_solidGeometryOnly = false;
    // "Active" plays no part here: the base tests it, so it is held at 1.
    const float active = m_active.GetValue();
    m_active.SetValue(1.0f);
    BasePostProcessNode::Render(context, manager);
    // Both overrides last only for the base call. Left in place, the 1 would stand in for the
    // envelope's own value.
    m_active.SetValue(active);
    m_solidGeometryOnly = solid;
}

// Builds the list of blur sample points on the GPU. The shader appends the points it accepts from
// a square grid, so their number is known only to the buffer's counter, which is copied into a
// second buffer for the blur passes to read.
void DepthOfField::GenerateSampleKernel(RenderContext* context, uint32_t kernelRadius)
{
    ReleaseKernel();
    BaseShader* e = CurrentEffect();
    D3D11::RenderTargetCache* cache = Cache();
    if (!e || !cache || !context) return;
    // The grid has 2k + 1 points a side, which gives it a centre point. Radius 24 makes 49 x 49 =
    // 2401 candidates, and the buffer has room for all of them at 16 bytes each.
    const uint32_t k = std::max(kernelRadius, 2u), n = 2 * k + 1;
    e->SetInt("SAMPLEKERNELSIZE", int32_t(k));
    m_kernelPoints = cache->GetStructuredBuffer(n * n, kKernelPointBytes, true, false);
    if (!m_kernelPoints) return;
    // Appending starts at the counter, which in a reused buffer may still hold an old count.
    m_kernelPoints->ResetCounter();
    SetUAV(e, "RWSAMPLEKERNELPOINTBUFFER", m_kernelPoints);
    e->SetInt("SAMPLESHAPE", m_sampleShape);
    // The envelope is in degrees, the shader variable in radians.
    e->SetFloat("SAMPLESHAPEANGLE", m_sampleShapeRotation.GetValue() * kPi / 180.0f);
    // The image input takes precedence over the texture set on the node.
    D3D11::Texture* texture = m_sampleShapeImage.GetTexture();
    if (!texture) texture = m_sampleShapeTexture;
    e->SetTexture("BOKEHSHAPETEXTURE", texture);
    // The image shape needs a texture; without one it falls back to the technique used for the
    // other shapes. A side of 49 gives 49 / 8 + 1 = 7 groups, enough for 56 points at 8 to a
    // group.
    Dispatch(e, m_sampleShape == kImage && texture ? "GenerateSamplePointsTexture" : "GenerateSamplePointsHexagon",
             context, n / 8 + 1, n / 8 + 1);
    // Unbound from writing before the counter is copied and the blur passes read the points.
    SetUAV(e, "RWSAMPLEKERNELPOINTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    m_kernelCount = cache->GetStructuredBuffer(4, 4, false, false);
    if (m_kernelCount) m_kernelPoints->CopyCountTo(m_kernelCount);
}

void DepthOfField::SetBlurParameters(RenderContext* context, RenderLayer* layer)
{
    BaseShader* e = CurrentEffect();
    if (!e || !context || !layer) return;
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    // Without a depth buffer the size falls back to 1 x 1, which keeps the reciprocals and the
    // aspect ratio below finite.
    const uint32_t w = depth ? depth->GetWidth() : 1, h = depth ? depth->GetHeight() : 1;
    const float* dof = context->m_dofParams;
    // The range is divided by further down, so it goes through SafeFocusRange first.
    const float focusPlane = dof[0], range = SafeFocusRange(dof[1]), inFocus = dof[2];
    m_blurAmount = dof[3];
    m_settings = ComputeBlurSettings(w, h, m_maxBlurSize.GetValue(), m_samplingQuality.GetValue(), m_blurAmount);
    SetFloat2(e, "RTSIZE", float(w), float(h));
    SetFloat2(e, "INVRTSIZE", 1.0f / float(w), 1.0f / float(h));
    const float b = m_settings.m_blurSize;
    e->SetFloat("BLURSIZE", b);
    // The second component carries the aspect ratio, so the blur is as tall as it is wide in
    // pixels. At 1920 x 1080 a size of 0.05 covers 96 pixels across, and 0.05 * 1920 / 1080 of the
    // height is 96 as well.
    SetFloat2(e, "BLURSIZESCALED", b, b * float(w) / float(h));
    // Has to run before the kernel buffers are bound below: it gives back the old ones and makes
    // new ones.
    GenerateSampleKernel(context, m_settings.m_kernelRadius);
    FeedParameters(e, *this, kDepthOfFieldParameters);
    e->SetFloat("BLURFOCUSPLANEDEPTH", focusPlane);
    e->SetFloat("BLURFOCUSRANGE", range);
    e->SetFloat("BLURINVFOCUSRANGE", 1.0f / range);
    e->SetFloat("BLURINFOCUSRANGE", inFocus);
    e->SetStructuredBuffer("SAMPLEKERNELPOINTBUFFER", m_kernelPoints);
    e->SetStructuredBuffer("SAMPLEKERNELPOINTCOUNTBUFFER", m_kernelCount);
    D3D11::RenderTarget* colour = layer->m_compositionBuffer ? layer->m_compositionBuffer : layer->m_colourTarget;
    SetTarget(e, "COLOURBUFFER", colour);
    const uint32_t samples = depth ? depth->GetSampleCount() : 1;
    // Exactly one of the two depth variables gets the texture, chosen by sample count; the other
    // is cleared so that no earlier depth buffer stays bound.
    e->SetTexture("DEPTHBUFFER", samples <= 1 && depth ? depth->GetTexture() : nullptr);
    e->SetMultisampleTexture("DEPTHBUFFERMS", samples > 1 && depth ? depth->GetTexture() : nullptr);
    e->SetInt("NUMAASAMPLES", int32_t(samples));
    e->SetInt("EXPANDKERNELSIZE", int32_t(m_settings.m_expandKernelSize));
}

// Prepares the parameters and splits the image in one draw with three targets. False means that
// the effect, an argument or one of the layer's targets is missing, and the caller then stops.
bool DepthOfField::RenderFocusDistances(RenderContext* context, RenderLayer* layer)
{
    BaseShader* e = CurrentEffect();
    if (!e || !context || !layer) return false;
    SetBlurParameters(context, layer);
    layer->AllocateDepthOfFieldTargets(context);
    if (!layer->m_dofFarTarget || !layer->m_dofNearTarget || !layer->m_dofCocRangeTarget) return false;
    // The order is that of the render target slots: far, near, CoC range.
    D3D11::RenderTarget* targets[3] = {layer->m_dofFarTarget, layer->m_dofNearTarget, layer->m_dofCocRangeTarget};
    DrawPass(e, "GetFocusDistances", GetQuadGeometry(), context, targets, 3);
    return true;
}

void DepthOfField::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = CurrentEffect();
    D3D11::RenderTargetCache* cache = Cache();
    if (!e || !context || !manager || !cache || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer) return;
    // A reference to the layer's own pointer, so assigning the composite to it at the end changes
    // what the layer shows.
    D3D11::RenderTarget*& colour = layer->m_compositionBuffer ? layer->m_compositionBuffer : layer->m_colourTarget;
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    if (!colour || !depth) return;
    const uint32_t w = depth->GetWidth(), h = depth->GetHeight();
    BaseGeometry* quad = GetQuadGeometry();

    // Comes before the other passes: it fills the far, near and range targets they read and binds
    // the kernel and the expansion size.
    if (!RenderFocusDistances(context, layer)) return;

    // The CoC range pyramid: full, 1/2, 1/4, 1/8.
    D3D11::RenderTarget* level = layer->m_dofCocRangeTarget;
    bool ownLevel = false;
    for (int round = 0; round < 3; ++round) {
        // Halves with rounding up, so no odd row or column is lost: 1920 x 1080 becomes 960 x 540,
        // 480 x 270 and 240 x 135.
        const uint32_t lw = (level->GetWidth() + 1) / 2, lh = (level->GetHeight() + 1) / 2;
        D3D11::RenderTarget* next = cache->GetRenderTarget(int32_t(lw), int32_t(lh), Gpu::FORMAT_R16G16_FLOAT, 1);
        // When a level cannot be had, the work goes on with the smallest one reached so far.
        if (!next) break;
        SetTarget(e, "COCRANGESOURCE", level);
        DrawPass(e, "DownsampleMinMaxCoc", quad, context, &next, 1);
        // The first source is the layer's own range target and is not given back; later ones came
        // from the cache.
        if (ownLevel) GiveBack(level);
        level = next;
        ownLevel = true;
    }
    SetTarget(e, "COCRANGESOURCE", nullptr);
    // Not even one smaller level was made. Nothing is borrowed yet, so there is nothing to hand
    // back.
    if (!ownLevel) return;
    D3D11::RenderTarget* tilesTarget = level;
    const uint32_t w8 = tilesTarget->GetWidth(), h8 = tilesTarget->GetHeight();
    // A blur spreads beyond its own tile, so each tile must also know the ranges of its
    // neighbours. The widening goes across into a second target and down back into the first,
    // because a pass cannot read the target it writes. Without the second target the ranges stay
    // as they are.
    if (D3D11::RenderTarget* expanded = cache->GetRenderTarget(int32_t(w8), int32_t(h8), Gpu::FORMAT_R16G16_FLOAT, 1)) {
        SetTarget(e, "COCRANGESOURCE", tilesTarget);
        DrawPass(e, "ExpandMinMaxCocX", quad, context, &expanded, 1);
        SetTarget(e, "COCRANGESOURCE", expanded);
        DrawPass(e, "ExpandMinMaxCocY", quad, context, &tilesTarget, 1);
        SetTarget(e, "COCRANGESOURCE", nullptr);
        GiveBack(expanded);
    }

    // Tile lists: far, big far, near.
    const uint32_t tileCount = w8 * h8;
    D3D11::StructuredBuffer* lists[3] = {};
    D3D11::StructuredBuffer* counts[3] = {};
    for (int i = 0; i < 3; ++i) {
        lists[i] = cache->GetStructuredBuffer(tileCount, kTileBytes, true, false);
        if (lists[i]) lists[i]->ResetCounter();
        // Kept by the node from frame to frame. If Create fails the entry stays null, and the next
        // call tries again.
        if (!m_tileArguments[i] && m_generateDrawCall) {
            auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
            if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_tileArguments[i] = arguments;
            else arguments->Release();
        }
    }
    const bool listsReady = lists[0] && lists[1] && lists[2] && m_generateDrawCall && m_tileArguments[0]
                            && m_tileArguments[1] && m_tileArguments[2];
    if (listsReady) {
        SetTarget(e, "COCRANGESOURCE", tilesTarget);
        SetUAV(e, "RWFARTILES", lists[0]);
        SetUAV(e, "RWBIGFARTILES", lists[1]);
        SetUAV(e, "RWNEARTILES", lists[2]);
        e->SetInt("TILECOUNTX", int32_t(w8));
        e->SetInt("TILECOUNTY", int32_t(h8));
        // One pass fills the three lists. Group counts round up: 240 x 135 tiles take 30 x 17
        // groups.
        Dispatch(e, "GenerateCocTiles", context, (w8 + 7) / 8, (h8 + 7) / 8);
        // The lists are read as TILELIST later, which requires their write views to be unbound.
        for (const char* s : {"RWFARTILES", "RWBIGFARTILES", "RWNEARTILES"})
            SetUAV(e, s, static_cast<D3D11::StructuredBuffer*>(nullptr));
        SetTarget(e, "COCRANGESOURCE", nullptr);
        for (int i = 0; i < 3; ++i) {
            counts[i] = cache->GetStructuredBuffer(4, 4, false, false);
            if (!counts[i]) continue;
            // The count travels on the GPU from the list's counter through a small buffer into the
            // dispatch arguments, so the CPU never waits for it. kMaxTileDispatch is passed along
            // as the limit.
            lists[i]->CopyCountTo(counts[i]);
            m_generateDrawCall->GenerateDispatch(m_tileArguments[i], counts[i], 0, 1, kMaxTileDispatch);
        }
    }

    const Gpu::Format half4 = Gpu::FORMAT_R16G16B16A16_FLOAT;
    D3D11::Texture* farResult = cache->GetTexture(w, h, half4, half4, 1, true, half4);
    D3D11::Texture* nearResult = cache->GetTexture(w, h, half4, half4, 1, true, half4);
    // The blurs run only over listed tiles. Texels elsewhere must be zero, or the composite would
    // pick up what the cached texture held before.
    if (farResult) farResult->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    if (nearResult) nearResult->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    // If any piece is missing, the blur and the composite are skipped and the layer keeps its
    // image; the cleanup below still runs.
    if (listsReady && farResult && nearResult && counts[0] && counts[1] && counts[2]) {
        {
            GpuMarker marker("ProcessFar");
            // The half-size copy of the far field serves the big far tiles. If it cannot be had,
            // only those tiles are left out.
            D3D11::RenderTarget* half = cache->GetRenderTarget(int32_t(w / 2), int32_t(h / 2), half4, 1);
            SetTarget(e, "INPUTPROCESSTARGET", layer->m_dofFarTarget);
            if (half) DrawPass(e, "DownsampleFarCoc", quad, context, &half, 1);
            SetTarget(e, "DOWNSAMPLEDINPUTPROCESSTARGET", half);
            SetUAV(e, "RWOUTPUTPROCESSTARGET", farResult);
            // The big tiles come first and the remaining far tiles second, both into farResult.
            // The tile list has to be rebound between the two dispatches.
            e->SetStructuredBuffer("TILELIST", lists[1]);
            if (half) DispatchIndirect(e, "BlurCocVariableUnderBig", context, m_tileArguments[1]);
            e->SetStructuredBuffer("TILELIST", lists[0]);
            DispatchIndirect(e, "BlurCocVariableUnder", context, m_tileArguments[0]);
            // farResult is sampled by the post-blur or the composite next and must not stay bound
            // for writing.
            SetUAV(e, "RWOUTPUTPROCESSTARGET", static_cast<D3D11::Texture*>(nullptr));
            SetTarget(e, "DOWNSAMPLEDINPUTPROCESSTARGET", nullptr);
            GiveBack(half);
        }
        {
            GpuMarker marker("ProcessNear");
            SetTarget(e, "INPUTPROCESSTARGET", layer->m_dofNearTarget);
            // The near field has its own output, so the composite can lay it over the far field.
            SetUAV(e, "RWOUTPUTPROCESSTARGET", nearResult);
            e->SetStructuredBuffer("TILELIST", lists[2]);
            DispatchIndirect(e, "BlurCocVariableOver", context, m_tileArguments[2]);
            SetUAV(e, "RWOUTPUTPROCESSTARGET", static_cast<D3D11::Texture*>(nullptr));
        }
        e->SetStructuredBuffer("TILELIST", nullptr);
        SetTarget(e, "INPUTPROCESSTARGET", nullptr);

        // The far field's post-blur lands back in the layer's far target.
        if (D3D11::RenderTarget* temporary = cache->GetRenderTarget(int32_t(w), int32_t(h), half4, 1)) {
            e->SetTexture("INPUTPROCESSTARGET", farResult);
            const bool x = DrawPass(e, "PostBlurCocTargetX", quad, context, &temporary, 1);
            SetTarget(e, "INPUTPROCESSTARGET", temporary);
            // The far target can be overwritten now: the far blur, which read it, has been issued
            // already.
            D3D11::RenderTarget* farTarget = layer->m_dofFarTarget;
            // The second pass runs only if the first one drew, as it would otherwise read a
            // temporary target with unknown contents.
            const bool y = x && DrawPass(e, "PostBlurCocTargetY", quad, context, &farTarget, 1);
            SetTarget(e, "INPUTPROCESSTARGET", nullptr);
            GiveBack(temporary);
            // Without both passes the unblurred far result is composited.
            if (!y) e->SetTexture("FARTOMIDPLANETARGET", farResult);
            else SetTarget(e, "FARTOMIDPLANETARGET", layer->m_dofFarTarget);
        } else {
            e->SetTexture("FARTOMIDPLANETARGET", farResult);
        }
        e->SetTexture("MIDTONEARPLANETARGET", nearResult);
        SetTarget(e, "COLOURBUFFER", colour);
        // Matches the old target in size, format and sample count, because it takes that target's
        // place in the layer.
        D3D11::RenderTarget* composite =
                cache->GetRenderTarget(int32_t(colour->GetWidth()), int32_t(colour->GetHeight()), colour->GetFormat(),
                                       colour->GetSampleCount());
        if (composite && DrawPass(e, "CopyToScreen", quad, context, &composite, 1)) {
            SetTarget(e, "COLOURBUFFER", nullptr);
            // Only after a successful draw does the old image go back to the cache, unbound first.
            // If the draw fails, the layer's pointer is left unchanged.
            GiveBack(colour);
            colour = composite;
        } else {
            GiveBack(composite);
        }
    }
    // These textures return to the cache or stay with the layer, where later passes may write to
    // them, so the effect must let go of them.
    for (const char* s :
         {"COLOURBUFFER", "FARTOMIDPLANETARGET", "MIDTONEARPLANETARGET", "DEPTHBUFFER", "DEPTHBUFFERMS"})
        e->SetTexture(s, nullptr);
    // Cleanup for the full run and the skipped blur alike. The layer's far, near and range targets
    // are not among these, as they belong to the layer.
    GiveBack(tilesTarget);
    GiveBack(farResult);
    GiveBack(nearResult);
    for (int i = 0; i < 3; ++i) {
        GiveBack(lists[i]);
        GiveBack(counts[i]);
    }
}

} // namespace Tessarine::Fwd
