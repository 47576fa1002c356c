/*
 * Pulls or pushes particles, trails and velocity fields by their closest source points, found by a
 * FindClosestPoints helper. The Apply methods share one path: get the effect, let SetParameters
 * fill it and bring the point search up to date, then dispatch or draw if it returned true. The
 * source is either another particle system, whose search grid is reused while its contents are
 * unchanged, or an object's mesh, for which the search is built on each call.
 */
#include "fwd/particles/ParticleGPUPointAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/ShaderParam.h"
#include "fwd/deformers/FindClosestPoints.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUPointAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUPointAffectorNode", kParticleGPUPointAffectorNodeParameters);

} // namespace

namespace {

// Shared by the nodes of this type; TakeShared fills it on first use and ReleaseShared gives a
// node's hold back.
BaseShader* g_pointEffect = nullptr;

} // namespace

ParticleGPUPointAffectorNode::ParticleGPUPointAffectorNode() : m_finder(std::make_unique<FindClosestPoints>())
{
    // Particle systems are accepted as a source besides the types the input takes by itself;
    // SetParameters tells the two kinds apart.
    m_pointSource.AddAcceptedType(ParticleGPUNode::kTypeId);
    m_maskNode.AddAcceptedType(kRenderToTexturePrime);
    m_maskNode.AddAcceptedType(kImagePlanePrime);
    Scenegraph::DeclareParameters(*this, kParticleGPUPointAffectorNodeParameters);
}

ParticleGPUPointAffectorNode::~ParticleGPUPointAffectorNode()
{
    ReleaseShared(m_classEffect, g_pointEffect);
}

int32_t ParticleGPUPointAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_pointSource);
    out.PushBack(&m_maskNode);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUPointAffectorNode::GetEffect()
{
    if (m_currentShader) return m_currentShader;
    // Taken once and kept in m_classEffect, so the single release in the destructor balances it.
    // While m_currentShader is set, the class effect is not even created.
    if (!m_classEffect)
        m_classEffect =
            TakeShared(g_pointEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

// The floor avoids a division by zero: a distance of 50 gives 0.02, while 0 or a negative distance
// gives 1000.
float ParticleGPUPointAffectorNode::FalloffInverseOf(float distance) { return 1.0f / std::max(distance, 0.001f); }

// Returns false when there is no usable point source, and the callers then skip their dispatch. By
// that time the context's world matrix and several effect values have already been changed.
bool ParticleGPUPointAffectorNode::SetParameters(RenderContext& context, BaseShader& effect,
                                                 const Core::Matrix44* systemWorld)
{
    context.m_world = m_worldMatrix;
    // With a system transform the node is expressed in that system's space: a node at x = 5 and a
    // system at x = 2 give x = 3. Trails and fields pass null and keep the plain world matrix.
    if (systemWorld) context.m_world = context.m_world * Core::MatrixInverse(nullptr, *systemWorld);
    context.UpdateWorldProducts();
    FeedParameters(&effect, *this, kParticleGPUPointAffectorNodeParameters);
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
    const float power = m_pointFalloffPower.GetValue();
    // Keeps the exponent above zero: 2 passes unchanged, while 0, -1 or NaN becomes 0.001.
    effect.SetFloat("POINTFALLOFFPOWER", power > 0.001f ? power : 0.001f);
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    BindMaskTexture(&effect, m_maskNode);

    Scenegraph::BaseNode* source = m_pointSource.GetNumLinks() > 0 ? m_pointSource.GetNode(0) : nullptr;
    if (!source) return false;
    if (source->IsKindOf(ParticleGPUNode::kTypeId)) {
        ParticleGPUBufferSet* particles = static_cast<ParticleGPUNode*>(source)->GetBufferSet();
        if (!particles || !particles->HasParticleBuffers()) return false;
        // The grid is reused only for the same buffer set with the same contents stamp, and not
        // while that set is being updated. Built at stamp 7, it serves later calls at stamp 7;
        // stamp 8 forces a new build.
        const bool still = !particles->IsBeingUpdated() && m_gridSource.m_set == particles &&
                           m_gridSource.m_stamp == particles->GetContentsStamp();
        if (!still) {
            GpuMarker section("BuildClosestPoints");
            m_finder->BuildFromParticles(&context, particles);
            ++m_gridBuilds;
            // The key is cleared first and set again only if a grid came out and the set is not in
            // mid-update. A failed or provisional build is thus repeated on the next call instead
            // of being reused.
            m_gridSource = {};
            if (m_finder->GetCellGrid() && !particles->IsBeingUpdated())
                m_gridSource = {particles, particles->GetContentsStamp()};
        }
    } else {
        ObjectInstanceData instance;
        // For a mesh source nothing is cached, since no stamp is compared here.
        if (!m_pointSource.GetFirstObjectInstance(instance, context, true)) return false;
        GpuMarker section("BuildClosestPoints");
        m_finder->BuildFromMesh(&context, instance.m_vertexBuffer, instance.m_colourBuffer,
                                instance.m_vertexCountBuffer, instance.m_world);
        ++m_gridBuilds;
        // The finder now holds mesh points, so the particle key must go; otherwise switching back
        // to an unchanged particle source would reuse the wrong grid.
        m_gridSource = {};
    }
    // Needed for a reused grid too, as the effect may be a different one or have been bound by
    // another node since.
    m_finder->BindResults(&effect);
    return true;
}

void ParticleGPUPointAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers) return;
    const SavedTime saved(*context);
    // The particles' system transform is passed so that the effect works in the system's own
    // space.
    if (!SetParameters(*context, *effect, &buffers->m_systemTransform)) return;
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities")) {
        effect->SetTechnique(technique);
        DispatchAffector(buffers, context, effect);
    }
}

void ParticleGPUPointAffectorNode::ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                                                 D3D11::StructuredBuffer* trails)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    const SavedTime saved(*context);
    // Null leaves the node in world space; the same holds for both field methods below.
    if (SetParameters(*context, *effect, nullptr)) DispatchTrails(context, effect, trailPositions, trails);
}

void ParticleGPUPointAffectorNode::ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    const SavedTime saved(*context);
    if (SetParameters(*context, *effect, nullptr)) DrawField2D(context, effect, velocity);
}

void ParticleGPUPointAffectorNode::ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    const SavedTime saved(*context);
    if (SetParameters(*context, *effect, nullptr)) DrawField3D(context, effect, velocity);
}

void ParticleGPUPointAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    // A negative radius is drawn as 0.
    DrawAffectorGizmo(context, 0.0f, std::max(m_radius.GetValue(), 0.0f));
}

} // namespace Tessarine::Fwd
