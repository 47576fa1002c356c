/*
 * Splits a particle count into the thread group counts of a compute dispatch, and runs a particle
 * system's share of the post-render stage. The post-render job does no work of its own: it hands
 * the frame's context and manager on to the particle node it points at.
 */
#include "fwd/ParticleGPUJobs.h"

#include "fwd/BaseShader.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

namespace Tessarine::Fwd {

ParticleDispatchSize FoldParticleDispatch(uint32_t count)
{
    ParticleDispatchSize size;
    // Rounds up, so a partly filled group of 64 still counts: 1000 particles give 1063 / 64 = 16
    // groups, and 0 particles give 0.
    size.x = (count + 63) / 64;
    // Direct3D 11 takes at most 65535 groups per dimension, so x is halved while y doubles.
    // 8388608 particles start at 131072 groups; two rounds leave x at 32768 and multiply y by 4.
    while (size.x > 65535) {
        size.x /= 2;
        size.y *= 2;
    }
    return size;
}

float ClampParticleStepDelta(float elapsed, float)
{
    return elapsed;
}

ParticleFixedStep FixedParticleStep(int32_t, float, float delta, float&)
{
    return ParticleFixedStep{delta, 0.0f};
}

ParticleGPUPreRender::ParticleGPUPreRender() = default;

ParticleGPUPreRender::~ParticleGPUPreRender() = default;

void ParticleGPUPreRender::Execute(RenderContext*, RenderManager*) {}

void ParticleGPUPreRender::Step(RenderContext*, Scenegraph::BaseRenderManager*) {}

void ParticleGPUPreRender::UpdateParticles(RenderContext*) {}

void ParticleGPUPreRender::GenerateRespawnList(RenderContext*) {}

void ParticleGPUPreRender::MakeRespawnListDeterministic(RenderContext*) {}

void ParticleGPUPreRender::UpdateShading(RenderContext*, Scenegraph::BaseRenderManager*) {}

void ParticleGPUPreRender::InterpolateParticles(RenderContext*, float) {}

void ParticleGPUPreRender::UpdateChildTransforms(RenderContext*) {}

void ParticleGPUPreRender::SetUpdateConstants(RenderContext*, float) {}

bool ParticleGPUPreRender::DispatchOverParticles(RenderContext*, const char*)
{
    return false;
}

bool ParticleGPUPreRender::DispatchOnce(RenderContext*, const char*)
{
    return false;
}

void ParticleGPUPreRender::Restart(RenderContext*, Scenegraph::BaseRenderManager*) {}

void ParticleGPUPostRender::Execute(RenderContext* context, RenderManager* manager)
{
    if (!m_system) return;
    m_system->RenderNodesPostRender(context, manager);
    m_system->DrawMetrics(context);
}

} // namespace Tessarine::Fwd
