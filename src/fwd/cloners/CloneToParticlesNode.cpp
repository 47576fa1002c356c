/*
 * Makes clones follow particles by keeping a GPU list of slots, each holding a particle index,
 * from one frame to the next. GenerateRecords finds the particle buffers behind the link, has
 * UpdateTracking refresh the slots and rotations, and then writes clone records from them. The
 * slot, used-mask and rotation buffers persist between calls and are borrowed again only when
 * their size changes or ReleaseTracking has returned them. Tracking has to run before the record
 * pass, which reads the slots and rotations it leaves behind.
 */
#include "fwd/cloners/CloneToParticlesNode.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cloneToParticlesNodeListed =
        Scenegraph::ListParameterTable("CloneToParticlesNode", kCloneToParticlesNodeParameters);

} // namespace

namespace {

D3D11::RenderTargetCache* TrackingCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A kept buffer for the element count: borrowed again (and cleared to the
// value) when it was borrowed for another count; false without one.
bool KeepBuffer(D3D11::StructuredBuffer*& buffer, uint32_t& keptFor, uint32_t count, uint32_t size, uint32_t clear)
{
    // A change of count loses the contents: the old buffer goes back and the new one starts from
    // the clear value, so tracking begins again.
    if (buffer && keptFor != count) {
        ObjectCompute::GiveBack(buffer);
        buffer = nullptr;
    }
    // Clearing happens only on a fresh borrow, which lets the contents survive from frame to
    // frame. If the borrow fails the pointer stays null, so the next call tries again whatever
    // count was noted.
    if (!buffer) {
        buffer = ObjectCompute::Borrow(count, size);
        if (buffer) buffer->ClearUnorderedAccessView(clear);
        keptFor = count;
    }
    return buffer != nullptr;
}

} // namespace

CloneToParticlesNode::CloneToParticlesNode()
    : WithParameters(ObjectEffect::kCloneToParticles, "CloneToParticlesNode"), m_particleNode("Particle Node", 1)
{
    Scenegraph::NameParameters(*this, kCloneToParticlesNodeParameters);
    // The link may be a whole particle system or a single emitter; FindParticleData resolves both
    // to the system's buffers.
    m_particleNode.AddAcceptedType(kParticleSystemTypeId);
    m_particleNode.AddAcceptedType(kParticleEmitterTypeId);
}

CloneToParticlesNode::~CloneToParticlesNode() { ReleaseTracking(); }

int32_t CloneToParticlesNode::GetSourceInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_particleNode);
    return 1;
}

int64_t CloneToParticlesNode::GetCloneCount() const
{
    // The slots follow at most kMaxClones particles.
    return std::min<int64_t>(CheckedCount(m_numClones.GetValue()), kMaxClones);
}

// Rounds up to the next multiple of 256 strictly above the count, within kMaxClones: 0 and 100
// give 256, 256 gives 512. Small changes in the clone count therefore keep the same slot buffer
// and with it the particles being followed.
uint32_t CloneToParticlesNode::GetSlotCount(int64_t clones)
{
    const int64_t n = std::clamp<int64_t>(clones, 0, kMaxClones);
    return uint32_t(std::min<int64_t>(256 * (n / 256 + 1), kMaxClones));
}

// Looks at the first link only. The emitter index is written only on the emitter path, so callers
// set it beforehand, and callers that do not need it pass null. Returns null unless the system has
// its particle buffers.
ParticleGPUBufferSet* CloneToParticlesNode::FindParticleData(uint32_t* emitterIndex) const
{
    Scenegraph::BaseNode* link = m_particleNode.GetNumLinks() ? m_particleNode.GetNode(0) : nullptr;
    ParticleSystemSource* system = dynamic_cast<ParticleSystemSource*>(link);
    if (!system) {
        if (const auto* emitter = dynamic_cast<const ParticleEmitterSource*>(link))
            system = emitter->GetEmittingSystem(emitterIndex);
    }
    ParticleGPUBufferSet* data = system ? system->GetParticleBuffers() : nullptr;
    return data && data->HasParticleBuffers() ? data : nullptr;
}

bool CloneToParticlesNode::HasActiveSource(RenderContext&)
{
    return GetCloneCount() > 0 && FindParticleData(nullptr) != nullptr;
}

// Gathers candidate particles that the slots do not hold yet, updates the slots from them, then
// advances the rotations. Returns early if a kept buffer cannot be borrowed, so the caller checks
// the buffers afterwards.
void CloneToParticlesNode::UpdateTracking(BaseShader* effect, RenderContext& c, ParticleGPUBufferSet& data,
                                          uint32_t particles, uint32_t clones, uint32_t slots, bool hasEmitter,
                                          uint32_t emitter)
{
    // The mask holds one bit per particle in 32-bit words, rounded up: 100 particles need 4 words.
    // Rotations are sized by particle, not by slot.
    if (!KeepBuffer(m_slots, m_keptCounts[0], slots, 4, kEmpty) ||
        !KeepBuffer(m_usedMask, m_keptCounts[1], (particles + 31) / 32, 4, 0) ||
        !KeepBuffer(m_rotations, m_keptCounts[2], particles, 16, 0))
        return;
    const float step = c.m_deltaTime;
    BindUInt(effect, "CLONECOUNT", clones);
    BindUInt(effect, "ROTATIONAFFECTSCLONES", m_rotationAffectsClones ? 1 : 0);
    BindUInt(effect, "SCALEAFFECTSCLONES", m_scaleAffectsClones ? 1 : 0);
    BindUInt(effect, "MAXNUMPARTICLES", particles);
    // Both rates are multiplied by the frame time, so the smoothing follows elapsed time, not the
    // number of frames. The scale step is capped at 1: a stiffness of 0.5 at 1/60 s gives about
    // 0.83, while 1.0 would give 1.67 and is held to 1.
    BindFloat(effect, "MAXROTATIONRATE", std::max(m_rotationStiffness.GetValue(), 0.001f) * 18.849556f * step);
    BindFloat(effect, "SCALESTIFFNESS", std::clamp(m_scaleStiffness.GetValue() * 100.0f * step, 0.00001f, 1.0f));
    ObjectCompute::Bind(effect, "PARTICLEPOSITIONBUFFER", data.m_positionLife);
    ObjectCompute::Bind(effect, "PARTICLEVELOCITYBUFFER", data.m_velocityTime);
    ObjectCompute::Bind(effect, "PARTICLESHADEDCOLOURBUFFER", data.m_shadedColour);
    ObjectCompute::Bind(effect, "PARTICLENORMALBUFFER", data.m_particleNormal);
    ObjectCompute::Bind(effect, "PARTICLEMOTIONBUFFER", data.m_motion);
    ObjectCompute::Bind(effect, "PARTICLEPROPERTYBUFFER", data.m_property);
    // Masking with 31 keeps the shift valid, so emitters 3 and 35 share bit 3; the full index is
    // passed separately to tell them apart. With a whole system linked, all bits are set.
    BindUInt(effect, "PARTICLEEMITTERIDMASK", hasEmitter ? 1u << (emitter & 31) : 0xFFFFFFFFu);
    BindUInt(effect, "PARTICLEEMITTERINDEX", hasEmitter ? emitter : 0);
    ObjectCompute::Bind(effect, "EMITTERPARTICLEOFFSETCOUNTSBUFFER", data.m_emitterOffsetCounts);
    ObjectCompute::Bind(effect, "EMITTERPARTICLEINDEXBUFFER", data.m_emitterParticleIndex);
    ObjectCompute::Bind(effect, "USEDPARTICLEINDEXBUFFER", m_usedMask);

    D3D11::RenderTargetCache* cache = TrackingCache();
    D3D11::StructuredBuffer* candidates = cache->GetStructuredBuffer(slots, 4, false, true);
    D3D11::RawBuffer* candidateCount = cache->GetRawBuffer(16);
    D3D11::StructuredBuffer* taken = cache->GetStructuredBuffer(4, 4, false, false);
    if (candidates && candidateCount && taken) {
        // The append counter outlives a dispatch and the buffer comes from a shared cache, so it
        // must be reset before gathering or old entries would be counted.
        candidates->ResetCounter();
        ObjectCompute::Bind(effect, "RWPARTICLEINDEXBUFFER", candidates);
        // Every particle is looked at: the groups cover the tail as well.
        Dispatch(effect, hasEmitter ? "GatherActiveParticleIndicesEmitter" : "GatherActiveParticleIndices", c,
                 GroupsFor(particles));
        // The mask was an input to the gather pass and becomes an output of the next one. Direct3D
        // 11 does not allow a resource to be bound both ways at once, so it is released here, then
        // cleared and rebuilt from the slots.
        ObjectCompute::Bind(effect, "USEDPARTICLEINDEXBUFFER", nullptr);
        ObjectCompute::Bind(effect, "PARTICLEINDEXBUFFER", candidates);
        // Has to follow the gather dispatch, as the number of candidates exists only in the
        // buffer's hidden counter until it is copied to where a shader can read it.
        candidates->CopyCountTo(candidateCount);
        taken->ClearUnorderedAccessView(0);
        m_usedMask->ClearUnorderedAccessView(0);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("COUNTERBUFFER")) p->SetRawBuffer(candidateCount);
        ObjectCompute::Bind(effect, "RWCOUNTERBUFFER", taken);
        ObjectCompute::Bind(effect, "RWUSEDPARTICLEINDEXBUFFER", m_usedMask);
        ObjectCompute::Bind(effect, "RWPARTICLEINDEXBUFFER", m_slots);
        Dispatch(effect, "UpdateParticleIndices", c, GroupsFor(slots));
        ObjectCompute::Bind(effect, "PARTICLEINDEXBUFFER", m_slots);
        ObjectCompute::Bind(effect, "RWPARTICLEROTATIONBUFFER", m_rotations);
        Dispatch(effect, "UpdateParticleRotations", c, clones / 64 + 1);
    }
    if (candidates) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), candidates);
    if (candidateCount) cache->UnlockCacheEntry(cache->GetRawBufferList(), candidateCount);
    if (taken) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), taken);
}

D3D11::StructuredBuffer* CloneToParticlesNode::GenerateRecords(RenderContext& c, RenderManager&, uint32_t firstRecord,
                                                               int64_t& requested)
{
    BaseShader* effect = GetEffect();
    const int64_t n = GetCloneCount();
    requested = n;
    uint32_t emitter = 0;
    Scenegraph::BaseNode* link = m_particleNode.GetNumLinks() ? m_particleNode.GetNode(0) : nullptr;
    const bool hasEmitter = dynamic_cast<const ParticleEmitterSource*>(link) != nullptr;
    ParticleGPUBufferSet* data = FindParticleData(&emitter);
    if (!effect || n < 1 || !data) return nullptr;
    // This is the size of the position buffer, not a count of live particles, so the tracking
    // buffers are resized only when that buffer is.
    const uint32_t particles = data->m_positionLife->GetElementCount();
    const uint32_t clones = uint32_t(n), slots = GetSlotCount(n);

    FeedParameters(effect, *this, kCloneToParticlesNodeParameters);
    BindUInt(effect, "ROTATIONMODE", uint32_t(m_rotationMode));
    BindFloat(effect, "TIMEDELTA", c.m_deltaTime);
    // A call with a later first record reuses the slots from the earlier one, so the rotations are
    // not advanced again; a missing mask forces an update in any case.
    if (!m_usedMask || firstRecord == 0) UpdateTracking(effect, c, *data, particles, clones, slots, hasEmitter, emitter);
    if (!m_slots || !m_rotations) return nullptr;

    Core::Matrix44 identity;
    identity.SetIdentity();
    BindMatrix(effect, "CHILDCLONERTRANSFORM", identity);
    // Bound again here because the tracking update, which also binds some of these, may have been
    // skipped.
    ObjectCompute::Bind(effect, "PARTICLEPOSITIONBUFFER", data->m_positionLife);
    ObjectCompute::Bind(effect, "PARTICLESHADEDCOLOURBUFFER", data->m_shadedColour);
    ObjectCompute::Bind(effect, "PARTICLEINDEXBUFFER", m_slots);
    ObjectCompute::Bind(effect, "PARTICLEROTATIONBUFFER", m_rotations);
    BindUInt(effect, "CLONECOUNT", clones);
    // Sized by slots, not clones, which leaves room for the spare group dispatched below: at 64
    // records a group, 128 clones run 3 groups, or 192 records, in a buffer of 256.
    D3D11::StructuredBuffer* records = BorrowCloneBuffer(slots);
    if (!records) return nullptr;
    ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", records);
    Dispatch(effect, "GenerateParticleClones", c, clones / 64 + 1);
    ObjectCompute::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
    return records;
}

// Nulling the pointers makes KeepBuffer borrow and clear afresh, so the noted counts may stay as
// they are. The clones lose their particles and are assigned anew at the next generation.
void CloneToParticlesNode::ReleaseTracking()
{
    for (D3D11::StructuredBuffer** b : {&m_slots, &m_usedMask, &m_rotations}) {
        ObjectCompute::GiveBack(*b);
        *b = nullptr;
    }
}

void CloneToParticlesNode::ReleaseFrameResources()
{
    SourceClonerNode::ReleaseFrameResources();
    ReleaseTracking();
}

} // namespace Tessarine::Fwd
