/*
 * Borrows, clears and gives back the GPU buffers of one particle system, and keeps its material
 * table on the CPU until it is uploaded. One request table drives allocation, release and most of
 * the bytes-per-particle sum. Allocate sets the particle count by which the step buffers and the
 * lighting texture are later sized, so it comes before them. Material records pass through
 * ResetMaterials, AppendMaterial and then UploadMaterials, which copies them into the shader's
 * layout. Allocation, release and the end of an update each take a new contents stamp, by which
 * readers notice that the particles changed.
 */
#include "fwd/particlebase/ParticleGPUBufferSet.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// The record every slot of the table holds at construction.
constexpr ParticleMaterialRecord kInitialRecord{{1, 1, 1, 1}, 1,    0,    0, {0, 0, 0}, {0.33f, 0.66f}, 1, 1, 1, 1,
                                                20,           1700, 2000, 0.2f, 1, 0.9f, 0.1f, 0.9f, 1};
// Record 0 after each ResetMaterials: no colour.
constexpr ParticleMaterialRecord kReservedRecord{{0, 0, 0, 0}, 1, 0, 1, {0, 0, 0}, {0.33f, 0.66f}, 1, 0, 0, 0,
                                                 0,            0, 0, 0, 1, 0,    0.1f,      0.9f,           1};

constexpr const char* kBufferSetSource = "Particles\\ParticleGPUBufferSet";

using Set = ParticleGPUBufferSet;

// The buffers Allocate borrows, in the order it asks for them: elements 0
// stands for one element a particle.
struct BufferRequest {
    // A pointer to member lets one constant table serve every set: this->*request.m_buffer reaches
    // the field of the set at hand.
    D3D11::StructuredBuffer* Set::*m_buffer;
    uint32_t m_elements;
    uint32_t m_size;
};
// Rows with 0 elements grow with the particle count and enter BytesPerParticle; rows with a fixed
// count, such as the 4 respawn offsets, stay out of it. A row added here is allocated, cleared and
// released without further code.
constexpr BufferRequest kBufferRequests[] = {
    {&Set::m_positionLife, 0, 16},         {&Set::m_previousPositionLife, 0, 16},
    {&Set::m_velocityTime, 0, 16},         {&Set::m_previousVelocityTime, 0, 16},
    {&Set::m_colour, 0, 8},                {&Set::m_property, 0, 16},
    {&Set::m_spare, 0, 4},                 {&Set::m_shadedColour, 0, 8},
    {&Set::m_displacement, 0, 8},          {&Set::m_motion, 0, 16},
    {&Set::m_particleNormal, 0, 8},        {&Set::m_emissionPosition, 0, 16},
    {&Set::m_weight, 0, 4},                {&Set::m_emitterParticleCounts, Set::kMaxEmitterCounts, 4},
    {&Set::m_emitterOffsetCounts, Set::kMaxEmitterCounts, 8}, {&Set::m_respawnOffsets, 4, 4},
    {&Set::m_emitterParticleIndex, 0, 4},
};
// The per-step buffers, one element a particle each.
constexpr uint32_t kAffectorVelocitySize = 16; // float4
constexpr uint32_t kRespawnListSize = 4;       // uint

// The 14 rows with 0 elements come to 156 bytes; the affector velocity (16) and the respawn list
// (4) bring a particle to 176. The step buffers are included although they are held only for a
// while, so the limit leaves room for them.
constexpr uint32_t BytesPerParticle()
{
    uint32_t bytes = kAffectorVelocitySize + kRespawnListSize;
    for (const BufferRequest& request : kBufferRequests)
        if (request.m_elements == 0) bytes += request.m_size;
    return bytes;
}

bool IsFeatureLevel11()
{
    const D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device && device->GetFeatureLevel() >= D3D11::RenderDevice::kFeatureLevel11_0;
}

} // namespace

uint32_t ParticleGPUBufferSet::GetBytesPerParticle() { return BytesPerParticle(); }

D3D11::ItemLimit ParticleGPUBufferSet::GetParticleLimit()
{
    return D3D11::MostItemsOnDevice(BytesPerParticle(), kWidestParticleElement, kMemoryBudget);
}

ParticleGPUBufferSet::ParticleGPUBufferSet()
{
    for (ParticleMaterialRecord& record : m_materials) record = kInitialRecord;
    MarkContentsChanged();
}

void ParticleGPUBufferSet::MarkContentsChanged()
{
    // One count for the whole process: a set made where a destroyed one
    // stood never meets that one's stamp.
    static std::atomic<uint64_t> s_lastStamp{0};
    // The result of the atomic increment is used directly, so sets stamped on different threads
    // still get different values. The first stamp is 1, which leaves 0 as a value no constructed
    // set reports.
    m_contentsStamp = ++s_lastStamp;
}

void ParticleGPUBufferSet::EndContentsUpdate()
{
    // The check keeps an unmatched end from wrapping the unsigned depth, which would leave
    // IsBeingUpdated() true. The end of a nested run takes a stamp too, while the depth is still
    // above 0.
    if (m_updateDepth > 0) --m_updateDepth;
    MarkContentsChanged();
}

ParticleGPUBufferSet::~ParticleGPUBufferSet()
{
    Release();
}

bool ParticleGPUBufferSet::Allocate(uint32_t count)
{
    // Runs before any check, so a refused count also costs the set its old buffers. They are back
    // with the cache before the new ones are requested.
    Release();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache || count == 0) return false;
    const D3D11::ItemLimit limit = GetParticleLimit();
    // The size in the message is worked out in 64 bits: 30,000,000 particles of 176 bytes are
    // 5,280,000,000 bytes, which 32 bits cannot hold, and print as 5035 MB.
    TESS_GUARD_FALSE(count <= limit.m_most, Error, kBufferSetSource, "count <= maxParticles",
                     count << " particles need " << (uint64_t(count) * BytesPerParticle() >> 20)
                           << " MB of buffers, beyond " << limit.Describe() << " (" << limit.m_most
                           << " particles at most)");
    // Two requests of one shape must be two buffers: each is lent before
    // the next is asked for.
    for (const BufferRequest& request : kBufferRequests) {
        // A reference to the member itself, so that when a later request fails, Release finds the
        // buffers already lent and returns them.
        D3D11::StructuredBuffer*& buffer = this->*request.m_buffer;
        buffer = cache->GetStructuredBuffer(request.m_elements ? request.m_elements : count, request.m_size, false,
                                            false);
        if (!buffer) {
            Release();
            return false;
        }
        buffer->ClearUnorderedAccessView(0);
    }
    m_particleCount = count;
    m_allocatedCount = count;
    // The displacement buffer was cleared to zeros in the loop above.
    m_displacementWritten = false;
    ResetConstraints();
    MarkContentsChanged(); // cleared
    return true;
}

void ParticleGPUBufferSet::Release()
{
    MarkContentsChanged();
    for (const BufferRequest& request : kBufferRequests) ShadowMapResources::GiveBack(this->*request.m_buffer);
    ShadowMapResources::GiveBack(m_lightingTexture);
    ReleaseStepBuffers();
}

void ParticleGPUBufferSet::ResetMaterials()
{
    // Slot 0 stays reserved, so the first AppendMaterial hands out record 1. Records from 1 on
    // keep their old values here.
    m_materialCount = 1;
    m_materials[0] = kReservedRecord;
    m_stepDelta = 0.0f;
}

bool ParticleGPUBufferSet::UploadMaterials()
{
    if (!m_materialBuffer) {
        if (!D3D11::RenderDevice::GetInstance()) return false;
        // Held locally until Create succeeds: a failure leaves the member null, and the next
        // upload tries again.
        Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        if (!buffer->Create(kMaxMaterials, kMaterialElementSize, true, false, nullptr)) return false;
        m_materialBuffer = buffer;
    }
    auto* out = static_cast<ShaderShared::ParticleMaterial*>(m_materialBuffer->Lock());
    if (!out) return false;
    // Every slot is written, also those past m_materialCount. Fields without a line below, such as
    // the density and the temperature, stay on the CPU.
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

bool ParticleGPUBufferSet::AllocateStepBuffers(bool clearAffectorVelocity)
{
    ReleaseStepBuffers();
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache || m_particleCount == 0) return false;
    m_affectorVelocity = cache->GetStructuredBuffer(m_particleCount, kAffectorVelocitySize, false, false);
    if (!m_affectorVelocity) return false;
    if (clearAffectorVelocity) m_affectorVelocity->ClearUnorderedAccessView(0);
    // The respawn list does not affect the result: after true it may still be null, below feature
    // level 11_0 or when the cache had none, so users of it must check.
    if (IsFeatureLevel11())
        m_respawnList = cache->GetStructuredBuffer(m_particleCount, kRespawnListSize, false, true);
    return true;
}

void ParticleGPUBufferSet::ReleaseStepBuffers()
{
    ShadowMapResources::GiveBack(m_affectorVelocity);
    ShadowMapResources::GiveBack(m_respawnList);
}

D3D11::DrawIndirectArgumentBuffer* ParticleGPUBufferSet::GetRespawnArguments()
{
    if (!m_respawnArguments && D3D11::RenderDevice::GetInstance()) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        // The member is set only after a successful Create, so callers get either a usable buffer
        // or null, and a later call may succeed.
        if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_respawnArguments = arguments;
    }
    return m_respawnArguments.Get();
}

D3D11::DrawIndirectArgumentBuffer* ParticleGPUBufferSet::GetEmitterListArguments()
{
    if (!m_emitterListArguments && D3D11::RenderDevice::GetInstance()) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) m_emitterListArguments = arguments;
    }
    return m_emitterListArguments.Get();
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
    // The grid depends on the particle count alone. For 100 particles it is 8 x 16 cells, so tiles
    // of 4 give a target of 32 x 64.
    LightingGrid(m_particleCount, cellsX, cellsY);
    const uint32_t width = tileSize * cellsX, height = tileSize * cellsY;
    // Only the size is compared: 70 and 128 particles both need 8 x 16 cells and share a target. A
    // kept target is not cleared again and still holds its earlier lighting.
    if (m_lightingTexture && m_lightingTexture->GetWidth() == width && m_lightingTexture->GetHeight() == height)
        return m_lightingTexture;
    ShadowMapResources::GiveBack(m_lightingTexture);
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache || width == 0 || height == 0) return nullptr;
    // A texel of four 16-bit floats takes 8 bytes. The old target has already been given back
    // here, so a refusal leaves the set without one.
    TESS_GUARD_NULL(uint64_t(width) * height * 8 <= kMemoryBudget, Error, kBufferSetSource, "lightingBytes <= budget",
                    "a particle lighting target of " << width << " x " << height << " is beyond the "
                                                     << (kMemoryBudget >> 20) << " MB budget");
    m_lightingTexture =
        cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    if (m_lightingTexture) m_lightingTexture->Clear(1.0f, 1.0f, 1.0f, 1.0f);
    return m_lightingTexture;
}

ParticleMaterialRecord* ParticleGPUBufferSet::AppendMaterial()
{
    // The table's last record is the limit: further emitters share no
    // record and write none.
    if (m_materialCount >= kMaxMaterials) return nullptr;
    // The record still holds whatever was in the slot, so the caller has to fill each field it
    // relies on. With record 0 reserved, 63 calls succeed after a reset.
    return &m_materials[m_materialCount++];
}

void ParticleGPUBufferSet::LightingGrid(uint32_t count, uint32_t& cellsX, uint32_t& cellsY)
{
    cellsX = 4;
    cellsY = 4;
    // Doubles one side at a time, so the grid is square or twice as high as wide: 17 cells give 4
    // x 8, 33 give 8 x 8. The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in
    // 32 bits and the loop would run on.
    while (uint64_t(cellsX) * cellsY < count) {
        if (cellsX == cellsY) cellsY *= 2;
        else cellsX *= 2;
    }
}

void ParticleGPUBufferSet::ResetConstraints()
{
    // These pointers are dropped, not given back: this class borrows none of them itself.
    m_constraintOffsetCounts = nullptr;
    m_constraints = nullptr;
    m_constraintLengths = nullptr;
    m_constraintOffsetCountData.SetCount(0);
    m_constraintData.SetCount(0);
    m_constraintLengthData.SetCount(0);
}

} // namespace Tessarine::Fwd
