/*
 * Fills a signed-distance shape with new particles on the GPU, one Emit call at a time. The
 * embedded generator first turns the chosen meshing tree and box into a list of emission cells and
 * a cell count. The "EmitParticles" dispatch then reads both and records the index of each new
 * particle, and the optional lighting step works from that index list. Initialise has to run
 * first, since it puts the generator into the scene graph. Emit borrows the context's world matrix
 * while it works and hands the saved one back on leaving.
 */
#include "fwd/particles/ParticleGPUProceduralEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUProceduralEmitterNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUProceduralEmitterNode", kParticleGPUProceduralEmitterNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

// One effect for the whole class. Each emitter's m_sharedShader holds a reference on it, which the
// destructor gives up through ReleaseShared.
BaseShader* g_proceduralEmitterShader = nullptr;

} // namespace

ParticleGPUProceduralEmitterNode::ParticleGPUProceduralEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUProceduralEmitterNodeParameters);
    m_proceduralRoot.AddAcceptedType(MeshingBaseRootNode::kTypeId);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
}

ParticleGPUProceduralEmitterNode::~ParticleGPUProceduralEmitterNode()
{
    // The generator is a member and is destroyed before the base classes, so the child list must
    // let go of it here or it would hold a dangling pointer.
    RemoveChild(&m_generator);
    ReleaseShared(m_sharedShader, g_proceduralEmitterShader);
}

int32_t ParticleGPUProceduralEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_proceduralRoot);
    out.PushBack(&m_boundingBox);
    // The result counts the two inputs pushed here plus those the base adds, so the 2 must change
    // with the pushes.
    return 2 + ParticleGPUEmitterNode::GetNodeInputs(out);
}

void ParticleGPUProceduralEmitterNode::Initialise(Scenegraph::BaseNode* parent)
{
    // A child before the walk, so that the walk registers its instance.
    AddChild(&m_generator);
    // The generator needs its range before the base walk starts; Emit copies it again, as the
    // emitter's times may have changed since.
    FollowTimeRange();
    ParticleGPUEmitterNode::Initialise(parent);
}

void ParticleGPUProceduralEmitterNode::FollowTimeRange()
{
    // The walk returns the generator's lists when it is out of its range:
    // it lives as long as the emitter.
    m_generator.m_startTime = m_startTime;
    m_generator.m_endTime = m_endTime;
}

BaseShader* ParticleGPUProceduralEmitterNode::GetActiveShader()
{
    return ParticleBirth::ActiveShader(m_shader, m_sharedShader, g_proceduralEmitterShader,
                                       "ParticleProceduralEmitterShader.fx");
}

bool ParticleGPUProceduralEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    // The base adds the record that the next step writes the life into, so a failure there must
    // end the call.
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    ParticleBirth::SetAddedRecordLife(buffers, m_life.GetValue(), m_lifeRandomness.GetValue());
    return true;
}

void ParticleGPUProceduralEmitterNode::ApplyAffector(RenderContext*, ParticleGPUBufferSet*) { GetActiveShader(); }

Scenegraph::BaseNode* ParticleGPUProceduralEmitterNode::ResolveRoot() const
{
    // Only the first link counts. A disabled root or one of another type falls back to this node,
    // and Emit compares the result with this to choose its transforms.
    if (m_proceduralRoot.GetNumLinks() > 0) {
        Scenegraph::BaseNode* node = m_proceduralRoot.GetNode(0);
        if (node && node->m_enabled && node->IsKindOf(MeshingBaseRootNode::kTypeId)) return node;
    }
    return const_cast<ParticleGPUProceduralEmitterNode*>(this);
}

Core::Matrix44 ParticleGPUProceduralEmitterNode::ResolveBox() const
{
    // Unlike ResolveRoot, this takes the linked node's matrix even when that node is disabled.
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* node = m_boundingBox.GetNode(0)) return node->m_worldMatrix;
    return Core::Matrix44();
}

void ParticleGPUProceduralEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetActiveShader();
    // These checks come before the context is touched, so this exit has nothing to restore.
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers()) return;
    FollowTimeRange();
    const Core::Matrix44 savedWorld = context->m_world;
    // A linked root's tree stands in the box and its births are carried by
    // the emitter. The emitter's own children already carry the emitter's
    // transform, so then the box follows the emitter and the births are
    // left where the tree put them (else the shape would be moved twice).
    Scenegraph::BaseNode* root = ResolveRoot();
    const bool ownTree = root == this;
    // Both cases place a birth once. With the box node at x = 2 and the emitter at x = 5, an own
    // tree gets a box at 7 and identity births; a linked tree gets a box at 2 and births moved by
    // 5, also ending at 7.
    const Core::Matrix44 box = ownTree ? ResolveBox() * m_worldMatrix : ResolveBox();
    Core::Matrix44 birthWorld;
    if (!ownTree) birthWorld = m_worldMatrix;
    m_generator.UpdateEmissionCells(context, box, kAlphaDistanceScale, root);
    D3D11::StructuredBuffer* cells = m_generator.GetEmissionCellList();
    D3D11::StructuredBuffer* cellCount = m_generator.GetEmissionCellCount();
    if (!cells || !cellCount) {
        SwapContextWorld(context, savedWorld);
        return;
    }
    // From here the context carries the births' transform, so this must come before the emission
    // steps that are handed the context.
    SwapContextWorld(context, birthWorld);

    D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());
    Core::Matrix44 inverseBox;
    inverseBox.SetInverse(box, false, nullptr);
    OC::BindUInt(shader, "MAXSPAWNCOUNT", GetBudget());
    ParticleBirth::BindMatrix(shader, "SDFTOWORLDTRANSFORM", box);
    ParticleBirth::BindMatrix(shader, "WORLDTOSDFTRANSFORM", inverseBox);
    OC::Bind(shader, "EMISSIONCELLBUFFER", cells);
    OC::Bind(shader, "EMISSIONCELLCOUNTBUFFER", cellCount);

    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    // One 4-byte index per particle slot, enough even if every slot is born in one step. The
    // minimum of 1 avoids asking for an empty buffer when the set has no particles.
    D3D11::StructuredBuffer* newIndices =
            cache ? cache->GetStructuredBuffer(std::max(buffers->m_particleCount, 1u), 4, true, true) : nullptr;
    // The buffer comes from a cache, so its counter may still hold the count of an earlier use;
    // the list has to start empty.
    if (newIndices) newIndices->ResetCounter();
    if (counter && newIndices && buffers->m_respawnList && OC::HasTechnique(shader, "EmitParticles")) {
        ParticleBirth::BindBirthConstants(shader, *this, buffers);
        // Feeds life, randomness and life randomness. The emission rate and shadow opacity have no
        // effect variable in the table, so they are passed as arguments instead.
        FeedParameters(shader, *this, kParticleGPUProceduralEmitterNodeParameters);
        OC::Bind(shader, "POSITIONLIFEBUFFER", buffers->m_positionLife);
        OC::Bind(shader, "RWNEWEMISSIONPARTICLEINDICES", newIndices);
        DispatchEmission(context, shader, "EmitParticles");
        // The list must be unbound as an output before the lighting passes read it, as Direct3D 11
        // does not allow both bindings at once.
        OC::Bind(shader, "RWNEWEMISSIONPARTICLEINDICES", nullptr);
        if (m_lighting != 0) {
            const float shadow = m_shadowOpacity.GetValue();
            if (m_perPixelLighting != 0) {
                // At least two samples per particle: a setting of 0 or 1 becomes 2, while the
                // default 4 stays. The texture and the evaluation must get the same number.
                const uint32_t k = std::max(m_perPixelLightingSamples, 2u);
                D3D11::RenderTarget* lighting = buffers->EnsureLightingTexture(k);
                if (buffers->m_positionLife)
                    m_generator.EvaluateParticleLighting(context, lighting, k, buffers->m_positionLife, newIndices,
                                                         shadow);
            } else {
                m_generator.EvaluateParticleColour(context, buffers->m_positionLife, buffers->m_colour, newIndices,
                                                   shadow);
            }
        }
    }
    // Reached whether or not the dispatch ran, so the bindings made before the test are undone in
    // both cases.
    OC::Bind(shader, "EMISSIONCELLBUFFER", nullptr);
    OC::Bind(shader, "EMISSIONCELLCOUNTBUFFER", nullptr);
    ParticleRender::GiveBack(newIndices);
    EndEmissionStep(context, savedWorld);
    OC::GiveBack(counter);
}

} // namespace Tessarine::Fwd
