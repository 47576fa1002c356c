/*
 * Draws particles as one merged surface in two stages that share four borrowed render targets. The
 * post-lighting step sorts the particles, splats them into the colour and depth targets, smooths
 * the depth and fills a shadow map. The main pass later binds those targets and composites them
 * over the screen, so it draws nothing unless the step got all four. The targets stay borrowed
 * between the two stages and go back to the cache at the start of the next step or on destruction.
 */
#include "fwd/particles/ParticleGPUBlobRenderNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUBlobRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUBlobRenderNode", kParticleGPUBlobRenderNodeParameters);

} // namespace

namespace {

BaseShader* g_blobShader = nullptr;

// Null when there is no device yet, so callers test the result before borrowing.
D3D11::RenderTargetCache* BlobRenderCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A null target unbinds the semantic, which BlurInto uses to detach a texture before giving it
// back.
void BlobBindTarget(BaseShader* effect, const char* semantic, D3D11::RenderTarget* target)
{
    effect->SetTexture(semantic, target ? target->GetTexture() : nullptr);
}

} // namespace

ParticleGPUBlobRenderNode::ParticleGPUBlobRenderNode() : WithParameters(g_blobShader, kEffectName)
{
    Scenegraph::NameParameters(*this, kParticleGPUBlobRenderNodeParameters);
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kPrime);
    ResetEnvelopes({&m_particleAlpha, &m_particleSize, &m_visible, &m_depthBias, &m_blobCutoff, &m_alphaScale});
    SetJobs(new ParticleGPUBlobPreRender(this), new ParticleGPUBlobPostLightingRender(this),
            new ParticleGPUBlobPostRender(this));
}

// The release has to happen in this destructor: once the base destructor runs, a virtual call no
// longer reaches this class's override and the borrowed targets would be lost to the cache.
ParticleGPUBlobRenderNode::~ParticleGPUBlobRenderNode() { ReleaseFrameResources(); }

// The light input is pushed ahead of the base's inputs, and the returned count must include it,
// hence the 1.
int32_t ParticleGPUBlobRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectingLights);
    return 1 + ParticleGPURenderNode::GetNodeInputs(out);
}

// With shadows switched off, the shadow pass is still left to the base's answer rather than
// refused outright.
bool ParticleGPUBlobRenderNode::WantsRenderPass(int32_t passType)
{
    return (passType == kShadowMapPass && m_castShadows) || ParticleGPURenderNode::WantsRenderPass(passType);
}

void ParticleGPUBlobRenderNode::AfterRender(RenderContext*, RenderManager*) { ++m_frameCounter; }

void ParticleGPUBlobRenderNode::ReleaseFrameResources()
{
    for (D3D11::RenderTarget** target : {&m_colour, &m_normal, &m_depth, &m_shadowMap})
        ParticleScreen::GiveBack(*target);
}

// Runs again before every splat draw as well as before the composite, because the context's
// matrices change between the camera's view and a light's view. The set's master scale multiplies
// the node's size: a size of 0.5 with a master scale of 2 gives 1.0. Without buffers the factor is
// 1.
void ParticleGPUBlobRenderNode::SetShaderParameters(RenderContext* context)
{
    BaseShader* effect = m_activeShader;
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!effect) return;
    BindScreenParameters(context, effect, m_sorter.GetCellIndexBuffer(), m_particleAlpha.GetValue(),
                         m_particleSize.GetValue() * (buffers ? buffers->m_masterSizeScale : 1.0f));
    ObjectCompute::BindFloat(effect, "BLOBCUTOFF", m_blobCutoff.GetValue());
    ObjectCompute::BindFloat(effect, "ALPHASCALE", m_alphaScale.GetValue());
}

void ParticleGPUBlobRenderNode::DrawBlobs(RenderContext* context, BaseShader* effect, const char* technique)
{
    SetShaderParameters(context);
    BindBlendState(context, effect, m_blendMode);
    // When the sorter supplies indirect arguments the GPU takes the point count from them, so the
    // CPU passes 0. Otherwise all particles of the set are drawn, which needs m_particleBuffers to
    // be non-null; ExecutePostLighting has checked that by then.
    D3D11::DrawIndirectArgumentBuffer* arguments = m_sorter.GetDrawArguments();
    ParticleScreen::DrawPoints(context, effect, technique, arguments ? 0 : m_particleBuffers->m_particleCount,
                               arguments);
}

// Works for the depth target and the shadow map alike because both are single-channel 32-bit
// float, the format borrowed here. If no second target can be had, the caller keeps its unblurred
// one, which is still usable.
void ParticleGPUBlobRenderNode::BlurInto(RenderContext* context, BaseShader* effect, D3D11::RenderTarget*& target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = BlobRenderCache();
    if (!target || !device || !cache) return;
    D3D11::RenderTarget* blurred = cache->GetRenderTarget(int32_t(target->GetWidth()), int32_t(target->GetHeight()),
                                                          Platform::Gpu::FORMAT_R32_FLOAT, 1);
    if (!blurred) return;
    device->PushRenderTargets(&blurred, 1, nullptr, false);
    BlobBindTarget(effect, "BLOBDEPTHBUFFER", target);
    ParticleScreen::DrawFullScreen(context, effect, "BlurDepth");
    // The source must leave the shader before it returns to the cache, since its next borrower may
    // bind it as a render target, and Direct3D does not allow a texture to be read and written at
    // once.
    BlobBindTarget(effect, "BLOBDEPTHBUFFER", nullptr);
    device->PopRenderTargets();
    ParticleScreen::GiveBack(target);
    target = blurred;
}

// Expects the shadow map to be the bound target already. Only the first link counts, and its light
// must have a shadow-casting record of the blob type in this context; without one, nothing is
// drawn and the result is false.
bool ParticleGPUBlobRenderNode::DrawShadowViews(RenderContext* context, BaseShader* effect)
{
    if (m_affectingLights.GetNumLinks() == 0) return false;
    Scenegraph::BaseNode* light = m_affectingLights.GetNode(0);
    if (!light) return false;
    bool drawn = false;
    for (int32_t i = 0; i < context->m_lights.GetCount(); ++i) {
        const Scenegraph::LightRecord& record = context->m_lights[i];
        if (record.shadowMapType != kBlobShadowType || !record.castsShadows
            || static_cast<Scenegraph::BaseNode*>(record.lightNode) != light)
            continue;
        // The camera's matrices are kept here and put back after the draw, with both derived sets
        // rebuilt. Otherwise later passes would render from the light's view.
        const Core::Matrix44 view = context->m_view;
        const Core::Matrix44 projection = context->m_projection;
        context->m_view = record.view;
        context->m_projection = record.projection;
        // The world-view products too: the splat's vertices go through them.
        context->UpdateViewMatrices();
        context->UpdateWorldMatrices();
        {
            GpuMarker marker("RenderShadowBlobs");
            DrawBlobs(context, effect, "RenderPointsShadowMap");
        }
        drawn = true;
        // Turns the light's clip space into texture coordinates: x from -1 becomes 0 and x from 1
        // becomes 1, through the half scale and the half offset in the translation row. The depth
        // is pulled towards the light by the record's bias in millionths, so a zBias of 100
        // subtracts 0.0001 and keeps a surface from shadowing itself.
        Core::Matrix44 bias;
        bias.SetIdentity();
        bias.m[0][0] = 0.5f;
        bias.m[1][1] = 0.5f;
        bias.m[3][0] = 0.5f;
        bias.m[3][1] = 0.5f;
        bias.m[3][2] = -(record.zBias * 0.000001f);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BLOBSHADOWTRANSFORM"))
            p->SetMatrix(record.view * record.projection * bias);
        context->m_view = view;
        context->m_projection = projection;
        context->UpdateViewMatrices();
        context->UpdateWorldMatrices();
    }
    return drawn;
}

// The order matters: last frame's targets go back first so the cache can lend them again, the
// splats need the sorted order, and the blur needs finished splats. Any early return after the
// release leaves the targets incomplete, and DrawPass then skips the composite.
void ParticleGPUBlobRenderNode::ExecutePostLighting(RenderContext* context, RenderManager* manager)
{
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!buffers || !context) return;
    if (!m_activeShader) m_activeShader = GetOwnShader();
    BaseShader* effect = m_activeShader;
    context->m_world = buffers->m_systemTransform;
    context->UpdateWorldMatrices();
    m_sorter.Sort(0.0f, context, buffers, 50.0f);
    ReleaseFrameResources();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = BlobRenderCache();
    if (!effect || !cache || !device) return;

    uint32_t width = 1, height = 1;
    ParticleScreen::GetViewportSize(width, height);
    using Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
    using Platform::Gpu::FORMAT_R32_FLOAT;
    m_colour = cache->GetRenderTarget(int32_t(width), int32_t(height), FORMAT_R16G16B16A16_FLOAT, 1);
    m_normal = cache->GetRenderTarget(int32_t(width), int32_t(height), FORMAT_R16G16B16A16_FLOAT, 1);
    m_depth = cache->GetRenderTarget(int32_t(width), int32_t(height), FORMAT_R32_FLOAT, 1);
    // All three or none: a partial set is handed back at once rather than held until the next
    // step.
    if (!m_colour || !m_normal || !m_depth) {
        ReleaseFrameResources();
        return;
    }
    // Colour starts at zero because coverage is summed in its alpha. Depth starts at 1000, a far
    // value that any nearer splat replaces.
    m_colour->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    m_normal->Clear(0.0f, 0.0f, 1000.0f, 0.0f);
    m_depth->Clear(1000.0f, 1000.0f, 1000.0f, 1000.0f);
    SetShaderParameters(context);

    // The splats, occluded by the scene's depth where the first layer's
    // depth buffer matches the targets.
    D3D11::DepthStencil* sceneDepth = nullptr;
    // Direct3D needs the depth view and the render targets to agree in size and sample count. With
    // a multisampled or differently sized scene depth, the splats are drawn unoccluded instead.
    if (manager && manager->GetRenderLayerCount() > 0 && manager->GetRenderLayer(0)) {
        D3D11::DepthStencil* depth = manager->GetRenderLayer(0)->GetDepthStencil(context);
        if (depth && depth->GetWidth() == width && depth->GetHeight() == height && depth->GetSampleCount() == 1)
            sceneDepth = depth;
    }
    D3D11::RenderTarget* splatTargets[2] = {m_colour, m_depth};
    device->PushRenderTargets(splatTargets, 2, sceneDepth, true);
    {
        GpuMarker marker("RenderBlobs");
        DrawBlobs(context, effect, "RenderPointsSorted");
    }
    device->PopRenderTargets();
    // Runs after the pop, since the depth cannot be sampled while it is still bound as an output.
    BlurInto(context, effect, m_depth);

    // The shadow map: 1000 (nothing) where no blob of a linked light's view lies.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BLOBSHADOWTRANSFORM")) {
        // Wipes the transform an earlier frame may have left in the shared effect; DrawShadowViews
        // overwrites it when it finds a light.
        Core::Matrix44 none;
        std::fill(&none.m[0][0], &none.m[0][0] + 16, 0.0f);
        p->SetMatrix(none);
    }
    m_shadowMap = cache->GetRenderTarget(int32_t(kShadowMapSize), int32_t(kShadowMapSize), FORMAT_R32_FLOAT, 1);
    if (!m_shadowMap) return;
    m_shadowMap->Clear(1000.0f, 1000.0f, 1000.0f, 1000.0f);
    device->PushRenderTargets(&m_shadowMap, 1, nullptr, false);
    const bool shadowed = DrawShadowViews(context, effect);
    device->PopRenderTargets();
    // Without a light's view the shadow transform stays zero and the screen
    // pass never reads the map: its blur (13 x 13 taps over 1024 x 1024)
    // would only cost.
    if (shadowed) BlurInto(context, effect, m_shadowMap);
}

void ParticleGPUBlobRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    if (passType == kShadowMapPass) {
        DrawShadowMap(context);
        return;
    }
    // Below 0.001 the node counts as invisible and the full-screen draw is saved.
    if (passType != kMainPass || m_visible.GetValue() < 0.001f) return;
    if (!m_colour || !m_normal || !m_depth || !m_shadowMap) return;
    BaseShader* effect = m_activeShader;
    if (!BeginMainPass(context, effect, m_blendMode)) return;
    SetShaderParameters(context);
    BlobBindTarget(effect, "BLOBCOLOURBUFFER", m_colour);
    BlobBindTarget(effect, "BLOBNORMALBUFFER", m_normal);
    BlobBindTarget(effect, "BLOBDEPTHBUFFER", m_depth);
    BlobBindTarget(effect, "BLOBSHADOWMAP", m_shadowMap);
    ParticleScreen::DrawFullScreen(context, effect, "RenderToScreen");
}

} // namespace Tessarine::Fwd
