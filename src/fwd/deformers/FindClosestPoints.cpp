/*
 * Builds a 3D grid of candidate points on the GPU so that other shaders can find the points near a
 * position without testing all of them. BuildFromParticles and BuildFromMesh bind their source and
 * call Gather, which packs the usable points and their bounds into borrowed buffers; FinishBuild
 * then fills the grid cells. BindResults hands the outcome to another effect. The results belong
 * to the cache and last until the next build or the destructor, so users have to bind them again
 * after each build.
 */
#include "fwd/deformers/FindClosestPoints.h"

#include "core/system/LogMessage.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/VertexColourBinding.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

constexpr const char* kFindClosestPointsSource = "Deformers\\FindClosestPoints";
// Has to agree with the thread group size declared in the shader, since the group count for the
// grid is derived from it.
constexpr uint32_t kGroupEdge = 4; // threads per axis of a cell group

BaseShader* g_findClosestPointsEffect = nullptr;

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::GPUTimer* Timer()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetGPUTimer() : nullptr;
}

// Writes one value to all three components; an effect without that variable is left alone.
void SetVector(BaseShader* effect, const char* semantic, float value)
{
    const float v[3] = {value, value, value};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(v);
}

// Takes group counts, whereas OC::Run is given a number of elements. The write slots are emptied
// afterwards so that the next pass can read what this one wrote.
void Dispatch(BaseShader* effect, RenderContext* context, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    if (!effect->SetTechnique(effect->GetTechnique(technique))) return;
    effect->DispatchAllPasses(*context, x, y, z);
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

FindClosestPoints::FindClosestPoints()
    : m_classEffect(std::make_unique<ClassEffectHolder>(g_findClosestPointsEffect, "FindClosestPointsShader.fx"))
{
    m_classEffect->Acquire();
}

FindClosestPoints::~FindClosestPoints()
{
    ReleaseResults();
}

// An effect set here takes precedence over the class's own in GetEffect; setting null goes back to
// the class effect.
void FindClosestPoints::SetEffect(BaseShader* effect)
{
    m_effect = Core::Ref<BaseShader>::Share(effect);
}

BaseShader* FindClosestPoints::GetEffect()
{
    if (m_effect) return m_effect.Get();
    return m_classEffect->Acquire();
}

// Gives the borrowed results back and nulls the pointers, so a second call does nothing and
// BindResults then binds null. The grid goes back through the cache's volume texture list, the
// buffers through OC::GiveBack.
void FindClosestPoints::ReleaseResults()
{
    D3D11::RenderTargetCache* cache = Cache();
    if (cache && m_cells) cache->UnlockCacheEntry(cache->GetVolumeTextureList(), m_cells);
    OC::GiveBack(m_activePoints);
    OC::GiveBack(m_activeCount);
    OC::GiveBack(m_bounds);
    m_cells = nullptr;
    m_activePoints = m_activeCount = m_bounds = nullptr;
}

// The capacity sizes the output buffer and the count sets how many source elements are visited;
// for a mesh the two differ. Opens a timer section that FinishBuild closes on the normal path.
void FindClosestPoints::Gather(RenderContext* context, BaseShader* effect, const char* technique, uint32_t capacity,
                               uint32_t count)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache) return;
    D3D11::GPUTimer* timer = Timer();
    if (timer) timer->BeginSection("FindClosestPoints", this);
    m_activePoints = cache->GetStructuredBuffer(capacity, sizeof(ActivePoint), false, true);
    m_bounds = OC::Borrow(8, 4);
    // A partial set is of no use, so whatever was borrowed is returned. The timer section has to
    // be closed here because FinishBuild will not run.
    if (!m_activePoints || !m_bounds) {
        ReleaseResults();
        if (timer) timer->EndSection();
        return;
    }
    // The buffer comes from the cache, so its counter may still hold an earlier count; points have
    // to be appended from the start.
    m_activePoints->ResetCounter();
    m_bounds->ClearUnorderedAccessView(0x7FFFFFFFu);
    effect->SetInt("GRIDDIMENSION", int32_t(kGridDimension));
    SetVector(effect, "GRIDSIZE", float(kGridDimension));
    SetVector(effect, "INVGRIDSIZE", 1.0f / float(kGridDimension));
    OC::Bind(effect, "RWACTIVEPOINTBUFFER", m_activePoints);
    OC::Bind(effect, "RWBOUNDSBUFFER", m_bounds);
    // ceil(count / 64) groups: the last partial group included.
    OC::Run(effect, technique, count, context);
    FinishBuild(context, effect);
}

void FindClosestPoints::FinishBuild(RenderContext* context, BaseShader* effect)
{
    // The append counter is copied into a readable buffer, so later shaders know how many entries
    // of the active point buffer are filled.
    m_activeCount = OC::Borrow(4, 4);
    if (m_activeCount) {
        m_activeCount->ClearUnorderedAccessView(0);
        m_activePoints->CopyCountTo(m_activeCount);
    }
    OC::Bind(effect, "RWBOUNDSBUFFER", m_bounds);
    // Has to run after the gathering pass, which writes the bounds, and before the cells, which
    // read them.
    Dispatch(effect, context, "ProcessBounds", 1, 1, 1);
    // The two buffers turn from outputs into inputs here, and the write bindings have to go first.
    OC::Bind(effect, "RWACTIVEPOINTBUFFER", nullptr);
    OC::Bind(effect, "RWBOUNDSBUFFER", nullptr);
    OC::Bind(effect, "ACTIVEPOINTBUFFER", m_activePoints);
    OC::Bind(effect, "ACTIVEPOINTCOUNTBUFFER", m_activeCount);
    OC::Bind(effect, "BOUNDSBUFFER", m_bounds);
    D3D11::GPUTimer* timer = Timer();
    if (timer) timer->BeginSection("GenerateCellPoints", this);
    D3D11::RenderTargetCache* cache = Cache();
    m_cells = cache ? cache->GetVolumeTexture(kGridDimension, kGridDimension, kGridDimension,
                                              Platform::Gpu::FORMAT_R32G32B32A32_UINT,
                                              Platform::Gpu::FORMAT_R32G32B32A32_UINT, 1, true)
                    : nullptr;
    if (m_cells) {
        // Each cell holds four 32-bit numbers. All start as kEmptyCandidate, so a slot that is not
        // filled can be told from a point index.
        m_cells->ClearUnorderedAccessView(kEmptyCandidate);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWCELLBUFFER"))
            p->SetUnorderedAccessView(m_cells->GetUnorderedAccessView());
        // The grid edge has to be a multiple of four: 32 gives 8 groups per axis and covers all
        // cells, but 30 would give 7 and reach only 28.
        const uint32_t groups = kGridDimension / kGroupEdge;
        Dispatch(effect, context, "GenerateCellPoints", groups, groups, groups);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWCELLBUFFER")) p->SetUnorderedAccessView(nullptr);
    }
    // Two sections end: the one begun above and the one Gather began.
    if (timer) {
        timer->EndSection();
        timer->EndSection();
    }
}

void FindClosestPoints::BuildFromParticles(RenderContext* context, ParticleGPUBufferSet* particles)
{
    // Done before any check, so a build that stops early leaves no results rather than those of
    // the last source.
    ReleaseResults();
    BaseShader* effect = GetEffect();
    const uint32_t capacity = particles ? particles->m_particleCount : 0;
    // A null particle set gives capacity 0, which ends the test before the set's members are read.
    // Positions and shaded colours are required; the other buffers are bound as they are.
    if (!effect || !context || capacity == 0 || !particles->m_positionLife || !particles->m_shadedColour) return;
    OC::Bind(effect, "POSITIONLIFEBUFFER", particles->m_positionLife);
    OC::Bind(effect, "VELOCITYTIMEBUFFER", particles->m_velocityTime);
    OC::Bind(effect, "PARTICLEMOTIONBUFFER", particles->m_motion);
    OC::Bind(effect, "COLOURBUFFER", particles->m_colour);
    OC::Bind(effect, "PROPERTYBUFFER", particles->m_property);
    OC::Bind(effect, "SHADEDCOLOURBUFFER", particles->m_shadedColour);
    OC::BindUInt(effect, "MAXNUMPARTICLES", capacity);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(particles->m_materialBuffer);
    // Every particle may turn out active, so the output has room for all of them.
    Gather(context, effect, "GatherActiveParticles", capacity, capacity);
}

void FindClosestPoints::BuildFromMesh(RenderContext* context, D3D11::StructuredBuffer* positions,
                                      D3D11::StructuredBuffer* colours, D3D11::StructuredBuffer* vertexCount,
                                      const Core::Matrix44& world)
{
    ReleaseResults();
    BaseShader* effect = GetEffect();
    if (!effect || !context || !positions) return;
    const uint32_t n = positions->GetElementCount();
    // Logged once per object. Larger meshes are still processed, but the output holds at most
    // kMaxMeshPoints points.
    if (n > kMaxMeshPoints && !m_reportedTooManyPoints) {
        m_reportedTooManyPoints = true;
        TESS_LOG(1, kFindClosestPointsSource, "") << "Warning: " << n << " vertices as points; only the first " << kMaxMeshPoints
                                 << " usable ones are used.";
    }
    OC::Bind(effect, "VERTEXPOSITIONBUFFER", positions);
    const VertexColourLayout layout = BindVertexColours(effect, "VERTEXCOLOURBUFFER", "VERTEXCOLOURFLOAT4BUFFER", colours);
    OC::Bind(effect, "VERTEXCOUNTBUFFER", vertexCount);
    // Tells the shader which of the two colour bindings, if any, is in use.
    effect->SetInt("HASVERTEXCOLOURS", int32_t(layout));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("OBJECTWORLD")) p->SetMatrix(world);
    // The output size is fixed while the work follows the mesh: 100 vertices run as 2 groups of 64
    // into a buffer of kMaxMeshPoints entries.
    Gather(context, effect, "GatherActiveVertices", kMaxMeshPoints, n);
}

void FindClosestPoints::BindResults(BaseShader* effect) const
{
    if (!effect) return;
    // Set as an unsigned integer in the receiving effect, while Gather gives its own effect the
    // same semantic as three floats.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDSIZE")) p->SetUInt(kGridDimension);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CELLBUFFER")) p->SetVolumeTexture(m_cells);
    OC::Bind(effect, "ACTIVEPOINTBUFFER", m_activePoints);
    OC::Bind(effect, "ACTIVEPOINTCOUNTBUFFER", m_activeCount);
    OC::Bind(effect, "BOUNDSBUFFER", m_bounds);
}

} // namespace Tessarine::Fwd
