/*
 * Adds screen-space reflections to a deferred layer by queuing a job in the deferred pass and,
 * when it runs, chaining compute passes over the layer's tiles. ApplyPostProcess sets the effect's
 * constants first, then borrows three textures that carry data from one pass to the next: lit
 * colour feeds the trace, and the traced colour and weights feed the final apply. DeferredTilePass
 * selects the tiles, and the trace and apply run only when its tile listing succeeds. Each texture
 * is unbound as an output before it is read, and all go back to the cache at the end.
 */
#include "fwd/postfx/ScreenSpaceReflectionNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfxbase/DeferredTilePass.h"
#include "fwd/postfx/EnvironmentMapNode.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

[[maybe_unused]] const bool g_screenSpaceReflectionNodeParametersListed =
        Scenegraph::ListParameterTable("ScreenSpaceReflectionNode", kScreenSpaceReflectionNodeParameters);

// Shared by the nodes of this class: the constructor takes it through TakeClassEffect and the
// destructor hands it back through ReleaseShared, so the two calls must stay paired.
BaseShader* g_ssrEffect = nullptr;

// Scrambles the seed with steps that can each be undone, so different inputs give different
// outputs. Only 0 maps to 0, so a non-zero seed never gets stuck there.
uint32_t MixSeed(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// A texture of the size with unordered access, from the cache.
D3D11::Texture* BorrowWritable(D3D11::RenderTargetCache* cache, uint32_t w, uint32_t h, Gpu::Format format)
{
    return cache->GetTexture(w, h, format, format, 1, true, format);
}

// Accepts null because any of the three borrows in ApplyPostProcess may fail while the others
// succeed.
void GiveBackTexture(D3D11::RenderTargetCache* cache, D3D11::Texture* texture)
{
    if (texture) cache->UnlockCacheEntry(cache->GetTextureList(), texture);
}

// A null texture clears the binding. An effect without the semantic is skipped silently.
void BindWritable(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

} // namespace

ScreenSpaceReflectionNode::ScreenSpaceReflectionNode()
    : m_environmentMap("Environment Map", 1000), m_affectedObjects("Affected Objects", 1000)
{
    m_environmentMap.AddAcceptedType(EnvironmentMapNode::kTypeId);
    m_affectedObjects.AddAcceptedType(ObjectNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kScreenSpaceReflectionNodeParameters);
    m_classEffect = TakeClassEffect(g_ssrEffect, kEffectName);
}

ScreenSpaceReflectionNode::~ScreenSpaceReflectionNode()
{
    // This is a plain pointer that ApplyPostProcess passes to ListActiveTiles and keeps across
    // frames, so its reference has to be dropped by hand.
    if (m_arguments) m_arguments->Release();
    ReleaseShared(m_classEffect, g_ssrEffect);
}

int32_t ScreenSpaceReflectionNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_environmentMap);
    out.PushBack(&m_affectedObjects);
    return 2 + BasePostProcessNode::GetNodeInputs(out);
}

float ScreenSpaceReflectionNode::GetStepSize() const
{
    // The march step never falls below 1: a setting of 0.25 gives 1, while 3 stays 3.
    return std::max(m_stepSize.GetValue(), 1.0f);
}

// With several environment maps linked, the last matching one decides, because each match
// overwrites the one before. Without a match the result is null, which ApplyPostProcess turns into
// HASENVMAP 0.
D3D11::TextureArray* ScreenSpaceReflectionNode::GetEnvironmentCube() const
{
    D3D11::TextureArray* cube = nullptr;
    for (uint32_t i = 0; i < m_environmentMap.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* linked = m_environmentMap.GetNode(i);
        if (linked && linked->IsKindOf(EnvironmentMapNode::kTypeId))
            cube = static_cast<EnvironmentMapNode*>(linked)->GetPrefilteredCube();
    }
    return cube;
}

void ScreenSpaceReflectionNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    PostProcessPostOperation* job = GetPostOperation();
    if (!m_enabled || !context || !manager || !job) return;
    RenderPass* gbuffer = manager->GetRenderPass(kDeferredPassType);
    // Without the deferred pass the frame gets no reflections, since the job has no other place to
    // run.
    if (!gbuffer) return;
    job->m_renderLayer = context->m_currentRenderLayer;
    job->m_priority = kPriority;
    gbuffer->AddPostRenderJob(job);
}

void ScreenSpaceReflectionNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!effect || !context || !manager || !cache || manager->GetRenderLayerCount() == 0) return;
    // Falls back to the first layer when the context names none; the layer count tested above
    // ensures there is one to ask for.
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    D3D11::RenderTarget* colour = layer ? layer->GetColourTarget() : nullptr;
    DeferredRenderer* renderer = manager->GetDeferredRenderer();
    if (!colour || !renderer) return;
    DeferredTilePass pass(effect, context, manager, layer);
    // All checks come before the seed advances and before anything is bound or borrowed, so a
    // skipped frame leaves the random sequence where it was.
    if (!pass.IsReady()) return;

    m_seed = MixSeed(m_seed);
    const uint32_t w = colour->GetWidth(), h = colour->GetHeight();
    effect->SetInt("AFFECTINGOBJECTMASK", int32_t(BuildAffectingObjectMask(m_affectedObjects, *manager)));
    effect->SetInt("BASERANDOMSEED", int32_t(m_seed % kSeedModulus));
    // Capped at 1, the largest z a unit direction can have; lower values pass unchanged.
    effect->SetFloat("MINREFLECTIONDIRZ", std::min(m_minimumViewAngle.GetValue(), 1.0f));
    effect->SetFloat("MARCHSTEPFACTOR", GetStepSize());
    FeedParameters(effect, *this, kScreenSpaceReflectionNodeParameters);
    // Copies 64 vectors of four floats, 1024 bytes, so the renderer's grid must hold at least that
    // many.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SSRDISCSAMPLES"))
        p->SetRawValue(renderer->GetJitteredGrid(), 64 * 4 * sizeof(float));
    const float invSize[2] = {1.0f / float(w), 1.0f / float(h)};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVTARGETSIZE")) p->SetFloat2(invSize);
    // The ambient light the composition adds to lit samples.
    float ambient[4] = {0, 0, 0, 0};
    // An omni ambient light contributes its main colour, any other light only its ambient part.
    // For example, a layer ambient of 0.1, an ambient light of 0.2 and a point light with an
    // ambient part of 0.05 add up to 0.35 in a channel.
    for (const Scenegraph::LightRecord& light : context->m_lights)
        for (int i = 0; i < 4; ++i)
            ambient[i] += light.kind == DeferredRenderer::kOmniAmbient ? light.colour[i] : light.ambientColour[i];
    for (int i = 0; i < 4; ++i) ambient[i] += layer->m_ambientColour[i];
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TOTALAMBIENTCOLOUR")) p->SetFloat4(ambient);
    D3D11::TextureArray* cube = GetEnvironmentCube();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("ENVMAPCUBEMAP")) p->SetTextureArray(cube);
    effect->SetInt("HASENVMAP", cube ? 1 : 0);
    // This is the index of the last mip, not the count: a cube with 8 levels gives 7.
    effect->SetFloat("NUMENVMAPMIPS", cube ? float(cube->GetDesc().MipLevels) - 1.0f : 0.0f);

    GpuMarker section("ScreenSpaceReflection");
    // All three textures have the full size of the colour target, despite the DOWNSAMPLED semantic
    // the first is bound to. The weights need only two channels.
    D3D11::Texture* lit = BorrowWritable(cache, w, h, Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::Texture* reflection = BorrowWritable(cache, w, h, Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::Texture* weights = BorrowWritable(cache, w, h, Gpu::FORMAT_R16G16_FLOAT);
    if (lit && reflection && weights) {
        // The lit colour of every pixel with content, then the rays of the
        // tiles that hold reflective material, then their filtered sum.
        BindWritable(effect, "RWDOWNSAMPLEDCOLOURTARGET", lit);
        pass.RunOverRecords("DownsampleColourDepth");
        // The write binding must be cleared before the same texture is set for reading, as
        // Direct3D 11 does not allow both at once. The trace outputs below follow the same order.
        BindWritable(effect, "RWDOWNSAMPLEDCOLOURTARGET", nullptr);
        effect->SetTexture("DOWNSAMPLEDCOLOURTARGET", lit);
        if (pass.ListActiveTiles(m_arguments, "AnalyseTiles")) {
            // The trace is dispatched over the listed tiles only, so without the clears pixels
            // outside them could keep old contents that the filter in the apply pass might pick up
            // at tile borders.
            reflection->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
            weights->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
            BindWritable(effect, "RWSSRBUFFER", reflection);
            BindWritable(effect, "RWSSRWEIGHTSBUFFER", weights);
            pass.RunOverActiveTiles("TraceScreenSpaceReflection");
            BindWritable(effect, "RWSSRBUFFER", nullptr);
            BindWritable(effect, "RWSSRWEIGHTSBUFFER", nullptr);
            effect->SetTexture("SSRBUFFER", reflection);
            effect->SetTexture("SSRWEIGHTSBUFFER", weights);
            pass.RunOverActiveTiles("ApplyScreenSpaceReflection");
            // The inputs are detached before the textures return to the cache, where another
            // borrower may bind them for writing.
            effect->SetTexture("SSRBUFFER", nullptr);
            effect->SetTexture("SSRWEIGHTSBUFFER", nullptr);
        }
        effect->SetTexture("DOWNSAMPLEDCOLOURTARGET", nullptr);
    }
    // Stands outside the block because the cube was bound before the borrows, so it has to be
    // cleared even when one of them failed.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("ENVMAPCUBEMAP")) p->SetTextureArray(nullptr);
    GiveBackTexture(cache, lit);
    GiveBackTexture(cache, reflection);
    GiveBackTexture(cache, weights);
}

} // namespace Tessarine::Fwd
