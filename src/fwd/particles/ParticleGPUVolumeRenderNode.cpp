/*
 * Renders a particle system as a volume in two steps that meet in m_outputTarget. Render queues
 * the jobs and the render element and clears m_particleBuffers, so both steps do nothing until
 * that pointer is set again for the frame. ExecutePostLighting then runs BuildVolume, which bins
 * the particles, fills and shades one slab after another and blends each into the off-screen
 * target; DrawPass later copies that target over the layer. Both steps borrow the context's world
 * matrix and must restore it, and both send their constants through BindVolumeParameters. GPU
 * scratch resources come from the render-target cache and go back at the end of a build, while the
 * output target is kept for DrawPass.
 */
#include "fwd/particles/ParticleGPUVolumeRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUVolumeRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUVolumeRenderNode", kParticleGPUVolumeRenderNodeParameters);

} // namespace

namespace {

// One effect shared by the nodes of this class. GetOwnShader takes a reference on it and the
// destructor gives that reference back, so a node must not delete it directly.
BaseShader* g_volumeEffect = nullptr;
namespace OC = ObjectCompute;
using VolumeGpu = Platform::Gpu::Format;

// Clears the caller's pointer after the return, so a second call on the same variable cannot hand
// the buffer back twice. BuildVolume relies on this where an early exit and its closing lambda
// could meet the same buffer.
void VolumeReturn(D3D11::StructuredBuffer*& buffer)
{
    OC::GiveBack(buffer);
    buffer = nullptr;
}

} // namespace

ParticleGPUVolumeRenderNode::ParticleGPUVolumeRenderNode()
    : m_sliceGeometry(new BaseGeometry())
    , m_copyGeometry(CreateQuadGeometry(false, false, false))
    , m_dispatchArguments(new D3D11::DrawIndirectArgumentBuffer())
{
    Scenegraph::DeclareParameters(*this, kParticleGPUVolumeRenderNodeParameters);
    m_lightNode.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    // This envelope is not in the parameter table, so the table's declaration above does not reach
    // it and its default is applied by hand.
    m_sizeRandomisation.SetValue(m_sizeRandomisation.GetDefaultValue());
    m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    SetJobs(nullptr, new ParticleGPURenderJob(this, ParticleGPURenderJob::kPostLighting),
            new ParticleGPURenderJob(this, ParticleGPURenderJob::kPostRender));
    // Fetches the effect now rather than in the first Render. Inside a constructor the virtual
    // call resolves to this class's version, even when a derived node is being built.
    GetOwnShader();
}

ParticleGPUVolumeRenderNode::~ParticleGPUVolumeRenderNode()
{
    // The target is still borrowed from the last build, so it has to go back to the cache before
    // the node disappears.
    ReturnOutputTarget();
    ReleaseShared(m_ownShader, g_volumeEffect);
}

// Takes the shared reference on the first call and returns the stored pointer afterwards, so
// repeated calls do not pile up references. A failed load leaves the pointer null, and the next
// call tries again.
BaseShader* ParticleGPUVolumeRenderNode::GetOwnShader()
{
    if (!m_ownShader)
        m_ownShader = TakeShared(g_volumeEffect, [] {
            return BaseShader::CreateFromEmbedded("ParticleVolumeRenderShader.fx").Detach();
        });
    return m_ownShader;
}

int32_t ParticleGPUVolumeRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lightNode);
    out.PushBack(&m_boundingBox);
    // The 2 counts the inputs pushed just above; it must change with them, or the returned total
    // no longer matches the list.
    return 2 + ParticleGPURenderNode::GetNodeInputs(out);
}

uint32_t ParticleGPUVolumeRenderNode::ClampResolution(int32_t resolution)
{
    // The limits are the midpoints between neighbouring sizes, and a midpoint goes up: 383 gives
    // 256, 384 gives 512 and 768 gives 1024. Zero and negative values give 256. Each result
    // divides evenly by the tile size of 8, which BuildVolume needs for its tile count.
    if (resolution < 384) return 256;
    if (resolution < 768) return 512;
    return 1024;
}

void ParticleGPUVolumeRenderNode::SetResolution(int32_t resolution) { m_gridResolution = ClampResolution(resolution); }

int32_t ParticleGPUVolumeRenderNode::SliceAxisOf(const float d[3])
{
    const float x = std::fabs(d[0]), y = std::fabs(d[1]), z = std::fabs(d[2]);
    // The comparisons are strict, which settles the ties: (0.5, 0.5, 0.1) fails x > y and gives 1,
    // while (0.7, 0.1, 0.7) fails x > z and then y > z and gives 2. A zero vector also gives 2.
    if (x > y && x > z) return 0;
    if (y > z) return 1;
    return 2;
}

void ParticleGPUVolumeRenderNode::Render(Scenegraph::RenderContext* sceneContext,
                                         Scenegraph::BaseRenderManager* baseManager)
{
    if (!m_enabled || !sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_activeShader) m_activeShader = GetOwnShader();
    // Drops last frame's buffers, so a job or draw that runs before new ones are supplied returns
    // early instead of reading stale data.
    m_particleBuffers = nullptr;
    // Steps per second, 25 for a step of 0.04 s. A paused or nearly zero step keeps the previous
    // scale, which avoids a division by zero and a sudden jump in the blur.
    if (context->m_deltaTime > 0.0001f) m_motionScale = 1.0f / context->m_deltaTime;
    if (!m_activeShader || !manager) return;
    if (RenderPass* main = manager->GetRenderPass(kMainPass)) {
        // The post-lighting job is a pre-render job of the main pass, so the volume is built
        // before the same pass draws the element that shows it.
        if (ParticleGPURenderJob* job = GetPostLightingJob()) main->AddPreRenderJob(job);
        if (ParticleGPURenderJob* job = GetPostRenderJob()) main->AddPostRenderJob(job);
    }
    manager->AddGPUParticleRenderElement(context, this);
}

// A range of 100 gives 0.01; a zero or negative range is raised to 0.0001 and gives 10000 instead
// of dividing by zero.
float ParticleGPUVolumeRenderNode::FogDistanceScaleOf(float range) { return 1.0f / std::max(range, 0.0001f); }

// Sends the constants shared by the build and the final copy. It reads m_tileSize and
// m_gridResolution as they are at the call, so both must be set beforehand. Without an effect or
// particle buffers it binds nothing.
void ParticleGPUVolumeRenderNode::BindVolumeParameters(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    if (!effect || !buffers) return;
    BindParticleBuffers(effect, buffers);
    FeedParameters(effect, *this, kParticleGPUVolumeRenderNodeParameters);
    // No document property names the size randomisation: it is no parameter.
    effect->SetFloat("SIZERANDOMISATION", m_sizeRandomisation.GetValue());
    effect->SetInt("ROTATIONFOLLOWSDIRECTION", m_rotationFollowsDirection);
    OC::BindUInt(effect, "NUMPARTICLES", buffers->m_particleCount);
    effect->SetInt("MAXSAMPLECOUNT", kMaxSampleCount);
    // Scaled by the motion the renderer measured; the fog range is sent as
    // its reciprocal.
    effect->SetFloat("MOTIONBLURAMOUNT", m_motionScale * m_motionBlurAmount.GetValue());
    auto vector4 = [effect](const char* semantic, const float* v) {
        // A custom effect may lack a semantic, so each lookup is tested and a missing variable is
        // skipped.
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat4(v);
    };
    vector4("PARTICLECOLOUR", m_particleColour);
    vector4("PARTICLEFOGCOLOUR", m_fogColour);
    vector4("PARTICLELIGHTABSORBCOLOUR", m_absorptionColour);
    OC::BindUInt(effect, "TILESIZE", m_tileSize);
    const float r = float(m_gridResolution);
    const float size[3] = {r, r, r}, inverse[3] = {1.0f / r, 1.0f / r, 1.0f / r};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(size);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDDIMENSIONS"))
        p->SetUInt3(m_gridResolution, m_gridResolution, m_gridResolution);
    const bool jitter = context->m_projectionJitter[0] != 0.0f || context->m_projectionJitter[1] != 0.0f;
    effect->SetFloat("AAJITTERAMOUNT", jitter ? 0.4f : 0.0f);
    // The subframe count is raised to at least 0 before the unsigned cast, since a negative one
    // would wrap to a huge number. Subframe 3 gives the seed 4173, so successive subframes get
    // different seeds.
    OC::BindUInt(effect, "AAJITTERSEED", uint32_t(std::max(context->m_accumulatedSubFrames, 0)) * 1391u);
}

void ParticleGPUVolumeRenderNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    if (context && m_particleBuffers && GetActiveShader() && m_particleBuffers->m_positionLife) BuildVolume(context);
}

void ParticleGPUVolumeRenderNode::ReturnOutputTarget()
{
    // The pointer is cleared below in every case, which makes repeated calls harmless: the build,
    // the frame release and the destructor can each call this in any order.
    if (D3D11::RenderTargetCache* cache = ParticleRender::Cache(); cache && m_outputTarget)
        cache->UnlockRenderTarget(m_outputTarget);
    m_outputTarget = nullptr;
}

void ParticleGPUVolumeRenderNode::ReleaseFrameResources()
{
    ReturnOutputTarget();
    ParticleGPURenderNode::ReleaseFrameResources();
}

// Runs in a fixed order: set up the grid, count particles per tile, turn counts into offsets,
// write the index lists, then fill and blend the slabs one by one. If a resource cannot be had, it
// leaves m_outputTarget null, and DrawPass then copies nothing.
void ParticleGPUVolumeRenderNode::BuildVolume(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    ParticleGPUBufferSet* buffers = m_particleBuffers;
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!effect || !buffers || !cache || !device) return;
    ReturnOutputTarget();
    const Core::Matrix44 savedWorld = context->m_world;
    const float savedTime = context->m_time, savedDelta = context->m_deltaTime;

    // The grid, turned with the light.
    Core::Matrix44 grid;
    grid.SetIdentity();
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* box = m_boundingBox.GetNode(0)) grid = box->m_worldMatrix;
    float light[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Scenegraph::BaseNode* lightNode = m_lightNode.GetNumLinks() > 0 ? m_lightNode.GetNode(0) : nullptr;
    // The kind is checked before the cast because the link yields a BaseNode. With no usable
    // light, the grid keeps the box's orientation and the light stays white at brightness 1.
    if (lightNode && lightNode->IsKindOf(Scenegraph::LightNode::kTypeId)) {
        auto* l = static_cast<Scenegraph::LightNode*>(lightNode);
        Core::Matrix44 rotation = l->m_worldMatrix;
        // Clears the translation row, so the light's position does not shift the grid; its
        // rotation, and any scale in the matrix, still apply.
        rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
        grid = grid * rotation;
        const float b = l->m_brightness.GetValue();
        light[0] = l->m_colourR.GetValue() * b;
        light[1] = l->m_colourG.GetValue() * b;
        light[2] = l->m_colourB.GetValue() * b;
        light[3] = b;
    }
    context->m_world = grid;
    // Recomputes the matrices derived from m_world. The slab projection further down reads
    // m_worldViewProjection and would otherwise use the previous object's transform.
    context->UpdateWorldMatrices();
    // Must come before the bind, which sends this value as TILESIZE; the member starts at 16.
    m_tileSize = kTileSize;
    BindVolumeParameters(context);

    // n is the number of tiles along one edge, and also the number of slabs: a grid of 512 has 64,
    // one of 256 has 32.
    const uint32_t r = m_gridResolution, n = r / kTileSize;
    const ParticleDispatchSize dispatch = FoldParticleDispatch(buffers->m_particleCount);
    OC::BindUInt(effect, "DISPATCHGROUPCOUNT", dispatch.x);

    D3D11::VolumeTexture* counts = nullptr;
    D3D11::VolumeTexture* offsets = nullptr;
    D3D11::VolumeTexture* slab = nullptr;
    D3D11::StructuredBuffer* indices = nullptr;
    D3D11::StructuredBuffer* shadows = nullptr;
    D3D11::StructuredBuffer* sliceTiles = nullptr;
    // Shared clean-up for the early exits and the normal end. It unbinds the outputs before
    // returning the resources, as the cache may lend them out again, and then restores the
    // context. The output target is left out on purpose, because DrawPass still needs it.
    auto finish = [&] {
        ParticleRender::BindVolume(effect, "RWCELLPARTICLECOUNTTEXTURE", nullptr);
        ParticleRender::BindVolume(effect, "RWCELLPARTICLEOFFSETCOUNTTEXTURE", nullptr);
        ParticleRender::BindVolume(effect, "RWVOXELTEXTURE", nullptr);
        for (const char* s : {"RWCOUNTERBUFFER", "RWPARTICLEINDEXBUFFER", "RWSHADOWSLICEBUFFER", "RWSLICETILEBUFFER"})
            OC::Bind(effect, s, nullptr);
        ParticleRender::GiveBack(counts);
        ParticleRender::GiveBack(offsets);
        ParticleRender::GiveBack(slab);
        VolumeReturn(indices);
        VolumeReturn(shadows);
        VolumeReturn(sliceTiles);
        context->m_world = savedWorld;
        context->m_time = savedTime;
        context->m_deltaTime = savedDelta;
        context->UpdateWorldMatrices();
    };

    // Particles per tile, their offsets, then the particle lists.
    counts = cache->GetVolumeTexture(n, n, n, VolumeGpu::FORMAT_R32_UINT, VolumeGpu::FORMAT_R32_UINT, 1, true);
    offsets = cache->GetVolumeTexture(n, n, n, VolumeGpu::FORMAT_R32G32_UINT, VolumeGpu::FORMAT_R32G32_UINT, 1, true);
    D3D11::StructuredBuffer* counter = cache->GetStructuredBuffer(4, 4, false, false);
    // One index per particle, with at least one element so that an empty system does not ask for a
    // zero-sized buffer.
    indices = cache->GetStructuredBuffer(std::max(buffers->m_particleCount, 1u), 4, false, false);
    if (!counts || !offsets || !counter || !indices) {
        // The counter is declared after the clean-up lambda, which therefore cannot return it;
        // each path has to do so itself.
        VolumeReturn(counter);
        finish();
        return;
    }
    {
        GpuMarker marker("GenerateTileParticleCounts");
        counts->ClearUnorderedAccessView(0);
        ParticleRender::BindVolume(effect, "RWCELLPARTICLECOUNTTEXTURE", counts);
        ParticleRender::RunGroups(context, effect, "GenerateTilePointParticleCounts", dispatch.x, dispatch.y, 1);
        // Direct3D 11 does not allow a resource to be bound for writing and reading at once, so
        // the write binding is removed before the next pass reads the counts.
        ParticleRender::BindVolume(effect, "RWCELLPARTICLECOUNTTEXTURE", nullptr);
    }
    counter->ClearUnorderedAccessView(0);
    ParticleRender::BindVolume(effect, "CELLPARTICLECOUNTTEXTURE", counts);
    ParticleRender::BindVolume(effect, "RWCELLPARTICLEOFFSETCOUNTTEXTURE", offsets);
    OC::Bind(effect, "RWCOUNTERBUFFER", counter);
    // Rounds up to groups of eight tiles in x and y: 64 tiles take 8 groups. Depth is dispatched
    // one group per tile layer.
    const uint32_t tileGroups = (n + 7) / 8;
    ParticleRender::RunGroups(context, effect, "GenerateTileOffsetCountBuffer", tileGroups, tileGroups, n);
    OC::Bind(effect, "RWCOUNTERBUFFER", nullptr);
    ParticleRender::BindVolume(effect, "RWCELLPARTICLEOFFSETCOUNTTEXTURE", nullptr);
    ParticleRender::BindVolume(effect, "CELLPARTICLECOUNTTEXTURE", nullptr);
    VolumeReturn(counter);
    {
        GpuMarker marker("GenerateTileParticleBuffers");
        // The texture still holds the totals of the first pass. It is zeroed because this pass
        // writes to it again while it fills the index lists.
        counts->ClearUnorderedAccessView(0);
        ParticleRender::BindVolume(effect, "RWCELLPARTICLECOUNTTEXTURE", counts);
        ParticleRender::BindVolume(effect, "CELLPARTICLEOFFSETCOUNTTEXTURE", offsets);
        OC::Bind(effect, "RWPARTICLEINDEXBUFFER", indices);
        ParticleRender::RunGroups(context, effect, "GenerateTilePointParticleBuffers", dispatch.x, dispatch.y, 1);
        ParticleRender::BindVolume(effect, "RWCELLPARTICLECOUNTTEXTURE", nullptr);
        OC::Bind(effect, "RWPARTICLEINDEXBUFFER", nullptr);
    }
    ParticleRender::GiveBack(counts);

    // The slab, the light's transmittance per column, the output.
    slab = cache->GetVolumeTexture(r, r, kTileSize, VolumeGpu::FORMAT_R8G8B8A8_UNORM, VolumeGpu::FORMAT_R8G8B8A8_UNORM, 1, true);
    shadows = cache->GetStructuredBuffer(r * r, 4, false, false);
    const uint32_t width = context->m_frameWidth ? context->m_frameWidth : 64;
    const uint32_t height = context->m_frameHeight ? context->m_frameHeight : 64;
    m_outputTarget = cache->GetRenderTarget(int32_t(width), int32_t(height), VolumeGpu::FORMAT_R8G8B8A8_UNORM, 1);
    // Holds up to one entry per tile of a layer, 4096 for n = 64, so the list has room even when
    // every tile is occupied.
    sliceTiles = cache->GetStructuredBuffer(n * n, 8, true, false);
    if (!slab || !shadows || !m_outputTarget || !sliceTiles) {
        ReturnOutputTarget();
        finish();
        return;
    }
    // Cleared once here and not inside the loop, so what one slab writes is still there for the
    // next. The slabs must therefore be processed in order.
    shadows->ClearUnorderedAccessView(0xFFFFFFFFu);
    m_outputTarget->Clear(0u);
    OC::Bind(effect, "PARTICLEINDEXBUFFER", indices);
    OC::Bind(effect, "RWSHADOWSLICEBUFFER", shadows);

    // The slicing axis: the camera's forward axis in grid space.
    Core::Matrix44 gridView = grid * context->m_view;
    // Inverting the grid-to-view matrix gives view-to-grid; its third row is the view's z axis
    // expressed in grid space.
    Core::Matrix44 inverse = Core::MatrixInverse(nullptr, gridView);
    float d[3] = {inverse.m[2][0], inverse.m[2][1], inverse.m[2][2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0.0f)
        for (float& c : d) c /= length;
    const int32_t axis = SliceAxisOf(d);
    // The slab is r by r by 8 voxels, so slicing along z gives 8 slices and slicing along x or y
    // gives r.
    const uint32_t slices = axis == 2 ? kTileSize : r;
    OC::BindUInt(effect, "SLICEAXIS", uint32_t(axis));
    OC::BindUInt(effect, "NUMSLICES", slices);
    m_sliceGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    // Two triangles per slice: 8 slices make 48 vertices and 16 triangles, 512 slices make 3072
    // and 1024.
    m_sliceGeometry->m_vertexCount = 6 * slices;
    m_sliceGeometry->m_primitiveCount = 2 * slices;
    const bool towards = d[axis] > 0.0f;

    GpuMarker marker("RenderSlices");
    OC::Bind(effect, "RWSLICETILEBUFFER", sliceTiles);
    OC::Bind(effect, "SLICETILEBUFFER", sliceTiles);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("VOLUMELIGHTCOLOUR")) p->SetFloat4(light);
    for (uint32_t s = 0; s < n; ++s) {
        OC::BindUInt(effect, "CURRENTSLICE", s);
        // Removes the previous layer's voxels; without this they would show again in the tiles of
        // this slab.
        slab->ClearUnorderedAccessViewFloat(0.0f);
        // Empties the tile list by its counter alone; the old entries stay in memory and are
        // overwritten.
        sliceTiles->ResetCounter();
        ParticleRender::BindVolume(effect, "RWVOXELTEXTURE", slab);
        ParticleRender::BindVolume(effect, "VOXELTEXTURE", nullptr);
        OC::Bind(effect, "SLICETILEBUFFER", nullptr);
        OC::Bind(effect, "RWSLICETILEBUFFER", sliceTiles);
        ParticleRender::RunGroups(context, effect, "GenerateActiveTiles", tileGroups, tileGroups, 1);
        OC::Bind(effect, "RWSLICETILEBUFFER", nullptr);
        // Builds the dispatch arguments on the GPU from the list just filled, so the CPU need not
        // read back how many tiles are active. It has to follow GenerateActiveTiles.
        m_dispatchArguments->GetGenerator()->GenerateDispatchRaw(m_dispatchArguments.Get(), sliceTiles, 0, 1, 4194304);
        OC::Bind(effect, "SLICETILEBUFFER", sliceTiles);
        if (D3D11::ShaderTechnique* technique = effect->GetTechnique("RenderPointParticlesToTile")) {
            effect->SetTechnique(technique);
            effect->DispatchAllPassesIndirect(*context, m_dispatchArguments.Get());
        }
        ParticleRender::BindVolume(effect, "RWVOXELTEXTURE", nullptr);
        ParticleRender::BindVolume(effect, "VOXELTEXTURE", slab);

        // Which way the slab's slices face on screen decides the blend.
        const float t = float(s) / float(n) * 2.0f - 1.0f;
        auto project = [&](float x, float y) {
            const Core::Matrix44& m = context->m_worldViewProjection;
            float p[4];
            for (int c = 0; c < 4; ++c) p[c] = x * m.m[0][c] + y * m.m[1][c] + t * m.m[2][c] + m.m[3][c];
            // A w too close to zero is replaced by a tiny positive one, which avoids dividing by
            // zero for a corner in the camera's plane.
            const float w = std::fabs(p[3]) > 1e-20f ? p[3] : 1e-20f;
            return std::array<float, 3>{p[0] / w, p[1] / w, p[2] / w};
        };
        auto unit = [](std::array<float, 3> a, std::array<float, 3> b) {
            std::array<float, 3> e{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float l = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            // Coinciding points keep a zero edge; the cross product below is then 0 and counts as
            // not reversed.
            if (l > 0.0f)
                for (float& c : e) c /= l;
            return e;
        };
        const auto a = project(-1, -1), b = project(-1, 1), c = project(1, -1);
        const auto e1 = unit(a, b), e2 = unit(a, c);
        // The sign of the 2D cross product tells how the face is wound on screen. With y up and x
        // to the right, the edges (0, 1) and (1, 0) give -1, so reverse is true; mirrored in x
        // they give +1 and it is false.
        const bool reverse = e1[0] * e2[1] - e1[1] * e2[0] < 0.0f;
        // On two bools, != is an exclusive or: the order flips when exactly one of the view
        // direction along the axis and the screen winding asks for it.
        OC::BindUInt(effect, "REVERSESLICES", (towards != reverse) ? 1u : 0u);
        D3D11::ShaderTechnique* draw = effect->GetTechnique(reverse ? "RenderColourTilesReverse" : "RenderColourTiles");
        // The pop belongs to a successful push, so both stay inside this branch. A slab that
        // cannot be drawn is left out and the loop goes on.
        if (draw && device->PushRenderTargets(&m_outputTarget, 1, nullptr, false)) {
            effect->SetTechnique(draw);
            m_sliceGeometry->Render(context, effect);
            device->PopRenderTargets();
        }
    }
    // The inputs are unbound here because the closing lambda clears only the outputs, and these
    // resources are about to return to the cache.
    OC::Bind(effect, "PARTICLEINDEXBUFFER", nullptr);
    OC::Bind(effect, "SLICETILEBUFFER", nullptr);
    ParticleRender::BindVolume(effect, "VOXELTEXTURE", nullptr);
    ParticleRender::BindVolume(effect, "CELLPARTICLEOFFSETCOUNTTEXTURE", nullptr);
    finish();
}

void ParticleGPUVolumeRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    // The position buffer test matches the one in ExecutePostLighting, so nothing is drawn for a
    // system without particle data.
    if (passType != kMainPass || !context || !m_particleBuffers || !m_particleBuffers->m_positionLife) return;
    BaseShader* effect = GetActiveShader();
    RenderManager* manager = context->GetRenderManager();
    if (!effect || !manager || manager->GetRenderLayerCount() < 1) return;
    // The layer being drawn, else the frame's first. A forward layer draws
    // straight into its composition buffer and holds no colour target.
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer) return;
    D3D11::RenderTarget* colour = layer->GetColourTarget() ? layer->GetColourTarget() : layer->GetCompositionBuffer();
    const Core::Matrix44 savedWorld = context->m_world;
    const float savedTime = context->m_time, savedDelta = context->m_deltaTime;
    context->m_world = m_worldMatrix;
    // A linked box replaces the node's own world matrix rather than being combined with it.
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* box = m_boundingBox.GetNode(0)) context->m_world = box->m_worldMatrix;
    context->UpdateWorldMatrices();
    BindVolumeParameters(context);
    // Null when the build did not run or failed; the copy is then skipped, but the context is
    // still restored below.
    if (m_outputTarget) {
        effect->SetTexture("BACKBUFFERTEXTURE", colour ? colour->GetTexture() : nullptr);
        effect->SetTexture("OUTPUTTEXTURE", m_outputTarget->GetTexture());
        if (D3D11::ShaderTechnique* technique = effect->GetTechnique("CopyToScreen")) {
            effect->SetTechnique(technique);
            m_copyGeometry->Render(context, effect);
        }
        // Unbinds the target as a texture, because the next user of it, such as a later build, may
        // bind it for rendering.
        effect->SetTexture("OUTPUTTEXTURE", nullptr);
        effect->SetTexture("BACKBUFFERTEXTURE", nullptr);
    }
    context->m_world = savedWorld;
    context->m_time = savedTime;
    context->m_deltaTime = savedDelta;
    // The derived matrices must be recomputed after m_world is put back, or the next element would
    // draw with this volume's transform.
    context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
