/*
 * Places new particles from a linked object by way of a distance volume. Emit takes the first link
 * that yields an instance and hands it to EmitFromInstance, which prepares the emission, builds
 * the volume, binds it with the birth constants and dispatches "EmitParticles". The counter buffer
 * from PrepareEmission and the volumes live for one call only, so each is handed back before that
 * call ends. The volume sides come from SetVolumeSize, which replaces a side out of range instead
 * of failing.
 */
#include "fwd/particles/ParticleGPUSDFEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUSDFEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUSDFEmitterNode", kParticleGPUSDFEmitterNodeParameters);

} // namespace

namespace {

const char* const kSDFEmitterSource = "Particles\\ParticleGPUSDFEmitterNode";
// Shared slot for the class effect: GetActiveShader fills it together with the node's own
// m_classShader, and the destructor releases through the same pair.
BaseShader* g_sdfEmitterShader = nullptr;

} // namespace

ParticleGPUSDFEmitterNode::ParticleGPUSDFEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUSDFEmitterNodeParameters);
}

ParticleGPUSDFEmitterNode::~ParticleGPUSDFEmitterNode() { ReleaseShared(m_classShader, g_sdfEmitterShader); }

int32_t ParticleGPUSDFEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // Pushed ahead of the base's inputs, so it takes the earlier place in the list; the 1 in the
    // returned count stands for it.
    out.PushBack(&m_objectNode);
    return 1 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUSDFEmitterNode::GetActiveShader()
{
    return ParticleBirth::ActiveShader(m_shader, m_classShader, g_sdfEmitterShader, "ParticleSDFEmitterShader.fx");
}

bool ParticleGPUSDFEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    // Works on the record the base call has just added, so it has to follow that call and is
    // skipped when the base adds none.
    ParticleBirth::SetAddedRecordLife(buffers, m_life.GetValue(), m_lifeRandomness.GetValue());
    return true;
}

int32_t ParticleGPUSDFEmitterNode::ValidVolumeSide(int32_t side)
{
    // Both ends count as valid: 16 and 256 are kept, while 15 and 257 become 64. A bad side is
    // replaced, not clamped to the nearer end.
    return side >= kMinVolumeSide && side <= kMaxVolumeSide ? side : kDefaultVolumeSide;
}

void ParticleGPUSDFEmitterNode::TakeVolumeSize(const int32_t asked[3], int32_t taken[3], const char* source)
{
    const char* names[3] = {"SDF Width", "SDF Height", "SDF Depth"};
    // Sides are judged one by one: asking for 128, 300, 8 takes 128, 64, 64 and logs two warnings,
    // for the height and the depth.
    for (int i = 0; i < 3; ++i) {
        taken[i] = ValidVolumeSide(asked[i]);
        if (taken[i] != asked[i])
            TESS_LOG(Core::LogLevel::Warning, source, "")
                    << names[i] << " " << asked[i] << " is outside " << kMinVolumeSide << "-" << kMaxVolumeSide << ": "
                    << kDefaultVolumeSide << " is used";
    }
}

void ParticleGPUSDFEmitterNode::SetVolumeSize(int32_t width, int32_t height, int32_t depth)
{
    const int32_t asked[3] = {width, height, depth};
    int32_t taken[3];
    TakeVolumeSize(asked, taken, kSDFEmitterSource);
    m_volumeWidth = taken[0];
    m_volumeHeight = taken[1];
    m_volumeDepth = taken[2];
}

bool ParticleGPUSDFEmitterNode::IsReady(RenderContext* context)
{
    if (!context) return false;
    // Looks only at the link's kind, its enabled flag and its time range. No instance is fetched,
    // so true does not promise that Emit will find one.
    for (uint32_t i = 0; i < m_objectNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_objectNode.GetNode(i);
        if (!node || !node->m_enabled || !node->IsInRangeAt(context->m_time)) continue;
        if (node->IsKindOf(ObjectNode::kPrime) || node->IsKindOf(TextNode::kPrime)
            || node->IsKindOf(Primitive3DNode::kPrime))
            return true;
    }
    return false;
}

// Only resolves the effect; the births themselves happen in Emit.
void ParticleGPUSDFEmitterNode::ApplyAffector(RenderContext*, ParticleGPUBufferSet*) { GetActiveShader(); }

void ParticleGPUSDFEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    ObjectInstanceData instance;
    bool found = false;
    // Stops at the first link that gives an instance, so later links serve as fallbacks and are
    // not merged in.
    for (uint32_t i = 0; i < m_objectNode.GetNumLinks() && !found; ++i)
        found = m_objectNode.GetObjectInstance(instance, *context, true, i);
    if (found) EmitFromInstance(context, buffers, instance);
}

void ParticleGPUSDFEmitterNode::EmitFromInstance(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                 const ObjectInstanceData& instance)
{
    BaseShader* shader = GetActiveShader();
    if (!context || !buffers || !buffers->HasParticleBuffers() || !shader || !instance.m_vertexBuffer) return;
    SDFMeshVolumes volumes;
    {
        ParticleBirth::ScopedEmitterWorld world(context, m_worldMatrix);
        // The volume is built only for a step with births to place.
        D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());
        // When any of these tests fails the dispatch is skipped, yet the counter is still given
        // back and the transforms still move on below.
        if (counter && m_emissionCount > 0 && buffers->m_respawnList &&
            m_generator.GenerateObjectDistanceField(volumes, instance, context, m_volumeWidth, m_volumeHeight,
                                                    m_volumeDepth, true, nullptr, false, false)) {
            ParticleBirth::BindBirthConstants(shader, *this, buffers);
            FeedParameters(shader, *this, kParticleGPUSDFEmitterNodeParameters);
            const uint32_t size[3] = {uint32_t(m_volumeWidth), uint32_t(m_volumeHeight), uint32_t(m_volumeDepth)};
            // A side of 64 gives 0.015625. The sides must not be zero here, which SetVolumeSize
            // ensures by taking nothing below 16.
            const float inverse[3] = {1.0f / float(size[0]), 1.0f / float(size[1]), 1.0f / float(size[2])};
            ParticleBirth::BindUInt3(shader, "SDFSIZE", size);
            ParticleBirth::BindFloat3(shader, "INVSDFSIZE", inverse);
            ParticleBirth::BindMatrix(shader, "SDFTOWORLDTRANSFORM", volumes.m_sdfToWorld);
            // Derived from the same matrix as SDFTOWORLDTRANSFORM, so the two stay exact opposites
            // of each other.
            ParticleBirth::BindMatrix(shader, "WORLDTOSDFTRANSFORM",
                                      Core::MatrixInverse(nullptr, volumes.m_sdfToWorld));
            if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("SDFTEXTURE"))
                p->SetVolumeTexture(volumes.m_distanceVolume);
            DispatchEmission(context, shader, "EmitParticles");
            // The effect outlives this call, so it must let go of the volume before
            // volumes.Release() below.
            if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("SDFTEXTURE")) p->SetVolumeTexture(nullptr);
        }
        ObjectCompute::GiveBack(counter);
    }
    // Placed after the inner block so that the scoped emitter world has ended by the time it runs.
    MoveTransformsOn(context);
    volumes.Release();
}

} // namespace Tessarine::Fwd
