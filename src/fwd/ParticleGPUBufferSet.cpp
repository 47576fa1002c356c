/*
 * Keeps a system's particle count and its table of material records. ResetMaterials starts the
 * table over with one record in slot 0, and AppendMaterial then hands out the slots after it, so
 * the reset has to come before the materials of a new round are appended.
 */
#include "fwd/ParticleGPUBufferSet.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"

namespace Tessarine::Fwd {

ParticleGPUBufferSet::ParticleGPUBufferSet()
{
    for (ParticleMaterialRecord& record : m_materials) {
        record = ParticleMaterialRecord{{1, 1, 1, 1}, 1, 0, 0, {0, 0, 0}, {0.33f, 0.66f}, 1, 1, 1, 1, 20, 1700,
                                        2000, 0.2f, 1, 0.9f, 0.1f, 0.9f, 1};
    }
}

ParticleGPUBufferSet::~ParticleGPUBufferSet()
{
    Release();
}

bool ParticleGPUBufferSet::Allocate(uint32_t count)
{
    Release();
    m_particleCount = count;
    m_allocatedCount = count;
    return false;
}

void ParticleGPUBufferSet::Release() {}

void ParticleGPUBufferSet::ResetMaterials()
{
    // Slot 0 is taken by the record set here, so the first appended material gets index 1.
    m_materialCount = 1;
    m_materials[0] = ParticleMaterialRecord{{0, 0, 0, 0}, 1, 0, 1, {0, 0, 0}, {0.33f, 0.66f}, 1, 0, 0, 0, 0, 0,
                                            0, 0, 1, 0, 0.1f, 0.9f, 1};
    m_stepDelta = 0.0f;
}

bool ParticleGPUBufferSet::UploadMaterials()
{
    return false;
}

bool ParticleGPUBufferSet::AllocateStepBuffers()
{
    return false;
}

void ParticleGPUBufferSet::ReleaseStepBuffers() {}

D3D11::DrawIndirectArgumentBuffer* ParticleGPUBufferSet::GetRespawnArguments()
{
    return m_respawnArguments.Get();
}

D3D11::RawBuffer* ParticleGPUBufferSet::GetRespawnCountBuffer()
{
    return m_respawnCount.Get();
}

D3D11::RenderTarget* ParticleGPUBufferSet::EnsureLightingTexture(uint32_t tileSize)
{
    m_lightingTileSize = tileSize;
    return m_lightingTexture;
}

ParticleMaterialRecord* ParticleGPUBufferSet::AppendMaterial()
{
    // A full table yields null, which callers have to check before writing the record.
    if (m_materialCount >= kMaxMaterials) return nullptr;
    return &m_materials[m_materialCount++];
}

// Doubles the shorter side until the grid has a cell for each item, so cellsY equals cellsX or is
// twice as large. For 100 items it goes 4 x 4, 4 x 8, 8 x 8, 8 x 16 = 128 cells.
void ParticleGPUBufferSet::LightingGrid(uint32_t count, uint32_t& cellsX, uint32_t& cellsY)
{
    cellsX = 4;
    cellsY = 4;
    while (uint64_t(cellsX) * cellsY < count) {
        if (cellsX == cellsY) cellsY *= 2;
        else cellsX *= 2;
    }
}

void ParticleGPUBufferSet::ResetConstraints() {}

} // namespace Tessarine::Fwd
