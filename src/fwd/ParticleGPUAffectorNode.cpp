#include "fwd/ParticleGPUAffectorNode.h"

namespace Tessarine::Fwd {

ParticleGPUAffectorNode::ParticleGPUAffectorNode() = default;

ParticleGPUAffectorNode::~ParticleGPUAffectorNode() = default;

void ParticleGPUAffectorNode::ApplyAffectorPostPass(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::ApplyCollision(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::ApplyToEmittedParticles(RenderContext*, ParticleGPUBufferSet*) {}

int32_t ParticleGPUAffectorNode::GetAffectorOrder()
{
    return kDefaultOrder;
}

bool ParticleGPUAffectorNode::RunsInStage(int32_t stage)
{
    return stage == 1;
}

bool ParticleGPUAffectorNode::NeedsPostPass()
{
    return false;
}

void ParticleGPUAffectorNode::BeginAffectorPass(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::EndAffectorPass(RenderContext*, ParticleGPUBufferSet*) {}

bool ParticleGPUAffectorNode::IsAffectorActive(RenderContext*)
{
    return true;
}

void ParticleGPUAffectorNode::ApplyToTrails(RenderContext*, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*) {}

void ParticleGPUAffectorNode::ApplyToField2D(RenderContext*, D3D11::RenderTarget*) {}

void ParticleGPUAffectorNode::ApplyToField3D(RenderContext*, D3D11::VolumeTexture*) {}

} // namespace Tessarine::Fwd
