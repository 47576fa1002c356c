/*
 * Moves the vertices of a subdivided mesh by the particles gathered on its cage polygons, using a
 * chain of compute passes. ApplyParticlePolygonDisplacement finds the linked system's particle
 * buffer and hands it to ApplyWithParticles, which borrows scratch buffers, groups the particles
 * by polygon and then displaces the points. The passes must run in the order written, because each
 * reads what earlier ones left in those buffers. The effect comes from GetEffect: either an
 * override or one instance shared by the class and counted by its users.
 */
#include "fwd/particles/SubdivisionParticleDeformerNode.h"
#include "fwd/particles/ParticleGPUJobs.h"

#include "fwd/render/FeedParameters.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_subdivisionParticleDeformerNodeListed =
        Scenegraph::ListParameterTable("SubdivisionParticleDeformerNode", kSubdivisionParticleDeformerNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

constexpr const char* kSubdivisionParticleSource = "SubdivisionParticleDeformerNode";
constexpr const char* kEffectFile = SubdivisionParticleDeformerNode::kEffectName;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The effect all deformers of the class share, with its user count.
BaseShader* g_sharedEffect = nullptr;
// Counts the nodes holding the shared effect, not the calls to GetEffect; m_holdsSharedEffect
// keeps a node from being counted twice.
uint32_t g_sharedUsers = 0;

// A null result adds no user, so the caller must not pair it with ReleaseSharedEffect. Nothing
// about the failure is remembered, and the next call tries again.
BaseShader* AcquireSharedEffect()
{
    if (!g_sharedEffect) {
        const EmbeddedEffect* source = FindEmbeddedEffect(kEffectFile);
        if (!source || !D3D11::RenderDevice::GetInstance()) return nullptr;
        ShaderInclude include;
        auto* effect = new BaseShader();
        effect->SetName(kEffectFile);
        if (!effect->CreateFromSource(kEffectFile, source->m_data, source->m_size, &include, nullptr, 0)) {
            TESS_LOG(2, kSubdivisionParticleSource, "") << "Error: the effect " << kEffectFile << " could not be made.";
            effect->Release();
            return nullptr;
        }
        g_sharedEffect = effect;
        g_sharedUsers = 0;
    }
    ++g_sharedUsers;
    return g_sharedEffect;
}

void ReleaseSharedEffect()
{
    if (!g_sharedEffect || g_sharedUsers == 0) return;
    // The last user takes the effect down and clears the pointer, so a later acquisition builds a
    // new one and starts counting from zero.
    if (--g_sharedUsers == 0) {
        g_sharedEffect->Release();
        g_sharedEffect = nullptr;
    }
}

// Does nothing, and reports nothing, for zero groups or a technique that cannot be set. Otherwise
// it runs all passes of the technique and then clears the compute stage's output slots.
void Dispatch(BaseShader* effect, RenderContext* context, const char* technique, uint32_t groups)
{
    if (groups == 0 || !effect->SetTechnique(effect->GetTechnique(technique))) return;
    // Direct3D 11 allows at most 65535 groups along one dimension, so a large count is folded into
    // rows and columns. The row width is bound for the shader before the dispatch.
    const ParticleDispatchSize g = FoldDispatchGroups(groups);
    OC::BindUInt(effect, "DISPATCHGROUPCOUNT", g.x);
    effect->DispatchAllPasses(*context, g.x, g.y, 1);
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        // Direct3D 11 does not let a resource be an output and an input at once. Without this
        // unbinding, a buffer written by one pass could not be read by the next.
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// Rounds up so that a partly filled last group still runs. With a group size of 64, 65 items would
// give (65 + 63) / 64 = 2 groups; zero items give zero groups, which Dispatch skips.
uint32_t GroupsOf(uint32_t count)
{
    return (count + OC::kGroupSize - 1) / OC::kGroupSize;
}

// A borrowed buffer cleared to `value`, or null.
D3D11::StructuredBuffer* BorrowCleared(uint32_t count, uint32_t size, uint32_t value)
{
    D3D11::StructuredBuffer* buffer = OC::Borrow(count, size);
    if (buffer) buffer->ClearUnorderedAccessView(value);
    return buffer;
}

} // namespace

SubdivisionParticleDeformerNode::SubdivisionParticleDeformerNode()
{
    Scenegraph::NameParameters(*this, kSubdivisionParticleDeformerNodeParameters);
    m_particleNode.AddAcceptedType(ParticleGPUNode::kTypeId);
    // Cache emitters can be linked as well, although ApplyParticlePolygonDisplacement leaves the
    // mesh unchanged for them.
    m_particleNode.AddAcceptedType(Scenegraph::Node::kTypeId * ParticleGPUKind::kCacheEmitter);
}

SubdivisionParticleDeformerNode::~SubdivisionParticleDeformerNode()
{
    // Only a node that obtained the shared effect gives it back; one that used nothing but an
    // override never counted as a user.
    if (m_holdsSharedEffect) ReleaseSharedEffect();
}

int32_t SubdivisionParticleDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_particleNode);
    return 1;
}

void SubdivisionParticleDeformerNode::SetShaderOverride(BaseShader* effect)
{
    m_shaderOverride = Core::Ref<BaseShader>::Share(effect);
}

// An override takes precedence, but a share already taken is kept until the node is destroyed. The
// result can be null, for instance before the device exists.
BaseShader* SubdivisionParticleDeformerNode::GetEffect()
{
    if (m_shaderOverride) return m_shaderOverride.Get();
    if (!m_holdsSharedEffect) m_holdsSharedEffect = AcquireSharedEffect() != nullptr;
    return m_holdsSharedEffect ? g_sharedEffect : nullptr;
}

void SubdivisionParticleDeformerNode::ApplyParticlePolygonDisplacement(RenderContext* context,
                                                                       D3D11::StructuredBuffer* vertices,
                                                                       D3D11::StructuredBuffer* normals,
                                                                       ObjectLayer* layer, int32_t level)
{
    // Only the first link is used.
    if (m_particleNode.GetNumLinks() == 0) return;
    Scenegraph::BaseNode* linked = m_particleNode.GetNode(0);
    // A cache emitter's particles are not a system's live state.
    if (!linked || linked->IsKindOf(ParticleGPUKind::kCacheEmitter) || !linked->IsKindOf(ParticleGPUNode::kTypeId)) return;
    // The cast relies on the type test just above it.
    const ParticleGPUBufferSet* set = static_cast<ParticleGPUNode*>(linked)->GetBufferSet();
    if (!set || !set->m_positionLife) return;
    ApplyWithParticles(context, vertices, normals, layer, level, set->m_positionLife, set->m_particleCount);
}

void SubdivisionParticleDeformerNode::ApplyWithParticles(RenderContext* context, D3D11::StructuredBuffer* vertices,
                                                         D3D11::StructuredBuffer* normals, ObjectLayer* layer,
                                                         int32_t level, D3D11::StructuredBuffer* particles,
                                                         uint32_t count)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !vertices || !layer || !particles || count == 0) return;
    // Only subdivision levels carry the points' cage polygons.
    const ObjectLayer::Level* record = level >= 0 ? layer->GetLevel(uint32_t(level) + 1) : nullptr;
    // Level 0 reads the layer's record 1, level 1 record 2, and so on; a negative level has no
    // record. Without the cage data the vertices stay as they were.
    if (!record || !record->m_pointCagePolygons || !layer->m_polygonList || !layer->m_polygonCorners ||
        !layer->m_positions)
        return;
    // The count comes from the caller, so it is cut to what the buffer holds before it sizes the
    // scratch buffers and the dispatches.
    const uint32_t n = std::min(count, particles->GetElementCount());
    const uint32_t polygons = layer->GetNumPolygons();
    const uint32_t points = vertices->GetElementCount();
    if (n == 0 || polygons == 0) return;

    // Scratch contents are cleared because the passes build on them: 0 for counts and kNone for
    // polygon or particle indices not yet assigned. For 1000 particles and 200 polygons the five
    // take 4000, 1600, 16, 800 and 4000 bytes.
    D3D11::StructuredBuffer* particlePolygon = BorrowCleared(n, 4, kNone);
    D3D11::StructuredBuffer* polygonCounts = BorrowCleared(polygons, 8, 0);
    D3D11::StructuredBuffer* counter = BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer* running = BorrowCleared(polygons, 4, 0);
    D3D11::StructuredBuffer* polygonParticles = BorrowCleared(n, 4, kNone);
    // If any borrow failed, no pass runs, and the loop at the end still returns the buffers that
    // were obtained.
    if (particlePolygon && polygonCounts && counter && running && polygonParticles) {
        // The context belongs to the caller, so its world matrix is replaced only for these passes
        // and put back afterwards, with the derived matrices updated both times.
        const Core::Matrix44 savedWorld = context->m_world;
        context->m_world = m_worldMatrix;
        context->UpdateWorldMatrices();
        effect->SetInt("WORLDSPACEDEFORMER", m_worldSpace);
        OC::Bind(effect, "POLYGONLISTBUFFER", layer->m_polygonList);
        OC::Bind(effect, "POLYGONINDEXBUFFER", layer->m_polygonCorners);
        OC::Bind(effect, "LAYERORIGVERTEXBUFFER", layer->m_positions);
        OC::Bind(effect, "PARTICLEPOSITIONLIFEBUFFER", particles);
        OC::BindUInt(effect, "POLYGONCOUNT", polygons);
        OC::BindUInt(effect, "NUMPARTICLES", n);
        FeedParameters(effect, *this, kSubdivisionParticleDeformerNodeParameters);
        {
            GpuMarker section("GetPolygonForParticle");
            OC::Bind(effect, "RWPARTICLEPOLYGONINDEXBUFFER", particlePolygon);
            // Runs one whole group per particle, unlike the later passes, which share a group
            // among several items. 100000 particles therefore mean 100000 groups, more than one
            // dimension can take without folding.
            Dispatch(effect, context, "GetPolygonForParticle", n);
        }
        {
            GpuMarker section("CountParticlesPerPolygon");
            OC::Bind(effect, "PARTICLEPOLYGONINDEXBUFFER", particlePolygon);
            OC::Bind(effect, "RWPOLYGONPARTICLECOUNTBUFFER", polygonCounts);
            Dispatch(effect, context, "CountPolygonParticles", GroupsOf(n));
            OC::Bind(effect, "RWPOLYGONPARTICLECOUNTBUFFER", polygonCounts);
            OC::Bind(effect, "RWPARTICLECOUNTBUFFER", counter);
            Dispatch(effect, context, "GenerateParticleOffsets", GroupsOf(polygons));
            // The counts become an input under another semantic in the next section, so the effect
            // must stop binding them as an output first. The counter is about to return to the
            // cache.
            OC::Bind(effect, "RWPOLYGONPARTICLECOUNTBUFFER", nullptr);
            OC::Bind(effect, "RWPARTICLECOUNTBUFFER", nullptr);
        }
        OC::GiveBack(counter);
        // Cleared so that the loop at the end does not give the same buffer back twice; the
        // running counts are treated likewise.
        counter = nullptr;
        {
            GpuMarker section("AddParticlesToPolygons");
            OC::Bind(effect, "POLYGONPARTICLECOUNTBUFFER", polygonCounts);
            OC::Bind(effect, "RWPARTICLEPOLYCOUNTBUFFER", running);
            OC::Bind(effect, "RWPOLYGONPARTICLEINDEXBUFFER", polygonParticles);
            Dispatch(effect, context, "AddParticlesToPolygons", GroupsOf(n));
            OC::Bind(effect, "RWPARTICLEPOLYCOUNTBUFFER", nullptr);
            OC::Bind(effect, "RWPOLYGONPARTICLEINDEXBUFFER", nullptr);
        }
        OC::GiveBack(running);
        running = nullptr;
        {
            GpuMarker section("ApplyParticlePolygonDisplacement");
            OC::Bind(effect, "POLYGONPARTICLEINDEXBUFFER", polygonParticles);
            // Normals are an input here. Only the vertices are written, and the normals are not
            // recomputed after the displacement.
            OC::Bind(effect, "NORMALBUFFER", normals);
            OC::Bind(effect, "RWVERTEXBUFFER", vertices);
            OC::BindUInt(effect, "POINTCOUNT", points);
            OC::Bind(effect, "SOURCEPOLYGONINDEXBUFFER", record->m_pointCagePolygons);
            OC::Bind(effect, "VERTEXPOLYGONLISTBUFFER", record->m_slots[ObjectLayer::Level::kVertexPolygonList]);
            OC::Bind(effect, "VERTEXPOLYGONVERTEXBUFFER", record->m_slots[ObjectLayer::Level::kCornerPairs]);
            // Covers the whole vertex buffer, one item per point, whether or not any particle
            // landed on that point's polygon.
            Dispatch(effect, context, "ApplyDisplacement", GroupsOf(points));
            OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
        }
        // Nothing the effect holds outlives the application.
        for (const char* semantic : {"PARTICLEPOSITIONLIFEBUFFER", "PARTICLEPOLYGONINDEXBUFFER", "POLYGONPARTICLECOUNTBUFFER",
                                     "POLYGONPARTICLEINDEXBUFFER", "NORMALBUFFER", "LAYERORIGVERTEXBUFFER"})
            OC::Bind(effect, semantic, nullptr);
        context->m_world = savedWorld;
        context->UpdateWorldMatrices();
    }
    for (D3D11::StructuredBuffer* buffer : {particlePolygon, polygonCounts, counter, running, polygonParticles})
        OC::GiveBack(buffer);
}

} // namespace Tessarine::Fwd
