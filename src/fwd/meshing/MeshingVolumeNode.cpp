/*
 * Each frame runs as jobs that share m_gridToWorld and the generated shader. PrepareVolume
 * computes the grid transform, lets the child nodes build their resources and sets the tree's
 * shader values. RenderVolume depends on that: it calls GenerateField to fill m_distanceVolume,
 * shades it into a borrowed colour volume and draws the result to the lit target. The post job
 * then releases what the children borrowed. Volumes are unbound from their compute slots before
 * the next step reads them. The distance volume stays borrowed until the next render job that
 * draws, or until ReleaseFrameResources.
 */
#include "fwd/meshing/MeshingVolumeNode.h"

#include "core/math/PerlinNoise.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::Fwd {

// Forwards each kind of job to the node's matching method. The node holds counted references to
// its jobs, while m_owner is a plain pointer that the node's destructor clears.
class MeshingVolumeJob : public RenderJob {
public:
    MeshingVolumeJob(MeshingVolumeNode* owner, MeshingVolumeNode::JobKind kind) : m_owner(owner), m_kind(kind) {}
    // Asked of the node on each call, so a changed sort key bias takes effect without making new
    // jobs. A job without a node reports 0.
    int32_t GetPriority() override { return m_owner ? m_owner->GetJobPriority(m_kind) : 0; }
    void Execute(RenderContext* context, RenderManager* manager) override
    {
        if (!m_owner || !context) return;
        switch (m_kind) {
        case MeshingVolumeNode::kPreJob:
            m_owner->PrepareVolume(context, manager);
            break;
        case MeshingVolumeNode::kRenderJob:
            m_owner->RenderVolume(context, manager);
            break;
        case MeshingVolumeNode::kShadowJob:
            break;
        case MeshingVolumeNode::kPostJob:
            // Frees only the children's resources; the node's own distance volume is kept, so
            // GetDistanceVolume still works afterwards.
            m_owner->ReleaseChildResources();
            break;
        }
    }

    MeshingVolumeNode* m_owner;
    MeshingVolumeNode::JobKind m_kind;
};

namespace {

constexpr const char* kVolumeEffect = "MeshingVolumeShader.fx";
BaseShader* g_meshingVolumeShader = nullptr; // shared by every volume root

// Rounds up so that a partly filled group still runs: 65 cells in groups of 4 give (65 + 3) / 4 =
// 17, and 0 cells count as 1 and give one group.
uint32_t VolumeGroups(uint32_t cells, uint32_t groupSize) { return (std::max(cells, 1u) + groupSize - 1) / groupSize; }

// Clears compute slots 0 to 7. Direct3D 11 will not let a resource be read as a texture while it
// is still bound for unordered access, so this comes between writing a volume and sampling it.
void VolumeUnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// An effect that lacks the semantic is left alone.
void VolumeSetMatrix(BaseShader* shader, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

} // namespace

MeshingVolumeNode::MeshingVolumeNode()
    : m_preRender(new MeshingVolumeJob(this, kPreJob))
    , m_renderJob(new MeshingVolumeJob(this, kRenderJob))
    , m_shadowJob(new MeshingVolumeJob(this, kShadowJob))
    , m_postRender(new MeshingVolumeJob(this, kPostJob))
{
    m_light.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    MeshingPass::TakeClassEffect(m_classShader, g_meshingVolumeShader, kVolumeEffect);
    // Without a device the volume stays null, and SetVolumeParameters then binds null in its
    // place.
    if (D3D11::RenderDevice::GetInstance()) CreatePerlinVolume();
}

MeshingVolumeNode::~MeshingVolumeNode()
{
    ReleaseFrameResources();
    // The generated effect outlives this part of the node: it keeps no view
    // of the textures that go with it.
    if (BaseShader* generated = m_generator.GetShader()) {
        NoiseTextures::Unbind(generated);
        MeshingPass::BindVolume(generated, "PERLIN3DTEXTURE", nullptr);
        MeshingPass::BindVolume(generated, "VOXELTEXTURE", nullptr);
    }
    // Jobs still referenced elsewhere may outlive the node; with a null owner their Execute
    // returns at once.
    for (Core::Ref<MeshingVolumeJob>* job : {&m_preRender, &m_renderJob, &m_shadowJob, &m_postRender})
        if (*job) (*job)->m_owner = nullptr;
    m_documentShader.Reset();
    MeshingPass::ReleaseClassEffect(m_classShader, g_meshingVolumeShader);
}

void MeshingVolumeNode::CreatePerlinVolume()
{
    // Four fractal noises (seeds 1 to 4) packed as red = 4, green = 2,
    // blue = 1, alpha = 3.
    Core::PerlinNoise noise[4];
    for (int i = 0; i < 4; ++i) noise[i].Init(i + 1);
    // Four bytes per texel: 32 x 32 x 32 x 4 = 131072 bytes.
    std::vector<uint8_t> texels(size_t(kPerlinSize) * kPerlinSize * kPerlinSize * 4);
    size_t k = 0;
    // x runs fastest, then y, then z, the order the upload expects. Texel (1, 2, 0) starts at byte
    // 4 x (1 + 32 x 2) = 260.
    for (uint32_t z = 0; z < kPerlinSize; ++z)
        for (uint32_t y = 0; y < kPerlinSize; ++y)
            for (uint32_t x = 0; x < kPerlinSize; ++x) {
                uint8_t v[4];
                for (int i = 0; i < 4; ++i) {
                    // Coordinates run from 0 to 31/32 and never reach 1.
                    const float f =
                            noise[i].Fractal3(float(x) / kPerlinSize, float(y) / kPerlinSize, float(z) / kPerlinSize);
                    // The clamp comes before the cast because converting an out-of-range float to
                    // uint8_t is undefined. The cast truncates, so 0.5 becomes 127.
                    v[i] = uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f);
                }
                // v[i] comes from seed i + 1, so v[3], written first as red, is the noise of seed
                // 4.
                texels[k++] = v[3];
                texels[k++] = v[1];
                texels[k++] = v[0];
                texels[k++] = v[2];
            }
    m_perlinVolume.Reset(new D3D11::VolumeTexture());
    // The row pitch is 32 x 4 = 128 bytes. If creation fails the reference is dropped, so a
    // non-null m_perlinVolume is one that was created.
    if (!m_perlinVolume->Create(kPerlinSize, kPerlinSize, kPerlinSize, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 0,
                                texels.data(), kPerlinSize * 4, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false))
        m_perlinVolume.Reset();
}

int32_t MeshingVolumeNode::GetJobPriority(JobKind kind) const
{
    switch (kind) {
    case kPreJob:
        return kPrePriority;
    case kRenderJob:
        return BiasedPriority(m_sortKeyBias, 100);
    case kShadowJob:
        return BiasedPriority(m_sortKeyBias, 1000);
    case kPostJob:
        return kPostPriority;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

int32_t MeshingVolumeNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // "Bounding Box", "Light", then the rest.
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_light);
    // The 2 counts the inputs pushed above and must change along with them.
    return 2 + MeshingBaseRootNode::GetNodeInputs(out);
}

Core::Matrix44 MeshingVolumeNode::GetGridToWorldTransform() const
{
    Core::Matrix44 rotation;
    if (const Scenegraph::BaseNode* light = m_light.GetNode(0)) {
        rotation = light->m_worldMatrix;
        // Only the light's direction should turn the grid, so its position is removed.
        rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    }
    const Scenegraph::BaseNode* box = m_boundingBox.GetNode(0);
    // The rotation acts after the grid is centred on the origin, so the grid's midpoint (0.5, 0.5,
    // 0.5) maps to 0 and stays at the box's centre however the light turns.
    return MeshingPass::UnitToSigned() * rotation * (box ? box->m_worldMatrix : m_worldMatrix);
}

void MeshingVolumeNode::ReleaseFrameResources()
{
    MeshingPass::GiveBack(m_distanceVolume);
    MeshingBaseRootNode::ReleaseFrameResources();
}

void MeshingVolumeNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    QueueJobs(static_cast<RenderContext*>(sceneContext), static_cast<RenderManager*>(sceneManager), m_preRender.Get(),
              m_renderJob.Get(), m_postRender.Get(), "MeshingVolumeNode", 201);
}

void MeshingVolumeNode::SetVolumeParameters(RenderContext* context, BaseShader* shader)
{
    SetSharedParameters(context, shader);
    if (!shader) return;
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("PERLIN3DTEXTURE"))
        p->SetVolumeTexture(m_perlinVolume.Get());
}

// Must run before RenderVolume in the frame, which relies on the m_gridToWorld stored here and on
// the node parameters set in the shader.
void MeshingVolumeNode::PrepareVolume(RenderContext* context, RenderManager* manager)
{
    // The job runs after Render has returned, so the time comes from the node's stored copy and
    // not from the context.
    context->m_time = m_storedTime;
    BaseShader* generated = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    if (!generated || !manager || manager->GetRenderLayerCount() == 0) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    m_gridToWorld = GetGridToWorldTransform();
    PrepareChildResources(context, m_gridToWorld, int32_t(m_gridWidth), int32_t(m_gridHeight), int32_t(m_gridDepth), 0,
                          1);
    m_noiseTextures.Bind(generated);
    RenderLayer* layer = manager->GetRenderLayer(0);
    generated->SetTexture("DEPTHBUFFER", layer ? layer->GetDepthBuffer(context) : nullptr);
    SetVolumeParameters(context, generated);
    // The tree's values are set with the grid transform as the world matrix, the same matrix the
    // children were prepared with; the node's own is restored right after.
    context->m_world = m_gridToWorld;
    m_generator.SetNodeParameters(context, this, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    VolumeSetMatrix(generated, "WORLDTOGRID", ProceduralShaderGenerator::Inverse(m_gridToWorld));
    VolumeSetMatrix(generated, "GRIDTOWORLD", m_gridToWorld);
}

// On success the new volume is left in m_distanceVolume. The old pointer is overwritten without
// being given back, so the caller must release it first. On failure nothing stays borrowed.
bool MeshingVolumeNode::GenerateField(RenderContext* context, BaseShader* shader)
{
    using Gpu = Platform::Gpu::Format;
    const uint32_t w = std::max(m_gridWidth, 1u), h = std::max(m_gridHeight, 1u), d = std::max(m_gridDepth, 1u);
    // 256 cells need 64 coarse ones; 30 need (30 + 3) / 4 = 8, the last of which covers only two.
    const uint32_t cw = CoarseCells(w), ch = CoarseCells(h), cd = CoarseCells(d);
    GpuMarker section("GenerateVoxelTexture");
    D3D11::VolumeTexture* coarse = MeshingPass::BorrowVolume(cw, ch, cd, Gpu::FORMAT_R16_FLOAT);
    if (!coarse) return false;
    // The coarse cells sit at every fourth cell of the full grid.
    MeshingPass::SetGrid(shader, cw, ch, cd);
    // The step is 4 / w and not 1 / cw, which differ when w is no multiple of 4. For w = 30 it is
    // 4/30, so coarse cell 7 sits at 28/30, exactly where full cell 28 lies.
    MeshingPass::SetFloat3(shader, "INVGRIDSIZE", 4.0f / float(w), 4.0f / float(h), 4.0f / float(d));
    MeshingPass::BindVolume(shader, "RWVOXELTEXTURE", coarse);
    if (!MeshingPass::Run(context, shader, "GenerateVoxelsLow", VolumeGroups(cw, 4), VolumeGroups(ch, 4),
                          VolumeGroups(cd, 4)))
        coarse->ClearUnorderedAccessViewFloat(0.0f); // no coarse pass: every cell is evaluated
    // The coarse volume is an input of the next dispatch, so it has to leave its write slot first.
    VolumeUnbindComputeViews();
    MeshingPass::BindVolume(shader, "RWVOXELTEXTURE", nullptr);

    D3D11::VolumeTexture* full = MeshingPass::BorrowVolume(w, h, d, Gpu::FORMAT_R16_FLOAT);
    bool ran = false;
    if (full) {
        // Cells that the full pass skips keep this value, so without the clear they would hold
        // whatever the borrowed volume held before.
        full->ClearUnorderedAccessViewFloat(kClearDistance);
        MeshingPass::SetGrid(shader, w, h, d);
        MeshingPass::BindVolume(shader, "COARSEVOXELTEXTURE", coarse);
        MeshingPass::BindVolume(shader, "RWVOXELTEXTURE", full);
        ran = MeshingPass::Run(context, shader, "GenerateVoxels", VolumeGroups(w, 4), VolumeGroups(h, 4),
                               VolumeGroups(d, 4));
        VolumeUnbindComputeViews();
        MeshingPass::BindVolume(shader, "RWVOXELTEXTURE", nullptr);
        MeshingPass::BindVolume(shader, "COARSEVOXELTEXTURE", nullptr);
    }
    // No longer needed whether or not the full pass ran.
    MeshingPass::GiveBack(coarse);
    // Covers both a full volume that could not be borrowed and a pass that did not run.
    if (!ran) {
        MeshingPass::GiveBack(full);
        return false;
    }
    m_distanceVolume = full;
    return true;
}

void MeshingVolumeNode::RenderVolume(RenderContext* context, RenderManager* manager)
{
    BaseShader* generated = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    RenderLayer* layer = manager && manager->GetRenderLayerCount() > 0 ? manager->GetRenderLayer(0) : nullptr;
    D3D11::RenderTarget* target = MeshingPass::LitTarget(layer);
    // With m_renderToScreen off, even the field is not generated, and a distance volume from an
    // earlier frame stays as it is.
    if (!generated || !m_renderToScreen || !target) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;

    // Given back before GenerateField borrows, so the cache can hand the same volume out again and
    // two full-size ones need not be held.
    MeshingPass::GiveBack(m_distanceVolume);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    SetVolumeParameters(context, generated);
    // Here the derived matrices are updated too, so the field, the shading and the draw all run
    // with the grid as the world. The node's matrix returns at the end.
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();
    if (!GenerateField(context, generated)) return;
    MeshingPass::SetGrid(generated, std::max(m_gridWidth, 1u), std::max(m_gridHeight, 1u), std::max(m_gridDepth, 1u));
    MeshingPass::BindVolume(generated, "VOXELTEXTURE", m_distanceVolume);

    // Sized from the distance volume itself, so both have the same cells even when a grid setting
    // is 0.
    D3D11::VolumeTexture* colours =
            MeshingPass::BorrowVolume(m_distanceVolume->GetDesc().Width, m_distanceVolume->GetDesc().Height,
                                      m_distanceVolume->GetDesc().Depth, Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!colours) return;
    {
        GpuMarker section("EvaluateVoxelShading");
        MeshingPass::BindVolume(generated, "RWVOXELCOLOURTEXTURE", colours);
        // A 256 x 256 grid takes 32 x 32 groups. The depth count is fixed at 1, so the dispatch
        // does not grow with the grid's depth.
        MeshingPass::Run(context, generated, "EvaluateVoxelShading", VolumeGroups(m_gridWidth, 8),
                         VolumeGroups(m_gridHeight, 8), 1);
        // The colours are sampled by the draw below, which requires them to be out of the write
        // slot.
        VolumeUnbindComputeViews();
        MeshingPass::BindVolume(generated, "RWVOXELCOLOURTEXTURE", nullptr);
    }
    {
        GpuMarker section("RenderToScreen");
        MeshingPass::BindVolume(generated, "VOXELCOLOURTEXTURE", colours);
        // The technique is tested first, so no target is pushed without a matching pop when the
        // effect lacks it.
        if (generated->GetTechnique("RenderToScreen") && device->PushRenderTargets(&target, 1, nullptr, false)) {
            float viewport[2];
            MeshingPass::TargetViewport(viewport);
            MeshingPass::SetViewportSize(generated, viewport);
            MeshingPass::DrawFullScreen(context, generated, "RenderToScreen");
            device->PopRenderTargets();
        }
        MeshingPass::BindVolume(generated, "VOXELCOLOURTEXTURE", nullptr);
    }
    // Returned only after its shader slot has been cleared, so the effect does not keep a volume
    // that others may borrow.
    MeshingPass::GiveBack(colours);
    // The distance volume stays borrowed for GetDistanceVolume, but the shader no longer refers to
    // it.
    MeshingPass::BindVolume(generated, "VOXELTEXTURE", nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
