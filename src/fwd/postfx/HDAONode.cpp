/*
 * Runs ambient occlusion as a compute pass over the lighting buffer of render layer 0. Render
 * queues a small job on the deferred pass, and that job calls back into ApplyPostProcess. There
 * the layer, G-buffer and tile buffers are checked and bound, a padded depth and normal image is
 * drawn if the effect has a technique for it, and the occlusion is dispatched in 8 x 8 pixel
 * groups. The group counts are kept for the getters, and the temporary bindings are cleared at the
 * end.
 */
#include "fwd/postfx/HDAONode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_hDAONodeParametersListed =
        Scenegraph::ListParameterTable("HDAONode", kHDAONodeParameters);

namespace OC = ObjectCompute;
BaseShader* g_hdaoEffect = nullptr;

} // namespace

void HDAORenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The job is reference counted and can outlive the node, whose destructor clears this pointer.
    if (m_node) m_node->ApplyPostProcess(context, manager);
}

HDAONode::HDAONode() : m_effect(g_hdaoEffect, kEffectName), m_job(new HDAORenderJob(this))
{
    Scenegraph::NameParameters(*this, kHDAONodeParameters);
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
}

HDAONode::~HDAONode()
{
    m_job->m_node = nullptr;
}

int32_t HDAONode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

// The held effect is returned without being stored in m_shader, so the destructor has no borrowed
// pointer to clear there.
BaseShader* HDAONode::CurrentEffect() { return m_shader ? m_shader : m_effect.Acquire(); }

void HDAONode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    RenderPass* pass = manager ? manager->GetRenderPass(kDeferredPassType) : nullptr;
    if (m_enabled && pass) pass->AddPostRenderJob(m_job.Get());
}

void HDAONode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    // Zeroed before the first early return, so a frame that dispatches nothing does not report the
    // groups of an earlier one.
    m_lastGroups[0] = m_lastGroups[1] = 0;
    BaseShader* e = CurrentEffect();
    if (!e || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = manager->GetRenderLayer(0);
    DeferredRenderer* deferred = manager->GetDeferredRenderer();
    DeferredLayerTiles* tiles = deferred ? deferred->GetLayerTiles(layer) : nullptr;
    if (!layer->GetDepthStencil(context) || !layer->GetColourTarget() || !tiles ||
        !tiles->m_tileInfo || !tiles->m_tileCount || !tiles->m_pixelSampleInfo || !tiles->m_sampleSurfaces)
        return;

    const uint32_t mask = BuildAffectingObjectMask(m_objects, *manager);
    deferred->BindGBuffer(context, layer, e);
    deferred->BindTiles(e, *tiles);
    OC::Bind(e, "RWLIGHTINGMSAABUFFER", tiles->m_lighting);
    OC::Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    OC::BindUInt(e, "AFFECTINGOBJECTMASK", mask);
    OC::BindFloat(e, "HDAONORMALSCALE", m_normalScale.GetValue());
    OC::BindFloat(e, "HDAOREJECTRADIUS", m_rejectRadius.GetValue());
    OC::BindFloat(e, "HDAOACCEPTRADIUS", m_acceptRadius.GetValue());
    OC::BindFloat(e, "HDAOINTENSITY", m_intensity.GetValue());
    OC::BindFloat(e, "HDAOACCEPTANGLE", m_acceptAngle.GetValue());
    // Rounded up so that a partly filled group at the right or bottom edge is still dispatched: a
    // width of 1920 gives 240 groups, a height of 1080 gives 135 and 1081 gives 136.
    const uint32_t groupsX = (layer->GetColourTarget()->GetWidth() + 7) / 8;
    const uint32_t groupsY = (layer->GetColourTarget()->GetHeight() + 7) / 8;
    OC::BindUInt(e, "NUMTILESX", groupsX);

    GpuMarker section("ApplyHDAO");
    // Every pixel's view depth and normal z, made once: the occlusion reads
    // each of them for many neighbours.
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    const bool prepared = OC::HasTechnique(e, "ResolveDepthNormal");
    // It reaches beyond the layer by the pattern's farthest offset (seven
    // units of 1/512 of the width and 1/384 of the height, a 2 x 2 block
    // and the rounding), so the occlusion never tests for the edge.
    const uint32_t w = layer->GetColourTarget()->GetWidth(), h = layer->GetColourTarget()->GetHeight();
    // Both divisions round up before the 3 is added. For 1920 x 1080 the margins are 27 + 3 = 30
    // and 20 + 3 = 23, so the target below is 1980 x 1126.
    const uint32_t marginX = (7 * w + 511) / 512 + 3, marginY = (7 * h + 383) / 384 + 3;
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("HDAODEPTHNORMALMARGIN")) p->SetUInt2(marginX, marginY);
    D3D11::RenderTarget* depthNormal =
        cache && prepared
            ? cache->GetRenderTarget(w + 2 * marginX, h + 2 * marginY, Platform::Gpu::FORMAT_R32G32_FLOAT, 1)
            : nullptr;
    if (depthNormal) {
        PostEffectPasses::DrawPass(e, "ResolveDepthNormal", GetFullScreenTriangle(), context, &depthNormal, 1);
        PostEffectPasses::SetTarget(e, "HDAODEPTHNORMALZ", depthNormal);
    }
    // An effect without the resolve technique is dispatched without the prepared image. One that
    // has the technique but got no target is skipped, since its input would be missing. The
    // lighting buffer is tested here because the early return above does not cover it.
    if ((depthNormal || !prepared) && tiles->m_lighting && OC::HasTechnique(e, "ApplyHDAO") &&
        e->SetTechnique(e->GetTechnique("ApplyHDAO"))) {
        e->DispatchAllPasses(*context, groupsX, groupsY, 1);
        m_lastGroups[0] = groupsX;
        m_lastGroups[1] = groupsY;
    }
    // Reached whether or not the dispatch ran. The writable lighting buffer must not stay bound
    // when later work reads it, and the depth image has to be unbound before it goes back to the
    // cache.
    OC::Bind(e, "RWLIGHTINGMSAABUFFER", nullptr);
    PostEffectPasses::SetTarget(e, "HDAODEPTHNORMALZ", nullptr);
    PostEffectPasses::GiveBack(depthNormal);
}

} // namespace Tessarine::Fwd
