#pragma once
// Everything a GPU particle system keeps on the GPU: the per-particle
// buffers (borrowed from the render-target cache), the per-emitter counts,
// the material table and the per-step buffers. The pre-render job owns one;
// emitters, affectors, shading, displacement and render nodes are handed it
// and bind its buffers by semantic (the comment of each member names them).
// None of them owns particle memory.

#include "core/math/Matrix44.h"
#include "core/system/DynamicArray.h"
#include "core/system/Ref.h"
#include "d3d11/BufferLimits.h"
#include "fwd/familybase/ParticleGPUTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class ParticleGPUNode;

// One record of the host material table (25 floats). Emitters fill records
// by position, so the order matters.
struct ParticleMaterialRecord {
    float m_colour[4];
    float m_diffuse;
    float m_emissiveness;
    float m_glossiness;
    float m_reserved[3];
    float m_gradientStops[2];
    float m_one;
    float m_particleScale;
    float m_dofAmount;
    float m_lifeColourWeight;
    float m_density;
    float m_temperature;
    float m_coolingRate;
    float m_densityDecay;
    float m_emitterLife;
    float m_emitterLifeRandomness;
    float m_fadeInTime;
    float m_fadeOutTime;
    float m_fadePower;
};
static_assert(sizeof(ParticleMaterialRecord) == 25 * sizeof(float));

class ParticleGPUBufferSet {
public:
    static constexpr uint32_t kMaxMaterials = ParticleGPUKind::kMaxMaterials;
    static constexpr uint32_t kMaxEmitterCounts = ParticleGPUKind::kMaxEmitterCounts;
    static constexpr uint32_t kMaterialElementSize = 48; // ParticleMaterial
    static constexpr uint32_t kDefaultLightingTileSize = 4;

    // What one system's particle buffers may take on the GPU (a node's
    // budget, enough for about three million particles).
    static constexpr uint64_t kMemoryBudget = D3D11::kNodeMemoryBudget;
    // The widest element any node of a system keeps per particle, which a
    // storage-buffer view must bind for every particle: the mesh renderer's
    // instance transform (a float4x4); the point renderer's record (52
    // bytes) and the buffers of this set (16 at most) are narrower.
    static constexpr uint32_t kWidestParticleElement = 64;
    // The bytes one particle takes: its elements in every per-particle
    // buffer of Allocate and of AllocateStepBuffers.
    static uint32_t GetBytesPerParticle();
    // The most particles whose buffers keep within the budget and whose
    // widest per-particle buffer this device binds whole, and which of the
    // two set it.
    static D3D11::ItemLimit GetParticleLimit();
    static uint32_t GetMaxParticles() { return uint32_t(GetParticleLimit().m_most); }

    ParticleGPUBufferSet();
    ~ParticleGPUBufferSet();
    ParticleGPUBufferSet(const ParticleGPUBufferSet&) = delete;
    ParticleGPUBufferSet& operator=(const ParticleGPUBufferSet&) = delete;

    // Releases what is held, then borrows and clears every per-particle and
    // per-emitter buffer for count particles. False (everything released)
    // without a device, when a buffer could not be had, or for more than
    // GetMaxParticles() particles (with a record).
    bool Allocate(uint32_t count);
    // Returns every borrowed buffer, the lighting texture and the step
    // buffers to the cache. The respawn arguments and the material buffer
    // stay until destruction.
    void Release();
    // Count 1, record 0 the reserved black record, step delta 0.
    void ResetMaterials();
    // Writes the 64 host records into "ParticleMaterialBuffer" (made on
    // first use). False without a device.
    bool UploadMaterials();
    // Borrows the affector velocity buffer (cleared unless asked not to)
    // and, at feature level 11_0 and above, the respawn list.
    bool AllocateStepBuffers(bool clearAffectorVelocity = true);
    void ReleaseStepBuffers();
    // The dispatch-kind argument buffer of the respawn pass, made on first
    // use (null without a device).
    D3D11::DrawIndirectArgumentBuffer* GetRespawnArguments();
    // The dispatch-kind argument buffer of the pass that lists the particles
    // of the emitters after the first, made on first use (null without a
    // device).
    D3D11::DrawIndirectArgumentBuffer* GetEmitterListArguments();
    // The raw buffer whose first word is the respawn count
    // ("RESPAWNCOUNTBUFFER", ByteAddressBuffer), made on first use.
    D3D11::RawBuffer* GetRespawnCountBuffer();
    // A tile x cells lighting target big enough for every particle, kept
    // while its size still fits; null (with a record) when it would take
    // more than the memory budget.
    D3D11::RenderTarget* EnsureLightingTexture(uint32_t tileSize);

    // Appends a material record (the caller fills it); null when the
    // table is full (record 63 is the last).
    ParticleMaterialRecord* AppendMaterial();
    // The smallest c x d power-of-two grid (from 4 x 4) holding count cells.
    static void LightingGrid(uint32_t count, uint32_t& cellsX, uint32_t& cellsY);
    // True while the position-life and velocity-time buffers exist.
    bool HasParticleBuffers() const { return m_positionLife && m_velocityTime; }

    // Stands for the contents of the per-particle buffers: a value no other
    // set and no earlier state of this one had, taken anew whenever they may
    // have changed (allocation, release, the end of each run of the system's
    // update, MarkContentsChanged from a writer outside it). A reader that
    // keeps something made from the particles (the point affector's
    // closest-point grid) makes it again when the stamp differs from the one
    // it made it at, and always while IsBeingUpdated(): during an update the
    // buffers change from pass to pass under the same stamp.
    uint64_t GetContentsStamp() const { return m_contentsStamp; }
    void MarkContentsChanged();
    bool IsBeingUpdated() const { return m_updateDepth > 0; }
    // Around a run of the system's update (nested runs count); the end
    // takes a new stamp.
    void BeginContentsUpdate() { ++m_updateDepth; }
    void EndContentsUpdate();

    // 1. system world matrix of the current step
    Core::Matrix44 m_systemTransform;
    // 2. material table
    ParticleMaterialRecord m_materials[kMaxMaterials];
    uint32_t m_materialCount = 1;
    // 3.-8.
    float m_stepDelta = 0.0f; // seconds; 0 while paused
    uint32_t m_particleCount = 0;
    ParticleGPUNode* m_system = nullptr;
    float m_masterSizeScale = 1.0f;
    float m_masterAlphaScale = 1.0f;
    float m_masterBrightnessScale = 1.0f;
    uint32_t m_deterministic = 0;
    uint32_t m_updateEnabled = 1;
    uint32_t m_lightingTileSize = kDefaultLightingTileSize;

    // 9. per-particle buffers (particle count elements), borrowed
    D3D11::StructuredBuffer* m_positionLife = nullptr;         // POSITIONLIFEBUFFER, RWPOSITIONLIFEBUFFER (float4)
    D3D11::StructuredBuffer* m_previousPositionLife = nullptr; // PREVIOUSPOSITIONLIFEBUFFER, POSITIONLIFEPREVBUFFER
    D3D11::StructuredBuffer* m_velocityTime = nullptr;         // VELOCITYTIMEBUFFER, RWVELOCITYTIMEBUFFER (float4)
    D3D11::StructuredBuffer* m_previousVelocityTime = nullptr; // the update's other half of the pair
    D3D11::StructuredBuffer* m_colour = nullptr;               // COLOURBUFFER, RWCOLOURBUFFER (uint2, four halves)
    D3D11::StructuredBuffer* m_property = nullptr;             // PROPERTYBUFFER, RWPROPERTYBUFFER (ParticlePropertiesElement)
    D3D11::StructuredBuffer* m_spare = nullptr;                // uint, cleared
    D3D11::StructuredBuffer* m_shadedColour = nullptr;         // SHADINGCOLOURBUFFER / SHADEDCOLOURBUFFER (+RW) (uint2)
    D3D11::StructuredBuffer* m_displacement = nullptr;         // DISPLACEMENTBUFFER, RWDISPLACEMENTBUFFER (uint2)
    D3D11::StructuredBuffer* m_motion = nullptr;               // MOTIONBUFFER, RWMOTIONBUFFER (float4)
    D3D11::StructuredBuffer* m_particleNormal = nullptr;       // PARTICLENORMALBUFFER, RWPARTICLENORMALBUFFER (8 bytes)
    D3D11::StructuredBuffer* m_emissionPosition = nullptr;     // RWEMISSIONPOSITIONBUFFER (float4)
    D3D11::StructuredBuffer* m_weight = nullptr;               // WEIGHTBUFFER, RWWEIGHTBUFFER (float)
    D3D11::StructuredBuffer* m_emitterParticleIndex = nullptr; // RWEMITTERPARTICLEINDEXBUFFER (uint)
    // per-emitter buffers, borrowed
    D3D11::StructuredBuffer* m_emitterParticleCounts = nullptr; // (RW)EMITTERPARTICLECOUNTSBUFFER: 256 uint
    D3D11::StructuredBuffer* m_emitterOffsetCounts = nullptr;   // (RW)EMITTERPARTICLEOFFSETCOUNTSBUFFER: 256 uint2
    D3D11::StructuredBuffer* m_respawnOffsets = nullptr;        // RWRESPAWNOFFSETBUFFER: 4 uint
    // "ParticleMaterialBuffer": 64 ParticleMaterial, CPU-writable, owned
    Core::Ref<D3D11::StructuredBuffer> m_materialBuffer;
    // per-step buffers, borrowed between AllocateStepBuffers and ReleaseStepBuffers
    D3D11::StructuredBuffer* m_affectorVelocity = nullptr; // (RW)AFFECTORVELOCITYBUFFER (float4, cleared)
    D3D11::StructuredBuffer* m_respawnList = nullptr;      // RWRESPAWNLISTBUFFER / RESPAWNLISTBUFFER (uint, append)
    // respawn arguments: "RWDRAWCALLBUFFER" is the twin of the argument
    // buffer, "RESPAWNCOUNTBUFFER" the raw count; owned, kept
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_respawnArguments;
    Core::Ref<D3D11::RawBuffer> m_respawnCount;
    // the other emitters' list pass: "RWDRAWCALLBUFFER" is its twin; owned, kept
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_emitterListArguments;

    // 10. set and read by constraint-building affectors and renderers
    D3D11::StructuredBuffer* m_constraintOffsetCounts = nullptr;
    D3D11::StructuredBuffer* m_constraints = nullptr;
    D3D11::StructuredBuffer* m_constraintLengths = nullptr;
    D3D11::RenderTarget* m_lightingTexture = nullptr; // borrowed, null until asked for
    DynamicArray<uint32_t> m_constraintOffsetCountData;
    DynamicArray<uint32_t> m_constraintData;
    DynamicArray<float> m_constraintLengthData;
    uint32_t m_allocatedCount = 0;
    // False while the displacement buffer is known to hold zeros.
    bool m_displacementWritten = false;

private:
    void ResetConstraints();

    uint64_t m_contentsStamp = 0;
    uint32_t m_updateDepth = 0;
};

} // namespace Tessarine::Fwd
