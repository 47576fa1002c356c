/*
 * Render queues a pre job and a post job and adds one render element whose callback draws the
 * field. The pre job runs EvaluatePreRay, which stores the grid transform in m_gridToWorld and the
 * coarse result in m_preRayTarget. DrawElement later leads to RayMarchMeshing, which reads both,
 * so the pre job has to run before the element is drawn. Both steps switch the context's world
 * matrix to the grid transform while the generator sets the tree's values, then restore the node's
 * own. The coarse target stays borrowed until the next pre-pass or ReleaseFrameResources.
 */
#include "fwd/meshing/MeshingRaymarcherNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shading/MaterialNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingRaymarcherNodeListed =
        Scenegraph::ListParameterTable("MeshingRaymarcherNode", kMeshingRaymarcherNodeParameters);

} // namespace

// The root's two jobs: the pre job runs the coarse pass, the post job
// frees what the children borrowed for the frame.
class MeshingRaymarcherJob : public RenderJob {
public:
    MeshingRaymarcherJob(MeshingRaymarcherNode* owner, MeshingRaymarcherNode::JobKind kind)
        : m_owner(owner), m_kind(kind)
    {
    }
    int32_t GetPriority() override { return MeshingRaymarcherNode::kJobPriority; }
    void Execute(RenderContext* context, RenderManager*) override
    {
        // The node's destructor clears m_owner, so a job that something else still references then
        // does nothing.
        if (!m_owner || !context) return;
        if (m_kind == MeshingRaymarcherNode::kPreJob) m_owner->EvaluatePreRay(context);
        else m_owner->ReleaseChildResources();
    }

    // A plain pointer: the node holds a counted reference to this job, and a counted one back
    // would keep both alive for good.
    MeshingRaymarcherNode* m_owner;
    MeshingRaymarcherNode::JobKind m_kind;
};

namespace {

constexpr const char* kRaymarcherEffect = "MeshingRaymarcherShader.fx";
constexpr int32_t kRaymarcherGBufferPass = -5;
constexpr int32_t kRaymarcherColourPass = 1;
BaseShader* g_meshingRaymarcherShader = nullptr; // shared by every ray marcher

// Null when there is no render device, so callers must test the result.
D3D11::RenderTargetCache* RaymarcherCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Takes the pointer by reference and nulls it even when the cache is gone, so a second call on the
// same member has no effect.
void RaymarcherGiveBack(D3D11::RenderTarget*& target)
{
    if (!target) return;
    if (D3D11::RenderTargetCache* cache = RaymarcherCache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace

// The jobs only store the pointer here, so handing out this before the constructor body has run is
// harmless.
MeshingRaymarcherNode::MeshingRaymarcherNode()
    : m_preRender(new MeshingRaymarcherJob(this, kPreJob)), m_postRender(new MeshingRaymarcherJob(this, kPostJob))
{
    Scenegraph::NameParameters(*this, kMeshingRaymarcherNodeParameters);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    // Paired with ReleaseClassEffect in the destructor; both are given the same shared global, so
    // each take needs its release.
    MeshingPass::TakeClassEffect(m_classShader, g_meshingRaymarcherShader, kRaymarcherEffect);
}

MeshingRaymarcherNode::~MeshingRaymarcherNode()
{
    ReleaseFrameResources();
    // The jobs are counted and may outlive the node, so each one is cut off from it here.
    for (Core::Ref<MeshingRaymarcherJob>* job : {&m_preRender, &m_postRender})
        if (*job) (*job)->m_owner = nullptr;
    m_documentShader.Reset();
    MeshingPass::ReleaseClassEffect(m_classShader, g_meshingRaymarcherShader);
}

void MeshingRaymarcherNode::SetMarchingCubesShader(BaseShader* shader)
{
    m_marchingCubesShader = Core::Ref<BaseShader>::Share(shader);
}

void MeshingRaymarcherNode::SetLightingShader(BaseShader* shader)
{
    m_lightingShader = Core::Ref<BaseShader>::Share(shader);
}

// The document's shader wins over the shared class shader. Null means neither exists, and the
// pre-pass then stops before drawing.
BaseShader* MeshingRaymarcherNode::GetDrawingShader() const
{
    return m_documentShader ? m_documentShader.Get() : m_classShader.Get();
}

// The returned count covers the one input pushed here plus those the base adds, so it must grow
// with each further push.
int32_t MeshingRaymarcherNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    return 1 + MeshingBaseRootNode::GetNodeInputs(out);
}

// Integer division drops a partial block: 1366 x 768 gives 170 x 96, and a 5-pixel side gives 0,
// which is raised to 1.
void MeshingRaymarcherNode::PreRaySize(uint32_t viewportWidth, uint32_t viewportHeight, uint32_t& width,
                                       uint32_t& height)
{
    width = std::max(viewportWidth / kPreRayBlock, 1u);
    height = std::max(viewportHeight / kPreRayBlock, 1u);
}

Core::Matrix44 MeshingRaymarcherNode::GetGridToWorldTransform() const
{
    const Scenegraph::BaseNode* box = m_boundingBox.GetNode(0);
    const Core::Matrix44& world = box ? box->m_worldMatrix : m_worldMatrix;
    // A grid side of 0 counts as 1, which keeps the divisions below defined.
    const float w = float(std::max(m_gridWidth, 1u)), h = float(std::max(m_gridHeight, 1u)),
                d = float(std::max(m_gridDepth, 1u));
    // Widens the 0..1 grid range by one cell at both ends. With w = 256 the scale is 1.0078125 and
    // the offset -0.00390625, so 0 maps to -1/256 and 1 maps to 1 + 1/256.
    Core::Matrix44 s;
    s.m[0][0] = 1.0f + 2.0f / w;
    s.m[1][1] = 1.0f + 2.0f / h;
    s.m[2][2] = 1.0f + 2.0f / d;
    s.m[3][0] = -1.0f / w;
    s.m[3][1] = -1.0f / h;
    s.m[3][2] = -1.0f / d;
    return s * MeshingPass::UnitToSigned() * world;
}

void MeshingRaymarcherNode::ReleaseFrameResources()
{
    RaymarcherGiveBack(m_preRayTarget);
    MeshingPass::GiveBack(m_previousDistance);
    MeshingBaseRootNode::ReleaseFrameResources();
}

void MeshingRaymarcherNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_preRender) {
        Core::LogMessage(2, "MeshingRaymarcherNode", 166, "m_preRender");
        return;
    }
    // Nothing is queued or drawn unless the generated shader is ready.
    if (!PrepareGeneratedShader(false, true)) return;

    // The pre job's usage count stands for both jobs: unless it is zero neither is added, while
    // the element below is added on every call.
    if (m_preRender->GetUsageCount() == 0) {
        // Without a G-buffer pass the pre job goes to the manager itself, so the coarse pass is
        // still queued.
        if (RenderPass* gbuffer = manager->GetRenderPass(kRaymarcherGBufferPass))
            gbuffer->AddPreRenderJob(m_preRender.Get());
        else manager->AddPreRenderOperation(m_preRender.Get());
        if (RenderPass* colour = manager->GetRenderPass(kRaymarcherColourPass))
            colour->AddPostRenderJob(m_postRender.Get());
    }

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    MaterialShadingState& state = context->m_materialState;
    MaterialNode::FillShadingState(m_material, state, context);
    // Must follow FillShadingState, since it scales what that call wrote. Alpha is scaled twice: a
    // colour alpha of 0.5 and an envelope value of 0.5 leave a quarter of the material's alpha.
    for (int i = 0; i < 4; ++i) state.m_colour[i] *= m_colour[i];
    state.m_colour[3] *= m_alpha.GetValue();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, nullptr, nullptr);
    if (!element) return;
    const float bounds[6] = {-1, -1, -1, 1, 1, 1};
    std::copy(bounds, bounds + 6, element->m_localBounds);
    element->SetWorldBounds(element->m_localBounds, m_worldMatrix);
    // The march is a full-screen draw, so the box set above must not decide whether it happens.
    element->m_frustumCull = false;
    // Opaque: drawn into the G-buffer; it casts no shadow of its own.
    element->m_blended = false;
    element->m_castsShadows = false;
    element->m_depthSorted = false;
    element->m_callback = &MeshingRaymarcherNode::DrawElement;
    element->m_callbackUser = this;
    element->m_node = this;
}

// Called with the node that Render stored as the callback's user pointer. Every path returns
// false, whether or not something was drawn.
bool MeshingRaymarcherNode::DrawElement(void* user, EffectRenderElement*, RenderContext* context, RenderManager*,
                                        int32_t passType, BaseShader*)
{
    auto* node = static_cast<MeshingRaymarcherNode*>(user);
    if (!node || !context) return false;
    // Both passes that RayMarchMeshing can draw, -5 and 1, are in this list, so a "Visible" value
    // under 0.001 hides the node entirely.
    const bool hiddenPass = passType == 0 || passType == 1 || passType == 3 || passType == -6 || passType == -5;
    if (node->m_visible.GetValue() < 0.001f && hiddenPass) return false;
    node->RayMarchMeshing(context, passType);
    return false;
}

// Called by the pre-pass and again by the march, so both work with the same grid size and
// threshold. The sides are clamped to 1 as in GetGridToWorldTransform.
void MeshingRaymarcherNode::SetMarchParameters(BaseShader* shader)
{
    MeshingPass::SetInt(shader, "OCTREELEVELOFFSETFROMLEAF", 0);
    MeshingPass::SetGrid(shader, std::max(m_gridWidth, 1u), std::max(m_gridHeight, 1u), std::max(m_gridDepth, 1u));
    MeshingPass::SetFloat(shader, "PREVIOUSFRAMEFEEDBACK", m_previousFrameFeedback.GetValue());
    MeshingPass::SetFloat(shader, "MINIMUMDISTANCETHRESHOLD", m_minimumDistanceThreshold.GetValue());
    MeshingPass::BindVolume(shader, "PREVIOUSFRAMEDISTANCETEXTURE", m_previousDistance);
}

void MeshingRaymarcherNode::EvaluatePreRay(RenderContext* context)
{
    // Given back before any early return, so a pre-pass that stops halfway leaves a null target
    // rather than last frame's distances.
    RaymarcherGiveBack(m_preRayTarget);
    if (m_previousFrameFeedback.GetValue() < 0.00001f) MeshingPass::GiveBack(m_previousDistance);
    BaseShader* generated = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    if (!context || !generated) return;

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // Kept in the member because RayMarchMeshing has to use the very matrix the children's volumes
    // were prepared with.
    m_gridToWorld = GetGridToWorldTransform();
    PrepareChildResources(context, m_gridToWorld, int32_t(m_gridWidth), int32_t(m_gridHeight), int32_t(m_gridDepth), 0,
                          1);
    SetMarchParameters(generated);
    // Only m_world changes here. UpdateWorldMatrices is not called until the node's own matrix is
    // back.
    context->m_world = m_gridToWorld;
    m_generator.SetNodeParameters(context, this, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = RaymarcherCache();
    if (!device || !cache) return;
    // Read before the small target is pushed, so it is the full viewport, from which both the
    // block count and the shader's viewport size are taken.
    MeshingPass::TargetViewport(m_viewport);
    uint32_t width = 1, height = 1;
    PreRaySize(uint32_t(m_viewport[0]), uint32_t(m_viewport[1]), width, height);
    D3D11::RenderTarget* target =
            cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R32_FLOAT, 1);
    if (!target) return;
    target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    // The cache may hand out the same target again, and Direct3D 11 does not allow a texture to be
    // read and rendered to at once.
    generated->SetTexture("PRERAYTARGET", nullptr);
    MeshingPass::SetViewportSize(generated, m_viewport);
    // If the push fails, the target is still kept, holding the zeros it was cleared to.
    if (device->PushRenderTargets(&target, 1, nullptr, false)) {
        {
            GpuMarker section("EvaluatePreRay");
            MeshingPass::DrawFullScreen(context, generated, "EvaluatePreRay");
        }
        device->PopRenderTargets();
    }
    m_preRayTarget = target;
}

// Needs the shader and the grid transform from earlier in the frame.
void MeshingRaymarcherNode::RayMarchMeshing(RenderContext* context, int32_t passType)
{
    BaseShader* generated = m_generator.GetShader();
    if (!generated || !context) return;
    const char* technique = passType == kRaymarcherGBufferPass  ? "RayMarchGBuffer"
                            : passType == kRaymarcherColourPass ? "RayMarchAlpha"
                                                                : nullptr;
    if (!technique) return;
    SetMarchParameters(generated);
    // Null when the pre-pass stopped early; the march is still drawn.
    generated->SetTexture("PRERAYTARGET", m_preRayTarget ? m_preRayTarget->GetTexture() : nullptr);
    // The tree's values as the pre-pass set them: the children's grid
    // volumes were prepared for the grid-to-world transform.
    context->m_world = m_gridToWorld;
    m_generator.SetNodeParameters(context, this, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    float viewport[2];
    MeshingPass::TargetViewport(viewport);
    MeshingPass::SetViewportSize(generated, viewport);
    if (RenderManager* manager = context->GetRenderManager())
        MeshingPass::BindBuffer(generated, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    GpuMarker section("RayMarchMeshing");
    MeshingPass::DrawFullScreen(context, generated, technique);
    // Unbound so that the next pre-pass can render into this texture.
    generated->SetTexture("PRERAYTARGET", nullptr);
}

} // namespace Tessarine::Fwd
