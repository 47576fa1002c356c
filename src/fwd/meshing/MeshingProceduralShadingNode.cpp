/*
 * Blends a procedural field into the normals and colours of geometry that is already in the
 * G-buffer, by drawing one quad for each render layer. Render does no drawing itself: it queues
 * jobs that call back into the node, first to load values into the generated effect and later to
 * shade and to free the children's resources. Shading runs from RenderProceduralShading through
 * ShadeLayer, which borrows output targets from the cache, to ShadeGBuffer, which draws. The
 * generated effect and the render context are state shared by these steps, so the order of
 * binding, drawing and restoring matters.
 */
#include "fwd/meshing/MeshingProceduralShadingNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingProceduralShadingNodeListed =
        Scenegraph::ListParameterTable("MeshingProceduralShadingNode", kMeshingProceduralShadingNodeParameters);

} // namespace

// The root's jobs: the pre job sets the tree's values, the shading job
// rewrites the layers' G-buffers, the post job frees the children's
// per-frame resources.
class MeshingProceduralShadingJob : public RenderJob {
public:
    MeshingProceduralShadingJob(MeshingProceduralShadingNode* owner, MeshingProceduralShadingNode::JobKind kind)
        : m_owner(owner), m_kind(kind)
    {
    }
    int32_t GetPriority() override
    {
        // The pre and post jobs can share one priority because Render hooks them to different
        // places: ahead of the G-buffer pass and behind the colour pass.
        return m_kind == MeshingProceduralShadingNode::kShadingJob ? MeshingProceduralShadingNode::kShadingPriority
                                                                   : MeshingProceduralShadingNode::kPrePriority;
    }
    void Execute(RenderContext* context, RenderManager* manager) override
    {
        // The owner is null once the node has been destroyed; a job that is still queued then does
        // nothing.
        if (!m_owner || !context) return;
        switch (m_kind) {
        case MeshingProceduralShadingNode::kPreJob:
            m_owner->PrepareShading(context);
            break;
        case MeshingProceduralShadingNode::kPostJob:
            m_owner->ReleaseChildResources();
            break;
        case MeshingProceduralShadingNode::kShadingJob:
            m_owner->RenderProceduralShading(context, manager);
            break;
        }
    }

    // A plain pointer, since the node holds counted references to its jobs and a counted one back
    // would form a cycle. The node's destructor clears it.
    MeshingProceduralShadingNode* m_owner;
    MeshingProceduralShadingNode::JobKind m_kind;
};

namespace {

constexpr const char* kProceduralShadingEffect = "MeshingProceduralShadingShader.fx";
constexpr const char* kProceduralShadingTechnique = "RenderProceduralShadingNormal";
constexpr const char* kProceduralShadingTechniqueMS = "RenderProceduralShadingNormalMS";
constexpr int32_t kPsGBufferPass = -5;
constexpr int32_t kPsColourPass = 1;
// Type factors of the nodes whose objects can be shaded: text, procedural
// shapes, depth-camera meshes and objects.
constexpr uint32_t kPsTextNodeFactor = 727;
constexpr uint32_t kPsPrimitive3DFactor = 1973;
constexpr uint32_t kPsKinectMeshFactor = 1627;
constexpr uint32_t kPsObjectNodeFactor = 211;
BaseShader* g_proceduralShadingShader = nullptr; // shared by every root

// A semantic that the effect lacks is skipped silently, and a null texture unbinds the slot.
void PsSetTexture(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

uint32_t PsSampleCount(const D3D11::Texture* texture)
{
    // A missing texture counts as one sample, so callers can compare counts without a null test
    // and read anything above 1 as multisampled.
    return texture ? std::max(texture->GetDesc().SampleDesc.Count, 1u) : 1u;
}

// The G-buffer textures (colour, normal, depth) on the effect: the
// single-sample views, or the multisample views when the colour texture
// is multisampled; the other kind is unbound. Empty textures unbind all.
void PsBindGBuffer(BaseShader* shader, const MeshingProceduralShadingNode::GBufferTextures& textures)
{
    // The colour texture decides for all three, which holds because ShadeGBuffer rejects mixed
    // counts. With empty textures the count is 1, so the single-sample slots receive the null
    // pointers and the multisample slots are cleared as well.
    const bool multisampled = PsSampleCount(textures.colour) > 1;
    const char* single[3] = {"COLOURBUFFER", "NORMALBUFFER", "DEPTHBUFFER"};
    const char* perSample[3] = {"COLOURBUFFERMS", "NORMALBUFFERMS", "DEPTHBUFFERMS"};
    D3D11::Texture* const all[3] = {textures.colour, textures.normal, textures.depth};
    for (int i = 0; i < 3; ++i) {
        PsSetTexture(shader, single[i], multisampled ? nullptr : all[i]);
        shader->SetMultisampleTexture(perSample[i], multisampled ? all[i] : nullptr);
    }
}

// The 256 object bits are sent as two 16-byte halves, the second starting four words into the
// mask. A change to the index range has to be made in both halves.
void PsSetMask(BaseShader* shader, const ObjectIndexMask& mask)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("AFFECTINGOBJECTMASK"))
        p->SetRawValue(mask.m_words, 16);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("AFFECTINGOBJECTMASKHIGH"))
        p->SetRawValue(mask.m_words + 4, 16);
}

} // namespace

MeshingProceduralShadingNode::MeshingProceduralShadingNode()
    : m_preRender(new MeshingProceduralShadingJob(this, kPreJob))
    , m_postRender(new MeshingProceduralShadingJob(this, kPostJob))
    , m_shadingRender(new MeshingProceduralShadingJob(this, kShadingJob))
{
    Scenegraph::NameParameters(*this, kMeshingProceduralShadingNodeParameters);
    // Only nodes of these types can be linked as affected objects. A new kind of shadeable node
    // has to be added here.
    for (uint32_t factor : {kPsTextNodeFactor, kPsPrimitive3DFactor, kPsKinectMeshFactor, kPsObjectNodeFactor,
                            MarchingCubesMeshingNode::kTypeId})
        m_affectedObjects.AddAcceptedType(factor);
    // Without a render device both effect references stay null, and PrepareShading then returns
    // before it touches anything.
    if (D3D11::RenderDevice::GetInstance()) {
        BaseShader* shared = TakeShared(g_proceduralShadingShader, [] {
            // Detach passes the new effect's reference on to the shared pointer; otherwise it
            // would be dropped with the temporary.
            return BaseShader::CreateFromEmbedded(kProceduralShadingEffect).Detach();
        });
        m_classShader = Core::Ref<BaseShader>::Share(shared);
        m_documentShader = m_classShader;
        ReleaseShared(shared, g_proceduralShadingShader);
    }
}

MeshingProceduralShadingNode::~MeshingProceduralShadingNode()
{
    // The shared noise textures may go before the generated effect.
    if (m_noiseTextures) NoiseTextures::Unbind(m_generator.GetShader());
    // The jobs are counted and can outlive the node, so each one loses its way back before the
    // members go.
    for (Core::Ref<MeshingProceduralShadingJob>* job : {&m_preRender, &m_postRender, &m_shadingRender})
        if (*job) (*job)->m_owner = nullptr;
    m_documentShader.Reset();
    if (m_classShader) {
        // The node's reference is detached and given up through ReleaseShared, because the global
        // pointer to the effect has to be handled along with it.
        BaseShader* shared = m_classShader.Detach();
        ReleaseShared(shared, g_proceduralShadingShader);
    }
}

int32_t MeshingProceduralShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectedObjects);
    // The returned count has to match what was pushed: one input here, ahead of those the base
    // class adds.
    return 1 + MeshingBaseRootNode::GetNodeInputs(out);
}

void MeshingProceduralShadingNode::Render(Scenegraph::RenderContext* sceneContext,
                                          Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_preRender) {
        Core::LogMessage(2, "MeshingProceduralShadingNode", 158, "m_preRender");
        return;
    }
    // Nothing is queued until the generated effect is ready, so the jobs do not run for a tree
    // that has no shader.
    if (!PrepareGeneratedShader(false, true)) return;
    // A pre job still in use is taken as already queued. All three jobs are added together, so
    // this one test keeps a repeated call from queuing any of them twice.
    if (m_preRender->GetUsageCount() != 0) return;
    // Values have to be set before the pass and shading can only follow it, as it reads what the
    // pass wrote. Without a G-buffer pass there is nothing to shade, so just the pre job is
    // queued.
    if (RenderPass* gbuffer = manager->GetRenderPass(kPsGBufferPass)) {
        gbuffer->AddPreRenderJob(m_preRender.Get());
        gbuffer->AddPostRenderJob(m_shadingRender.Get());
    } else {
        manager->AddPreRenderOperation(m_preRender.Get());
    }
    // Freeing waits for the end of the colour pass, so that the children's textures are still
    // there when the shading job samples them.
    if (RenderPass* colour = manager->GetRenderPass(kPsColourPass)) colour->AddPostRenderJob(m_postRender.Get());
}

void MeshingProceduralShadingNode::SetShadingParameters(RenderContext* context, BaseShader* shader)
{
    if (!shader || !context) return;
    // Created at first use and then kept, so a node that is never shaded makes no noise textures.
    if (!m_noiseTextures && D3D11::RenderDevice::GetInstance()) m_noiseTextures = std::make_unique<NoiseTextures>();
    if (m_noiseTextures) m_noiseTextures->Bind(shader);
    MeshingPass::SetInt(shader, "OCTREELEVELOFFSETFROMLEAF", 0);
    MeshingPass::SetFloat(shader, "FADEDISTANCEINNER", m_innerFadeDistance.GetValue());
    MeshingPass::SetFloat(shader, "FADEDISTANCEOUTER", m_outerFadeDistance.GetValue());
    // The tree's values are written under an identity world, so that a matrix left by an earlier
    // draw does not get into them. The node's own matrix follows for the draw. Each change of
    // m_world needs UpdateWorldMatrices after it, or the matrices derived from it stay stale.
    context->m_world.SetIdentity();
    context->UpdateWorldMatrices();
    m_generator.SetNodeParameters(context, this, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
}

void MeshingProceduralShadingNode::PrepareShading(RenderContext* context)
{
    BaseShader* shader = m_generator.GetShader();
    if (!m_documentShader || !shader) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // Children prepare before the parameters are set, because they may create here what they bind
    // there: MeshingPyroclasticNode fills its cell volume in this step and passes it on in the
    // next. The sizes of 1 are nominal, since this root fills no grid.
    PrepareChildResources(context, Core::Matrix44(), 1, 1, 1, 0, 1);
    SetShadingParameters(context, shader);
}

void MeshingProceduralShadingNode::RenderProceduralShading(RenderContext* context, RenderManager* manager)
{
    // Checked again because the job runs later than Render, and the node may have been disabled in
    // between.
    if (!m_enabled || !context || !manager || !m_generator.GetShader()) return;
    // Work on a layer may change the context's view state, so it is saved once here and put back
    // after the loop for the jobs that follow.
    const Core::Matrix44 view = context->m_view, projection = context->m_projection;
    const MultiViewState viewState = context->m_activeViewState;
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i)
        if (RenderLayer* layer = manager->GetRenderLayer(i)) ShadeLayer(context, manager, layer);
    context->m_view = view;
    context->m_projection = projection;
    context->m_activeViewState = viewState;
    // The matrices were assigned directly, so the products built from them must be recomputed.
    context->UpdateViewMatrices();
    context->UpdateWorldProducts();
}

void MeshingProceduralShadingNode::ShadeLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    const ObjectIndexMask mask = BuildObjectIndexMask(m_affectedObjects, *manager, true);
    // An empty mask selects no object, so the layer keeps its targets and no pass is drawn.
    if (mask.IsEmpty()) return;
    BaseShader* shader = m_generator.GetShader();
    layer->BindGBufferTextures(context, shader);
    const int32_t savedObjectIndex = context->m_objectIndex;
    context->m_objectIndex = m_passObjectIndex;
    GpuMarker section("RenderProceduralShading");
    D3D11::RenderTarget* normal = layer->m_normalTarget;
    D3D11::RenderTarget* colour = layer->m_colourTarget;
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // The shaded copies keep the layer's sample count: a multisampled
    // G-buffer is shaded sample by sample.
    const bool applies = (m_applyToColour || m_applyToNormal) && normal && colour && depth && cache;
    // A texture cannot be read and written in the same draw, so the pass needs fresh targets. Both
    // are borrowed even if just one setting is on, because the pass writes normal and colour
    // together.
    if (applies) {
        D3D11::RenderTarget* newNormal = cache->GetRenderTarget(
                int32_t(normal->GetWidth()), int32_t(normal->GetHeight()), normal->GetFormat(), normal->GetSampleCount());
        D3D11::RenderTarget* newColour = cache->GetRenderTarget(
                int32_t(colour->GetWidth()), int32_t(colour->GetHeight()), colour->GetFormat(), colour->GetSampleCount());
        const GBufferTextures input{colour->GetTexture(), normal->GetTexture(), depth->GetTexture()};
        if (newNormal && newColour && ShadeGBuffer(context, input, mask, newNormal, newColour)) {
            // Ownership swaps here: the old targets return to the cache and the layer takes over
            // the new ones. This must wait until the draw has succeeded, since the old targets are
            // its input.
            cache->UnlockRenderTarget(normal);
            cache->UnlockRenderTarget(colour);
            layer->m_normalTarget = newNormal;
            layer->m_colourTarget = newColour;
            // ShadeGBuffer leaves the G-buffer slots empty, so the layer's new textures are bound
            // in their place.
            PsBindGBuffer(shader, {newColour->GetTexture(), newNormal->GetTexture(), depth->GetTexture()});
        } else {
            // On failure the layer keeps its original targets. One of the two requests may have
            // succeeded alone, so each result is tested and returned separately.
            if (newNormal) cache->UnlockRenderTarget(newNormal);
            if (newColour) cache->UnlockRenderTarget(newColour);
        }
    }
    context->m_objectIndex = savedObjectIndex;
}

bool MeshingProceduralShadingNode::ShadeGBuffer(RenderContext* context, const GBufferTextures& input,
                                                const ObjectIndexMask& mask, D3D11::RenderTarget* normalOut,
                                                D3D11::RenderTarget* colourOut)
{
    BaseShader* shader = m_generator.GetShader();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!shader || !device || !context || !normalOut || !colourOut || !m_quadGeometry) return false;
    // Multisampled inputs need outputs of the same sample count.
    const uint32_t samples = PsSampleCount(input.colour);
    // These checks come before any effect or device state is changed. For example, colour with 4
    // samples and depth with 1 is refused here.
    if (!input.colour || !input.normal || !input.depth || PsSampleCount(input.normal) != samples
        || PsSampleCount(input.depth) != samples || normalOut->GetSampleCount() != samples
        || colourOut->GetSampleCount() != samples)
        return false;
    D3D11::ShaderTechnique* technique =
            shader->GetTechnique(samples > 1 ? kProceduralShadingTechniqueMS : kProceduralShadingTechnique);
    if (!technique) return false;
    PsSetMask(shader, mask);
    // Repeated although the pre job did the same, because other draws have run since and the quad
    // needs the node's world matrix in the context.
    SetShadingParameters(context, shader);
    MeshingPass::SetFloat(shader, "SHADERLODDISTANCE", m_shaderLodDistance.GetValue());
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("EFFECTCOLOUR")) p->SetFloat4(m_effectColour);
    // A setting that is off sends 0 instead of skipping the write, which would leave the previous
    // value in the effect. With amounts of 0.5 and only normals enabled, the shader gets 0.5 and
    // 0.
    MeshingPass::SetFloat(shader, "NORMALAFFECTSCALE", m_applyToNormal ? m_normalAffectAmount.GetValue() : 0.0f);
    MeshingPass::SetFloat(shader, "COLOURAFFECTSCALE", m_applyToColour ? m_colourAffectAmount.GetValue() : 0.0f);
    PsBindGBuffer(shader, input);
    const float size[2] = {float(normalOut->GetWidth()), float(normalOut->GetHeight())};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RENDERLAYERSIZE")) p->SetFloat2(size);
    // The order is fixed by the shader's outputs: normal first, colour second. No depth target is
    // bound, since depth is an input texture here.
    D3D11::RenderTarget* targets[2] = {normalOut, colourOut};
    if (!device->PushRenderTargets(targets, 2, nullptr, false)) return false;
    // Failure is kept in a flag instead of returning at once, so that the pushed targets are
    // popped in either case.
    const bool drawn = shader->SetTechnique(technique) && m_quadGeometry->Render(context, shader);
    device->PopRenderTargets();
    // The inputs may go back to the cache: the effect keeps no view of them.
    PsBindGBuffer(shader, {});
    return drawn;
}

} // namespace Tessarine::Fwd
