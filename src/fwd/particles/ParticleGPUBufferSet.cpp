/*
 * Owns the GPU storage of one particle system and the material table its emitters fill. The
 * particle buffers are borrowed from the shared cache for a fixed particle count, while the
 * material and respawn buffers are created on first use and kept across allocations. Allocate has
 * to succeed before AllocateStepBuffers, which takes its size from the stored count. For materials
 * the order is ResetMaterials, then one AppendMaterial per emitter, then UploadMaterials to copy
 * the table to the GPU.
 */
#include "fwd/particles/ParticleGPUBufferSet.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cstring>

namespace Tessarine::Fwd {

namespace {

// The record every slot of the table holds at construction.
constexpr ParticleMaterialRecord kInitialRecord{{1, 1, 1, 1}, 1,    0,    0, {0, 0, 0}, {0.33f, 0.66f}, 1, 1, 1, 1,
                                                20,           1700, 2000, 0.2f, 1, 0.9f, 0.1f, 0.9f, 1};
// Record 0 after each ResetMaterials: no colour.
constexpr ParticleMaterialRecord kReservedRecord{{0, 0, 0, 0}, 1, 0, 1, {0, 0, 0}, {0.33f, 0.66f}, 1, 0, 0, 0,
                                                 0,            0, 0, 0, 1, 0,    0.1f,      0.9f,           1};

bool IsFeatureLevel11()
{
    const D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device && device->GetFeatureLevel() >= D3D11::RenderDevice::kFeatureLevel11_0;
}

} // namespace

// Every slot gets valid values, because UploadMaterials copies the whole table and not just the
// slots in use.
ParticleGPUBufferSet::ParticleGPUBufferSet()
{
    for (ParticleMaterialRecord& record : m_materials) record = kInitialRecord;
}

ParticleGPUBufferSet::~ParticleGPUBufferSet()
{
    Release();
}

// Existing buffers are given back before anything is checked, so a failed call or a count of 0
// leaves the set without particle buffers. The buffers are cleared because the cache may lend one
// that still holds an earlier borrower's data.
bool ParticleGPUBufferSet::Allocate(uint32_t count)
{
    Release();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache || count == 0) return false;
    struct Request {
        D3D11::StructuredBuffer** buffer;
        uint32_t elements;
        uint32_t size;
    };
    // Each row is a member, its element count and its element size in bytes. The rows sized by
    // count add up to 156 bytes a particle, so 100,000 particles take about 15.6 MB. A new row
    // also needs an entry in Release's list, or its buffer never returns to the cache.
    const Request requests[] = {
        {&m_positionLife, count, 16},          {&m_previousPositionLife, count, 16},
        {&m_velocityTime, count, 16},          {&m_previousVelocityTime, count, 16},
        {&m_colour, count, 8},                 {&m_property, count, 16},
        {&m_spare, count, 4},                  {&m_shadedColour, count, 8},
        {&m_displacement, count, 8},           {&m_motion, count, 16},
        {&m_particleNormal, count, 8},         {&m_emissionPosition, count, 16},
        {&m_weight, count, 4},                 {&m_emitterParticleCounts, kMaxEmitterCounts, 4},
        {&m_emitterOffsetCounts, kMaxEmitterCounts, 8}, {&m_respawnOffsets, 4, 4},
        {&m_emitterParticleIndex, count, 4},
    };
    // Two requests of one shape must be two buffers: each is lent before
    // the next is asked for.
    for (const Request& request : requests) {
        *request.buffer = cache->GetStructuredBuffer(request.elements, request.size, false, false);
        if (!*request.buffer) {
            // Hands back what the earlier rounds borrowed, so a failure halfway leaves nothing on
            // loan.
            Release();
            return false;
        }
        (*request.buffer)->ClearUnorderedAccessView(0);
    }
    m_particleCount = count;
    m_allocatedCount = count;
    ResetConstraints();
    return true;
}

// The material table's buffer and the respawn argument and count buffers stay, as their sizes do
// not depend on the particle count.
void ParticleGPUBufferSet::Release()
{
    D3D11::StructuredBuffer** lent[] = {
        &m_positionLife,  &m_previousPositionLife, &m_velocityTime,         &m_previousVelocityTime,
        &m_colour,        &m_property,             &m_spare,                &m_shadedColour,
        &m_displacement,  &m_motion,               &m_particleNormal,       &m_emissionPosition,
        &m_weight,        &m_emitterParticleCounts, &m_emitterOffsetCounts, &m_respawnOffsets,
        &m_emitterParticleIndex};
    for (D3D11::StructuredBuffer** buffer : lent) ShadowMapResources::GiveBack(*buffer);
    ShadowMapResources::GiveBack(m_lightingTexture);
    ReleaseStepBuffers();
}

// Slot 0 is taken by the reserved record, so the first emitter gets index 1. The other slots keep
// their old values until they are overwritten.
void ParticleGPUBufferSet::ResetMaterials()
{
    m_materialCount = 1;
    m_materials[0] = kReservedRecord;
    m_stepDelta = 0.0f;
}

bool ParticleGPUBufferSet::UploadMaterials()
{
    if (!m_materialBuffer) {
        if (!D3D11::RenderDevice::GetInstance()) return false;
        // The member is set only once Create has succeeded, so a failed attempt leaves it null and
        // the next call tries again.
        Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        if (!buffer->Create(kMaxMaterials, kMaterialElementSize, true, false, nullptr)) return false;
        m_materialBuffer = buffer;
    }
    auto* out = static_cast<ShaderShared::ParticleMaterial*>(m_materialBuffer->Lock());
    if (!out) return false;
    // Writes all slots, so nothing in the buffer depends on what the locked memory held before.
    // Only the fields copied here reach the shaders; a new shader field needs its own line.
    for (uint32_t i = 0; i < kMaxMaterials; ++i) {
        const ParticleMaterialRecord& r = m_materials[i];
        ShaderShared::ParticleMaterial& m = out[i];
        m.m_colour = {r.m_colour[0], r.m_colour[1], r.m_colour[2], r.m_colour[3]};
        m.m_diffuse = r.m_diffuse;
        m.m_emissiveness = r.m_emissiveness;
        m.m_glossiness = r.m_glossiness;
        m.m_particleSize = r.m_particleScale;
        m.m_fadeInTime = r.m_fadeInTime;
        m.m_fadeOutTime = r.m_fadeOutTime;
        m.m_emitterLife = r.m_emitterLife;
        m.m_fadePower = r.m_fadePower;
    }
    m_materialBuffer->Unlock();
    return true;
}

// Starts by returning the previous step's buffers. Affector velocities are cleared so that each
// step accumulates from zero. The result speaks for that buffer alone: m_respawnList may still be
// null, as it is below feature level 11, and users have to test it.
bool ParticleGPUBufferSet::AllocateStepBuffers()
{
    ReleaseStepBuffers();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache || m_particleCount == 0) return false;
    m_affectorVelocity = cache->GetStructuredBuffer(m_particleCount, 16, false, false);
    if (!m_affectorVelocity) return false;
    m_affectorVelocity->ClearUnorderedAccessView(0);
    if (IsFeatureLevel11()) m_respawnList = cache->GetStructuredBuffer(m_particleCount, 4, false, true);
    return true;
}

void ParticleGPUBufferSet::ReleaseStepBuffers()
{
    ShadowMapResources::GiveBack(m_affectorVelocity);
    ShadowMapResources::GiveBack(m_respawnList);
}

// Null without a device or when creation fails; a later call tries again.
D3D11::DrawIndirectArgumentBuffer* ParticleGPUBufferSet::GetRespawnArguments()
{
    if (!m_respawnArguments && D3D11::RenderDevice::GetInstance()) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_respawnArguments = arguments;
    }
    return m_respawnArguments.Get();
}

D3D11::RawBuffer* ParticleGPUBufferSet::GetRespawnCountBuffer()
{
    if (!m_respawnCount && D3D11::RenderDevice::GetInstance()) {
        Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
        if (count->Create(16, true, false)) m_respawnCount = count;
    }
    return m_respawnCount.Get();
}

D3D11::RenderTarget* ParticleGPUBufferSet::EnsureLightingTexture(uint32_t tileSize)
{
    m_lightingTileSize = tileSize;
    uint32_t cellsX = 0, cellsY = 0;
    LightingGrid(m_particleCount, cellsX, cellsY);
    const uint32_t width = tileSize * cellsX, height = tileSize * cellsY;
    // Same size means same texture, contents included. For example, 1000 particles need a 32 x 32
    // grid, so tiles of 8 give 256 x 256 texels, and the texture survives any count change that
    // keeps that grid.
    if (m_lightingTexture && m_lightingTexture->GetWidth() == width && m_lightingTexture->GetHeight() == height)
        return m_lightingTexture;
    ShadowMapResources::GiveBack(m_lightingTexture);
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache || width == 0 || height == 0) return nullptr;
    m_lightingTexture =
        cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    // White leaves particles fully lit until real lighting is written.
    if (m_lightingTexture) m_lightingTexture->Clear(1.0f, 1.0f, 1.0f, 1.0f);
    return m_lightingTexture;
}

ParticleMaterialRecord* ParticleGPUBufferSet::AppendMaterial()
{
    // The table's last record is the limit: further emitters share no
    // record and write none.
    if (m_materialCount >= kMaxMaterials) return nullptr;
    // The record still holds whatever its slot had before, so the caller must set all fields it
    // relies on. Its index is the new m_materialCount minus 1.
    return &m_materials[m_materialCount++];
}

// Doubles rows and columns in turn from 4 x 4, so the grid is square or twice as high as wide. For
// 100 particles it goes 4 x 4, 4 x 8, 8 x 8, 8 x 16 and stops at 128 cells. The product is 64-bit
// because 65536 x 65536 would wrap to 0 in 32 bits and the loop would run on.
void ParticleGPUBufferSet::LightingGrid(uint32_t count, uint32_t& cellsX, uint32_t& cellsY)
{
    cellsX = 4;
    cellsY = 4;
    while (uint64_t(cellsX) * cellsY < count) {
        if (cellsX == cellsY) cellsY *= 2;
        else cellsX *= 2;
    }
}

// Drops both the GPU buffers and the CPU lists they are built from, so constraints never outlive
// the particle allocation they refer to.
void ParticleGPUBufferSet::ResetConstraints()
{
    m_constraintOffsetCounts = nullptr;
    m_constraints = nullptr;
    m_constraintLengths = nullptr;
    m_constraintOffsetCountData.SetCount(0);
    m_constraintData.SetCount(0);
    m_constraintLengthData.SetCount(0);
}

} // namespace Tessarine::Fwd
