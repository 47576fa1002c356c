/*
 * Gathers the triangles of the linked objects into one GPU buffer and sorts them into a grid with
 * a field of closest points. Generate collects the instances and their triangle total, gives an
 * outdated database back and calls Build only when no triangle buffer is held. Build's passes run
 * in a fixed order, because later ones read buffers that earlier ones wrote: gather, count,
 * offsets, assign, closest points, coarser levels. Readers then get the buffers through
 * BindToEffect. After a failed Build the database is empty.
 */
#include "fwd/particles/ObjectCollisionDatabase.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_collisionDatabaseEffect = nullptr;
constexpr const char* kCollisionDatabaseEffectFile = "ObjectCollisionDatabaseShader.fx";
constexpr uint32_t kCollisionBoundsEmpty = 0x7FFFFFFFu;

namespace OC = ObjectCompute;

// Null without a cache or when the cache has no buffer to give. The clear keeps a build from
// depending on what a borrowed buffer held before.
D3D11::StructuredBuffer* CollisionBorrow(uint32_t count, uint32_t size, uint32_t clearValue)
{
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    D3D11::StructuredBuffer* buffer = cache ? cache->GetStructuredBuffer(count, size, false, false) : nullptr;
    if (buffer) buffer->ClearUnorderedAccessView(clearValue);
    return buffer;
}

void CollisionSetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

// The selected technique over groups x groups x groups groups of the cell
// passes (4 x 4 x 4 threads each).
void CollisionDispatchCells(BaseShader* effect, RenderContext* context, const char* technique, uint32_t groups)
{
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    if (!t || !effect->SetTechnique(t)) return;
    effect->DispatchAllPasses(*context, groups, groups, groups);
    // Unbound so that the next pass can read what this one wrote.
    ParticleGPUEmitterNode::UnbindUnorderedViews();
}

// Generate's total, Build's offsets and NUMTRIANGLES all come from this count, so they agree. It
// is limited to whole triangles in the index buffer: 100 triangles with 270 indices count as 90.
// An instance lacking either buffer counts as 0.
uint32_t CollisionTrianglesOf(const ObjectInstanceData& instance)
{
    if (!instance.m_vertexBuffer || !instance.m_triangleIndexBuffer) return 0;
    return std::min(instance.m_triangleCount, instance.m_triangleIndexBuffer->GetElementCount() / 3);
}

} // namespace

ObjectCollisionDatabase::ObjectCollisionDatabase() = default;

ObjectCollisionDatabase::~ObjectCollisionDatabase()
{
    Release();
    ReleaseShared(m_sharedShader, g_collisionDatabaseEffect);
}

void ObjectCollisionDatabase::Release()
{
    for (D3D11::StructuredBuffer** buffer :
         {&m_boundsBuffer, &m_triangleBuffer, &m_triangleIndexBuffer, &m_cellTable, &m_closestPoints})
        ShadowMapResources::GiveBack(*buffer);
    m_triangleCount = 0;
    m_levelSize = 0;
}

void ObjectCollisionDatabase::BindObject(const ObjectInstanceData& instance, BaseShader* effect, bool rebuild)
{
    if (!effect) return;
    OC::Bind(effect, "POSITIONBUFFER", instance.m_vertexBuffer);
    OC::BindUInt(effect, "NUMTRIANGLES", CollisionTrianglesOf(instance));
    OC::Bind(effect, "INDEXBUFFER", instance.m_triangleIndexBuffer);
    CollisionSetMatrix(effect, "OBJWORLD", instance.m_world);
    // Without rebuild both matrices are equal, so they carry no motion.
    CollisionSetMatrix(effect, "OBJPREVWORLD", rebuild ? instance.m_previousWorld : instance.m_world);
}

void ObjectCollisionDatabase::BindToEffect(BaseShader* effect) const
{
    if (!effect) return;
    OC::Bind(effect, "TRIANGLEOFFSETCOUNTBUFFER", m_cellTable);
    OC::Bind(effect, "OBJECTBOUNDSBUFFER", m_boundsBuffer);
    OC::Bind(effect, "TRIANGLEINDEXBUFFER", m_triangleIndexBuffer);
    OC::Bind(effect, "TRIBUFFER", m_triangleBuffer);
    OC::Bind(effect, "CLOSESTPOINTBUFFER", m_closestPoints);
    OC::BindUInt(effect, "LEVELSIZE", m_levelSize);
    OC::BindUInt(effect, "NUMTRIANGLES", m_triangleCount);
}

uint32_t ObjectCollisionDatabase::Generate(RenderContext* context, ObjectNodeInput& objects, bool rebuild)
{
    // This comes before the effect is checked, so a rebuild without an effect or context leaves
    // the database empty.
    if (rebuild) Release();
    if (!m_sharedShader && D3D11::RenderDevice::GetInstance())
        m_sharedShader = TakeShared(g_collisionDatabaseEffect, [] {
            return BaseShader::CreateFromEmbedded(kCollisionDatabaseEffectFile).Detach();
        });
    BaseShader* effect = m_activeShader ? m_activeShader : m_sharedShader;
    if (!effect || !context) return 0;

    std::vector<ObjectInstanceData> instances;
    uint32_t triangles = 0;
    for (uint32_t i = 0; i < objects.GetNumLinks() && instances.size() < kMaxObjects; ++i) {
        ObjectInstanceData instance;
        // A link that yields no instance is skipped and does not use up one of the kMaxObjects
        // places.
        if (!objects.GetObjectInstance(instance, *context, true, i)) continue;
        triangles += CollisionTrianglesOf(instance);
        instances.push_back(instance);
    }
    // The total is the only change looked for: objects that move while it stays the same keep the
    // built database unless rebuild is set.
    if (triangles != m_triangleCount || instances.empty() || triangles == 0) Release();
    // A held triangle buffer means the database is already built, so its total is returned without
    // running a pass.
    if (instances.empty() || triangles == 0 || m_triangleBuffer) return triangles;
    if (!Build(context, instances.data(), uint32_t(instances.size()), triangles, rebuild, effect)) {
        // Build may have borrowed some buffers before it failed; they go back here.
        Release();
        return 0;
    }
    return triangles;
}

bool ObjectCollisionDatabase::Build(RenderContext* context, const ObjectInstanceData* instances, uint32_t count,
                                    uint32_t triangles, bool rebuild, BaseShader* effect)
{
    GpuMarker section("GenerateCollisionDatabase");
    // Rounds up to the next multiple of 1024, with at least one entry spare: 1000 triangles give
    // 1024 entries, 1024 give 2048.
    m_triangleBuffer = CollisionBorrow((triangles / 1024 + 1) * 1024, kTriBytes, 0);
    m_boundsBuffer = CollisionBorrow(8, 4, kCollisionBoundsEmpty);
    if (!m_triangleBuffer || !m_boundsBuffer) return false;
    // Keeps the step sent to the effect above zero, also when no time has passed.
    OC::BindFloat(effect, "TIMEDELTA", context->m_deltaTime > 0.00001f ? context->m_deltaTime : 0.00001f);

    // 1. The triangles of each object, in order.
    OC::Bind(effect, "RWTRIBUFFER", m_triangleBuffer);
    OC::Bind(effect, "RWOBJECTBOUNDSBUFFER", m_boundsBuffer);
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Each object writes behind the ones before it: with 100 and 50 triangles the offsets are
        // 0 and 100.
        OC::BindUInt(effect, "TRIOFFSET", offset);
        BindObject(instances[i], effect, rebuild);
        const uint32_t n = CollisionTrianglesOf(instances[i]);
        if (n > 0) OC::Run(effect, "GatherTriangles", n, context);
        offset += n;
    }
    // Both buffers are read from here on, and D3D11 does not let a resource be bound for writing
    // and reading at once.
    OC::Bind(effect, "RWTRIBUFFER", nullptr);
    OC::Bind(effect, "RWOBJECTBOUNDSBUFFER", nullptr);

    // 2. Cell counts, offsets and lists.
    m_triangleCount = triangles;
    // Set, like the triangle total, before BindToEffect sends both.
    m_levelSize = kLevelSize;
    D3D11::StructuredBuffer* counts = CollisionBorrow(kCellCount, 4, 0);
    D3D11::StructuredBuffer* counter = CollisionBorrow(4, 4, 0);
    m_cellTable = CollisionBorrow(kCellCount, 8, 0);
    m_triangleIndexBuffer = CollisionBorrow(kIndexCapacity, 4, 0);
    m_closestPoints = CollisionBorrow(kClosestPointEntries, 16, 0);
    const bool ready = counts && counter && m_cellTable && m_triangleIndexBuffer && m_closestPoints;
    if (ready) {
        BindToEffect(effect);
        // BindToEffect has just bound the cell table for reading, but GenerateOffsets is going to
        // write it.
        OC::Bind(effect, "TRIANGLEOFFSETCOUNTBUFFER", nullptr);
        OC::Bind(effect, "CLOSESTPOINTBUFFER", nullptr);
        OC::Bind(effect, "RWTRIANGLECOUNTBUFFER", counts);
        OC::Run(effect, "CountTriangles", triangles, context);
        OC::Bind(effect, "RWTRIANGLECOUNTBUFFER", nullptr);

        OC::Bind(effect, "TRIANGLECOUNTBUFFER", counts);
        OC::Bind(effect, "RWCOUNTERBUFFER", counter);
        OC::Bind(effect, "RWTRIANGLEOFFSETCOUNTBUFFER", m_cellTable);
        // 32 / 4 = 8 groups of 4 threads along each axis, one thread per cell.
        CollisionDispatchCells(effect, context, "GenerateOffsets", kLevelSize / 4);
        OC::Bind(effect, "TRIANGLECOUNTBUFFER", nullptr);
        OC::Bind(effect, "RWCOUNTERBUFFER", nullptr);
        OC::Bind(effect, "RWTRIANGLEOFFSETCOUNTBUFFER", nullptr);

        // AssignTriangles writes this buffer again and must start from zero, not from the totals
        // CountTriangles left.
        counts->ClearUnorderedAccessView(0);
        OC::Bind(effect, "TRIANGLEOFFSETCOUNTBUFFER", m_cellTable);
        OC::Bind(effect, "RWTRIANGLECOUNTBUFFER", counts);
        OC::Bind(effect, "RWTRIANGLEBUFFER", m_triangleIndexBuffer);
        OC::Bind(effect, "TRIANGLEINDEXBUFFER", nullptr);
        OC::Run(effect, "AssignTriangles", triangles, context);
        OC::Bind(effect, "RWTRIANGLECOUNTBUFFER", nullptr);
        OC::Bind(effect, "RWTRIANGLEBUFFER", nullptr);

        // 3. Closest points, then the two coarser levels.
        BindToEffect(effect);
        OC::Bind(effect, "CLOSESTPOINTBUFFER", nullptr);
        OC::Bind(effect, "RWCLOSESTPOINTBUFFER", m_closestPoints);
        CollisionDispatchCells(effect, context, "FindClosestPoints", kLevelSize / 4);
        // The sizes are 16 and 8, which take 4 and 2 groups along each axis.
        for (uint32_t size : {kLevelSize / 2, kLevelSize / 4}) {
            OC::BindUInt(effect, "LEVELSIZE", size);
            CollisionDispatchCells(effect, context, "DownsampleClosestPoints", size / 4);
        }
        // The loop left 8 in LEVELSIZE; this puts the full grid's size back.
        OC::BindUInt(effect, "LEVELSIZE", kLevelSize);
        OC::Bind(effect, "RWCLOSESTPOINTBUFFER", nullptr);
    }
    // These two serve only the build, so they go back on success and failure alike. The member
    // buffers stay held, and on failure the caller releases them.
    ShadowMapResources::GiveBack(counts);
    ShadowMapResources::GiveBack(counter);
    return ready;
}

} // namespace Tessarine::Fwd
