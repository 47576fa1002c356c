/*
 * Base behaviour of GPU particle emitters: it publishes the common inputs and envelopes, turns
 * envelope values into a material record, and manages the emission counter. RegisterMaterial notes
 * the slot this emitter will fill and then calls AddMaterial, which takes that slot from the
 * buffer set. The counter is borrowed from the shared render target cache on first need, and the
 * fractional emission is reset whenever it is obtained or returned.
 */
#include "fwd/ParticleGPUEmitterNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/ParticleGPUBufferSet.h"
#include "fwd/ShadowMapResources.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

ParticleGPUEmitterNode::ParticleGPUEmitterNode() : m_colourControlNodes("Colour Control Nodes") {}

ParticleGPUEmitterNode::~ParticleGPUEmitterNode()
{
    ReleaseEmissionCounter();
}

int32_t ParticleGPUEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourControlNodes);
    return 1 + Node::GetNodeInputs(out);
}

int32_t ParticleGPUEmitterNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    // The base's envelopes come first and these follow in array order; the total is taken from the
    // array, so adding an entry there is enough.
    const int32_t base = Node::GetEnvelopes(out);
    Scenegraph::Envelope* own[] = {
        &m_emitterActive,   &m_colourSelectionParameter, &m_maxParticleCount,    &m_parentTransformWeight,
        &m_emitterSortKey,  &m_fadeInTime,               &m_fadeOutTime,         &m_fadeFalloffCoefficient,
        &m_materialRed,     &m_materialGreen,            &m_materialBlue,        &m_materialAlpha,
        &m_materialDiffuse, &m_materialEmissiveness,     &m_lifeColourAffectorWeight, &m_particleScale,
        &m_dofAmount,       &m_density,                  &m_temperature,         &m_coolingRate,
        &m_densityDecay,    &m_sparkleAmount,            &m_numParticlesActive};
    for (Scenegraph::Envelope* envelope : own) out.PushBack(envelope);
    return base + int32_t(std::size(own));
}

void ParticleGPUEmitterNode::ReleaseFrameResources()
{
    ReleaseEmissionCounter();
    // The mark describes particles counted with the buffer just given back, so it starts over with
    // it.
    m_highWaterMark = 0;
}

void ParticleGPUEmitterNode::EmitFromParticles(RenderContext*, ParticleGPUBufferSet*, D3D11::StructuredBuffer*,
                                               D3D11::DrawIndirectArgumentBuffer*)
{
}

bool ParticleGPUEmitterNode::CanEmitFromParticles()
{
    return false;
}

void ParticleGPUEmitterNode::EmitterHook() {}

// By default no query is begun and ending one succeeds at once, with both query values at 1.
bool ParticleGPUEmitterNode::BeginFrameQuery(RenderContext*)
{
    return false;
}

bool ParticleGPUEmitterNode::EndFrameQuery(RenderContext*)
{
    return true;
}

void ParticleGPUEmitterNode::RegisterMaterial(ParticleGPUBufferSet* buffers)
{
    if (!buffers) return;
    // Read before AddMaterial raises the count: with three records present this emitter gets index
    // 3. Affectors use the same index as the emitter's bit in their mask.
    m_materialIndex = buffers->m_materialCount;
    AddMaterial(buffers);
}

void ParticleGPUEmitterNode::ApplyAffector(RenderContext*, ParticleGPUBufferSet*) {}

bool ParticleGPUEmitterNode::IsReady(RenderContext*)
{
    return true;
}

void ParticleGPUEmitterNode::UpdateSortKey(RenderContext*, ParticleGPUBufferSet*)
{
    // The envelope is scaled up, so a value of 0.5 becomes a key of 5000.
    m_sortKey = m_emitterSortKey.GetValue() * 10000.0f;
}

float ParticleGPUEmitterNode::GetEmitterLife()
{
    return 1.0f;
}

bool ParticleGPUEmitterNode::TakesAffectorPass(int32_t passType)
{
    return passType == 1;
}

// Limits the emitter's maximum to the system's particle count. With 1024 particles, a maximum of
// 1500 gives 1024 and 256 gives 256, while a negative one counts as 0. Doubles hold each 32-bit
// count exactly, which floats do not above 2^24.
uint32_t ParticleGPUEmitterNode::GetParticleCount(ParticleGPUBufferSet* buffers)
{
    if (!buffers || buffers->m_particleCount == 0) return 0;
    const double m = std::max(double(m_maxParticleCount.GetValue()), 0.0);
    const double n = double(buffers->m_particleCount);
    uint32_t result = uint32_t(n * std::min(m / n, 1.0));
    // Truncation would lose a small positive maximum: 0.5 of 1024 particles comes out as 0 and is
    // raised to 1, so an emitter stops completely only at practically zero.
    if (result == 0 && m > 0.0001) result = 1;
    return result;
}

float ParticleGPUEmitterNode::GetQueryValue0()
{
    return 1.0f;
}

float ParticleGPUEmitterNode::GetQueryValue1()
{
    return 1.0f;
}

// Takes the next free record, sets it to its defaults and fills it from the envelopes at their
// current values; later envelope changes do not reach it until the material is added again. Null
// buffers or a full table give false with nothing written.
bool ParticleGPUEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    ParticleMaterialRecord* record = buffers ? buffers->AppendMaterial() : nullptr;
    if (!record) return false;
    *record = ParticleMaterialRecord{};
    record->m_colour[0] = m_materialRed.GetValue();
    record->m_colour[1] = m_materialGreen.GetValue();
    record->m_colour[2] = m_materialBlue.GetValue();
    record->m_colour[3] = m_materialAlpha.GetValue();
    record->m_diffuse = m_materialDiffuse.GetValue();
    record->m_emissiveness = m_materialEmissiveness.GetValue();
    record->m_glossiness = 1.0f;
    record->m_gradientStops[0] = 0.33f;
    record->m_gradientStops[1] = 0.66f;
    record->m_one = 1.0f;
    record->m_particleScale = m_particleScale.GetValue();
    record->m_dofAmount = m_dofAmount.GetValue();
    record->m_lifeColourWeight = m_lifeColourAffectorWeight.GetValue();
    record->m_density = m_density.GetValue();
    record->m_temperature = m_temperature.GetValue();
    record->m_coolingRate = m_coolingRate.GetValue();
    record->m_densityDecay = m_densityDecay.GetValue();
    // Emitter life and its randomness are fixed here rather than read from envelopes.
    record->m_emitterLife = 5.0f;
    record->m_emitterLifeRandomness = 0.0f;
    record->m_fadeInTime = m_fadeInTime.GetValue();
    record->m_fadeOutTime = m_fadeOutTime.GetValue();
    record->m_fadePower = m_fadeFalloffCoefficient.GetValue();
    return true;
}

// Keeps a counter it already holds, so repeated calls do not lose the running count. It returns
// false when there is no cache or the cache supplies no buffer, and the fractional emission then
// stays as it was.
bool ParticleGPUEmitterNode::EnsureEmissionCounter()
{
    if (m_emissionCounter) return true;
    D3D11::RenderTargetCache* cache = ShadowMapResources::Cache();
    if (!cache) return false;
    m_emissionCounter = cache->GetStructuredBuffer(4, 4, false, false);
    if (!m_emissionCounter) return false;
    // A buffer from the cache may still hold what its previous user wrote, so it is zeroed before
    // the first count.
    m_emissionCounter->ClearUnorderedAccessView(0);
    m_fractionalEmission = 0.0f;
    return true;
}

void ParticleGPUEmitterNode::ReleaseEmissionCounter()
{
    ShadowMapResources::GiveBack(m_emissionCounter);
    // The fraction carried between emissions goes with the counter, so the next one starts without
    // a leftover.
    m_fractionalEmission = 0.0f;
}

void ParticleGPUEmitterNode::SetCollected(ParticleGPUNode* system, ParticleGPUEmitterNode* parentEmitter,
                                          Scenegraph::BaseNode* eventNode)
{
    m_system = system;
    m_parentEmitter = parentEmitter;
    m_eventNode = eventNode;
}

} // namespace Tessarine::Fwd
