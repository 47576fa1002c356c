/*
 * Binds the sine settings and the deformer's placement to one effect and runs it over meshes,
 * particles, images or volumes. Each entry point only chooses the base's matching operation, and
 * BindParameters serves them all, so a change there reaches every kind of target.
 */
#include "fwd/deformers/SineDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_sineDeformerParametersListed =
        Scenegraph::ListParameterTable("SineDeformerNode", kSineDeformerParameters);

BaseShader* g_sineDeformerEffect = nullptr;

} // namespace

SineDeformerNode::SineDeformerNode()
{
    Scenegraph::NameParameters(*this, kSineDeformerParameters);
    UseClassEffect(g_sineDeformerEffect, kEffectName);
}

SineDeformerNode::~SineDeformerNode() = default;

void SineDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirectionMode);
    FeedParameters(effect, *this, kSineDeformerParameters);
    // The inverse world matrix is computed only when the effect has this variable; otherwise
    // nothing is set.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DISPLACEMENTDIRECTIONTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    BindCommonParameters(context, effect);
}

// The null stands for no indirect arguments; DeformMeshIndirect passes its own through the same
// operation.
void SineDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void SineDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                          D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void SineDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

// The pointer comes by reference, so the operation can put another texture in the caller's
// variable.
void SineDeformerNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& texture)
{
    Run2DOperation(context, texture);
}

void SineDeformerNode::Deform3D(RenderContext* context, D3D11::VolumeTexture*& volume)
{
    Run3DOperation(context, volume);
}

} // namespace Tessarine::Fwd
