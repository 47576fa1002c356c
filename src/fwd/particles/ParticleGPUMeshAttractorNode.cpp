/*
 * Runs a compute technique over the particle slots that derives affector velocities from linked
 * mesh objects. ApplyAffector first rules out the cases with no effect, then generates the object
 * database, takes the mesh buffers of the first object instance, puts the affector's transform
 * into the particle system's space, binds everything and dispatches. The database stays in the
 * node between calls until ReleaseFrameResources lets it go.
 */
#include "fwd/particles/ParticleGPUMeshAttractorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUMeshAttractorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUMeshAttractorNode", kParticleGPUMeshAttractorNodeParameters);

} // namespace

namespace {
BaseShader* g_meshAttractorEffect = nullptr;
} // namespace

ParticleGPUMeshAttractorNode::ParticleGPUMeshAttractorNode() : m_effect(g_meshAttractorEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kParticleGPUMeshAttractorNodeParameters);
}

ParticleGPUMeshAttractorNode::~ParticleGPUMeshAttractorNode() = default;

int32_t ParticleGPUMeshAttractorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objectNodes);
    return 1 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUMeshAttractorNode::ReleaseFrameResources()
{
    m_database.Release();
    ParticleGPUAffectorNode::ReleaseFrameResources();
}

bool ParticleGPUMeshAttractorNode::IsAffectorActive(RenderContext* context)
{
    if (!context) return false;
    // One linked node in range at the current time is enough. Null nodes are skipped, and an input
    // without links leaves the affector inactive.
    for (uint32_t i = 0; i < m_objectNodes.GetNumLinks(); ++i)
        if (Scenegraph::BaseNode* node = m_objectNodes.GetNode(i))
            if (node->IsInRangeAt(context->m_absoluteTime)) return true;
    return false;
}

void ParticleGPUMeshAttractorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    namespace OC = ObjectCompute;
    if (!context || !buffers || !buffers->HasParticleBuffers()) return;
    bool live = false;
    // A single coefficient of 0.001 or more keeps the affector live, so (0, 0, 0.5, 0) passes;
    // zero and negative values do not count.
    for (float c : m_lifeEffectCoeffs) live = live || c >= 0.001f;
    BaseShader* effect = GetEffect();
    // These tests come before the database is generated, so a negligible weight or a missing
    // technique costs no GPU work.
    if (!live || m_weight.GetValue() < 0.0001f || !effect || !effect->GetTechnique("GenerateAffectorVelocities"))
        return;
    // Has to run before the triangle buffer is tested, as it is what fills the database; no buffer
    // afterwards means there is nothing to work on.
    m_database.Generate(context, m_objectNodes, true);
    if (!m_database.GetTriangleBuffer()) return;
    ObjectInstanceData mesh;
    if (!m_objectNodes.GetFirstObjectInstance(mesh, *context, true) || !mesh.m_vertexBuffer) return;

    const SavedTime saved(*context);
    // Takes the affector from world space into the space of the particle system. With no rotation
    // or scale, an affector at x = 10 and a system at x = 4 give x = 6. UpdateWorldProducts must
    // follow, or the matrices derived from m_world would still belong to the previous one.
    context->m_world = m_worldMatrix * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    context->UpdateWorldProducts();
    OC::BindFloat(effect, "AFFECTORRADIUS", m_radius.GetValue());
    OC::BindFloat(effect, "RANDOMNESS", m_randomness.GetValue());
    OC::BindFloat(effect, "BARYRANDOMNESS", kBaryRandomness);
    OC::BindFloat(effect, "VELOCITYSCALE", m_velocityScale.GetValue());
    OC::BindFloat(effect, "WEIGHT", m_weight.GetValue());
    const float stickiness = m_stickiness.GetValue();
    // The effect receives the reciprocal: 0.5 is sent as 2 and 0.01 as 100. Values up to 0.001,
    // zero and negatives included, become 1000000, which avoids a division by zero.
    OC::BindFloat(effect, "STICKINESS", stickiness <= 0.001f ? 1000000.0f : 1.0f / stickiness);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    OC::Bind(effect, "MESHVERTEXBUFFER", mesh.m_vertexBuffer);
    OC::Bind(effect, "MESHUVBUFFER", mesh.m_vertexUVBuffer);
    OC::Bind(effect, "MESHTRIANGLEBUFFER", mesh.m_triangleIndexBuffer);
    OC::BindUInt(effect, "MESHTRIANGLECOUNT", mesh.m_triangleCount);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MESHWORLD")) p->SetMatrix(mesh.m_world);
    OC::BindUInt(effect, "AFFECTORBLENDMODE", uint32_t(m_blendMode));
    // No mesh texture is used here. Both values are still written, so nothing bound earlier on the
    // shared effect remains, and the threshold of -1 lies below the usual 0 to 1 range of alpha.
    effect->SetTexture("MESHTEXTURE", nullptr);
    OC::BindFloat(effect, "MESHTEXTUREALPHATHRESHOLD", -1.0f);
    m_database.BindToEffect(effect);
    m_falloffWeightsValid = false;
    BindParticleBuffers(buffers, effect);
    // Dispatches only once the technique is set, and covers the particle count of the buffer set
    // passed in.
    if (effect->SetTechnique(effect->GetTechnique("GenerateAffectorVelocities")))
        DispatchOverSlots(context, effect, buffers->m_particleCount);
}

} // namespace Tessarine::Fwd
