/*
 * Runs the explode affector's two GPU passes, both set up by Prepare. ApplyToEmittedParticles acts
 * at emission in every mode, while ApplyAffector goes on only in swirl mode, and RunsInStage
 * announces the same split. Prepare gets the effect, sets the context's world and writes the
 * settings before either method chooses its technique. The fallback effect is shared through
 * g_explodeEffect, so each call to Prepare has to write this node's settings again.
 */
#include "fwd/particles/ParticleGPUExplodeAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUExplodeAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUExplodeAffectorNode", kParticleGPUExplodeAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_explodeEffect = nullptr;
constexpr float kExplodeDegreesToRadians = 0.017453292519943295f;

} // namespace

ParticleGPUExplodeAffectorNode::ParticleGPUExplodeAffectorNode()
{
    m_explodeNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    for (uint32_t prime : {kRenderToTexturePrime, kImagePlanePrime, kImage2DPrime}) m_maskNode.AddAcceptedType(prime);
    Scenegraph::DeclareParameters(*this, kParticleGPUExplodeAffectorNodeParameters);
}

ParticleGPUExplodeAffectorNode::~ParticleGPUExplodeAffectorNode()
{
    // Only the class effect is given back, since m_currentShader is not owned.
    ReleaseShared(m_classEffect, g_explodeEffect);
}

int32_t ParticleGPUExplodeAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_explodeNode);
    out.PushBack(&m_maskNode);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

bool ParticleGPUExplodeAffectorNode::RunsInStage(int32_t stage)
{
    return stage == 0 || (stage == 1 && m_explodeMode == kSwirl);
}

BaseShader* ParticleGPUExplodeAffectorNode::GetEffect()
{
    // A shader from the node type wins, and while it is set the shared effect is not requested.
    // Otherwise the first call takes the shared effect and keeps it for later calls.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect =
            TakeShared(g_explodeEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

// The scaling is linear: 180 degrees gives about 3.14159, and the default of 1 about 0.01745.
float ParticleGPUExplodeAffectorNode::SpreadRadiansOf(float degrees) { return degrees * kExplodeDegreesToRadians; }

BaseShader* ParticleGPUExplodeAffectorNode::Prepare(RenderContext& context, ParticleGPUBufferSet& buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect) return nullptr;
    Scenegraph::BaseNode* source = m_explodeNode.GetNumLinks() > 0 ? m_explodeNode.GetNode(0) : nullptr;
    // The inverse cancels the system's own placement, so the effect gets the affector relative to
    // the particle system. Without rotation or scale, an affector at x = 12 and a system at x = 10
    // leave an offset of 2.
    context.m_world = (source ? source->m_worldMatrix : m_worldMatrix) *
                      Core::MatrixInverse(nullptr, buffers.m_systemTransform);
    context.UpdateWorldProducts();
    FeedParameters(effect, *this, kParticleGPUExplodeAffectorNodeParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect->SetInt("EXPLODEMODE", m_explodeMode);
    effect->SetInt("EXPLODESHAPE", m_explodeShape);
    BindMaskTexture(effect, m_maskNode);
    return effect;
}

void ParticleGPUExplodeAffectorNode::ApplyToEmittedParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers || !buffers->HasParticleBuffers()) return;
    const SavedTime saved(*context);
    BaseShader* effect = Prepare(*context, *buffers);
    if (!effect) return;
    ObjectCompute::Bind(effect, "RESPAWNLISTBUFFER", buffers->m_respawnList);
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateSpawnAffectorVelocities");
    // A custom shader may lack the technique; the method then ends without a dispatch.
    if (!technique || !effect->SetTechnique(technique)) return;
    m_falloffWeightsValid = false;
    BindParticleBuffers(buffers, effect);
    // Sized by the buffer set's particle count, not by the number of births.
    DispatchOverSlots(context, effect, buffers->m_particleCount);
}

void ParticleGPUExplodeAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // The other modes push a particle once, at emission, so a call in those modes must not push it
    // again.
    if (!context || !buffers || m_explodeMode != kSwirl) return;
    const SavedTime saved(*context);
    BaseShader* effect = Prepare(*context, *buffers);
    if (!effect) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities");
    if (!technique || !effect->SetTechnique(technique)) return;
    DispatchAffector(buffers, context, effect);
}

void ParticleGPUExplodeAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    DrawAffectorGizmo(context, 0.0f, m_affectedRadius.GetValue());
}

} // namespace Tessarine::Fwd
