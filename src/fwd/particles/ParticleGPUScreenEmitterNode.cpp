/*
 * Turns the last captured layer image into particle births, in two halves that run at different
 * times. Render queues a job whose Execute calls CaptureRenderLayer, which copies colour, depth
 * and normal into targets borrowed from the cache. Emit later reads those copies, builds the count
 * pyramid over them and dispatches the births. The three copy pointers are the link between the
 * halves: they are either all set or all null, and Emit does nothing while they are null. Capture
 * uses the shared effect, while emission may use a custom one.
 */
#include "fwd/particles/ParticleGPUScreenEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleScreenRenderSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUScreenEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUScreenEmitterNode", kParticleGPUScreenEmitterNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

const char* const kScreenEmitterSource = "ParticleGPUScreenEmitterNode";
constexpr int32_t kScreenEmitterCapturePass = 1;

// Class-wide slot for the shared effect. Each node also keeps its own m_sharedShader, and the
// destructor passes both to ReleaseShared.
BaseShader* g_screenEmitterShader = nullptr;

// A layer target's texture as the capture reads it: the multisampled view
// for a multisampled target, the plain one otherwise.
void BindScreenSource(BaseShader* shader, const char* multisampled, const char* single, D3D11::Texture* texture,
                      bool isMultisampled)
{
    // Both slots are written on each call, one with the texture and the other with null, so a view
    // left from a layer of the other kind cannot stay bound. Passing a null texture clears the
    // pair.
    shader->SetMultisampleTexture(multisampled, isMultisampled ? texture : nullptr);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(single)) p->SetTexture(isMultisampled ? nullptr : texture);
}

} // namespace

void ParticleGPUScreenEmitterPostRender::Execute(RenderContext* context, RenderManager* manager)
{
    // The node's destructor nulls m_node, so a job that is still queued then runs without effect.
    if (m_node) m_node->CaptureRenderLayer(context, manager);
}

ParticleGPUScreenEmitterNode::ParticleGPUScreenEmitterNode() : m_renderJob(new ParticleGPUScreenEmitterPostRender(this))
{
    Scenegraph::NameParameters(*this, kParticleGPUScreenEmitterNodeParameters);
    m_renderLayer.AddAcceptedType(RenderLayerNode::kPrime);
}

ParticleGPUScreenEmitterNode::~ParticleGPUScreenEmitterNode()
{
    // A queued job may outlive the node: it must not call back.
    if (m_renderJob) m_renderJob->m_node = nullptr;
    ReleaseCaptures();
    m_pyramid.Release();
    ReleaseShared(m_sharedShader, g_screenEmitterShader);
}

int32_t ParticleGPUScreenEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_renderLayer);
    return 1 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUScreenEmitterNode::GetClassShader()
{
    return ParticleBirth::ActiveShader(nullptr, m_sharedShader, g_screenEmitterShader, "ParticleScreenEmitterShader.fx");
}

BaseShader* ParticleGPUScreenEmitterNode::GetActiveShader()
{
    return m_shader ? m_shader : GetClassShader();
}

bool ParticleGPUScreenEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    // The base adds the record first, since the life values are written into the record just
    // added. If the base refuses, there is no new record and nothing may be written.
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    ParticleBirth::SetAddedRecordLife(buffers, m_life.GetValue(), m_lifeRandomness.GetValue());
    return true;
}

void ParticleGPUScreenEmitterNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    TESS_GUARD_VOID(m_renderJob, Error, kScreenEmitterSource, "m_renderJob", "");
    auto* manager = static_cast<RenderManager*>(baseManager);
    // A usage count other than zero means the job is still queued, so a second Render call before
    // it has run adds no second capture.
    if (!manager || !GetActiveShader() || m_renderJob->GetUsageCount() != 0) return;
    if (RenderPass* pass = manager->GetRenderPass(kScreenEmitterCapturePass)) pass->AddPostRenderJob(m_renderJob.Get());
    else manager->AddPreRenderOperation(m_renderJob.Get());
}

void ParticleGPUScreenEmitterNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_editorRenderer) m_editorRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {1, 1, 1, 1};
    Core::Matrix44 scale;
    scale.SetScale(2.0f, 2.0f, 1.0f);
    m_editorRenderer->DrawQuad(context, scale * m_worldMatrix, colour);
}

void ParticleGPUScreenEmitterNode::ReleaseCaptures()
{
    ParticleScreen::GiveBack(m_colourCopy);
    ParticleScreen::GiveBack(m_normalCopy);
    ParticleScreen::GiveBack(m_depthCopy);
}

// The copies are null after this, so Emit gives no births until another capture succeeds.
void ParticleGPUScreenEmitterNode::ReleaseFrameResources()
{
    ParticleGPUEmitterNode::ReleaseFrameResources();
    m_pyramid.Release();
    ReleaseCaptures();
}

RenderLayer* ParticleGPUScreenEmitterNode::FindSourceLayer(RenderManager* manager) const
{
    RenderLayer* layer = manager && manager->GetRenderLayerCount() > 0 ? manager->GetRenderLayer(0) : nullptr;
    // The loop does not stop at a match, so a later layer node replaces an earlier one, and links
    // of other kinds leave the choice as it was. The result points into the linked node or the
    // manager and is not owned.
    for (uint32_t i = 0; i < m_renderLayer.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_renderLayer.GetNode(i);
        if (node && node->IsKindOf(RenderLayerNode::kTypeId)) layer = &static_cast<RenderLayerNode*>(node)->m_layer;
    }
    return layer;
}

void ParticleGPUScreenEmitterNode::CaptureRenderLayer(RenderContext* context, RenderManager* manager)
{
    // Releasing comes before the checks, so a frame that cannot be captured leaves no copies and
    // Emit does not go on giving births from an older image.
    ReleaseCaptures();
    if (!context || !manager || !manager->m_captureFrame) return;
    RenderLayer* layer = FindSourceLayer(manager);
    if (!layer || !layer->m_colourTarget || !layer->m_normalTarget) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache) return;
    // Without the effect or the layer's depth nothing is copied, and no
    // copy is kept: Emit needs all three filled.
    BaseShader* shader = GetClassShader();
    D3D11::Texture* depth = layer->GetDepthBuffer(context);
    if (!shader || !depth) return;
    D3D11::RenderTarget* colour = layer->m_colourTarget;
    const int32_t w = int32_t(colour->GetWidth()), h = int32_t(colour->GetHeight());
    // The copies have the layer's size and one sample. Colour keeps the source format, while
    // normal and depth use fixed ones.
    m_colourCopy = cache->GetRenderTarget(w, h, colour->GetFormat(), 1);
    m_normalCopy = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    m_depthCopy = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R32_FLOAT, 1);
    // If one target cannot be had, the others go back at once, which keeps the all-or-none rule
    // that Emit tests.
    if (!m_colourCopy || !m_normalCopy || !m_depthCopy) {
        ReleaseCaptures();
        return;
    }
    // The colour target's sample count decides how all three sources are bound, so normal and
    // depth are taken to have the same count.
    const bool multisampled = colour->GetSampleCount() > 1;
    BindScreenSource(shader, "SRCCOLOURBUFFER", "SRCCOLOURTEXTURE", colour->GetTexture(), multisampled);
    BindScreenSource(shader, "SRCNORMALBUFFER", "SRCNORMALTEXTURE", layer->m_normalTarget->GetTexture(), multisampled);
    BindScreenSource(shader, "SRCDEPTHBUFFER", "SRCDEPTHTEXTURE", depth, multisampled);
    OC::BindUInt(shader, "SRCMULTISAMPLED", multisampled ? 1u : 0u);
    // The order here is the output slot order of the copy pass: colour 0, depth 1, normal 2. It
    // differs from the order in which the targets were acquired above.
    D3D11::RenderTarget* targets[3] = {m_colourCopy, m_depthCopy, m_normalCopy};
    device->PushRenderTargets(targets, 3, nullptr, false);
    ParticleScreen::DrawFullScreen(context, shader, "CopyToColourDepth");
    device->PopRenderTargets();
    // The layer's targets are drawn into again next frame.
    BindScreenSource(shader, "SRCCOLOURBUFFER", "SRCCOLOURTEXTURE", nullptr, multisampled);
    BindScreenSource(shader, "SRCNORMALBUFFER", "SRCNORMALTEXTURE", nullptr, multisampled);
    BindScreenSource(shader, "SRCDEPTHBUFFER", "SRCDEPTHTEXTURE", nullptr, multisampled);
}

void ParticleGPUScreenEmitterNode::BindCaptures(BaseShader* shader)
{
    const struct {
        const char* m_semantic;
        D3D11::RenderTarget* m_target;
    } textures[] = {{"IMAGETEXTURE", m_colourCopy}, {"DEPTHIMAGETEXTURE", m_depthCopy}, {"NORMALIMAGETEXTURE", m_normalCopy}};
    for (const auto& t : textures)
        if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(t.m_semantic))
            p->SetTexture(t.m_target ? t.m_target->GetTexture() : nullptr);
}

void ParticleGPUScreenEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // The active envelope acts as a switch: 0.5 and above emits, anything below does not.
    if (!context || !buffers || !buffers->HasParticleBuffers() || m_emitterActive.GetValue() < 0.5f) return;
    if (!m_colourCopy || !m_depthCopy || !m_normalCopy) return;
    BaseShader* shader = GetActiveShader();
    if (!shader) return;
    // There is no early return from here on: the counter has to be given back and the step ended
    // even when nothing is dispatched.
    D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());

    const uint32_t limit =
        ParticleImagePyramid::EmissionLimit(m_limitEmissionsPerPixel != 0, m_maxEmissionsPerPixel.GetValue());
    // The images, cull mode, alpha threshold and per-pixel limit go in before the pyramid is
    // built, because its counts depend on which pixels pass and how many births each may have.
    BindCaptures(shader);
    OC::BindUInt(shader, "PIXELCULLMODE", m_pixelCullMode);
    OC::BindFloat(shader, "IMAGEALPHATHRESHOLD", m_alphaThreshold.GetValue());
    OC::BindUInt(shader, "MAXEMISSIONSPERPIXEL", limit);
    bool pyramid = m_pyramid.Prepare(context, shader, m_colourCopy->GetWidth(), m_colourCopy->GetHeight());
    if (pyramid) pyramid = m_pyramid.Build(context, shader);

    // The context carries the emitter's world matrix during the dispatch. The previous one is kept
    // for EndEmissionStep at the end.
    const Core::Matrix44 savedWorld = SwapContextWorld(context, m_worldMatrix);
    if (pyramid && counter && m_emissionCount > 0 && buffers->m_respawnList) {
        // A budget below zero gives no births (the minimum is signed).
        const float budget = m_maxParticleCount.GetValue();
        // The budget is cut to whole particles and capped by the buffer size: with 256 particles,
        // 0.5 gives 0, 2.7 gives 2 and 1000 gives 256. The constant 2147483520 is the largest
        // float below 2^31, so a huge envelope value stays in signed 32-bit range.
        const int64_t wanted = budget >= 1.0f ? int64_t(std::min(budget, 2147483520.0f)) : 0;
        const uint32_t maxSpawn = uint32_t(std::max<int64_t>(0, std::min<int64_t>(wanted, buffers->m_particleCount)));
        const struct {
            const char* m_semantic;
            uint32_t m_value;
        } integers[] = {
            {"PARTICLEMATERIALINDEX", m_materialIndex}, {"MAXSPAWNCOUNT", maxSpawn},
            {"USEIMAGEALPHA", m_useImageAlpha},         {"MAXNUMPARTICLES", buffers->m_particleCount},
        };
        for (const auto& i : integers) OC::BindUInt(shader, i.m_semantic, i.m_value);
        FeedParameters(shader, *this, kParticleGPUScreenEmitterNodeParameters);
        OC::BindFloat(shader, "IMAGEASPECT", m_imageAspect);
        BindEmissionBuffers(shader, buffers);
        // The captures are bound again because the pyramid build has used the same effect since
        // they were first set.
        BindCaptures(shader);
        m_pyramid.BindForEmission(shader);
        DispatchEmission(context, shader, "EmitParticles");
    }
    // Reached with or without a dispatch. The copies are not released here, so further steps
    // before the next capture read the same image.
    OC::GiveBack(counter);
    EndEmissionStep(context, savedWorld);
}

} // namespace Tessarine::Fwd
