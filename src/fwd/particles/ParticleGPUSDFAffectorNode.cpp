/*
 * Pushes, pulls or collides GPU particles against a signed distance field generated from a linked
 * object. RunsInStage picks the stage from the mode, and ApplyAffector and ApplyCollision both
 * lead to Run, which generates the field, binds it and dispatches one compute technique. Run also
 * keeps the field's world-to-volume matrix for the next run, so the shader receives the current
 * and the previous placement together.
 */
#include "fwd/particles/ParticleGPUSDFAffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUSDFEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUSDFAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUSDFAffectorNode", kParticleGPUSDFAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_sdfAffectorEffect = nullptr;
const char* const kSDFAffectorSource = "Particles\\ParticleGPUSDFAffectorNode";

void SDFAffectorMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

void SDFAffectorFloat3(BaseShader* effect, const char* semantic, const float v[3])
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(v);
}

} // namespace

// Identity stands in for the previous placement until the first successful Run stores a real one.
ParticleGPUSDFAffectorNode::ParticleGPUSDFAffectorNode() : m_effect(g_sdfAffectorEffect, kEffectName)
{
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kParticleGPUSDFAffectorNodeParameters);
    m_previousWorldToVolume.SetIdentity();
}

ParticleGPUSDFAffectorNode::~ParticleGPUSDFAffectorNode() = default;

int32_t ParticleGPUSDFAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objectNodes);
    out.PushBack(&m_boundingBox);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

// Attract, repel and contour modes act in stage 1 and the two collision modes in stage 3, so a
// node works in one stage only. An unknown mode runs in none.
bool ParticleGPUSDFAffectorNode::RunsInStage(int32_t stage)
{
    if (m_mode == kAttractor || m_mode == kRepel || m_mode == kFollowContours) return stage == 1;
    if (m_mode == kCollision || m_mode == kCollisionToo) return stage == 3;
    return false;
}

// Uses the emitter's size check, so the stored size can differ from the one asked for. Run divides
// by these values, so none of them may be zero.
void ParticleGPUSDFAffectorNode::SetVolumeSize(int32_t width, int32_t height, int32_t depth)
{
    const int32_t asked[3] = {width, height, depth};
    int32_t taken[3];
    ParticleGPUSDFEmitterNode::TakeVolumeSize(asked, taken, kSDFAffectorSource);
    m_volumeWidth = taken[0];
    m_volumeHeight = taken[1];
    m_volumeDepth = taken[2];
}

// A weight below 0.001 saves the cost of generating the field. Otherwise the weight goes to Run,
// which scales the life coefficients with it.
void ParticleGPUSDFAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (m_weight.GetValue() < 0.001f) return;
    Run(context, buffers,
        m_mode == kFollowContours ? "GenerateAffectorVelocitiesContours" : "GenerateAffectorVelocities",
        m_weight.GetValue(), false);
}

// Collisions pass a fixed weight of 1, so m_weight has no effect on them.
void ParticleGPUSDFAffectorNode::ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    Run(context, buffers, "ApplyCollisions", 1.0f, true);
}

void ParticleGPUSDFAffectorNode::ApplyAffectorPostPass(RenderContext*, ParticleGPUBufferSet*)
{
    // The post pass only makes the class's effect the active one.
    bool live = false;
    for (float c : m_lifeEffectCoeffs) live = live || c >= 0.001f;
    if (m_useColours && m_mode != kCollision && live && !m_activeShader) m_activeShader = m_effect.Get(nullptr);
}

// Does the work for both entry points; direct is true for collisions. The cheap checks come first
// because generating the field is the costly step. Each early return leaves
// m_previousWorldToVolume at the last successful run.
void ParticleGPUSDFAffectorNode::Run(RenderContext* context, ParticleGPUBufferSet* buffers, const char* technique,
                                     float weight, bool direct)
{
    namespace OC = ObjectCompute;
    if (!context || !buffers || !buffers->HasParticleBuffers()) return;
    bool live = false;
    // One coefficient of at least 0.001 is enough to go on; with 0, 0, 0, 0 nothing is dispatched.
    // The test uses the values before weighting.
    for (float c : m_lifeEffectCoeffs) live = live || c >= 0.001f;
    BaseShader* effect = GetEffect();
    if (!live || !effect || !effect->GetTechnique(technique)) return;
    ObjectInstanceData instance;
    if (!m_objectNodes.GetFirstObjectInstance(instance, *context, true)) return;

    const SavedTime saved(*context);
    if (direct) {
        // Expresses the affector's transform relative to the particle system. With row vectors the
        // affector's matrix applies first and the inverse of the system's second.
        context->m_world = m_worldMatrix * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
        context->UpdateWorldProducts();
    }
    Core::Matrix44 placement;
    // The box is optional. Without one the generator gets a null placement, so the unset matrix is
    // not read.
    Scenegraph::BaseNode* box = m_boundingBox.GetNumLinks() > 0 ? m_boundingBox.GetNode(0) : nullptr;
    if (box) placement = box->m_worldMatrix;
    SDFMeshVolumes volumes;
    if (!m_generator.GenerateObjectDistanceField(volumes, instance, context, m_volumeWidth, m_volumeHeight,
                                                 m_volumeDepth, true, box ? &placement : nullptr, false, false))
        return;
    const Core::Matrix44 worldToVolume = Core::MatrixInverse(nullptr, volumes.m_sdfToWorld);

    OC::BindFloat(effect, "AFFECTORRADIUS", m_radius.GetValue());
    OC::BindFloat(effect, "COLLISIONVELOCITYSCALE", m_collisionVelocityScale.GetValue());
    OC::BindFloat(effect, "SURFACEDISTANCETARGET", m_surfaceDistanceTarget.GetValue());
    OC::BindFloat(effect, "ISINSIDETHRESHOLD", m_isInsideThreshold.GetValue());
    OC::BindFloat(effect, "ONSURFACEVELOCITYSCALE", m_onSurfaceVelocityScale.GetValue());
    // The weight scales all four coefficients: 1, 0.5, 0, 0 at weight 0.5 are bound as 0.5, 0.25,
    // 0, 0.
    const float coeffs[4] = {m_lifeEffectCoeffs[0] * weight, m_lifeEffectCoeffs[1] * weight,
                             m_lifeEffectCoeffs[2] * weight, m_lifeEffectCoeffs[3] * weight};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(coeffs);
    // A scale of -1 flips the sign of the distances, which swaps inside and outside.
    OC::BindFloat(effect, "SDFSCALE", m_invert ? -1.0f : 1.0f);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SDFTEXTURE"))
        p->SetVolumeTexture(volumes.m_distanceVolume);
    SDFAffectorMatrix(effect, "SDFTOWORLDTRANSFORM", volumes.m_sdfToWorld);
    SDFAffectorMatrix(effect, "WORLDTOSDFTRANSFORM", worldToVolume);
    SDFAffectorMatrix(effect, "PREVWORLDTOSDFTRANSFORM", m_previousWorldToVolume);
    const float size[3] = {float(m_volumeWidth), float(m_volumeHeight), float(m_volumeDepth)};
    // Gives the size of one voxel in normalised volume coordinates: a width of 64 gives 0.015625.
    const float inverse[3] = {1.0f / size[0], 1.0f / size[1], 1.0f / size[2]};
    SDFAffectorFloat3(effect, "SDFSIZE", size);
    SDFAffectorFloat3(effect, "SDFINVSIZE", inverse);
    OC::BindFloat(effect, "ATTRACTDIR", m_mode == kRepel ? -1.0f : 1.0f);
    OC::BindFloat(effect, "VELOCITYSCALE", m_velocityScale.GetValue());
    effect->SetTechnique(effect->GetTechnique(technique));
    // Collisions bind the particle buffers and cover the particle slots here, bypassing
    // DispatchAffector, and mark the falloff weights as not valid.
    if (direct) {
        m_falloffWeightsValid = false;
        BindParticleBuffers(buffers, effect);
        DispatchOverSlots(context, effect, buffers->m_particleCount);
    } else {
        DispatchAffector(buffers, context, effect);
    }
    // The shared effect must let go of the volume before Release gives it up.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SDFTEXTURE")) p->SetVolumeTexture(nullptr);
    volumes.Release();
    // Stored last, because the dispatch above needed the matrix of the run before.
    m_previousWorldToVolume = worldToVolume;
}

} // namespace Tessarine::Fwd
